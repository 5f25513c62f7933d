// The application object: start-up, settings, resources, recent files and the
// choice of the window a document opens in.
#include "app/application.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTextCodec>

#include "ui_base/app_style.h"
#include "app/document.h"
#include "app/main_window.h"
#include "app/menu_handler.h"
#include "ui_base/message_names.h"
#include "ui_base/resource_provider.h"
#include "ui_base/translator.h"
#include "core/document/core_application.h"
#include "core/document/string_tables.h"
#include "core/document/document_input.h"
#include "core/document/undo_history.h"
#include "core/render/gl_frame.h"
#include "core/base/core_memory.h"

const char Application::PLAYER_ID[] = "VEVEDDorvoOvraPlayer.app";
const char Application::CREATOR_ID_SUFFIX[] = ".creator";

namespace {
const char ORGANIZATION_NAME[] = "Telvanor";
const char APPLICATION_NAME[] = "Dorvo Ovra";
// A new window needs room for its document and views: when this much cannot
// be had, the user is told before anything half-built appears.
const size_t MEMORY_PROBE_BYTES = 33554432;
// Load options of the files the application opens itself.
const int OPEN_OPTIONS_DEFAULT = 6;
const int NEW_WINDOW_OFFSET = 20;
const int FIRST_WINDOW_POSITION = 30;

struct NamedCursor {
    int id;
    Qt::CursorShape shape;      // used when there is no picture key
    const char *pictureKey;
    const char *hotSpotKey;     // none: the picture key
};

const NamedCursor CURSOR_ROWS[] = {
    {0, Qt::ArrowCursor, nullptr, nullptr},
    {1, Qt::ArrowCursor, nullptr, nullptr},
    {2, Qt::WhatsThisCursor, nullptr, nullptr},
    {3, Qt::ArrowCursor, nullptr, nullptr},
    {4, Qt::ArrowCursor, "panning_cursor", nullptr},
    {5, Qt::ArrowCursor, "pen_cursor_24", nullptr},
    {6, Qt::ArrowCursor, "finger_cursor_24", nullptr},
    {7, Qt::ArrowCursor, "finger_cursor_24", nullptr},
    {8, Qt::ArrowCursor, "finger_rotation_cursor_24", "finger_cursor_24"},
    {9, Qt::ArrowCursor, "drag_cursor_24", nullptr},
    {10, Qt::IBeamCursor, nullptr, nullptr},
    {11, Qt::IBeamCursor, nullptr, nullptr},
    {12, Qt::OpenHandCursor, nullptr, nullptr},
    {13, Qt::ArrowCursor, "drag_cursor_24", nullptr},
    {14, Qt::ArrowCursor, "cristal_ball_cursor", nullptr},
    {15, Qt::ArrowCursor, "cristal_ball_h_cursor", "cristal_ball_cursor"},
    {16, Qt::ArrowCursor, "cristal_ball_v_cursor", "cristal_ball_cursor"},
    {17, Qt::ArrowCursor, "eraser_cursor_24", nullptr},
    {18, Qt::ArrowCursor, "show_hide_cursor_24", nullptr},
    {19, Qt::ArrowCursor, "brush_cursor_24", nullptr},
};

QByteArray readWholeFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The default-settings file is written by hand, in UTF-8 as a rule; one that
// is not valid UTF-8 is read as Latin-1, as the INI format does by default.
QString defaultSettingsText(const QByteArray &bytes, QSettings *ini) {
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    const QString text = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0)
        return QString::fromLatin1(bytes);
    ini->setIniCodec(utf8);
    return text;
}

// The text of a key as it is written. The INI format reads an unquoted value
// holding a comma as the list of its parts, trimmed, which as text is empty:
// a name such as "Maths, year 5" was lost. Such a value is taken from its
// line as it stands (up to a comment, as the format reads it).
QString settingText(const QSettings &ini, const QString &fileText, const QString &key) {
    const QVariant value = ini.value(key);
    if (value.type() != QVariant::StringList)
        return value.toString();
    const int slash = key.lastIndexOf(QLatin1Char('/'));
    const QString group = slash < 0 ? QString() : key.left(slash);
    const QString name = key.mid(slash + 1);
    QString section, found = value.toStringList().join(QLatin1String(", "));
    for (const QString &rawLine : fileText.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (section == QLatin1String("General"))
                section.clear();
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || section != group || line.left(equals).trimmed() != name)
            continue;
        QString text = line.mid(equals + 1);
        const int comment = text.indexOf(QLatin1Char(';'));
        if (comment >= 0)
            text.truncate(comment);
        found = text.trimmed();
    }
    return found;
}

// A switch of the file. The INI format takes every text but "false" and "0"
// for true, so "no" or "off" written by hand switched the setting on.
bool settingSwitch(const QSettings &ini, const QString &key) {
    const QString text = ini.value(key).toString().trimmed().toLower();
    if (text == QLatin1String("no") || text == QLatin1String("off"))
        return false;
    return ini.value(key, false).toBool();
}

QString applicationId(int editionWord) {
    QString id = QLatin1String(Application::PLAYER_ID);
    if (!(editionWord & EDITION_PLAYER))
        id += QLatin1String(Application::CREATOR_ID_SUFFIX);
    return id;
}
}  // namespace

static void initResources() { Q_INIT_RESOURCE(resources); }

Application::Application(int &argc, char **argv, int editionWord, const QString &resources)
    : SingleApplication(applicationId(editionWord), argc, argv), edition(editionWord) {
    initResources();
    resourcesDir = resources.isEmpty() ? applicationDirPath() + QLatin1String("/resources") : resources;
    setStyle(new AppStyle);
    setOrganizationName(QLatin1String(ORGANIZATION_NAME));
    setApplicationName(QLatin1String(APPLICATION_NAME));
    core = create_core_application();
    set_core_application(core);
    readVersion();
    loadSettings(resourcesDir + QLatin1String("/default_settings.ini"));
    loadResources();
    loadRecentFiles();
    uiTranslator = new Translator(this);
    if (core)
        uiTranslator->setResourceProvider(get_application_ui_strings(core));
    installTranslator(uiTranslator);
    setEffectEnabled(Qt::UI_FadeMenu, false);
    connect(this, &QGuiApplication::lastWindowClosed, this, &QCoreApplication::quit);
    connect(this, &QCoreApplication::aboutToQuit, this, &Application::onAboutToQuit);
    menuBar = new QMenuBar;
    menuHandler = new MenuHandler(this, nullptr, nullptr);
    menuHandler->createMenus(edition & EDITION_PLAYER, menuBar);
}

Application::~Application() {
    saveRecentFiles();
    const QList<MainWindow *> open = windowList;
    windowList.clear();
    qDeleteAll(open);
    delete menuBar;
    removeTranslator(uiTranslator);
    if (core) {
        set_core_application(nullptr);
        free_core_application(core);
    }
}

Application *Application::instance() { return qobject_cast<Application *>(QCoreApplication::instance()); }

QString Application::documentsPath() {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return path.isEmpty() ? QStringLiteral(".") : path;
}

void Application::readVersion() {
    QSettings version(QStringLiteral(":/resources/settings/version.ini"), QSettings::IniFormat);
    const int major = version.value(QStringLiteral("version/major"), 0).toInt();
    const int minor = version.value(QStringLiteral("version/minor"), 0).toInt();
    const int revision = version.value(QStringLiteral("version/revision"), 0).toInt();
    const int build = version.value(QStringLiteral("version/build"), 0).toInt();
    const bool showBuild = version.value(QStringLiteral("version/build_display"), false).toBool();
    QString text = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
    if (showBuild)
        text += QStringLiteral(" (%1)").arg(build);
    set_application_version(major, minor, revision, build);
    setApplicationVersion(text);
}

void Application::loadSettings(const QString &settingsFile) {
    edition = readDefaultSettings(settingsFile, edition, settings);
}

int Application::readDefaultSettings(const QString &settingsFile, int edition, DefaultSettings &settings) {
    settings = DefaultSettings();
    edition &= ~EDITION_OPEN_DISABLED;
    // A byte-order mark that some editors put first would become part of the
    // first key: the file is then read from a copy without it.
    const QByteArray bytes = readWholeFile(settingsFile);
    QTemporaryFile withoutMark;
    QString readFrom = settingsFile;
    const QByteArray mark = "\xef\xbb\xbf";
    if (bytes.startsWith(mark) && withoutMark.open() &&
        withoutMark.write(bytes.mid(mark.size())) == bytes.size() - mark.size() && withoutMark.flush())
        readFrom = withoutMark.fileName();
    QSettings ini(readFrom, QSettings::IniFormat);
    const QString fileText = defaultSettingsText(bytes.startsWith(mark) ? bytes.mid(mark.size()) : bytes, &ini);
    settings.language = ini.value(QStringLiteral("language"), QStringLiteral("en_US")).toString();
    settings.displayFps = settingSwitch(ini, QStringLiteral("display_fps"));
    settings.enableTurnPage = settingSwitch(ini, QStringLiteral("enable_turn_page"));
    settings.enableTextView = settingSwitch(ini, QStringLiteral("Creator/enable_text_view"));
    if (!(edition & EDITION_PLAYER)) {
        const QString grid = settingText(ini, fileText, QStringLiteral("Creator/grid_size"));
        bool ok = false;
        const double size = grid.toDouble(&ok);
        // qIsFinite: "inf" converts, but no grid is infinitely wide.
        if (!grid.isEmpty() && ok && qIsFinite(size) && size > 0) {
            settings.gridSize = size;
            settings.gridSizeSet = true;
        }
    }
    if (settingSwitch(ini, QStringLiteral("Player/disable_open_file")) && (edition & EDITION_PLAYER))
        edition |= EDITION_OPEN_DISABLED;

    const QString working = settingText(ini, fileText, QStringLiteral("working_directory"));
    if (!working.isEmpty()) {
        QString folder;
        if (QDir::isRelativePath(working)) {
            QDir dir(QCoreApplication::applicationDirPath());
            if (!dir.cd(working))
                dir = QDir(QCoreApplication::applicationDirPath());
            folder = dir.absolutePath();
        } else {
            folder = working;
        }
        if (QFileInfo(folder).isDir() && QDir::setCurrent(folder))
            settings.workingDirectoryApplied = true;
    }
    if (!settings.workingDirectoryApplied) {
        QSettings user;
        const QString current = user.value(QStringLiteral("currentDir")).toString();
        QDir::setCurrent(current.isEmpty() ? documentsPath() : current);
    }
    const QString defaultFile = settingText(ini, fileText, QStringLiteral("default_file"));
    if (!defaultFile.isEmpty()) {
        const QDir base = settings.workingDirectoryApplied ? QDir::current() : QDir(QCoreApplication::applicationDirPath());
        settings.defaultFile = QDir::cleanPath(base.absoluteFilePath(defaultFile));
    }
    ini.beginGroup(QStringLiteral("Shortcuts"));
    const QStringList keys = ini.childKeys();
    ini.endGroup();
    for (const QString &key : keys) {
        // A sequence of several keys ("Ctrl+K, Ctrl+C") or the comma key holds a comma.
        const QString value = settingText(ini, fileText, QStringLiteral("Shortcuts/") + key);
        if (!value.isEmpty())
            settings.shortcuts.insert(key, QKeySequence(value));
    }
    return edition;
}

bool Application::loadLanguage(const QString &stringTableFile) {
    QFile file(stringTableFile);
    if (!core || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray xml = file.readAll();
    // The core empties the UI table before it reads the new one: a damaged
    // file is read aside first, so that refusing it keeps the texts in use.
    StringTable *trial = create_string_table(nullptr, 1024);
    const bool readable =
        trial && load_string_table(trial, xml.constData(), xml.size(), STRING_GROUP_STRING) == STRING_TABLE_LOADED;
    free_string_table(&trial);
    if (!readable || load_ui_strings(core, xml.constData(), xml.size()) != 1)
        return false;
    const QString name = QFileInfo(stringTableFile).fileName();
    const QString prefix = QStringLiteral("strings_"), suffix = QStringLiteral(".xml");
    if (name.startsWith(prefix) && name.endsWith(suffix))
        QLocale::setDefault(QLocale(name.mid(prefix.size(), name.size() - prefix.size() - suffix.size())));
    return true;
}

bool Application::loadIcons(const QString &iconsFile) {
    QFile file(iconsFile);
    if (!core || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray xml = file.readAll();
    return load_resource_strings(core, xml.constData(), xml.size()) == 1;
}

void Application::loadResources() {
    loadLanguage(resourcesDir + QLatin1String("/languages/strings_") + settings.language + QLatin1String(".xml"));
    loadIcons(resourcesDir + QLatin1String("/icons.xml"));
    buildCursors();
    const QString models = QStringLiteral(":/resources/opengl/");
    const QByteArray lights = readWholeFile(models + QLatin1String("lights.xml"));
    const QByteArray compass = readWholeFile(models + QLatin1String("compasses.xml"));
    const QByteArray notFound = readWholeFile(models + QLatin1String("model-not-found.xml"));
    const QByteArray ruler = readWholeFile(models + QLatin1String("ruler.xml"));
    const QByteArray setSquare = readWholeFile(models + QLatin1String("draft.xml"));
    const QByteArray protractor = readWholeFile(models + QLatin1String("protractor.xml"));
    if (core)
        load_opengl_resources(core, compass.constData(), compass.size(), ruler.constData(), ruler.size(),
                              setSquare.constData(), setSquare.size(), protractor.constData(),
                              protractor.size(), notFound.constData(), notFound.size(), lights.constData(),
                              lights.size());
}

void Application::buildCursors() {
    const ResourceProvider provider(core ? core->resource_strings : nullptr);
    for (const NamedCursor &row : CURSOR_ROWS) {
        cursors[row.id] = row.pictureKey ? provider.cursor(row.pictureKey, row.hotSpotKey ? row.hotSpotKey : row.pictureKey)
                                         : QCursor(row.shape);
    }
}

QCursor Application::cursor(int id) const {
    if (id >= 1 && id <= 13)
        return cursors[id];
    return QCursor(Qt::ArrowCursor);
}

bool Application::loadRecentFiles() {
    recent.clear();
    if (edition & EDITION_PLAYER)
        return false;
    QSettings user;
    // A damaged count could name thousands of millions of entries: there are
    // never more than the keys the group holds.
    user.beginGroup(QStringLiteral("recentFiles"));
    const int stored = user.childKeys().size();
    user.endGroup();
    const int count = qMin(user.value(QStringLiteral("recentFiles/number"), 0).toInt(), stored);
    for (int i = 0; i < count; ++i)
        addRecentFile(user.value(QStringLiteral("recentFiles/file_%1").arg(i, 2, 10, QLatin1Char('0'))).toString());
    return true;
}

bool Application::addRecentFile(const QString &path) {
    if ((edition & EDITION_PLAYER) || path.isEmpty() || !path.endsWith(QLatin1String(".rida"), Qt::CaseInsensitive) ||
        !QFileInfo::exists(path))
        return false;
    // One file reached by several names (a linked folder, a "..") is one
    // entry, under the name that leads to it directly.
    QString name = QFileInfo(path).canonicalFilePath();
    if (!name.endsWith(QLatin1String(".rida"), Qt::CaseInsensitive))
        name = path;
    recent.removeAll(name);
    recent.append(name);
    while (recent.size() > RECENT_FILES_MAX)
        recent.removeFirst();
    return true;
}

bool Application::saveRecentFiles() {
    if (edition & EDITION_PLAYER)
        return false;
    QSettings user;
    user.remove(QStringLiteral("recentFiles"));
    if (!recent.isEmpty()) {
        user.setValue(QStringLiteral("recentFiles/number"), recent.size());
        for (int i = 0; i < recent.size(); ++i)
            user.setValue(QStringLiteral("recentFiles/file_%1").arg(i, 2, 10, QLatin1Char('0')), recent[i]);
    }
    return true;
}

bool Application::createMainWindow(int windowFlags, const QString &fileName) {
    void *probe = allocate_block(MEMORY_PROBE_BYTES);
    if (!probe) {
        QMessageBox::warning(nullptr, applicationName(), tr("not_enough_memory"), QMessageBox::Ok);
        return false;
    }
    release_block(probe);
    auto *window = new MainWindow(windowFlags, applicationDirPath());
    QWidget *active = activeWindow();
    window->move(active ? active->pos() + QPoint(NEW_WINDOW_OFFSET, NEW_WINDOW_OFFSET)
                        : QPoint(FIRST_WINDOW_POSITION, FIRST_WINDOW_POSITION));
    connect(window, &MainWindow::closed, this, &Application::onMainWindowClosed);
    windowList.append(window);
    if (!fileName.isEmpty()) {
        if (!window->document()->loadFile(fileName, OPEN_OPTIONS_DEFAULT)) {
            windowList.removeAll(window);
            delete window;
            return false;
        }
        window->showInitialState();
    } else {
        window->show();
        if (windowFlags & EDITION_PLAYER)
            openFileDialog(window);
        else
            newFileName(window);
    }
    // The dialog may have closed the window meanwhile.
    if (windowList.contains(window)) {
        setActivationWindow(window);
        activateWindow();
    }
    return true;
}

void Application::newFileName(MainWindow *window) {
    const QString pattern = tr("new_file_name");
    if (pattern == QLatin1String("new_file_name"))
        return;
    // A text without its "%1" gives the same name for every number: no free
    // one would ever be found.
    if (pattern.arg(1) == pattern.arg(2)) {
        window->document()->setFileName(pattern.arg(1));
        return;
    }
    for (int n = 1;; ++n) {
        const QString candidate = pattern.arg(n);
        bool taken = false;
        for (MainWindow *other : windowList) {
            if (other != window && QFileInfo(other->document()->fileName()).completeBaseName() == candidate) {
                taken = true;
                break;
            }
        }
        if (!taken) {
            window->document()->setFileName(candidate);
            return;
        }
    }
}

// A document keeps the name it was saved under, which may reach its file
// through a link or a "..": the file is the same when the canonical names are.
static bool isSameFile(const QString &documentName, const QString &canonicalName) {
    if (documentName == canonicalName) return true;
    const QString canonical = QFileInfo(documentName).canonicalFilePath();
    return !canonical.isEmpty() && canonical == canonicalName;
}

bool Application::isFileOpen(const QString &path, const Document *except) const {
    if (path.isEmpty()) return false;
    QString name = QFileInfo(path).canonicalFilePath();
    if (name.isEmpty()) name = QFileInfo(path).absoluteFilePath();
    for (MainWindow *window : windowList) {
        const Document *document = window->document();
        if (document && document != except && !document->isUntitled() && isSameFile(document->fileName(), name))
            return true;
    }
    return false;
}

// A new document that a file may replace without a question. Changes that
// leave no undo step (its properties, page size, library) still count.
// A first text still being typed counts too, and a script edited in an action
// dialog: neither is in an undo step yet, and loading a file into the window
// would drop it without a word.
static bool isUntouched(Document *document) {
    return document->isUntitled() && !document->canUndo() && !document->canRedo() &&
           is_document_modified(document->coreDocument()) != 1 &&
           is_document_text_edited(document->coreDocument()) != 1 && !document->hasEditedDialogs();
}

// The window that shows the file asked for goes to the front and stays there:
// as the activation window it is also the one raised once a later start's
// message was handled, not the window that happened to be active before.
void Application::showWindow(MainWindow *window) {
    setActivationWindow(window);
    activateWindow();
}

bool Application::openFile(QString fileName, int options, MainWindow *requester) {
    const bool reuse = (options & OPEN_INTO_TARGET) || (edition & EDITION_REUSE_FIRST_WINDOW);
    MainWindow *target = requester;
    if (!target && reuse && !windowList.isEmpty())
        target = windowList.first();
    if (!(target && (target->windowFlags() & SUBORDINATE_WINDOW_FLAGS))) {
        if (!fileName.isEmpty()) {
            const QString canonical = QFileInfo(fileName).canonicalFilePath();
            if (!canonical.isEmpty())
                fileName = canonical;
            for (MainWindow *window : windowList) {
                auto *document = window->document();
                if (!document->isUntitled() && isSameFile(document->fileName(), fileName)) {
                    showWindow(window);
                    // Only a changed document is offered the saved file back:
                    // one whose pages were only turned is just shown.
                    if (is_document_modified(document->coreDocument()) == 1)
                        document->revertFile(7);
                    return false;
                }
                if (!target && isUntouched(document))
                    target = window;
            }
        }
    }
    if (!target)
        return createMainWindow(edition, fileName);
    if (fileName.isEmpty())
        return false;
    auto *document = target->document();
    if (!document)
        return false;
    if (reuse) {
        if (!document->confirmClose())
            return false;
        document->loadFile(fileName, options);
        showWindow(target);
        return true;
    }
    if (isUntouched(document)) {
        document->loadFile(fileName, options);
        showWindow(target);
        return true;
    }
    return createMainWindow(edition, fileName);
}

// A name that fails to open ends the walk; one that is already open was only
// raised, and the names after it are still opened.
void Application::openAtStart(const QStringList &paths) {
    // Load options of the default file and of the files named on the command line.
    const int openDefaultFile = 6;
    const int openArgument = 0x16;
    if (paths.isEmpty()) {
        openFile(settings.defaultFile, openDefaultFile, nullptr);
    } else {
        for (const QString &path : paths) {
            if (!openFile(path, openArgument, nullptr) && !isFileOpen(path, nullptr))
                break;
        }
    }
    // A file that did not open has said why; the program stays, with a new
    // document, instead of ending once the message is closed.
    if (windowList.isEmpty())
        createMainWindow(edition, QString());
}

// A later start's message that waited for a box of the last window (the
// question of a quit) is still in the queue when that window's closing ends
// the loop. Its sender has stopped waiting and ended: the run goes on with
// the windows the message opens instead of dropping the files.
int Application::run() {
    int code = 0;
    for (;;) {
        if (!windowList.isEmpty())
            code = exec();
        if (!hasPendingMessages())
            return code;
        handlePendingMessages();
        if (windowList.isEmpty())
            return code;
    }
}

QString Application::commandLinePath(const QString &argument, const QString &startFolder) {
    if (argument.isEmpty() || !QDir::isRelativePath(argument)) return argument;
    const QFileInfo inStartFolder(QDir(startFolder), argument);
    if (!startFolder.isEmpty() && inStartFolder.exists()) return QDir::cleanPath(inStartFolder.absoluteFilePath());
    if (QFileInfo(argument).fileName() != argument)
        return QCoreApplication::applicationDirPath() + QLatin1Char('/') + argument;
    return argument;
}

void Application::openFileDialog(QWidget *parent) {
    QString filter;
    if (edition & EDITION_PLAYER) {
        filter = tr("vuv_file_filter").arg(QStringLiteral("*%1 *%2").arg(QLatin1String(".vuv"), QLatin1String(".rida")));
    } else {
        filter = tr("rida_file_filter").arg(QLatin1String("*.rida")) + QLatin1String(";;") +
                 tr("vuv_file_filter").arg(QLatin1String("*.vuv"));
    }
    const QString name = QFileDialog::getOpenFileName(parent, tr("file_open_title"), QDir::currentPath(), filter);
    if (name.isEmpty())
        return;
    if (!settings.workingDirectoryApplied)
        QDir::setCurrent(QFileInfo(name).absolutePath());
    openFile(name, OPEN_OPTIONS_DEFAULT, qobject_cast<MainWindow *>(parent));
}

void Application::handleMessage(const QString &message) {
    // A window that may open no other file keeps its activity: a later start
    // only brings it to the front (done once the message is handled).
    if (!windowList.isEmpty() && (windowList.first()->windowFlags() & EDITION_OPEN_DISABLED))
        return;
    const QStringList parts = messageFileNames(message);
    if (parts.isEmpty()) {
        openFile(QString(), OPEN_OPTIONS_DEFAULT, nullptr);
        return;
    }
    for (const QString &part : parts) {
        if (!openFile(part, OPEN_OPTIONS_DEFAULT, nullptr) && !isFileOpen(part, nullptr))
            break;
    }
}

void Application::createNewDocument() { createMainWindow(edition, QString()); }

void Application::onMainWindowClosed() {
    auto *window = qobject_cast<MainWindow *>(sender());
    if (!window)
        return;
    windowList.removeAll(window);
    window->deleteLater();
    if (activationWindow() == window)
        setActivationWindow(windowList.isEmpty() ? nullptr : windowList.last());
}

void Application::closeAllAndQuit() {
    // The document windows first, one after the other: a dialog open over
    // one (an action script being edited) is then taken by its document's
    // question, not closed before it as one more window and dropped.
    const QList<MainWindow *> documents = windowList;
    for (MainWindow *window : documents)
        if (windowList.contains(window) && !window->close()) return;
    closeAllWindows();
    if (windowList.isEmpty())
        quit();
}

void Application::onAboutToQuit() {
    if (!settings.workingDirectoryApplied) {
        QSettings user;
        user.setValue(QStringLiteral("currentDir"), QDir::currentPath());
    }
}

bool Application::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->hasFocus()) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_Q || key->key() == Qt::Key_S))
                return false;
            event->accept();
            return true;
        }
    }
    return SingleApplication::eventFilter(watched, event);
}
