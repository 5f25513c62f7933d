// The Qt side of one document: owns a CoreDocument, drives its clock while
// its window is active, turns the core's change word into signals, loads and
// saves its file and offers the document operations the views and menus use.
// Ownership: the Document owns `core` (replaced whole by every successful
// load, never changed by a failed one), `printer` and `missingImage`. It has
// no QObject parent; the main window deletes it.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QColor>

#include "app/host_actions.h"

class QPrinter;
class QWidget;
struct CoreDocument;

// Window flags the Document itself tests (the others are the main window's).
enum DocumentWindowFlag {
    WINDOW_PLAYER = 0x01,
    WINDOW_WRITE_BACK = 0x02,   // written back silently on closing; no revert
    WINDOW_NEVER_ASK = 0x40     // closing never asks
};

// Options of Document::loadFile.
enum DocumentOpenOption {
    OPEN_CLEAR_PARENTS = 0x02,
    OPEN_OFFER_RESET = 0x04,
    OPEN_PUSH_PARENT = 0x08,
    OPEN_SET_CURRENT_DIR = 0x10
};

// One page layer as the page-appearance dialog and the page view see it.
struct LayerAppearance {
    QColor color;
    QString imageKey;
    double alleviation = 0;
    bool tile = false;
    QByteArray keyBytes;   // the key as 8-bit text while the core holds it
};

// The document's properties as the dialogs and the SCORM export see them.
struct DocumentInfo {
    QString title;
    QString description;
    QString keywords;
};

struct AttributeValue;
struct Model3D;
struct ToolSettings;
class ActionSet;
struct CommandType;
class Document : public QObject {
    Q_OBJECT
public:
    struct ParentDocument {
        QString fileName;
        int page;
    };

    Document(int flags, QWidget *parentWindow);
    ~Document() override;

    CoreDocument *coreDocument() const { return core; }
    int windowFlags() const { return flags; }
    void clearWindowFlag(int flag) { flags &= ~flag; }
    bool isPlayerMode() const { return flags & WINDOW_PLAYER; }
    bool isUntitled() const { return untitled; }
    bool isActive() const { return active; }

    // Clock and activation.
    void advanceClock();
    void setActive(bool active);
    // The clock's reading, in ms since construction (monotonic).
    double clockTime() const;

    // Change dispatch: after every core call that can change the document.
    void processChanges();
    // Runs one queued host action (open a URL or a document, close or reset
    // this one, print the page, play or stop a sound).
    void runHostAction(ActionScript *script);
    QByteArray originalCopy();
    void stopAllSounds() { sounds.stopAllSounds(); }
    SoundMap &soundMap() { return sounds; }

    // Image hit test installed into the core.
    static int imageHitTestCallback(CoreDocument *document, const char *mediaKey, double x, double y);
    bool isImageOpaqueAt(const char *mediaKey, double x, double y);
    // The decoded picture of a media key (cached on success), or a null image.
    QImage mediaImage(const QString &key);
    void removeCachedImage(const QString &key);

    // Media: files read into the store, the media and 3D-model tools, and the
    // properties (document_media.cpp). Keys go to the core as 8-bit text.
    bool addMedia(const QString &path, int type, int groups, char *keyOut, bool withFileName);
    void useImageMedia(const QString &key);
    void useModelMedia(const QString &key);
    // Zero the record and fill the tool's key (a core copy the caller frees
    // with release_core_text), sizes in cm and flag; nothing for none.
    void imageToolSettings(ToolSettings *parameters, const QString &key);
    void modelToolSettings(ToolSettings *parameters, const QString &key);
    bool isMediaUnused(int type, int groups, const QString &key);
    void releaseMedia(int type, int groups, const QString &key);
    QStringList backgroundMediaNames();
    // The file name stored with a media, empty for none or a missing key.
    QString mediaName(const QString &key);
    QImage modelPreviewImage(const QString &key);
    Model3D *model3d(const QString &key);
    DocumentInfo properties();
    bool setProperties(const DocumentInfo &info);

    // Files.
    bool loadFile(const QString &path, int options);
    bool finishLoading(int size, const char *xml, bool keepCopy);
    bool parseDocument(int size, const char *xml, bool keepCopy);
    bool writeFile(const QString *name, const QString *publishTarget);
    bool confirmClose();
    int askSaveChanges(bool withCancel);
    // The error box of key; with a reason (a translation key), the box also
    // names the file being loaded and says why.
    void warning(const char *key, const char *reason = nullptr);
    QString fileName() const { return currentFileName; }
    void setFileName(const QString &name);
    QString documentName() const;
    QString documentDir() const;
    void updateReadOnly();
    bool isReadOnly() const { return readOnly; }
    const QList<ParentDocument> &parentDocumentList() const { return parentDocuments; }

    // Pointer, keys and picking.
    int mousePress(int modifiers, int x, int y);
    int mouseMove(int modifiers, int x, int y);
    int mouseRelease(int modifiers, int x, int y);
    int mouseDoubleClick(int modifiers, int x, int y);
    bool keyPress(int qtKey);
    bool keyRelease(int qtKey);
    static int coreKeyCode(int qtKey);
    bool repeatPointerMove();
    int listObjectsAt(int x, int y);
    bool pickObjectsAt(int x, int y, bool firstOnly);
    bool selectListedObject(int index);

    // What the page view asks of the current tool and modes.
    bool isPointerTool();
    bool isButtonTool();
    bool isChooseTool();
    void clearSelection();
    bool isEditButtonsMode() const { return editButtonsMode; }
    int buttonToolMode() const { return actionToolMode; }
    // The tool name setTool last turned into a button (the tool bar shows it
    // as current while its button is placed).
    QString buttonToolName() const { return lastButtonToolName; }
    // Where this document's action dialogs open: the place the last one was
    // moved to, once one was.
    bool hasActionDialogPosition() const { return actionDialogPositionSet; }
    QPoint actionDialogPosition() const { return actionDialogAt; }
    void setActionDialogPosition(const QPoint &at) {
        actionDialogAt = at;
        actionDialogPositionSet = true;
    }
    // Set by the page view while its camera animation runs.
    bool isAnimating() const { return animating; }
    void setAnimating(bool on) { animating = on; }

    // Pages.
    LayerAppearance pageSheetAppearance();
    LayerAppearance pageBackgroundAppearance();
    LayerAppearance defaultSheetAppearance();
    LayerAppearance defaultBackgroundAppearance();
    bool setPageAppearance(LayerAppearance &sheet, LayerAppearance &background, bool allPages);

    // View of the current page; the caller dispatches.
    bool setElevation(double degrees);
    bool setAzimuth(double degrees);
    bool setElevationLocked(bool locked);
    bool setAzimuthLocked(bool locked);
    bool isElevationLocked();
    bool isAzimuthLocked();
    bool areAllPageViewsLocked();
    bool isViewOrientationChanged();
    double gridStep();
    bool setGridStep(double cm);

    // Document settings.
    QSize pagePixelSize();
    bool setPageSize(double width, double height);
    bool setTooltipsEnabled(bool on);
    bool setBevelBlocks(bool on);
    bool tooltipDisplay();
    bool setTooltipDisplay(bool on);
    bool isAnimated();
    bool setAnimated(bool on);
    bool isLocked();
    bool setLocked(bool on);
    bool setSelectionAttribute(const AttributeValue &attribute, bool bracket);

    // Tools: selection by name, the edit-buttons mode, the choose tools.
    bool isScoreTool();
    // direct: select the tool itself even in the edit-buttons mode.
    void setTool(const QString &name, bool direct);
    void setEditButtonsMode(bool on);
    void setChooseTool(const CommandType &command);
    // The listed object whose single object command waits for chosen ids. The
    // object is kept by its runtime id: the selection set is refilled by the
    // panels while the user chooses, so an index would name another object.
    void setChooseListedIndex(int index);
    int chooseListedObjectId() const { return chooseListedId; }

    // Action scripts of listed objects.
    int listedObjectActionType(int index);
    QString listedObjectAction(int index);
    QString listedObjectButtonCommand(int index);
    QString actionText(const ActionSet &set);
    bool setListedObjectAction(int index, const ActionSet &set);

    // Clipboard and page scripts.
    bool canPasteDynamic();
    QString pageAction();
    bool setPageAction(const QString &text);

    // Undo.
    bool canUndo();
    bool canRedo();
    bool undo();
    bool redo();

    // Listed objects.
    QVector<int> listedObjectIds(int index);
    QVector<int> listedObjectsPages();
    bool listedObjectStates(int index, int *values, int *applicable);
    bool setListedObjectStates(int index, int values, int mask);
    bool listedObjectComment(int index, bool *hasComment, QString *text);
    bool setListedObjectComment(int index, const QString &text);
    QString listedObjectQcmConfig(int index);
    bool setListedObjectQcmConfig(int index, const QString &text);
    QStringList tokenClassNames();
    QStringList tokenPropertyNames();
    static void escapeXmlText(QString &text);
    static void unescapeXmlText(QString &text);

Q_SIGNALS:
    void documentLoaded();
    void documentChanged();
    void documentNameChanged();
    void parentDocumentsChanged();
    void selectionChanged();
    void selectionValuesChanged();
    void documentPagesChanged();
    void documentNextPage();
    void documentPreviousPage();
    void pageStatesChanged();
    void toolbarChanged();
    void toolsChanged();
    void mediaListChanged();
    void cursorChanged();
    void chooseToolEnded(QString ids);
    void printRequest(QPrinter *printer);

public Q_SLOTS:
    void setPointerTool();
    void validChooseTool();
    void updateChosenObjectsForObjectVector(QString ids);
    void createUndoPoint(bool keepSelectionState = true);
    void registerUndoPoint();
    bool saveFile();
    bool saveasFile();
    bool publishFile(QString targetProductID);
    bool revertFile(int openOptions);
    bool revertFile();
    bool close();
    void insertPage();
    void duplicatePage();
    void removePage();
    void movePageLeft();
    void movePageRight();
    void editBackground(bool flag);
    void gotoPreviousPage();
    void gotoNextPage();
    void gotoPage(int number);
    void executeActionInPage();
    void resetTool();
    void alignTop();
    void alignBottom();
    void alignLeft();
    void alignRight();
    void alignHorizontally();
    void alignVertically();
    void distributeHorizontally();
    void distributeVertically();
    void sendToFront();
    void sendToBack();
    void setCalculatorAlgebraicMode(bool state);
    void setCalculatorSettableMode(bool state);
    void print();
    bool exportScormFile();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void configureCore(bool reloaded);
    bool dispatchIfDone(int result);
    void pauseAnimation();
    void resumeAnimation();
    void setWaitCursor();
    void restoreCursor();

    QWidget *parentWindow;
    int timerId = 0;
    QElapsedTimer clock;   // monotonic: no wrap at midnight, no jump with the wall clock
    QHash<QString, QImage> imageCache;
    QList<ParentDocument> parentDocuments;
    QString currentFileName;
    QString loadingFileName;   // the file a load reads, named in its messages
    bool readOnly = false;
    QPrinter *printer = nullptr;
    QImage *missingImage = nullptr;
    SoundMap sounds;   // the playing sounds by the name their script gave
    int flags;
    CoreDocument *core = nullptr;
    bool untitled = true;
    bool active = false;
    bool editButtonsMode = false;
    QString savedToolName;
    QString lastButtonToolName;
    bool animationPaused = false;
    int chooseListedId = 0;   // runtime id; 0 when no listed object waits
    int actionToolMode = 0;
    bool waitCursorSet = false;
    bool animating = false;
    int pressX = 0, pressY = 0;   // where the last press was
    QPoint actionDialogAt;
    bool actionDialogPositionSet = false;
};
