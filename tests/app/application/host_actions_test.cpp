/*
 * Checks the host actions scripts can run: turning a script argument into a URL or a document name
 * beside the saved document, opening URLs with a question for schemes other than web and mail,
 * reading arguments, repeat counts and print orientation, and the SoundMap's life cycle.
 * HostFixture builds a temporary tree with docs/page.html and here.html, makes it the current
 * folder, and restores the previous folder afterwards. UrlCatcher, registered as the desktop's URL
 * handler, receives what openHostUrl passes on. RecordingTarget implements HostActionTarget and
 * logs each operation runHostAction asks of it as a string, so a case compares one list.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>

#include "app/application/application_fixture.h"
#include "app/host_actions.h"
#include "core/document/document_scripts.h"
#include "panels/sound_clip.h"

// Catches what the desktop's opener would have been handed.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Each URL handed to open, as text and in order; a test clears it before each case so its size
    // counts only that case's opening.
    QStringList opened;
public Q_SLOTS:
    // QDesktopServices::setUrlHandler names this slot as the string "open" and invokes it by name,
    // so it has to stay a public slot with this name and a QUrl parameter.
    void open(const QUrl &url) { opened << url.toString(); }
};

namespace {
// Each test gets its own temporary folder, deleted with the fixture.
struct HostFixture : ::testing::Test {
    QTemporaryDir folder;
    // The folder's canonical path, with symlinks resolved; every expected path in the tables is
    // built from it.
    QString root;
    // Read when the fixture is built, before SetUp changes the current folder, so TearDown can put
    // the process back where later tests expect it.
    QString startFolder = QDir::currentPath();
    void SetUp() override {
        root = QFileInfo(folder.path()).canonicalFilePath();
        ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("docs")));
        ASSERT_TRUE(writeTextFile(root + QLatin1String("/docs/page.html"), "x"));
        ASSERT_TRUE(writeTextFile(root + QLatin1String("/here.html"), "x"));
        // The current folder is root from here on, which is where an untitled document's names and
        // a sound with no folder resolve in the cases below.
        QDir::setCurrent(root);
    }
    void TearDown() override { QDir::setCurrent(startFolder); }
    // The place of a document saved as name in root/docs; a default HostDocumentPlace stands for
    // an untitled document throughout.
    HostDocumentPlace savedIn(const QString &name) const { return {root + QLatin1String("/docs/") + name, false}; }
};

// Answers the next question box with the button and records its text.
void answerNextBox(QMessageBox::StandardButton button, QString *text) {
    // The timer has no parent and outlives this function; it deletes itself through deleteLater
    // once it has answered a box.
    auto *poll = new QTimer;
    // openHostUrl shows its question in a modal loop and does not return until it is answered, so
    // the answer has to come from a timer firing inside that loop.
    QObject::connect(poll, &QTimer::timeout, [poll, button, text]() {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // Stopped at once: a deferred deletion may wait for a later loop,
            // where this timer must not answer the next question.
            poll->stop();
            *text = box->text();
            // The text is copied first, since clicking the button closes the box.
            box->button(button)->click();
            poll->deleteLater();
        }
    });
    poll->start(20);
}
}  // namespace

TEST_F(HostFixture, UrlsWithoutSchemeAreFilesBesideTheDocument) {
    struct Case {
        const char *argument;
        bool untitled;
        QString expected;
        QString path;  // a whole path given in place of the argument
    } cases[] = {
        {"", false, QString(), QString()},
        {"  http://  ", false, QString(), QString()},
        {"https://example.org/a", false, "https://example.org/a", QString()},
        {"C:\\work\\a.html", false, "C:\\work\\a.html", QString()},  // a drive letter reads as a scheme
        {" page.html ", false, "file://" + root + "/docs/page.html", QString()},
        {"../here.html", false, "file://" + root + "/here.html", QString()},
        {"www.example.org", false, "file:///", QString()},  // no such file
        {"here.html", true, "file://" + root + "/here.html", QString()},  // a new document: the current folder
        // A whole path names its file wherever the document lies.
        {"", false, "file://" + root + "/here.html", root + "/here.html"},
        {"", true, "file://" + root + "/docs/page.html", root + "/docs/page.html"},
    };
    for (const Case &c : cases) {
        // A whole path depends on root, known only at run time, so it comes from the path column
        // and replaces the literal argument.
        const QString argument = c.path.isEmpty() ? QString::fromUtf8(c.argument) : c.path;
        SCOPED_TRACE(argument.toStdString());
        const HostDocumentPlace place = c.untitled ? HostDocumentPlace{} : savedIn(QStringLiteral("a.rida"));
        EXPECT_EQ(hostUrl(argument, place), c.expected);
    }
}

// A file's name may hold characters that mean something in a URL: the
// address handed to the opener names that file and no other.
TEST_F(HostFixture, FileNamesWithUrlCharactersOpenThatFile) {
    // Each name holds something a URL reads specially: '#', '?', a lone '%', a percent sequence
    // that has to stay literal, and non-ASCII letters.
    const char *names[] = {"exercise #2.html", "what?.html", "50%.html", "a%41b.html", "été à l'école.html"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        const QString file = root + QLatin1String("/docs/") + QString::fromUtf8(name);
        ASSERT_TRUE(writeTextFile(file, "x"));
        const QString url = hostUrl(QString::fromUtf8(name), savedIn(QStringLiteral("a.rida")));
        // Parsing the result back and comparing toLocalFile with the file on disk catches any
        // character the URL read as something else, such as '#' starting a fragment.
        const QUrl opened(url, QUrl::TolerantMode);
        EXPECT_EQ(opened.scheme(), QLatin1String("file"));
        EXPECT_EQ(opened.toLocalFile(), file) << url.toStdString();
    }
}

TEST_F(HostFixture, WebAddressesOpenAtOnceOtherSchemesAfterTheQuestion) {
    UrlCatcher catcher;
    // Every scheme the cases use is routed to the catcher, plus "c", the scheme a drive letter
    // reads as.
    const char *schemes[] = {"http", "https", "mailto", "file", "ftp", "c"};
    for (const char *scheme : schemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &catcher, "open");
    struct Case {
        QString url;
        bool asks;
        QMessageBox::StandardButton answer;
        bool opens;
    } cases[] = {
        {"http://example.org/", false, QMessageBox::NoButton, true},
        {"HTTPS://example.org/", false, QMessageBox::NoButton, true},
        {"mailto:someone@example.org", false, QMessageBox::NoButton, true},
        {"file://" + root + "/here.html", true, QMessageBox::No, false},
        {"file://" + root + "/here.html", true, QMessageBox::Yes, true},
        {"ftp://example.org/x", true, QMessageBox::No, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        catcher.opened.clear();
        QString asked;
        if (c.asks)
            answerNextBox(c.answer, &asked);
        EXPECT_EQ(openHostUrl(c.url, nullptr), c.opens);
        // A box appeared exactly when text was recorded: web and mail addresses, in upper or lower
        // case, open with no question, and file and ftp always ask.
        EXPECT_EQ(!asked.isEmpty(), c.asks);
        if (c.asks) {
            // The question shows the whole URL the user is asked to open.
            EXPECT_TRUE(asked.contains(c.url)) << asked.toStdString();
        }
        EXPECT_EQ(catcher.opened.size(), c.opens ? 1 : 0);
    }
    // The handlers go before the catcher leaves scope, so later openUrl calls never reach a
    // destroyed object.
    for (const char *scheme : schemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

// Worked cases from the table: a name with no extension, or ending in .rida, takes the current
// file's kind in lower case ("next.rida" beside a.VUV gives next.vuv); "next.Vuv" is kept as
// written; an unknown current kind gives .rida; an untitled document resolves against the current
// folder; a whole path keeps its folder.
TEST_F(HostFixture, DocumentNamesTakeTheKindOfTheCurrentFile) {
    struct Case {
        const char *argument;
        const char *current;  // none: a new document
        QString expected;
    } cases[] = {
        {"", "a.rida", QString()},
        {"next", "a.vuv", root + "/docs/next.vuv"},
        {"next.rida", "a.VUV", root + "/docs/next.vuv"},
        {"next.RIDA", "a.rida", root + "/docs/next.rida"},
        {"next.Vuv", "a.rida", root + "/docs/next.Vuv"},
        {"next", "a.txt", root + "/docs/next.rida"},
        {"next", nullptr, root + "/next.rida"},
        {"/abs/next", "a.rida", "/abs/next.rida"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument);
        const HostDocumentPlace place = c.current ? savedIn(QLatin1String(c.current)) : HostDocumentPlace{};
        EXPECT_EQ(hostDocumentName(QLatin1String(c.argument), place), c.expected);
    }
    // These are the option values runHostAction passes to openDocument below: 13 for a plain
    // click, 6 with Shift held.
    EXPECT_EQ(hostDocumentOpenOptions(true), 6);
    EXPECT_EQ(hostDocumentOpenOptions(false), 13);
}

TEST(HostActions, ArgumentsCountsAndOrientationAreReadAsScriptsWriteThem) {
    ActionScript *script = create_action_script();
    // The file name is written with escaped quotes inside the quoted argument and comes back with
    // the escapes removed.
    ASSERT_EQ(load_action_script(script, "onClick(play_sound(\"my \\\"bell\\\".wav\",3))"), 1);
    EXPECT_EQ(hostActionArgument(script, 0), QString("my \"bell\".wav"));
    EXPECT_EQ(hostActionArgument(script, 1), QString("3"));
    // An index past the last argument, or no script at all, gives an empty string and no failure.
    EXPECT_TRUE(hostActionArgument(script, 2).isEmpty());
    EXPECT_TRUE(hostActionArgument(nullptr, 0).isEmpty());
    free_action_script(script);

    struct Count {
        const char *text;
        int repeat;
    } counts[] = {{"3", 3}, {"", 1}, {"abc", 1}, {"0", 1}, {"-2", 1}, {"2x", 1}};
    for (const Count &c : counts)
        EXPECT_EQ(hostSoundRepeat(QLatin1String(c.text)), c.repeat) << c.text;
    struct Orientation {
        const char *argument;
        bool portrait;
    } orientations[] = {{"orientation=\"portrait\"", true},
                        {"orientation=\"landscape\"", false},
                        {"orientation=portrait", false},
                        {"layout=\"portrait\"", false},
                        {"", false}};
    for (const Orientation &o : orientations)
        EXPECT_EQ(hostPrintPortrait(QLatin1String(o.argument)), o.portrait) << o.argument;
}

TEST_F(HostFixture, SoundsAreKeptByNameRestartedAndPurgedWhenEnded) {
    // A wave header with a few samples is enough for a short sound.
    QByteArray wave("RIFF\x2c\x03\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\x20\x03\0\0", 44);
    wave += QByteArray(800, '\x80');
    ASSERT_TRUE(writeTextFile(root + QLatin1String("/docs/bell.wav"), wave));
    SoundMap sounds;
    // Played from the docs folder with a repeat of two; the same folder argument is given again on
    // the restart below.
    sounds.playSound(QStringLiteral("bell.wav"), 2, 100, root + QLatin1String("/docs"));
    ASSERT_EQ(sounds.count(), 1);
    SoundClip *first = sounds.clip(QStringLiteral("bell.wav"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->fileName(), root + QLatin1String("/docs/bell.wav"));
    EXPECT_EQ(first->repeatCount(), 2);
    sounds.playSound(QStringLiteral("bell.wav"), 1, 100, root + QLatin1String("/docs"));
    EXPECT_EQ(sounds.count(), 1);  // the same name restarts: one clip
    EXPECT_EQ(sounds.clip(QStringLiteral("bell.wav"))->repeatCount(), 1);
    sounds.playSound(QStringLiteral("missing.ogg"), 1, 100, root);  // cannot play: dropped
    EXPECT_EQ(sounds.count(), 1);
    sounds.purgeSounds();  // still playing
    EXPECT_EQ(sounds.count(), 1);
    // The spy is attached to the clip now in the map, the one restarted with a repeat of one, and
    // the wait allows up to ten seconds for it to end.
    QSignalSpy ended(sounds.clip(QStringLiteral("bell.wav")), &SoundClip::finished);
    ASSERT_TRUE(ended.wait(10000));
    // Purging removes only clips that have ended, so the finished clip now goes.
    sounds.purgeSounds();
    EXPECT_EQ(sounds.count(), 0);

    // Fifty repeats keep both clips playing through the stops below; the two names reach the same
    // file but are separate keys, hence two clips.
    sounds.playSound(QStringLiteral("bell.wav"), 50, 100, root + QLatin1String("/docs"));
    sounds.playSound(QStringLiteral("docs/bell.wav"), 50, 100, QString());  // relative to the current folder
    EXPECT_EQ(sounds.count(), 2);
    // Stopping by name removes that entry only; the clip named docs/bell.wav stays.
    sounds.stopSound(QStringLiteral("bell.wav"));
    EXPECT_EQ(sounds.count(), 1);
    sounds.stopAllSounds();  // as a page change does
    EXPECT_EQ(sounds.count(), 0);
}

// A sound is looked for in the document's folder unless the script names
// it by a whole path: then that file plays wherever the document lies.
TEST_F(HostFixture, SoundsNamedByAWholePathPlayFromThere) {
    QByteArray wave("RIFF\x2c\x03\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\x20\x03\0\0", 44);
    wave += QByteArray(800, '\x80');
    const QString bell = root + QLatin1String("/docs/bell.wav");
    ASSERT_TRUE(writeTextFile(bell, wave));
    // A relative name resolves against the folder given, or against the current folder when it
    // holds the subfolder; a whole path ignores the folder, even one that does not exist or an
    // empty one.
    const struct Case {
        QString name, folder, played;
    } cases[] = {
        {QStringLiteral("bell.wav"), root + QLatin1String("/docs"), bell},
        {QStringLiteral("docs/bell.wav"), root, bell},
        {bell, root + QLatin1String("/elsewhere"), bell},
        {bell, QString(), bell},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " in " + c.folder.toStdString());
        SoundMap sounds;
        sounds.playSound(c.name, 1, 100, c.folder);
        SoundClip *clip = sounds.clip(c.name);
        ASSERT_TRUE(clip) << "the sound plays";
        EXPECT_EQ(clip->fileName(), c.played);
        sounds.stopAllSounds();
    }
}

// Several sounds at once: stopping them all (a page change, closing the
// document) and purging the ended ones free each clip once, whatever the
// order of the names; the map's own keys are not read after their entry
// is gone.
TEST_F(HostFixture, SeveralSoundsStopAndPurgeTogether) {
    QByteArray wave("RIFF\x2c\x03\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\x20\x03\0\0", 44);
    wave += QByteArray(800, '\x80');
    const QString folder = root + QLatin1String("/docs");
    // The names are listed out of sorted order, so the order they are stopped in differs from
    // their sorted order.
    const QStringList names = {QStringLiteral("c.wav"), QStringLiteral("a.wav"), QStringLiteral("e.wav"),
                               QStringLiteral("b.wav"), QStringLiteral("d.wav")};
    for (const QString &name : names) ASSERT_TRUE(writeTextFile(folder + QLatin1Char('/') + name, wave));
    struct Case {
        const char *name;
        QStringList ended;  // stopped before the call
        bool all;           // stopAllSounds, else purgeSounds
        int left;
    } cases[] = {
        {"stop all", {}, true, 0},
        {"purge every one", names, false, 0},
        {"purge some", {QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("e.wav")}, false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SoundMap sounds;
        // Fifty repeats keep every clip playing, so only those stopped in the case's list count as
        // ended.
        for (const QString &name : names) sounds.playSound(name, 50, 100, folder);
        ASSERT_EQ(sounds.count(), names.size());
        for (const QString &name : c.ended) sounds.clip(name)->stop();
        if (c.all)
            sounds.stopAllSounds();
        else
            sounds.purgeSounds();
        EXPECT_EQ(sounds.count(), c.left);
        // Whatever is left has to be still playing: "purge some" stops three of five and leaves
        // the two untouched ones.
        for (const QString &name : names)
            if (SoundClip *clip = sounds.clip(name)) {
                EXPECT_FALSE(clip->isStopped()) << name.toStdString();
            }
    }
}

namespace {
// A document that records what the host actions asked of it.
struct RecordingTarget : HostActionTarget {
    // Returned by documentPlace; each case sets it before running its script.
    HostDocumentPlace place;
    SoundMap sounds;
    QStringList calls;
    HostDocumentPlace documentPlace() const override { return place; }
    QWidget *hostWindow() const override { return nullptr; }
    // Logs the name and options as one string and reports success, so a case sees the exact values
    // runHostAction computed.
    bool openDocument(const QString &name, int options) override {
        calls << QStringLiteral("open %1 %2").arg(name).arg(options);
        return true;
    }
    void closeDocument() override { calls << QStringLiteral("close"); }
    void resetDocument() override { calls << QStringLiteral("reset"); }
    void printPage(bool portrait) override { calls << (portrait ? QStringLiteral("print portrait") : QStringLiteral("print landscape")); }
    SoundMap &soundMap() override { return sounds; }
};
}  // namespace

// Worked case: "next" from docs/a.rida with no modifier asks to open root/docs/next.rida with
// options 13, and with Shift the options become 6. open_parent_document asks for the same close as
// close_document; a missing argument, reset on an untitled document and an unknown command ask
// nothing.
TEST_F(HostFixture, QueuedCommandsReachTheirDocumentOperations) {
    struct Case {
        const char *script;
        bool untitled;
        Qt::KeyboardModifiers modifiers;
        QString call;  // empty: nothing asked
    } cases[] = {
        {"onClick(open_document(\"next\"))", false, Qt::NoModifier, "open " + root + "/docs/next.rida 13"},
        {"onClick(open_document(\"next\"))", false, Qt::ShiftModifier, "open " + root + "/docs/next.rida 6"},
        {"onClick(open_document(\"next\"))", true, Qt::NoModifier, "open " + root + "/next.rida 13"},
        {"onClick(open_document())", false, Qt::NoModifier, QString()},
        {"onClick(close_document())", false, Qt::NoModifier, "close"},
        {"onClick(open_parent_document())", false, Qt::NoModifier, "close"},
        {"onClick(reset_document())", false, Qt::NoModifier, "reset"},
        {"onClick(reset_document())", true, Qt::NoModifier, QString()},  // nothing stored to go back to
        {"onClick(print_page())", false, Qt::NoModifier, "print landscape"},
        {"onClick(print_page(orientation=\"portrait\"))", false, Qt::NoModifier, "print portrait"},
        {"onClick(unknown_command(1))", false, Qt::NoModifier, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        RecordingTarget target;
        target.place = c.untitled ? HostDocumentPlace{} : savedIn(QStringLiteral("a.rida"));
        ActionScript *script = create_action_script();
        ASSERT_EQ(load_action_script(script, c.script), 1);
        // The call is checked as soon as it returns, so the target's operations have been called
        // by then.
        runHostAction(script, target, c.modifiers);
        free_action_script(script);
        // Each script asks for at most one operation, so the log is either empty or that single
        // line.
        EXPECT_EQ(target.calls, c.call.isEmpty() ? QStringList() : QStringList{c.call});
    }
}

TEST_F(HostFixture, PlayAndStopSoundRunBesideTheDocument) {
    QByteArray wave("RIFF\x2c\x03\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\x20\x03\0\0", 44);
    wave += QByteArray(800, '\x80');
    ASSERT_TRUE(writeTextFile(root + QLatin1String("/docs/bell.wav"), wave));
    // One target serves every step, so the sound map carries over from step to step, as it would
    // for one open document.
    RecordingTarget target;
    target.place = savedIn(QStringLiteral("a.rida"));
    struct Step {
        const char *script;
        int sounds;
        int repeat;  // of bell.wav, when playing
    } steps[] = {
        {"onClick(play_sound(\"bell.wav\",3))", 1, 3},
        {"onClick(play_sound(\"bell.wav\",many))", 1, 1},  // restarted by name, count not a number
        {"onClick(play_sound(\"other.ogg\",1))", 1, 1},     // cannot play: dropped
        {"onClick(stop_sound(\"bell.wav\"))", 0, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.script);
        ActionScript *script = create_action_script();
        ASSERT_EQ(load_action_script(script, step.script), 1);
        runHostAction(script, target, Qt::NoModifier);
        free_action_script(script);
        EXPECT_EQ(target.sounds.count(), step.sounds);
        // The stop step has a repeat of zero and skips these checks, since bell.wav is gone by
        // then.
        if (step.repeat) {
            ASSERT_TRUE(target.sounds.clip(QStringLiteral("bell.wav")));
            EXPECT_EQ(target.sounds.clip(QStringLiteral("bell.wav"))->repeatCount(), step.repeat);
            // The sound is found beside the document in docs, even though the current folder is
            // root.
            EXPECT_EQ(target.sounds.clip(QStringLiteral("bell.wav"))->fileName(), root + QLatin1String("/docs/bell.wav"));
        }
    }
}

#include "host_actions_test.moc"
