// The page appearance dialog (see page_appearance_dialog.h).
#include "panels/page_appearance_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <cmath>

#include "core/document/core_document.h"
#include "core/document/media_store.h"
#include "core/document/pages.h"
#include "ui_base/attributes_view_style.h"
#include "panels/media_prompts.h"
#include "ui_base/palette.h"

namespace {

// Kind and group passed to addMedia for every image chosen in this dialog. TILE_INDEX must match
// the order the constructor fills the position boxes: stretch at 0, tile at 1.
const int MEDIA_IMAGE_KIND = 1;
const int BACKGROUND_GROUP = 4;
const int TILE_INDEX = 1;
// Inserted into the translated file filter through arg() in chooseImage.
const char *const IMAGE_PATTERNS = "*.png *.jpg *.jpeg *.gif *.tif *.tiff *.bmp";

// Only the Button role carries the chosen colour. updateView builds this palette once and then
// changes only Button for the background button.
QPalette colorButtonPalette(const QColor &color) {
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Button, color);
    palette.setColor(QPalette::Dark, Qt::black);
    return palette;
}

}  // namespace

// buildForm must run first, because every connect below uses the widgets it creates.
PageAppearanceDialog::PageAppearanceDialog(ViewDocument *document, QWidget *parent)
    : QDialog(parent), document(document) {
    buildForm();
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(width(), 240);
    // close() from onPagesChanged or onDocumentLoaded therefore destroys the dialog, and the
    // destructor then frees the two colour menus.
    setAttribute(Qt::WA_DeleteOnClose);

    connect(fgImageSelectButton, &QToolButton::clicked, this, &PageAppearanceDialog::on_fgImageSelectButton_clicked);
    connect(bgImageSelectButton, &QToolButton::clicked, this, &PageAppearanceDialog::on_bgImageSelectButton_clicked);
    // QDialogButtonBox emits clicked before accepted, so onButtonClicked writes the layers before
    // accept() closes the dialog.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Routed to this class's reject override, so Cancel also purges unused background images.
    connect(buttonBox, &QDialogButtonBox::rejected, this, &PageAppearanceDialog::reject);
    connect(buttonBox, &QDialogButtonBox::clicked, this, &PageAppearanceDialog::onButtonClicked);
    // QOverload picks the int signal, since currentIndexChanged is overloaded.
    connect(fgImageComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PageAppearanceDialog::onFgImageChanged);
    connect(bgImageComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PageAppearanceDialog::onBgImageChanged);
    connect(fgPosition, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PageAppearanceDialog::onFgPositionChanged);
    connect(bgPosition, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PageAppearanceDialog::onBgPositionChanged);
    // Every change of value, keyboard and clicks beside the handle included:
    // what the slider shows is what OK stores.
    connect(fgAlleviationSlider, &QSlider::valueChanged, this, &PageAppearanceDialog::onFgAlleviationChanged);
    connect(bgAlleviationSlider, &QSlider::valueChanged, this, &PageAppearanceDialog::onBgAlleviationChanged);

    // Parented to the dialog so it is deleted with it. setStyle does not take ownership, so both
    // colour buttons and both pickers can share this one style.
    panelStyle = new AttributesViewStyle;
    panelStyle->setParent(this);
    fgColorButton->setStyle(panelStyle);
    bgColorButton->setStyle(panelStyle);

    // Filling the position boxes below emits currentIndexChanged. The updating flag makes the
    // handlers ignore it, so the initial defaults are not rewritten.
    updating = true;
    for (bool fg : {true, false}) {
        // The widget action and the picker are children of the menu, so deleting the menu in the
        // destructor frees all three.
        auto *menu = new QMenu;
        auto *action = new QWidgetAction(menu);
        auto *picker = new Palette(menu);
        picker->colorButton()->setStyle(panelStyle);
        if (fg)
            connect(picker, &Palette::colorChanged, this, &PageAppearanceDialog::onFgColorChanged);
        else
            connect(picker, &Palette::colorChanged, this, &PageAppearanceDialog::onBgColorChanged);
        action->setDefaultWidget(picker);
        menu->addAction(action);
        picker->popup = menu;
        (fg ? fgColorButton : bgColorButton)->setMenu(menu);
        (fg ? fgPalette : bgPalette) = picker;
        (fg ? fgMenu : bgMenu) = menu;
    }
    for (QComboBox *box : {fgPosition, bgPosition})
        box->addItems({tr("appearance_position_stretch"), tr("appearance_position_tile")});
    updating = false;

    // Without a document the dialog shows LayerAppearance defaults and only the "none" image, and
    // OK writes nothing.
    if (document) {
        sheet = document->pageSheetAppearance();
        background = document->pageBackgroundAppearance();
        // Kept unchanged so isEdited can compare the current looks with the looks at opening.
        openedSheet = sheet;
        openedBackground = background;
        // The layer, number and count of the page at opening are kept so openedPage can find that
        // page again after pages move.
        pageLayer = get_page_own_layer(document->coreDocument());
        pageNumber = get_current_page_number(document->coreDocument());
        pageCount = get_page_count(document->coreDocument());
        // Another document loaded under the dialog: its layers and keys
        // belong to the old one and must not reach the new pages.
        connect(document, &ViewDocument::documentLoaded, this, &PageAppearanceDialog::onDocumentLoaded);
        connect(document, &ViewDocument::documentPagesChanged, this, &PageAppearanceDialog::onPagesChanged);
    }
    // Copies sheet and background into the widgets.
    updateView();
}

PageAppearanceDialog::~PageAppearanceDialog() {
    // The menus have no parent: the buttons do not own them.
    delete fgMenu;
    delete bgMenu;
}

// Builds two identical columns, sheet (fg) and background (bg), from one loop. The pointers are
// stored through the Group table.
void PageAppearanceDialog::buildForm() {
    setObjectName(QStringLiteral("PageAppearanceDialogClass"));
    // The constructor later keeps this width but resizes the height to 240.
    resize(581, 410);
    setMinimumWidth(550);
    setWindowTitle(tr("appearance_dialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(6);

    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setPixmap(QPixmap(QStringLiteral(":/resources/bitmaps/page_appearance.png")));
    layout->addWidget(label);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->setSpacing(6);
    layout->addWidget(frame);

    // Holds the addresses of the member pointers, so one loop body can fill both columns' members.
    struct Group {
        QGroupBox **box;
        const char *name, *title, *prefix;
        QToolButton **color;
        QComboBox **image;
        QToolButton **select;
        QComboBox **position;
        QSlider **slider;
    };
    const Group groups[2] = {
        {&groupBox, "groupBox", "appearance_sheet_group", "fg", &fgColorButton, &fgImageComboBox,
         &fgImageSelectButton, &fgPosition, &fgAlleviationSlider},
        {&groupBox_2, "groupBox_2", "appearance_background_group", "bg", &bgColorButton, &bgImageComboBox,
         &bgImageSelectButton, &bgPosition, &bgAlleviationSlider},
    };
    for (const Group &g : groups) {
        auto *box = new QGroupBox(tr(g.title), frame);
        box->setObjectName(QLatin1String(g.name));
        auto *grid = new QGridLayout(box);
        grid->setSpacing(6);
        // Object names are the prefix plus a suffix; for example "fg" + "ColorButton" gives
        // "fgColorButton".
        const QString prefix = QLatin1String(g.prefix);
        const char *const labels[4] = {"appearance_color", "appearance_image", "appearance_position",
                                       "appearance_alleviation"};
        for (int row = 0; row < 4; ++row) grid->addWidget(new QLabel(tr(labels[row]), box), row, 0);

        auto *color = new QToolButton(box);
        color->setObjectName(prefix + QStringLiteral("ColorButton"));
        // InstantPopup opens the colour menu on a plain click instead of needing the arrow.
        color->setPopupMode(QToolButton::InstantPopup);
        color->setMinimumSize(40, 22);
        grid->addWidget(color, 0, 1, 1, 2, Qt::AlignLeft);

        auto *image = new QComboBox(box);
        image->setObjectName(prefix + QStringLiteral("ImageComboBox"));
        image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grid->addWidget(image, 1, 1);
        auto *select = new QToolButton(box);
        select->setObjectName(prefix + QStringLiteral("ImageSelectButton"));
        select->setText(QStringLiteral("..."));
        grid->addWidget(select, 1, 2);

        auto *position = new QComboBox(box);
        position->setObjectName(prefix + QStringLiteral("Position"));
        grid->addWidget(position, 2, 1, 1, 2);

        auto *slider = new QSlider(Qt::Horizontal, box);
        slider->setObjectName(prefix + QStringLiteral("AlleviationSlider"));
        // 0..100 maps to alleviation 0.0..1.0 by dividing by 100. Page steps of 25 move in
        // quarters.
        slider->setRange(0, 100);
        slider->setPageStep(25);
        slider->setTickPosition(QSlider::TicksBelow);
        grid->addWidget(slider, 3, 1, 1, 2);

        *g.box = box;
        *g.color = color;
        *g.image = image;
        *g.select = select;
        *g.position = position;
        *g.slider = slider;
        frameLayout->addWidget(box);
    }

    auto *applyRow = new QHBoxLayout;
    applyRow->addStretch(1);
    applyAllCheckBox = new QCheckBox(tr("appearance_apply_all"), this);
    applyAllCheckBox->setObjectName(QStringLiteral("applyAllCheckBox"));
    applyRow->addWidget(applyAllCheckBox);
    layout->addLayout(applyRow);

    // RestoreDefaults carries ResetRole, which onButtonClicked handles.
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::RestoreDefaults,
                                     this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
}

// Every setter below emits change signals, and the handlers ignore them while updating is set.
// Saving and restoring the flag keeps it set when the constructor is already guarding.
void PageAppearanceDialog::updateView() {
    const bool wasUpdating = updating;
    updating = true;
    QPalette palette = colorButtonPalette(sheet.color);
    fgColorButton->setPalette(palette);
    fgPalette->setColor(sheet.color);
    // Same palette reused: only Button changes to the background colour.
    palette.setColor(QPalette::Button, background.color);
    bgColorButton->setPalette(palette);
    bgPalette->setColor(background.color);

    fgPosition->setCurrentIndex(sheet.tile ? TILE_INDEX : 0);
    bgPosition->setCurrentIndex(background.tile ? TILE_INDEX : 0);
    // Rounded to whole percent; 0.374 shows as 37. Re-setting the slider here emits nothing the
    // handlers use, so the stored 0.374 stays until the user moves the slider.
    fgAlleviationSlider->setValue(int(std::lround(sheet.alleviation * 100)));
    bgAlleviationSlider->setValue(int(std::lround(background.alleviation * 100)));

    // The lists are rebuilt on every call so that keys added by chooseImage appear. Clearing emits
    // index -1, which imageChanged skips.
    fgImageComboBox->clear();
    bgImageComboBox->clear();
    // Index 0 carries no data, so choosing it yields an empty key, meaning no image. Adding the
    // first item makes it current, so a key missing from the list below shows as none.
    fgImageComboBox->addItem(tr("appearance_image_none"));
    bgImageComboBox->addItem(tr("appearance_image_none"));
    const QStringList keys = document ? document->backgroundMediaNames() : QStringList();
    for (const QString &key : keys) {
        const QString name = document->mediaName(key);
        fgImageComboBox->addItem(name, key);
        bgImageComboBox->addItem(name, key);
        // count() - 1 is the item just added.
        if (key == sheet.imageKey) fgImageComboBox->setCurrentIndex(fgImageComboBox->count() - 1);
        if (key == background.imageKey) bgImageComboBox->setCurrentIndex(bgImageComboBox->count() - 1);
    }
    updating = wasUpdating;
}

void PageAppearanceDialog::onFgColorChanged(QColor color) {
    if (updating) return;
    sheet.color = color;
    updateView();
}

void PageAppearanceDialog::onBgColorChanged(QColor color) {
    if (updating) return;
    background.color = color;
    updateView();
}

// Same-value changes return early. Example: index 0 while tile is set clears tile and resets
// positionMode to 0, then redraws.
void PageAppearanceDialog::positionChanged(LayerAppearance &layer, int index) {
    if (updating) return;
    const bool tile = index == TILE_INDEX;
    if (tile == layer.tile) return;
    layer.tile = tile;
    // Stretch chosen here replaces any other stored position (tile is the flag's).
    if (!tile) layer.positionMode = 0;
    updateView();
}

void PageAppearanceDialog::onFgPositionChanged(int index) { positionChanged(sheet, index); }
void PageAppearanceDialog::onBgPositionChanged(int index) { positionChanged(background, index); }

void PageAppearanceDialog::alleviationChanged(LayerAppearance &layer, int value) {
    if (updating) return;
    // Example: slider value 25 gives 0.25. The comparison is exact, so only a real change redraws.
    const double alleviation = value / 100.0;
    if (alleviation == layer.alleviation) return;
    layer.alleviation = alleviation;
    updateView();
}

void PageAppearanceDialog::onFgAlleviationChanged(int value) { alleviationChanged(sheet, value); }
void PageAppearanceDialog::onBgAlleviationChanged(int value) { alleviationChanged(background, value); }

// Index -1 arrives while a combo is cleared. Choosing "none" stores an empty key.
void PageAppearanceDialog::imageChanged(LayerAppearance &layer, QComboBox *box, int index) {
    if (updating || index < 0) return;
    const QString key = box->itemData(index).toString();
    if (key == layer.imageKey || (key.isEmpty() && layer.imageKey.isEmpty())) return;
    layer.imageKey = key;
    updateView();
}

void PageAppearanceDialog::onFgImageChanged(int index) { imageChanged(sheet, fgImageComboBox, index); }
void PageAppearanceDialog::onBgImageChanged(int index) { imageChanged(background, bgImageComboBox, index); }

QString PageAppearanceDialog::chooseImage() {
    // After another document is loaded, no file is offered, since a key added now would land in
    // the new document.
    if (!document || documentReplaced) return QString();
    const QString path = MediaPrompts::openFileName(tr("appearance_image_select_title"), mediaStartFolder(),
                                                    tr("media2d_file_filter").arg(QLatin1String(IMAGE_PATTERNS)));
    if (path.isEmpty()) return QString();
    // Zero-filled so the key read back with fromLatin1 always ends within the buffer. addMedia is
    // not called at all when the file is not a showable image, because of the short-circuit.
    char key[33] = {0};
    if (!isShowableImageFile(path) || !document->addMedia(path, MEDIA_IMAGE_KIND, BACKGROUND_GROUP, key, true)) {
        MediaPrompts::warn(this, tr("appearance_image_not_added").arg(QDir::toNativeSeparators(path)));
        return QString();
    }
    return QString::fromLatin1(key);
}

void PageAppearanceDialog::selectImage(LayerAppearance &layer) {
    // On cancel or failure the layer keeps its key. updateView still runs so a newly added key
    // appears in both image lists.
    const QString key = chooseImage();
    if (!key.isEmpty()) layer.imageKey = key;
    updateView();
}

void PageAppearanceDialog::on_fgImageSelectButton_clicked() { selectImage(sheet); }
void PageAppearanceDialog::on_bgImageSelectButton_clicked() { selectImage(background); }

void PageAppearanceDialog::onButtonClicked(QAbstractButton *button) {
    switch (buttonBox->buttonRole(button)) {
    case QDialogButtonBox::AcceptRole:
        // Nothing is written once the document was replaced or the opened page removed. accept()
        // follows through the accepted signal either way.
        if (document && !documentReplaced && !pageRemoved) writeLayers();
        break;
    case QDialogButtonBox::ResetRole:
        if (!document) break;
        // Defaults only update the widgets; they reach the pages only through OK.
        sheet = document->defaultSheetAppearance();
        background = document->defaultBackgroundAppearance();
        updateView();
        break;
    default:
        // Cancel: reject() cleans up, as for Escape and the close button.
        break;
    }
}

void PageAppearanceDialog::writeLayers() {
    // With apply-all checked, the look is written even when openedPage returns 0, with page 0
    // passed on.
    const bool all = applyAllCheckBox->isChecked();
    CoreDocument *core = document->coreDocument();
    // What the dialog shows was read from the page it was opened for, which
    // need not be the current page any more; 0 is the current page.
    const int page = openedPage();
    if (page == 0 && !all) {
        // That page was removed meanwhile: no other page takes its look.
        purge_unused_backgrounds(core);
        return;
    }
    document->setPageAppearance(sheet, background, all, page);
}

// Searches the core document with the layer, number and count stored at opening.
int PageAppearanceDialog::openedPage() const {
    return find_opened_page(document->coreDocument(), pageLayer, pageNumber, pageCount);
}

// positionMode is not compared, so only colour, image, alleviation and tile count as a change of
// look.
static bool sameLook(const LayerAppearance &a, const LayerAppearance &b) {
    return a.color == b.color && a.imageKey == b.imageKey && a.alleviation == b.alleviation && a.tile == b.tile;
}

bool PageAppearanceDialog::isEdited() const {
    if (!document || documentReplaced || pageRemoved) return false;
    // A checked apply-all counts as an edit even when both looks are unchanged.
    return applyAllCheckBox->isChecked() || !sameLook(sheet, openedSheet) ||
           !sameLook(background, openedBackground);
}

void PageAppearanceDialog::applyAndClose() {
    // Writes like OK but closes without the button box.
    if (document && !documentReplaced && !pageRemoved) writeLayers();
    accept();
}

void PageAppearanceDialog::reject() {
    // Whichever way the dialog is left without OK, the images chosen in it
    // that no page refers to leave the document again.
    if (document && !documentReplaced) purge_unused_backgrounds(document->coreDocument());
    QDialog::reject();
}

void PageAppearanceDialog::onPagesChanged() {
    if (pageRemoved || documentReplaced || !document) return;
    // Told at once, before another page can be given the freed layer.
    if (openedPage() != 0) return;
    // Set before close(): QDialog's close event calls reject(), which still purges unused images.
    // The flag also makes OK and isEdited write nothing.
    pageRemoved = true;
    close();
}

void PageAppearanceDialog::onDocumentLoaded() {
    // Set before close(), so the reject() that closing triggers does not purge in the newly loaded
    // document.
    documentReplaced = true;
    close();
}
