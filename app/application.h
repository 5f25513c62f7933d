// The one application object of the run: edition flags, default settings and
// per-user settings, version, string tables, icons and cursors (through the
// core application record it owns), the translator, the main windows and the
// recent files. It decides in which window a document opens and handles the
// message of a later start.
// The edition word is fixed when the object is made: 0 for the creator, 0x4F
// for the player; the only later change is bit 0x10 (opening other files
// disabled), set from the default settings in the player behaviour.
#pragma once

#include <QCursor>
#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include "app/single_application.h"
#include "view/page_view_host.h"

class Document;
class MainWindow;
class MenuHandler;
class QMenuBar;
class QProgressDialog;
class Translator;
struct CoreApplication;

enum EditionFlag {
    EDITION_PLAYER = 0x01,
    EDITION_REUSE_FIRST_WINDOW = 0x04,
    EDITION_OPEN_DISABLED = 0x10
};

// Edition words of the two programs.
const int CREATOR_EDITION = 0x00;
const int PLAYER_EDITION = 0x4F;

// Window flags that make a window subordinate: it never takes another file.
const int SUBORDINATE_WINDOW_FLAGS = 0x1F9;
// Open options of openFile besides those of the document's load.
const int OPEN_INTO_TARGET = 0x01;

struct DefaultSettings {
    QString language = QStringLiteral("en_US");
    bool displayFps = false;
    bool workingDirectoryApplied = false;
    QString defaultFile;
    bool enableTurnPage = false;
    bool enableTextView = false;
    bool gridSizeSet = false;
    double gridSize = -1.0;
    QMap<QString, QKeySequence> shortcuts;
};

class Application : public SingleApplication, public PageViewHost {
    Q_OBJECT
public:
    // The id of the player; the creator's adds CREATOR_ID_SUFFIX, so that a
    // player start never hands its files to a running creator.
    static const char PLAYER_ID[];
    static const char CREATOR_ID_SUFFIX[];
    static const int RECENT_FILES_MAX = 15;
    static const int CURSOR_COUNT = 20;

    // resourcesDir: the folder of the default settings, string tables and
    // icons; by default "resources" beside the program.
    Application(int &argc, char **argv, int editionWord, const QString &resourcesDir = QString());
    ~Application() override;

    static Application *instance();

    int editionFlags() const { return edition & EDITION_PLAYER; }
    int editionWord() const { return edition; }
    const DefaultSettings &defaultSettings() const { return settings; }
    QString resourcesPath() const { return resourcesDir; }
    const QList<MainWindow *> &windows() const { return windowList; }
    CoreApplication *coreApplication() const { return core; }
    Translator *translator() const { return uiTranslator; }

    bool openFile(QString fileName, int options, MainWindow *requester);
    // A window's document other than `except` has the file, by whatever name
    // (a link, a "..") reaches it.
    bool isFileOpen(const QString &path, const Document *except) const;
    // The first start's documents: the default file without paths, else the
    // paths in order until one fails to open (one already open is raised and
    // the walk goes on).
    void openAtStart(const QStringList &paths);
    // The event loop of the first start, run while a window is open; returns
    // the exit code.
    int run();
    void openFileDialog(QWidget *parent);
    bool createMainWindow(int windowFlags, const QString &fileName);
    void newFileName(MainWindow *window);

    QVector<QString> recentFiles() const { return recent; }
    bool addRecentFile(const QString &path);
    void clearRecentFiles() { recent.clear(); }
    bool loadRecentFiles();
    bool saveRecentFiles();

    QCursor cursor(int id) const override;
    QCursor cristalBallCursor() const override { return cursors[14]; }
    QCursor cristalBallHCursor() const override { return cursors[15]; }
    QCursor cristalBallVCursor() const override { return cursors[16]; }
    QCursor eraserCursor() const override { return cursors[17]; }
    QCursor brushCursor() const override { return cursors[19]; }
    // The page's text editors are filtered by eventFilter.
    QObject *inputFilter() override { return this; }

    static QString documentsPath();
    // The file a command-line argument names. A relative name is looked for
    // first in startFolder, the folder the command was given in (the settings
    // change the current folder before the arguments are read, and a running
    // copy has a current folder of its own); when it is not there, a name with
    // a folder part is taken in the program's folder and a bare name is left
    // to the current folder of the settings. Absolute names are unchanged.
    static QString commandLinePath(const QString &argument, const QString &startFolder);
    // The About box's HTML: with a parent window it carries no picture.
    QString aboutText(bool withParent, bool player) const;

    // The start-up steps, also run again by the tests on other files.
    void readVersion();
    void loadSettings(const QString &settingsFile);
    // Reads the default-settings file into the record and sets the current
    // folder; returns the edition word with bit 0x10 as the file asks.
    static int readDefaultSettings(const QString &settingsFile, int editionWord, DefaultSettings &settings);
    bool loadLanguage(const QString &stringTableFile);
    bool loadIcons(const QString &iconsFile);
    void loadResources();

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Collection publishing (application_publishing.cpp), usable without an
    // application object. The command: true when the copy was made or there
    // was nothing to copy.
    static bool runPublishCollection();
    // Copies one folder level and recurses; with an empty target it only
    // counts the files that would be copied or published. Links and other
    // non-regular entries are left out.
    static bool copyCollection(const QString &source, const QString &target, int *counter,
                               QProgressDialog *progress);
    // Deletes a folder with everything in it; a link is deleted, never what
    // it points to.
    static bool removeDirectoryTree(const QString &path);

public Q_SLOTS:
    void onMainWindowClosed();
    void onAboutToQuit();
    void createNewDocument();
    // Publishes a chosen collection folder beside it (application_publishing.cpp).
    bool publishCollection();
    // The About box, over the activation window when there is one.
    void showAbout();
    void closeAllAndQuit();
    void handleMessage(const QString &message);

private:
    void buildCursors();
    void showWindow(MainWindow *window);

    int edition;
    QString resourcesDir;
    DefaultSettings settings;
    QList<MainWindow *> windowList;
    QVector<QString> recent;
    QCursor cursors[CURSOR_COUNT];
    CoreApplication *core = nullptr;
    Translator *uiTranslator = nullptr;
    QMenuBar *menuBar = nullptr;
    MenuHandler *menuHandler = nullptr;
};
