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

#include "app/document_file_io.h"
#include "app/host_actions.h"
#include "view/view_document.h"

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

struct AttributeValue;
struct Model3D;
struct ToolSettings;
class ActionSet;
class QCMDialog;
struct CommandType;
class Document : public ViewDocument {
    Q_OBJECT
public:
    struct ParentDocument {
        QString fileName;
        int page;
    };

    Document(int flags, QWidget *parentWindow);
    // The window this document is shown in (its boxes' parent), or none.
    QWidget *ownerWindow() const { return parentWindow; }
    ~Document() override;

    CoreDocument *coreDocument() const override { return core; }
    int windowFlags() const { return flags; }
    void clearWindowFlag(int flag) { flags &= ~flag; }
    bool isPlayerMode() const override { return flags & WINDOW_PLAYER; }
    bool isUntitled() const { return untitled; }
    bool isActive() const { return active; }

    // Clock and activation.
    void advanceClock() override;
    void setActive(bool active);
    // The clock's reading, in ms since construction (monotonic).
    double clockTime() const;

    // Change dispatch: after every core call that can change the document.
    void processChanges() override;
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
    QImage mediaImage(const QString &key) override;
    void removeCachedImage(const QString &key);

    // Media: files read into the store, the media and 3D-model tools, and the
    // properties (document_media.cpp). Keys go to the core as 8-bit text.
    bool addMedia(const QString &path, int type, int groups, char *keyOut, bool withFileName) override;
    void useImageMedia(const QString &key) override;
    void useModelMedia(const QString &key) override;
    // Zero the record and fill the tool's key (a core copy the caller frees
    // with release_core_text), sizes in cm and flag; nothing for none.
    void imageToolSettings(ToolSettings *parameters, const QString &key);
    void modelToolSettings(ToolSettings *parameters, const QString &key);
    bool isMediaUnused(int type, int groups, const QString &key) override;
    void releaseMedia(int type, int groups, const QString &key) override;
    QStringList backgroundMediaNames() override;
    // The file name stored with a media, empty for none or a missing key.
    QString mediaName(const QString &key) override;
    QImage modelPreviewImage(const QString &key) override;
    Model3D *model3d(const QString &key) override;
    DocumentInfo properties() override;
    bool setProperties(const DocumentInfo &info);

    // Files.
    bool loadFile(const QString &path, int options);
    bool finishLoading(int size, const char *xml, bool keepCopy);
    bool parseDocument(int size, const char *xml, bool keepCopy);
    bool writeFile(const QString *name, const QString *publishTarget);
    // The silent write of a write-back window (on deactivation and closing).
    bool writeBack();
    // Ends the typing in a panel's number box that has the focus, which then
    // takes the number, as leaving the box would.
    void takeTypedNumber();
    // The dialogs open on this document (action scripts, page look, a
    // question) in which something was edited: while one is open the
    // document is not as it looks to be saved.
    bool hasEditedDialogs();
    // Stores what those dialogs hold, as their OK would, so that the
    // question about unsaved work covers it before the document goes.
    void applyEditedDialogs();
    bool confirmClose();
    int askSaveChanges(bool withCancel);
    // The error box of key; with a reason (a translation key), the box also
    // names the file being loaded and says why.
    void warning(const char *key, const char *reason = nullptr);
    QString fileName() const { return currentFileName; }
    void setFileName(const QString &name);
    QString documentName() const override;
    QString documentDir() const override;
    void updateReadOnly();
    bool isReadOnly() const { return readOnly; }
    const QList<ParentDocument> &parentDocumentList() const { return parentDocuments; }

    // Pointer, keys and picking.
    int mousePress(int modifiers, int x, int y) override;
    int mouseMove(int modifiers, int x, int y) override;
    int mouseRelease(int modifiers, int x, int y) override;
    int mouseDoubleClick(int modifiers, int x, int y) override;
    bool keyPress(int qtKey) override;
    bool keyRelease(int qtKey) override;
    static int coreKeyCode(int qtKey);
    bool repeatPointerMove() override;
    int listObjectsAt(int x, int y) override;
    bool pickObjectsAt(int x, int y, bool firstOnly) override;
    bool selectListedObject(int index) override;

    // What the page view asks of the current tool and modes.
    bool isPointerTool() override;
    bool isButtonTool() override;
    bool isChooseTool() override;
    void clearSelection() override;
    bool isEditButtonsMode() const override { return editButtonsMode; }
    int buttonToolMode() const override { return actionToolMode; }
    // The tool name setTool last turned into a button (the tool bar shows it
    // as current while its button is placed).
    QString buttonToolName() const { return lastButtonToolName; }
    // Where this document's action dialogs open: the place the last one was
    // moved to, once one was.
    bool hasActionDialogPosition() const override { return actionDialogPositionSet; }
    QPoint actionDialogPosition() const override { return actionDialogAt; }
    void setActionDialogPosition(const QPoint &at) override {
        actionDialogAt = at;
        actionDialogPositionSet = true;
    }
    // Set by the page view while its camera animation runs.
    bool isAnimating() const override { return animating; }
    void setAnimating(bool on) override { animating = on; }

    // Pages.
    LayerAppearance pageSheetAppearance() override;
    LayerAppearance pageBackgroundAppearance() override;
    LayerAppearance defaultSheetAppearance() override;
    LayerAppearance defaultBackgroundAppearance() override;
    bool setPageAppearance(LayerAppearance &sheet, LayerAppearance &background, bool allPages,
                           int page = 0) override;

    // View of the current page; the caller dispatches.
    bool setElevation(double degrees) override;
    bool setAzimuth(double degrees) override;
    bool setElevationLocked(bool locked);
    bool setAzimuthLocked(bool locked);
    bool isElevationLocked() override;
    bool isAzimuthLocked() override;
    bool areAllPageViewsLocked();
    bool isViewOrientationChanged();
    double gridStep() override;
    bool setGridStep(double cm) override;

    // Document settings.
    QSize pagePixelSize();
    bool setPageSize(double width, double height);
    bool setTooltipsEnabled(bool on);
    bool setBevelBlocks(bool on);
    bool tooltipDisplay() override;
    bool setTooltipDisplay(bool on) override;
    bool isAnimated();
    bool setAnimated(bool on);
    bool isLocked();
    bool setLocked(bool on);
    bool setSelectionAttribute(const AttributeValue &attribute, bool bracket) override;

    // Tools: selection by name, the edit-buttons mode, the choose tools.
    bool isScoreTool();
    // direct: select the tool itself even in the edit-buttons mode.
    void setTool(const QString &name, bool direct);
    void setEditButtonsMode(bool on);
    void setChooseTool(const CommandType &command) override;
    // The listed object whose single object command waits for chosen ids. The
    // object is kept by its runtime id: the selection set is refilled by the
    // panels while the user chooses, so an index would name another object.
    void setChooseListedIndex(int index) override;
    int chooseListedObjectId() const { return chooseListedId; }

    // Action scripts of listed objects.
    int listedObjectActionType(int index) override;
    QString listedObjectAction(int index) override;
    QString listedObjectButtonCommand(int index);
    QString actionText(const ActionSet &set);
    bool setListedObjectAction(int index, const ActionSet &set) override;

    // Clipboard and page scripts.
    bool canPasteDynamic();
    QString pageAction();
    bool setPageAction(const QString &text);
    // The same for page n (1-based) wherever the current page is.
    bool setPageAction(int n, const QString &text);

    // Undo.
    bool canUndo();
    bool canRedo();
    bool undo();
    bool redo();

    // Listed objects.
    QVector<int> listedObjectIds(int index) override;
    QVector<int> listedObjectsPages() override;
    bool listedObjectStates(int index, int *values, int *applicable) override;
    bool setListedObjectStates(int index, int values, int mask) override;
    bool listedObjectComment(int index, bool *hasComment, QString *text) override;
    bool setListedObjectComment(int index, const QString &text) override;
    QString listedObjectQcmConfig(int index) override;
    bool setListedObjectQcmConfig(int index, const QString &text) override;
    QStringList tokenClassNames() override;
    QStringList tokenPropertyNames() override;
    static void escapeXmlText(QString &text);
    static void unescapeXmlText(QString &text);

    // The panels the page view opens (document_panels.cpp).
    QWidget *newPropertiesPopup(QWidget *parent) override;
    bool updatePropertiesPopup(QWidget *popup) override;
    QDialog *newActionDialog(int objectId, ActionSet *set, bool editable, QWidget *parent) override;
    int actionDialogResult(QDialog *dialog, ActionSet *set) override;
    bool editQcm(QcmDefinition *definition, QWidget *parent) override;

public Q_SLOTS:
    void setPointerTool() override;
    void validChooseTool() override;
    void updateChosenObjectsForObjectVector(QString ids) override;
    void createUndoPoint(bool keepSelectionState = true) override;
    void registerUndoPoint() override;
    bool saveFile();
    bool saveasFile();
    bool publishFile(QString targetProductID);
    bool revertFile(int openOptions);
    bool revertFile();
    // Back to the document this one was opened from (false when it did not
    // open, the way back then stays), or the window closes.
    bool close();
    void insertPage();
    void duplicatePage();
    void removePage();
    void movePageLeft();
    void movePageRight();
    void editBackground(bool flag);
    void gotoPreviousPage();
    void gotoNextPage();
    void gotoPage(int number) override;
    void executeActionInPage();
    void resetTool() override;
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
    // The question editor running over this document, while it runs: the
    // definition it edits, its text when opened and the question's ids.
    QCMDialog *openQcm = nullptr;
    QcmDefinition *openQcmDefinition = nullptr;
    QString openQcmText;
    QVector<int> openQcmIds;
    void configureCore(bool reloaded);
    int undoSteps();
    bool dispatchIfDone(int result);
    void pauseAnimation();
    void resumeAnimation();
    void setWaitCursor();
    void restoreCursor();
    void dropQueuedReopens();

    QWidget *parentWindow;
    int timerId = 0;
    QElapsedTimer clock;   // monotonic: no wrap at midnight, no jump with the wall clock
    QHash<QString, QImage> imageCache;
    QList<ParentDocument> parentDocuments;
    QString currentFileName;
    QString loadingFileName;   // the file a load reads, named in its messages
    // The file at currentFileName as this document last read or wrote it.
    FileStamp fileStamp;
    // Loads under way (a load, its parse and signals). Meanwhile the scripts
    // the new document queues wait: it is not yet in place under its name,
    // which their relative names are resolved against and which a document
    // they open would be saved under once the load ends.
    int loadDepth = 0;
    struct LoadScope;
    // Counts the core documents a load put in place: a load whose box let
    // another load in (a later start's file) sees its document replaced.
    int coresLoaded = 0;
    // Counts the files opened into this window (a reset, which brings back
    // the same document's original, is not one).
    int filesOpened = 0;
    int damagedImagesRead = 0; // pictures of the last parse that did not decode
    bool readOnly = false;
    QPrinter *printer = nullptr;
    QImage *missingImage = nullptr;
    SoundMap sounds;   // the playing sounds by the name their script gave
    // Changes the queued scripts made (a page they turned, the new page's own
    // scripts), signalled at the next pass; their page turn has already
    // stopped the sounds of the page left.
    uint32_t carriedChanges = 0;
    // The modified state the last documentChanged() told the window about.
    bool signalledModified = false;
    // And what undo and redo could do then (undoSteps).
    int signalledUndoSteps = 0;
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
