// The document as the page view and the panels see it: the operations they
// call, the signals they follow and the panels the page view opens. The
// application's Document implements it; the view and the panels include this
// header, never the application's.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>

class ActionSet;
class QcmDefinition;
class QDialog;
class QPrinter;
class QWidget;
struct AttributeValue;
struct CommandType;
struct CoreDocument;
struct Model3D;

// One page layer as the page-appearance dialog and the page view see it.
struct LayerAppearance {
    QColor color;
    QString imageKey;
    double alleviation = 0;
    bool tile = false;
    // As read from the page, so that writing back a layer left alone changes
    // nothing: the stored position (a file may centre the image, which the
    // dialog neither shows nor offers) and the colour at full precision
    // (QColor keeps 16 bits a channel).
    int positionMode = 0;
    double storedColor[4] = {0, 0, 0, 0};
    QByteArray keyBytes;   // the key as 8-bit text while the core holds it
};

// The document's properties as the dialogs and the SCORM export see them.
struct DocumentInfo {
    QString title;
    QString description;
    QString keywords;
};

class ViewDocument : public QObject {
    Q_OBJECT
public:
    ~ViewDocument() override;

    virtual CoreDocument *coreDocument() const = 0;
    virtual bool isPlayerMode() const = 0;
    virtual void advanceClock() = 0;
    // After every core call that can change the document.
    virtual void processChanges() = 0;

    // Media (keys go to the core as 8-bit text).
    virtual QImage mediaImage(const QString &key) = 0;
    virtual bool addMedia(const QString &path, int type, int groups, char *keyOut, bool withFileName) = 0;
    virtual void useImageMedia(const QString &key) = 0;
    virtual void useModelMedia(const QString &key) = 0;
    virtual bool isMediaUnused(int type, int groups, const QString &key) = 0;
    virtual void releaseMedia(int type, int groups, const QString &key) = 0;
    virtual QStringList backgroundMediaNames() = 0;
    virtual QString mediaName(const QString &key) = 0;
    virtual QImage modelPreviewImage(const QString &key) = 0;
    virtual Model3D *model3d(const QString &key) = 0;
    virtual DocumentInfo properties() = 0;
    virtual QString documentName() const = 0;
    virtual QString documentDir() const = 0;

    // Pointer, keys and picking.
    virtual int mousePress(int modifiers, int x, int y) = 0;
    virtual int mouseMove(int modifiers, int x, int y) = 0;
    virtual int mouseRelease(int modifiers, int x, int y) = 0;
    virtual int mouseDoubleClick(int modifiers, int x, int y) = 0;
    virtual bool keyPress(int qtKey) = 0;
    virtual bool keyRelease(int qtKey) = 0;
    virtual bool repeatPointerMove() = 0;
    virtual int listObjectsAt(int x, int y) = 0;
    virtual bool pickObjectsAt(int x, int y, bool firstOnly) = 0;
    virtual bool selectListedObject(int index) = 0;

    // The current tool and modes.
    virtual bool isPointerTool() = 0;
    virtual bool isButtonTool() = 0;
    virtual bool isChooseTool() = 0;
    virtual void clearSelection() = 0;
    virtual bool isEditButtonsMode() const = 0;
    virtual int buttonToolMode() const = 0;
    virtual bool hasActionDialogPosition() const = 0;
    virtual QPoint actionDialogPosition() const = 0;
    virtual void setActionDialogPosition(const QPoint &at) = 0;
    virtual bool isAnimating() const = 0;
    virtual void setAnimating(bool on) = 0;
    virtual void setChooseTool(const CommandType &command) = 0;
    virtual void setChooseListedIndex(int index) = 0;

    // Pages and the view of the current page.
    virtual LayerAppearance pageSheetAppearance() = 0;
    virtual LayerAppearance pageBackgroundAppearance() = 0;
    virtual LayerAppearance defaultSheetAppearance() = 0;
    virtual LayerAppearance defaultBackgroundAppearance() = 0;
    // Page is 1-based; 0 means the current page.
    virtual bool setPageAppearance(LayerAppearance &sheet, LayerAppearance &background, bool allPages,
                                   int page = 0) = 0;
    virtual bool setElevation(double degrees) = 0;
    virtual bool setAzimuth(double degrees) = 0;
    virtual bool isElevationLocked() = 0;
    virtual bool isAzimuthLocked() = 0;
    virtual double gridStep() = 0;
    virtual bool setGridStep(double cm) = 0;
    virtual bool tooltipDisplay() = 0;
    virtual bool setTooltipDisplay(bool on) = 0;
    virtual bool setSelectionAttribute(const AttributeValue &attribute, bool bracket) = 0;

    // Action scripts, states, comments and questions of listed objects.
    virtual int listedObjectActionType(int index) = 0;
    virtual QString listedObjectAction(int index) = 0;
    virtual bool setListedObjectAction(int index, const ActionSet &set) = 0;
    virtual QVector<int> listedObjectIds(int index) = 0;
    virtual QVector<int> listedObjectsPages() = 0;
    virtual bool listedObjectStates(int index, int *values, int *applicable) = 0;
    virtual bool setListedObjectStates(int index, int values, int mask) = 0;
    virtual bool listedObjectComment(int index, bool *hasComment, QString *text) = 0;
    virtual bool setListedObjectComment(int index, const QString &text) = 0;
    virtual QString listedObjectQcmConfig(int index) = 0;
    virtual bool setListedObjectQcmConfig(int index, const QString &text) = 0;
    virtual QStringList tokenClassNames() = 0;
    virtual QStringList tokenPropertyNames() = 0;

    // The panels the page view opens; the application makes them. The
    // properties popup, hidden, child of parent.
    virtual QWidget *newPropertiesPopup(QWidget *parent) = 0;
    // Fills the popup from the selection; false when it has nothing to show.
    virtual bool updatePropertiesPopup(QWidget *popup) = 0;
    // The action dialog of an object on a copy of set; it deletes itself on
    // closing. actionDialogResult reads the object and the edited set back.
    virtual QDialog *newActionDialog(int objectId, ActionSet *set, bool editable, QWidget *parent) = 0;
    virtual int actionDialogResult(QDialog *dialog, ActionSet *set) = 0;
    // The question editor on definition, modal; true when accepted.
    virtual bool editQcm(QcmDefinition *definition, QWidget *parent) = 0;

Q_SIGNALS:
    void documentLoaded();
    // Undo or redo read the figure again: its objects are given new ids when
    // next asked, so an id kept from before may now name another object.
    void figureRestored();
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
    virtual void setPointerTool() = 0;
    virtual void validChooseTool() = 0;
    virtual void updateChosenObjectsForObjectVector(QString ids) = 0;
    virtual void createUndoPoint(bool keepSelectionState = true) = 0;
    virtual void registerUndoPoint() = 0;
    virtual void gotoPage(int number) = 0;
    virtual void resetTool() = 0;
};
