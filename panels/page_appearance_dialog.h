// The page appearance dialog: colour with opacity, image from the document's
// background media, stretched or tiled, and alleviation, for the sheet and
// for the background of the current page (or of every page). It edits copies
// of the two layers and writes them only on OK; closing it any other way
// drops the background images chosen meanwhile that no page uses.
#pragma once

#include <QDialog>
#include <QPointer>

#include "view/view_document.h"

class Palette;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QMenu;
class QSlider;
class QToolButton;
class AttributesViewStyle;

class PageAppearanceDialog : public QDialog {
    Q_OBJECT
public:
    PageAppearanceDialog(ViewDocument *document, QWidget *parent);
    ~PageAppearanceDialog() override;

    void updateView();
    // The key of an image file added to the background media, null when
    // cancelled or when the file is not a picture we can show.
    QString chooseImage();

    const LayerAppearance &sheetLayer() const { return sheet; }
    const LayerAppearance &backgroundLayer() const { return background; }
    Palette *sheetPicker() const { return fgPalette; }
    Palette *backgroundPicker() const { return bgPalette; }
    ViewDocument *viewDocument() const { return document; }
    // Whether OK would now change the page's look from the one shown when
    // the dialog opened (a look for every page counts).
    bool isEdited() const;
    // What OK does: the look is written and the dialog closes.
    void applyAndClose();

public Q_SLOTS:
    void reject() override;
    void on_bgImageSelectButton_clicked();
    void on_fgImageSelectButton_clicked();
    void onFgColorChanged(QColor color);
    void onBgColorChanged(QColor color);
    void onFgImageChanged(int index);
    void onBgImageChanged(int index);
    void onFgPositionChanged(int index);
    void onBgPositionChanged(int index);
    void onFgAlleviationChanged(int value);
    void onBgAlleviationChanged(int value);
    void onButtonClicked(QAbstractButton *button);

private:
    void buildForm();
    void imageChanged(LayerAppearance &layer, QComboBox *box, int index);
    void positionChanged(LayerAppearance &layer, int index);
    void alleviationChanged(LayerAppearance &layer, int value);
    void selectImage(LayerAppearance &layer);
    void onDocumentLoaded();
    void onPagesChanged();
    void writeLayers();
    // The number of the page the dialog was opened for; 0 once it is gone.
    int openedPage() const;

    QPointer<ViewDocument> document;
    LayerAppearance sheet;
    LayerAppearance background;
    LayerAppearance openedSheet;
    LayerAppearance openedBackground;
    bool updating = false;
    // Set when the document under the dialog was replaced: nothing of it may
    // be written any more.
    bool documentReplaced = false;
    // Set when the page the dialog was opened for was removed: a page added
    // later may be given its own layer, and must not take its look.
    bool pageRemoved = false;
    // The own layer of the page the dialog was opened for: the dialog is not
    // modal, and pages may be turned, moved or removed while it is open.
    int pageLayer = 0;
    // A page that owns no layer (it draws on another page's, as pages of some
    // older files do) is known by its number while no page is added or
    // removed: its number and the page count when the dialog was opened.
    int pageNumber = 0;
    int pageCount = 0;

    AttributesViewStyle *panelStyle = nullptr;
    Palette *fgPalette = nullptr;
    Palette *bgPalette = nullptr;
    QMenu *fgMenu = nullptr;
    QMenu *bgMenu = nullptr;
    QLabel *label = nullptr;
    QGroupBox *groupBox = nullptr;
    QGroupBox *groupBox_2 = nullptr;
    QToolButton *fgColorButton = nullptr;
    QToolButton *bgColorButton = nullptr;
    QComboBox *fgImageComboBox = nullptr;
    QComboBox *bgImageComboBox = nullptr;
    QToolButton *fgImageSelectButton = nullptr;
    QToolButton *bgImageSelectButton = nullptr;
    QComboBox *fgPosition = nullptr;
    QComboBox *bgPosition = nullptr;
    QSlider *fgAlleviationSlider = nullptr;
    QSlider *bgAlleviationSlider = nullptr;
    QCheckBox *applyAllCheckBox = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};
