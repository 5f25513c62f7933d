// Seeded random runs of a pupil's input on the player's window over a
// document with every activity object (buttons with scripts, sliders,
// containers with tokens, a multiple-choice question, a text zone, rich
// text, an image, a 3D model) and constructions with locked and unlocked
// objects on three pages: clicks, drags, double clicks, the wheel, keys and
// shortcuts, the window's actions, resizes, page turns, a button held across
// steps and another window taking the activation. After every step no
// move-locked object has moved, no edit-locked one has changed or gone, and
// what the window would write back opens again to the same text; now and
// then, and at the end of each run, undoing every step gives back the
// document as it opened and redoing them the work.
// PLAYER_MONKEY_RUNS, PLAYER_MONKEY_STEPS and PLAYER_MONKEY_FIRST_SEED ask
// for other runs than the default few; PLAYER_MONKEY_VERBOSE prints each step;
// PLAYER_MONKEY_KEEP_FILE=path keeps a copy of the activity the runs open,
// for runs on the program itself.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QSettings>
#include <QTimer>
#include <QWheelEvent>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/application/action_fixture.h"
#include "app/application/application_fixture.h"
#include "app/document.h"
#include "app/document_file_io.h"
#include "app/main_window.h"
#include "core/base/core_clock.h"
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_xml_writer.h"
#include "core/document/figure_text_writer.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_settings.h"
#include "core/model/text_editing.h"
#include "core/model/text_layout.h"
#include "core/objects/text_payloads.h"
#include "core/model/object_state.h"
#include "support/fuzz_worked_documents.h"
#include "ui_base/document_prompts.h"
#include "view/figure_text_edit.h"
#include "view/graphic_view.h"

namespace {

long long fixedSeconds() { return 36000; }

// The step under way, for the watchdog's message.
char currentStep[512] = "";

Figure *figureOf(Document *document) { return get_document_figure(document->coreDocument()); }

int envNumber(const char *name, int fallback) {
    const char *text = getenv(name);
    return text && *text ? atoi(text) : fallback;
}

// Each statement of the figure text, by the runtime id of its object.
std::map<int, std::string> statements(Figure *figure) {
    std::vector<std::string> pieces;
    write_figure_text(
        [](const char *piece, void *data) {
            static_cast<std::vector<std::string> *>(data)->push_back(piece);
            return 1;
        },
        &pieces, figure->objects, nullptr);
    std::map<int, std::string> byFileId;
    for (const std::string &piece : pieces) {
        const size_t open = piece.find('(');
        if (piece.compare(0, 7, "create_") != 0 || open == std::string::npos) continue;
        byFileId[atoi(piece.c_str() + open + 1)] = piece.substr(0, piece.find(";\n") + 1);
    }
    std::map<int, std::string> byId;
    for (FigureObject *object = figure->objects->first; object; object = object->next)
        if (byFileId.count(object->file_id)) byId[object->id] = byFileId[object->file_id];
    return byId;
}

// What a locked object must keep: its statement without its own file id
// (ids move when a pupil deletes an earlier object); a container's tokens
// come and go.
std::string kept(const std::string &statement, int kind) {
    const size_t open = statement.find('('), comma = statement.find(',', open);
    std::string rest = statement.substr(0, open + 1) + statement.substr(comma + 1);
    if (kind == KIND_CONTAINER) {
        size_t at = rest.find('(');
        for (int i = 0; i < 4 && at != std::string::npos; ++i) at = rest.find(',', at + 1);
        if (at != std::string::npos) rest.erase(at);
    }
    return rest;
}

// As the window writes it. A window's texts are laid out first, as the view
// lays out those it draws, so that a page not yet shown compares alike; a
// document without a window measures no text, and is written as it opened.
std::string savedText(CoreDocument *core, bool laidOut = true, bool published = false) {
    if (laidOut)
        for (FigureObject *object = core->figure->objects->first; object; object = object->next)
            if (get_text_data(object)) prepare_text_object_layout(object, core->figure);
    int length = 0;
    char *text = nullptr;
    if (save_document_xml(core, &length, &text, 0, published ? 1 : 0, 0) != 1 || !text) return std::string();
    std::string xml(text, size_t(length));
    release_block(text);
    return xml;
}

struct Monkey {
    uint64_t seed;
    std::mt19937_64 random;
    bool verbose;
    std::vector<std::string> log;
    // The pupil's file, published from the fixture: a player writes back
    // only published documents.
    QTemporaryDir folder;
    QString path;
    MainWindow *openedWindow = nullptr;
    void open() {
        EXPECT_TRUE(Application::instance()->createMainWindow(PLAYER_EDITION, path));
        openedWindow = Application::instance()->windows().last();
        focus(openedWindow);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(openedWindow->pageView()));
        opened = comparable(savedText(document()->coreDocument()));
        Figure *figure = figureOf(document());
        const std::map<int, std::string> now = statements(figure);
        moveLocked.clear();
        editLocked.clear();
        for (FigureObject *object = figure->objects->first; object; object = object->next) {
            if (!now.count(object->id)) continue;
            if (is_object_move_locked(figure, object)) moveLocked[object->id] = kept(now.at(object->id), object->kind);
            if (is_object_edit_locked(figure, object)) editLocked[object->id] = kept(now.at(object->id), object->kind);
        }
    }
    // The text the document opened with, as undo must give it back.
    std::string opened;
    static std::string comparable(const std::string &text) {
        return worked_documents::without_counter_values(worked_documents::without_current_page(text));
    }
    // Every step undone gives back the document as it opened, and every
    // step redone the document as it was; a fault's text, or empty.
    std::string undoAllRedoAll() {
        if (held) {
            held = false;
            QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, heldAt);
        }
        QTest::keyClick(view(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        if (commit_document_text_edit(document()->coreDocument()) == 1) document()->processChanges();
        finish_returning_tokens(document()->coreDocument());
        // Steps the run undid are redone first, so that the redo below
        // comes back to where the undo started.
        for (int i = 0; document()->canRedo() && i < 2000; ++i)
            if (!document()->redo()) return "a redo offered did nothing";
        const std::string before = comparable(savedText(document()->coreDocument()));
        int undone = 0;
        while (document()->canUndo() && undone < 2000) {
            if (!document()->undo()) return "an undo offered did nothing";
            ++undone;
        }
        QCoreApplication::processEvents();
        const std::string first = comparable(savedText(document()->coreDocument()));
        if (!worked_documents::same_but_rounding(first, opened))
            return "undoing " + std::to_string(undone) + " steps does not give back the opened document" +
                   difference(opened, first);
        int redone = 0;
        while (document()->canRedo() && redone < 2000) {
            if (!document()->redo()) return "a redo offered did nothing";
            ++redone;
        }
        QCoreApplication::processEvents();
        const std::string after = comparable(savedText(document()->coreDocument()));
        if (redone != undone) return "undid " + std::to_string(undone) + " steps but redid " + std::to_string(redone);
        if (!worked_documents::same_but_rounding(after, before))
            return "redoing " + std::to_string(redone) + " steps does not give back the work" + difference(before, after);
        return std::string();
    }
    static std::string difference(const std::string &first, const std::string &second) {
        size_t at = 0;
        while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
        const size_t from = at > 300 ? at - 300 : 0;
        return ":\n--- expected\n" + first.substr(from, 600) + "\n--- found\n" + second.substr(from, 600);
    }
    // F5 and the close button end the pupil's window, which writes the work
    // back: the run goes on in the work opened again.
    bool closed() const { return !Application::instance()->windows().contains(openedWindow); }
    ~Monkey() {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->isWindow() && !qobject_cast<MainWindow *>(top)) top->close();
        if (closed()) return;
        openedWindow->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QTemporaryDir scratch;
    // Move-locked and edit-locked objects at the start, by runtime id.
    std::map<int, std::string> moveLocked, editLocked;

    explicit Monkey(uint64_t s)
        : seed(s), random(s), verbose(getenv("PLAYER_MONKEY_VERBOSE") != nullptr) {
        path = folder.filePath(QStringLiteral("activity.vuv"));
        {
            Document author(0, nullptr);
            EXPECT_TRUE(author.loadFile(QLatin1String(APP_SOURCE_DIR "/tests/data/app/player_activities.rida"), 0));
            EXPECT_TRUE(author.writeFile(&path, nullptr));
        }
        if (const char *keep = getenv("PLAYER_MONKEY_KEEP_FILE")) QFile::copy(path, QString::fromLocal8Bit(keep));
        // A run's full-screen choice is remembered: each run starts alike.
        QSettings().remove(QStringLiteral("fullScreen"));
        open();
    }

    Document *document() const { return openedWindow->document(); }
    GraphicView *view() const { return openedWindow->pageView(); }
    MainWindow *window() const { return openedWindow; }
    int below(int n) { return int(random() % uint64_t(n)); }

    // A widget point: mostly near a place the pages put something, else
    // anywhere in the view, a little outside it now and then.
    QPoint somewhere() {
        static const double PLACES[][2] = {{-6.5, 4.5}, {-6.5, 3},  {-4, 4.5},   {-5.5, -1}, {-7, -4},  {-6, -4.5},
                                           {-1, -0.5},  {3, -4},    {4, -0.5},   {3, 5},     {3.3, 4.2}, {3.3, 3.5},
                                           {7.5, -0.4}, {-5, 6.5},  {8, 3.7},    {8, -4.2},  {-0.5, 6.5}, {-6, 3},
                                           {-1, 4},     {-3, -2},   {4, 2},      {-3.5, 3.5}, {1.5, 3},  {4, -5},
                                           {-6.5, -4.4}, {-5, 0},   {-2, 0},     {-4, 2},    {3, 3},    {4, 1.5},
                                           {6.5, -3.5}, {0, 0}};
        const int choice = below(10);
        if (choice < 6) {
            const double *place = PLACES[below(int(sizeof PLACES / sizeof PLACES[0]))];
            double x = 0, y = 0;
            Figure *figure = figureOf(document());
            int ox = 0, oy = 0;
            double zoom = 1, ppx = 1, ppy = 1;
            get_figure_origin(&ox, figure, &oy);
            get_figure_scale(figure, &zoom);
            get_figure_pixels_per_cm(figure, &ppx, &ppy);
            x = ox + place[0] * zoom * ppx;
            y = oy - place[1] * zoom * ppy;
            QPoint at = widgetPoint(view(), x, y);
            return at + QPoint(below(9) - 4, below(9) - 4);
        }
        const int w = qMax(1, view()->width()), h = qMax(1, view()->height());
        if (choice < 9) return QPoint(below(w), below(h));
        return QPoint(below(w + 80) - 40, below(h + 80) - 40);
    }

    Qt::KeyboardModifiers modifiers() {
        const int m = below(12);
        if (m == 0) return Qt::ShiftModifier;
        if (m == 1) return Qt::ControlModifier;
        if (m == 2) return Qt::AltModifier;
        return Qt::NoModifier;
    }

    void say(const std::string &step) {
        log.push_back(step);
        snprintf(currentStep, sizeof currentStep, "%s", step.c_str());
        if (verbose) fprintf(stderr, "[%llu] %s\n", (unsigned long long)seed, step.c_str());
    }

    static std::string where(QPoint p) { return "(" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ")"; }

    void move(QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(QEvent::MouseMove, at, view()->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view(), &event);
    }

    // The window's actions a pupil may reach, without those that end the
    // program, open files or print.
    std::vector<QAction *> actions() {
        std::vector<QAction *> found;
        for (QAction *action : window()->findChildren<QAction *>()) {
            const QString name = action->objectName();
            if (!action->isEnabled() || name.isEmpty() || action->menu()) continue;
            if (name.contains(QLatin1String("quit")) || name.contains(QLatin1String("exit")) ||
                name.contains(QLatin1String("close")) || name.contains(QLatin1String("open")) ||
                name.contains(QLatin1String("print")) || name.contains(QLatin1String("recent")) ||
                name.contains(QLatin1String("save")) || name.contains(QLatin1String("publish")) ||
                name.contains(QLatin1String("help")) || name.contains(QLatin1String("about")) ||
                name.contains(QLatin1String("revert")) || name.contains(QLatin1String("url")))
                continue;
            found.push_back(action);
        }
        return found;
    }

    // A button held across steps: keys, page turns, resizes and the
    // window's actions come between the press and the release.
    bool held = false;
    QPoint heldAt;

    void step() {
        GraphicView *v = view();
        if (held) {
            const int what = below(10);
            if (what < 4) {
                const QPoint to = somewhere();
                say("move held to " + where(to));
                move(to, Qt::LeftButton);
                heldAt = to;
                return;
            }
            if (what < 6) {
                say("release at " + where(heldAt));
                held = false;
                QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, heldAt);
                return;
            }
        }
        const int what = below(100);
        if (!held && below(12) == 0) {
            heldAt = somewhere();
            say("press " + where(heldAt));
            held = true;
            QTest::mouseMove(v, heldAt);
            QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, heldAt);
            return;
        }
        if (held && what < 55) {
            say("release at " + where(heldAt));
            held = false;
            QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, heldAt);
        } else if (what < 22) {
            const QPoint at = somewhere();
            const Qt::MouseButton button = below(8) == 0 ? Qt::RightButton : Qt::LeftButton;
            const Qt::KeyboardModifiers mods = modifiers();
            say(std::string(button == Qt::RightButton ? "right " : "") + "click " + where(at) +
                (mods ? " mods " + std::to_string(int(mods)) : ""));
            QTest::mouseMove(v, at);
            QTest::mousePress(v, button, mods, at);
            QTest::mouseRelease(v, button, mods, at);
        } else if (what < 45) {
            const QPoint from = somewhere(), to = somewhere();
            const int steps = 1 + below(8);
            const bool cancel = below(10) == 0;
            say("drag " + where(from) + " -> " + where(to) + " in " + std::to_string(steps) +
                (cancel ? " then Escape" : ""));
            QTest::mouseMove(v, from);
            QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, from);
            for (int i = 1; i <= steps; ++i) move(from + (to - from) * i / steps, Qt::LeftButton);
            if (cancel) QTest::keyClick(v, Qt::Key_Escape);
            QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, to);
        } else if (what < 50) {
            const QPoint at = somewhere();
            say("double click " + where(at));
            QTest::mouseMove(v, at);
            QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, at);
            QMouseEvent release(QEvent::MouseButtonRelease, at, v->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(v, &release);
            QMouseEvent second(QEvent::MouseButtonDblClick, at, v->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier);
            QApplication::sendEvent(v, &second);
            QApplication::sendEvent(v, &release);
        } else if (what < 55) {
            const QPoint at = somewhere();
            const int delta = (below(2) ? 120 : -120) * (1 + below(3));
            const Qt::KeyboardModifiers mods = modifiers();
            say("wheel " + std::to_string(delta) + " at " + where(at) + " mods " + std::to_string(int(mods)));
            QWheelEvent wheel(QPointF(at), QPointF(v->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                              mods, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(v, &wheel);
        } else if (what < 78) {
            static const int KEYS[] = {Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_Left,     Qt::Key_Right,
                                       Qt::Key_Up,     Qt::Key_Down,    Qt::Key_Return,   Qt::Key_Escape,
                                       Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_PageUp, Qt::Key_PageDown,
                                       Qt::Key_Home,   Qt::Key_End,     Qt::Key_Space,    Qt::Key_A,
                                       Qt::Key_1,      Qt::Key_Minus,   Qt::Key_Period,   Qt::Key_X,
                                       Qt::Key_F2,     Qt::Key_F5,      Qt::Key_Plus,     Qt::Key_Enter};
            const int key = KEYS[below(int(sizeof KEYS / sizeof KEYS[0]))];
            Qt::KeyboardModifiers mods = modifiers();
            if (below(4) == 0) {
                static const int SHORTCUT_KEYS[] = {Qt::Key_Z, Qt::Key_Y, Qt::Key_A, Qt::Key_C,
                                                    Qt::Key_V, Qt::Key_X, Qt::Key_D, Qt::Key_G};
                const int shortcut = SHORTCUT_KEYS[below(int(sizeof SHORTCUT_KEYS / sizeof SHORTCUT_KEYS[0]))];
                mods = below(3) == 0 ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
                say("shortcut " + QKeySequence(shortcut | int(mods)).toString().toStdString());
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window(),
                                Qt::Key(shortcut), mods);
            } else {
                say("key " + QKeySequence(key | int(mods)).toString().toStdString());
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window(), Qt::Key(key),
                                mods);
            }
        } else if (what < 84) {
            std::vector<QAction *> found = actions();
            if (found.empty()) return;
            QAction *action = found[size_t(below(int(found.size())))];
            say("action " + action->objectName().toStdString());
            action->trigger();
        } else if (what < 90) {
            const int pages = get_page_count(document()->coreDocument());
            const int page = 1 + below(qMax(1, pages));
            say("page " + std::to_string(page));
            document()->gotoPage(page);
        } else if (what < 93) {
            const QSize size(300 + below(1100), 200 + below(800));
            say("resize " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
            window()->resize(size);
        } else if (what < 95) {
            // Another window takes the activation: the work is written back,
            // whatever is under way.
            say("another window active");
            // The texts laid out first, as a later drawing would: what the
            // compared texts may then differ in is what was written.
            savedText(document()->coreDocument());
            // Only an active window writes its work back as it loses that; a
            // text edited in place stays open meanwhile, its typing in the
            // editor until the edit ends.
            const bool wasActive = window()->isActiveWindow() && !is_text_editing(figureOf(document()));
            QWidget other;
            other.resize(100, 100);
            other.show();
            other.activateWindow();
            if (!QTest::qWaitForWindowActive(&other, 5000)) return;
            QCoreApplication::processEvents();
            if (wasActive) writtenBackFault = writtenBack();
        } else if (what < 99) {
            // A click on a text, then words: a pupil's answer.
            const QPoint at = somewhere();
            const QString typed = QStringList{QStringLiteral("12"), QStringLiteral("x+1"), QStringLiteral("é ok"),
                                              QStringLiteral(" "), QStringLiteral("3/4")}[below(5)];
            say("click " + where(at) + " and type " + typed.toStdString());
            QTest::mouseMove(v, at);
            QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, at);
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window();
            for (const QChar c : typed) {
                // QTest types ASCII only: a letter beyond is sent as its text.
                QKeyEvent press(QEvent::KeyPress, c.unicode() < 128 ? QTest::asciiToKey(char(c.unicode())) : 0,
                                Qt::NoModifier, QString(c));
                QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
                QApplication::sendEvent(target, &press);
                QApplication::sendEvent(target, &release);
            }
        } else {
            const int ms = 20 + below(400);
            say("wait " + std::to_string(ms));
            QTest::qWait(ms);
        }
    }

    // The file the window wrote back when it lost the activation opens to
    // the work as it is; a fault's text, or empty.
    std::string writtenBackFault;
    std::string writtenBack() {
        if (closed()) return std::string();
        // Compared as the window wrote it, its texts as they were laid out.
        const std::string live = savedText(document()->coreDocument(), false);
        Document again(WINDOW_PLAYER | WINDOW_WRITE_BACK | WINDOW_NEVER_ASK, nullptr);
        if (!again.loadFile(path, 0)) return "the work written back does not open";
        const std::string reopened = savedText(again.coreDocument(), false);
        if (!worked_documents::same_but_rounding(comparable(live), comparable(reopened)))
            return "the work written back is not the work" + difference(comparable(live), comparable(reopened));
        return std::string();
    }

    // The checks after a step; a fault's text, or empty.
    std::string check() {
        if (!writtenBackFault.empty()) return writtenBackFault;
        Figure *figure = figureOf(document());
        const std::map<int, std::string> now = statements(figure);
        std::map<int, FigureObject *> present;
        for (FigureObject *object = figure->objects->first; object; object = object->next)
            present[object->id] = object;
        for (const auto &entry : editLocked) {
            if (!present.count(entry.first)) return "edit-locked object " + std::to_string(entry.first) + " is gone";
            const std::string text = now.count(entry.first) ? kept(now.at(entry.first), present[entry.first]->kind)
                                                            : std::string("(none)");
            if (text != entry.second)
                return "edit-locked object changed:\n  was " + entry.second + "\n  now " + text;
        }
        for (const auto &entry : moveLocked) {
            if (!present.count(entry.first)) continue;
            const std::string text = now.count(entry.first) ? kept(now.at(entry.first), present[entry.first]->kind)
                                                            : std::string("(none)");
            if (text != entry.second)
                return "move-locked object moved:\n  was " + entry.second + "\n  now " + text;
        }
        // The editor typed into shows a text of the page shown.
        if (view()->textEditor() && view()->textEditor()->isVisible()) {
            FigureObject *edited = get_edited_text_object(figure);
            if (!edited) return "an editor is shown while no text is edited";
            if (!is_object_in_drawable_layer(figure, edited)) return "the text edited is not on the page shown";
        }
        const std::string first = savedText(document()->coreDocument());
        if (first.empty()) return "the document does not save";
        // Written as the window writes its work back: a published document,
        // compressed.
        const std::string published = savedText(document()->coreDocument(), true, true);
        const QString path = scratch.filePath(QStringLiteral("written.vuv"));
        QFile file(path);
        const QByteArray bytes = compressDocumentXml(QByteArray::fromStdString(published));
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            return "cannot write the scratch file";
        file.close();
        Document again(WINDOW_PLAYER | WINDOW_WRITE_BACK | WINDOW_NEVER_ASK, nullptr);
        if (!again.loadFile(path, 0)) return "the written document does not open";
        const std::string second = savedText(again.coreDocument(), false);
        // A glued text's position, found again from its parameter, may
        // differ in its last digit.
        if (!worked_documents::same_but_rounding(first, second)) {
            size_t at = 0;
            while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
            const size_t from = at > 200 ? at - 200 : 0;
            return "the written document opens differently:\n--- written\n" + first.substr(from, 400) +
                   "\n--- again\n" + second.substr(from, 400);
        }
        return std::string();
    }
};

// Closes whatever box or menu a step opened, so the run goes on.
struct BoxCloser {
    QTimer timer;
    BoxCloser() {
        QObject::connect(&timer, &QTimer::timeout, [] {
            if (QWidget *popup = QApplication::activePopupWidget()) popup->close();
            if (QWidget *modal = QApplication::activeModalWidget()) modal->close();
        });
        timer.start(30);
        DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                                  QMessageBox::StandardButton fallback) { return fallback; };
        DocumentPrompts::saveFileName = [](QWidget *, const QString &, const QString &, const QString &) {
            return QString();
        };
    }
    ~BoxCloser() { DocumentPrompts::restoreDefaults(); }
};

// Aborts a run whose step never ends, naming the step.
struct Watchdog {
    std::atomic<int> steps{0};
    std::atomic<bool> done{false};
    std::thread thread;
    Watchdog() {
        thread = std::thread([this] {
            int seen = -1;
            int still = 0;
            while (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                const int now = steps;
                still = now == seen ? still + 1 : 0;
                seen = now;
                if (still > 120) {
                    fprintf(stderr, "player monkey: step %d has not ended in a minute: %s\n", now, currentStep);
                    abort();
                }
            }
        });
    }
    ~Watchdog() {
        done = true;
        thread.join();
    }
};

}  // namespace

TEST(PlayerMonkey, RandomPupilInputKeepsLocksAndTheWrittenDocument) {
    set_core_clock(fixedSeconds);
    BoxCloser closer;
    Watchdog watchdog;
    const int runs = envNumber("PLAYER_MONKEY_RUNS", 3);
    const int steps = envNumber("PLAYER_MONKEY_STEPS", 60);
    const int firstSeed = envNumber("PLAYER_MONKEY_FIRST_SEED", 1);
    for (int run = 0; run < runs; ++run) {
        const uint64_t seed = uint64_t(firstSeed + run);
        SCOPED_TRACE("seed " + std::to_string(seed));
        Monkey monkey(seed);
        ASSERT_TRUE(monkey.window());
        ASSERT_FALSE(monkey.moveLocked.empty());
        ASSERT_FALSE(monkey.editLocked.empty());
        std::string fault = monkey.check();
        ASSERT_EQ(fault, std::string()) << "before any step";
        for (int i = 0; i < steps && fault.empty(); ++i) {
            focus(monkey.window());
            monkey.step();
            QCoreApplication::processEvents();
            ++watchdog.steps;
            if (monkey.closed()) {
                monkey.held = false;
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                monkey.say("(closed, opened again)");
                monkey.open();
            }
            if (monkey.below(40) == 0) {
                monkey.say("undo all, redo all");
                fault = monkey.undoAllRedoAll();
                if (!fault.empty()) break;
            }
            fault = monkey.check();
            if (monkey.verbose)
                fprintf(stderr, "    objects %d, undo steps %d, page %d, open %d\n",
                        figureOf(monkey.document())->objects->count,
                        count_undo_steps(monkey.document()->coreDocument()),
                        get_current_page_number(monkey.document()->coreDocument()),
                        has_open_undo_point(monkey.document()->coreDocument()));
        }
        if (fault.empty() && !monkey.closed()) {
            monkey.say("undo all, redo all");
            fault = monkey.undoAllRedoAll();
        }
        if (!fault.empty()) {
            std::string steps;
            for (const std::string &s : monkey.log) steps += "  " + s + "\n";
            ADD_FAILURE() << fault << "\nafter the steps:\n" << steps;
        }
    }
    set_core_clock(nullptr);
}

// The shortest run the random input found undoing wrong: in the player a
// pupil picks the circle, presses Alt with a key, deletes, and clicks on the
// page; undo brings the circle back.
TEST(PlayerMonkey, DeletionAfterAnAltChordIsUndone) {
    BoxCloser closer;
    Monkey monkey(1);
    Document *document = monkey.document();
    GraphicView *view = monkey.view();
    document->gotoPage(2);
    QCoreApplication::processEvents();
    Figure *figure = figureOf(document);
    const int objects = figure->objects->count;
    int ox = 0, oy = 0;
    double zoom = 1, ppx = 1, ppy = 1;
    get_figure_origin(&ox, figure, &oy);
    get_figure_scale(figure, &zoom);
    get_figure_pixels_per_cm(figure, &ppx, &ppy);
    // The circle about (-3, -2) through (4, 2), clicked at its rightmost point.
    clickPage(view, ox + (-3 + std::sqrt(65.0)) * zoom * ppx, oy + 2 * zoom * ppy);
    QTest::keyClick(view, Qt::Key_Minus, Qt::AltModifier);
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_EQ(objects - 1, figure->objects->count) << "the circle is deleted";
    clickPage(view, ox + 8 * zoom * ppx, oy + 6 * zoom * ppy);
    ASSERT_TRUE(document->canUndo());
    while (document->canUndo() && figure->objects->count != objects) ASSERT_TRUE(document->undo());
    EXPECT_EQ(objects, figure->objects->count) << "undo brought the circle back";
}
