// The attributes panel (see attributes_view.h).
#include "panels/attributes_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <climits>
#include <map>
#include <cmath>

#include "panels/panel_host.h"
#include "ui_base/font_lists.h"
#include "ui_base/translator.h"
#include "core/document/document_settings.h"
#include "core/base/core_memory.h"
#include "core/model/selection_attributes.h"
#include "ui_base/attributes_view_style.h"
#include "ui_base/palette.h"
#include "view/view_document.h"

namespace {

// Indexed by point-shape code minus one. The name builds the picture path, and POINT_BUTTONS gives
// the object name that connectSlotsByName matches to on_<name>_clicked.
const char *const POINT_NAMES[8] = {"vct", "vcl", "dct", "dcl", "sqt", "sql", "dit", "dil"};
// These object names must match the on_pointXxxButton_clicked slots, which are bound only through
// connectSlotsByName at the end of buildForm.
const char *const POINT_BUTTONS[8] = {"pointVctButton", "pointVclButton", "pointDctButton", "pointDclButton",
                                      "pointSqtButton", "pointSqlButton", "pointDitButton", "pointDilButton"};
// Bounds the range spin boxes; the core's range values are held to it before they become ints.
const int SPIN_LIMIT = 9999;
// The slider runs from -100 to 100 tenths, that is -10.0 to 10.0 cm/s.
const int SPEED_LIMIT = 100;   // the slider's ends, in tenths of cm/s
const QSize LABEL_PICTURE(20, 20);
// Text colour of the range and tick boxes when the selection's values differ.
const QColor GREY_TEXT(0xA0, 0xA0, 0xA4);

// The ids the refresh reads, in its order.
const int REFRESH_ORDER[] = {16, 15, 17, 18, 19, 3, 5, 4, 1, 2, 6, 7, 8, 9, 10, 11};
// Skipped while the in-place text editor is shown: it styles its own text.
bool editorOwns(int id) { return id == 16 || id == 15 || id == 17 || id == 18 || id == 19 || id == 3 || id == 5 || id == 4; }

// A number held to [low, high] before it becomes an int (NaN as 0).
double held(double value, double low, double high) {
    // NaN would make the int conversion undefined; the clamp does the same for out-of-range
    // values, e.g. held(12000, -9999, 9999) gives 9999.
    if (std::isnan(value)) return 0;
    return value < low ? low : value > high ? high : value;
}

// Truncated, but a byte that a document wrote with six decimals, or the
// style palette with three significant digits (76/255 as 0.298, an eighth of
// a byte below at most), is still k: else the panel shows, and a change of
// opacity alone stores, the byte below the one picked.
const double WRITTEN_BYTE_SLACK = 0.13;
// Example: 0.298 * 255 = 75.99, plus 0.13 is 76.12, giving 76, where plain truncation gives 75. At
// the ends, 0 gives 0 and 1 gives 255.
int colourComponent(double fraction) { return int(held(fraction, 0, 1) * 255 + WRITTEN_BYTE_SLACK); }

// The resource picture is scaled to fit 20x20 with its aspect kept; the label shows only the
// picture.
QLabel *pictureLabel(QWidget *parent, const char *name, const char *picture, const QString &tip) {
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setText(QString());
    label->setPixmap(QPixmap(QStringLiteral(":/resources/bitmaps/attributes/") + QLatin1String(picture))
                         .scaled(LABEL_PICTURE, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    label->setToolTip(tip);
    return label;
}

// Exclusive buttons with the same parent behave as one radio group (point shapes, pen sizes); the
// emphasis buttons pass false and toggle on their own.
QToolButton *pictureButton(QWidget *parent, const char *name, const QString &picture, bool exclusive) {
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setAutoExclusive(exclusive);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(QIcon(picture));
    button->setIconSize(QSize(20, 20));
    return button;
}

// A frame with a margin-free horizontal layout; callers add widgets through layout().
QFrame *rowFrame(QWidget *parent, const char *name) {
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    return frame;
}

// Every colour group of a palette.
template <typename F>
void eachGroup(F f) {
    // Loops over Active, Disabled and Inactive, so a colour set this way holds whatever state the
    // widget is in.
    for (int group = 0; group < QPalette::NColorGroups; ++group) f(QPalette::ColorGroup(group));
}

// An auto-exclusive group will not let its checked button be unchecked, so exclusivity is lifted
// around each setChecked(false) to leave the whole row unchecked.
void uncheckRow(QToolButton *const *buttons, int count) {
    for (int i = 0; i < count; ++i) {
        buttons[i]->setAutoExclusive(false);
        buttons[i]->setChecked(false);
        buttons[i]->setAutoExclusive(true);
    }
}

// One shared value checks or clears the box; anything else shows the partly checked state, turning
// tristate on first.
void setTriState(QCheckBox *box, const AttributeValue &value) {
    if (value.state & ATTRIBUTE_SINGLE) {
        box->setCheckState(value.int_value ? Qt::Checked : Qt::Unchecked);
    } else {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    }
}

}  // namespace

AttributesView::AttributesView(QWidget *parent, ViewDocument *document, PanelHost *mainWindow)
    : QWidget(parent), document(document), mainWindow(mainWindow) {
    // The form is built first: everything below reads its widgets.
    buildForm();
    // Handlers that test updating ignore the values the constructor sets from here on.
    updating = true;
    // The style is a child of the view and is deleted with it; the group boxes, the colour buttons
    // and the pickers' buttons draw with it.
    panelStyle = new AttributesViewStyle;
    panelStyle->setParent(this);
    for (QWidget *w : {static_cast<QWidget *>(styleGroupBox), static_cast<QWidget *>(animGroupBox),
                       static_cast<QWidget *>(colorsGroupBox), static_cast<QWidget *>(penColorButton),
                       static_cast<QWidget *>(fillColorButton), static_cast<QWidget *>(textsGroupBox),
                       static_cast<QWidget *>(slidersGroupBox)})
        w->setStyle(panelStyle);
    // A slider drag is one gesture: pressing opens an undo step and releasing closes it.
    connect(animSlider, &QSlider::sliderPressed, this, &AttributesView::gestureStarted);
    connect(animSlider, &QSlider::sliderReleased, this, &AttributesView::gestureFinished);
    // Builds one popup per colour button: a parentless menu holding a Palette picker through a
    // QWidgetAction.
    for (bool pen : {true, false}) {
        auto *menu = new QMenu;
        auto *action = new QWidgetAction(menu);
        auto *picker = new Palette(menu);
        picker->colorButton()->setStyle(panelStyle);
        if (pen)
            connect(picker, &Palette::colorChanged, this, &AttributesView::onPenColorChanged);
        else
            connect(picker, &Palette::colorChanged, this, &AttributesView::onFillColorChanged);
        // A drag in the picker is bracketed like a slider drag, so its many colour requests form
        // one undo step.
        connect(picker, &Palette::colorChangeStarted, this, &AttributesView::gestureStarted);
        connect(picker, &Palette::colorChangeFinished, this, &AttributesView::gestureFinished);
        action->setDefaultWidget(picker);
        menu->addAction(action);
        picker->popup = menu;
        (pen ? penColorButton : fillColorButton)->setMenu(menu);
        (pen ? penPalette : fillPalette) = picker;
        (pen ? penMenu : fillMenu) = menu;
    }
    textFontComboBox->addItems(fontFamilyList());
    textSizeComboBox->addItems(fontSizeList());
    // Index -1 leaves both boxes blank until a refresh picks an entry.
    textFontComboBox->setCurrentIndex(-1);
    textSizeComboBox->setCurrentIndex(-1);
    connect(boldButton, &QToolButton::toggled, this, &AttributesView::onToggleBold);
    connect(italicButton, &QToolButton::toggled, this, &AttributesView::onToggleItalic);
    connect(underlineButton, &QToolButton::toggled, this, &AttributesView::onToggleUnderline);
    normalPalette = palette();
    // The grey palette differs from the normal one only in the active Text and HighlightedText
    // colours.
    greyPalette = normalPalette;
    greyPalette.setColor(QPalette::Active, QPalette::Text, GREY_TEXT);
    greyPalette.setColor(QPalette::Active, QPalette::HighlightedText, GREY_TEXT);
    translateWidgetTree(this);
    // textActivated fires only on a user's choice, not on the refresh's setCurrentIndex calls.
    connect(textSizeComboBox, &QComboBox::textActivated, this, &AttributesView::onSelectedTextSizeChanged);
    connect(textFontComboBox, &QComboBox::textActivated, this, &AttributesView::onSelectedTextFontChanged);
    // A bound or tick count the user typed is what the next editing-finished
    // may send; one the refresh set is not.
    connect(minSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { minEdited |= !updating; });
    // The |= keeps the mark set until clearSliderEdits, even if the box is later changed back.
    connect(maxSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { maxEdited |= !updating; });
    connect(ticksSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { ticksEdited |= !updating; });
    updating = false;
}

AttributesView::~AttributesView() {
    // The menus have no parent; their pickers' buttons draw with the style.
    delete penMenu;
    delete fillMenu;
}

void AttributesView::buildForm() {
    setObjectName(QStringLiteral("AttributesViewClass"));
    setWindowTitle(tr("panel_attributes"));
    resize(506, 598);
    setMaximumSize(2000, 2000);
    setFocusPolicy(Qt::NoFocus);
    auto *main = new QVBoxLayout(this);

    // Makes a titled group box, adds it to the main column and returns it, so the caller can give
    // it a layout.
    auto group = [this, main](QGroupBox *&box, const char *name, const char *title) {
        box = new QGroupBox(tr(title), this);
        box->setObjectName(QLatin1String(name));
        main->addWidget(box);
        return box;
    };

    // Colours.
    auto *colors = new QVBoxLayout(group(colorsGroupBox, "colorsGroupBox", "panel_attributes_color"));
    penColorFrame = rowFrame(colorsGroupBox, "penColorFrame");
    penColorLabel = pictureLabel(penColorFrame, "penColorLabel", "pen_color.png", tr("panel_attributes_color_pen_tooltip"));
    penColorButton = new QToolButton(penColorFrame);
    penColorButton->setObjectName(QStringLiteral("penColorButton"));
    fillColorFrame = rowFrame(colorsGroupBox, "fillColorFrame");
    fillColorLabel = pictureLabel(fillColorFrame, "fillColorLabel", "fill_color.png", tr("panel_attributes_color_fill_tooltip"));
    fillColorButton = new QToolButton(fillColorFrame);
    fillColorButton->setObjectName(QStringLiteral("fillColorButton"));
    for (QToolButton *b : {penColorButton, fillColorButton}) {
        b->setToolTip(tr(b == penColorButton ? "panel_attributes_color_pen_tooltip" : "panel_attributes_color_fill_tooltip"));
        b->setAutoFillBackground(true);
        // InstantPopup opens the menu on any click instead of needing the arrow.
        b->setPopupMode(QToolButton::InstantPopup);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumSize(48, 22);
    }
    penColorFrame->layout()->addWidget(penColorLabel);
    penColorFrame->layout()->addWidget(penColorButton);
    fillColorFrame->layout()->addWidget(fillColorLabel);
    fillColorFrame->layout()->addWidget(fillColorButton);
    filledCheckBox = new QCheckBox(tr("panel_attributes_color_filled"), colorsGroupBox);
    filledCheckBox->setObjectName(QStringLiteral("filledCheckBox"));
    // Tristate so a mixed selection can show partly checked.
    filledCheckBox->setTristate(true);
    colors->addWidget(penColorFrame);
    auto *fillRow = new QHBoxLayout;
    fillRow->addWidget(fillColorFrame, 1);
    fillRow->addWidget(filledCheckBox);
    colors->addLayout(fillRow);

    // Point shapes and pen sizes.
    auto *styles = new QVBoxLayout(group(styleGroupBox, "styleGroupBox", "panel_attributes_style"));
    pointStyleFrame = rowFrame(styleGroupBox, "pointStyleFrame");
    // Added from code 8 down to 1, so shape 8 sits leftmost; pointButtons stays indexed by code
    // minus one.
    for (int code = 8; code >= 1; --code) {
        pointButtons[code - 1] = pictureButton(pointStyleFrame, POINT_BUTTONS[code - 1],
                                               QStringLiteral(":/resources/bitmaps/point_%1.png")
                                                   .arg(QLatin1String(POINT_NAMES[code - 1])),
                                               true);
        pointStyleFrame->layout()->addWidget(pointButtons[code - 1]);
    }
    // The stretch keeps the buttons packed to the left.
    static_cast<QHBoxLayout *>(pointStyleFrame->layout())->addStretch();
    strokeStyleFrame = rowFrame(styleGroupBox, "strokeStyleFrame");
    for (int i = 0; i < 3; ++i) {
        // Names stroke1Button to stroke3Button, matching the on_strokeNButton_clicked slots, which
        // send pen sizes 2 to 4.
        const QByteArray name = "stroke" + QByteArray::number(i + 1) + "Button";
        strokeButtons[i] = pictureButton(strokeStyleFrame, name.constData(),
                                         QStringLiteral(":/resources/bitmaps/stroke_%1.png").arg(i + 1), true);
        strokeStyleFrame->layout()->addWidget(strokeButtons[i]);
    }
    static_cast<QHBoxLayout *>(strokeStyleFrame->layout())->addStretch();
    styles->addWidget(pointStyleFrame);
    styles->addWidget(strokeStyleFrame);

    // Animation and timers.
    auto *anims = new QVBoxLayout(group(animGroupBox, "animGroupBox", "panel_attributes_animation"));
    animFrame = rowFrame(animGroupBox, "animFrame");
    pointAnimLabel = pictureLabel(animFrame, "pointAnimLabel", "animation_point.png", tr("panel_attributes_animation_point"));
    animCheckBox = new QCheckBox(animFrame);
    animCheckBox->setObjectName(QStringLiteral("animCheckBox"));
    animCheckBox->setToolTip(tr("panel_attributes_animation_point_tooltip"));
    animCheckBox->setTristate(true);
    animFrame->layout()->addWidget(pointAnimLabel);
    animFrame->layout()->addWidget(animCheckBox);
    animSpeedFrame = rowFrame(animGroupBox, "animSpeedFrame");
    animSlider = new QSlider(Qt::Horizontal, animSpeedFrame);
    animSlider->setObjectName(QStringLiteral("animSlider"));
    animSlider->setToolTip(tr("panel_attributes_animation_speed_tooltip"));
    animSlider->setRange(-SPEED_LIMIT, SPEED_LIMIT);
    animSlider->setTickPosition(QSlider::TicksBelow);
    // With an interval of 100 the ticks fall at -100, 0 and 100: both ends and the middle.
    animSlider->setTickInterval(100);
    animLabel = new QLabel(QStringLiteral("0 cm/s"), animSpeedFrame);
    animLabel->setObjectName(QStringLiteral("animLabel"));
    animLabel->setMinimumWidth(52);
    animLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    animSpeedFrame->layout()->addWidget(animSlider);
    animSpeedFrame->layout()->addWidget(animLabel);
    auto *animRow = new QHBoxLayout;
    animRow->addWidget(animFrame);
    animRow->addWidget(animSpeedFrame, 1);
    anims->addLayout(animRow);
    timerFrame = rowFrame(animGroupBox, "timerFrame");
    timerAnimLabel = pictureLabel(timerFrame, "timerAnimLabel", "animation_timer.png", tr("panel_attributes_animation_timer"));
    timerCheckBox = new QCheckBox(timerFrame);
    timerCheckBox->setObjectName(QStringLiteral("timerCheckBox"));
    timerCheckBox->setToolTip(tr("panel_attributes_animation_timer_tooltip"));
    timerFrame->layout()->addWidget(timerAnimLabel);
    timerFrame->layout()->addWidget(timerCheckBox);
    static_cast<QHBoxLayout *>(timerFrame->layout())->addStretch();
    anims->addWidget(timerFrame);

    // Texts.
    auto *texts = new QVBoxLayout(group(textsGroupBox, "textsGroupBox", "panel_attributes_text"));
    textFontComboBox = new QComboBox(textsGroupBox);
    textFontComboBox->setObjectName(QStringLiteral("textFontComboBox"));
    textSizeComboBox = new QComboBox(textsGroupBox);
    textSizeComboBox->setObjectName(QStringLiteral("textSizeComboBox"));
    // Not editable: only listed sizes can be chosen, so the text sent is one of fontSizeList's.
    textSizeComboBox->setEditable(false);
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(textFontComboBox, 1);
    fontRow->addWidget(textSizeComboBox);
    texts->addLayout(fontRow);
    boldButton = pictureButton(textsGroupBox, "boldButton", QStringLiteral(":/resources/bitmaps/edit_menu/bold.png"), false);
    italicButton = pictureButton(textsGroupBox, "italicButton", QStringLiteral(":/resources/bitmaps/edit_menu/italic.png"), false);
    underlineButton =
        pictureButton(textsGroupBox, "underlineButton", QStringLiteral(":/resources/bitmaps/edit_menu/underlined.png"), false);
    auto *emphasisRow = new QHBoxLayout;
    emphasisRow->addWidget(boldButton);
    emphasisRow->addWidget(italicButton);
    emphasisRow->addWidget(underlineButton);
    emphasisRow->addStretch();
    texts->addLayout(emphasisRow);

    // Sliders.
    auto *sliders = new QGridLayout(group(slidersGroupBox, "slidersGroupBox", "panel_attributes_slider"));
    sliderMinMaxLabel = pictureLabel(slidersGroupBox, "sliderMinMaxLabel", "slider_minmax.png", tr("panel_attributes_slider_minmax"));
    minSpinBox = new QSpinBox(slidersGroupBox);
    minSpinBox->setObjectName(QStringLiteral("minSpinBox"));
    minSpinBox->setToolTip(tr("panel_attributes_slider_min_tooltip"));
    maxSpinBox = new QSpinBox(slidersGroupBox);
    maxSpinBox->setObjectName(QStringLiteral("maxSpinBox"));
    maxSpinBox->setToolTip(tr("panel_attributes_slider_max_tooltip"));
    for (QSpinBox *box : {minSpinBox, maxSpinBox}) box->setRange(-SPIN_LIMIT, SPIN_LIMIT);
    sliderTicksLabel = pictureLabel(slidersGroupBox, "sliderTicksLabel", "slider_ticks.png", tr("panel_attributes_slider_ticks"));
    ticksSpinBox = new QSpinBox(slidersGroupBox);
    ticksSpinBox->setObjectName(QStringLiteral("ticksSpinBox"));
    ticksSpinBox->setToolTip(tr("panel_attributes_slider_ticks_number_tooltip"));
    // At least 2 ticks; 11 is also what the refresh shows when no single tick count applies.
    ticksSpinBox->setRange(2, SPIN_LIMIT);
    ticksSpinBox->setValue(11);
    // While a number is typed, keys go to its box rather than to the
    // window's shortcuts (Page Up and Page Down would turn the page, the
    // arrow keys with Ctrl align the selection).
    for (QSpinBox *box : {minSpinBox, maxSpinBox, ticksSpinBox}) box->installEventFilter(QCoreApplication::instance());
    discreteSliderCheckBox = new QCheckBox(tr("panel_attributes_slider_discrete"), slidersGroupBox);
    discreteSliderCheckBox->setObjectName(QStringLiteral("discreteSliderCheckBox"));
    sliders->addWidget(sliderMinMaxLabel, 0, 0);
    sliders->addWidget(minSpinBox, 0, 1);
    sliders->addWidget(maxSpinBox, 0, 2);
    sliders->addWidget(sliderTicksLabel, 1, 0);
    sliders->addWidget(ticksSpinBox, 1, 1);
    sliders->addWidget(discreteSliderCheckBox, 1, 2);
    main->addStretch();

    // Binds every on_<objectName>_<signal> slot. It must run after all named children exist, and
    // each name must match its slot exactly.
    QMetaObject::connectSlotsByName(this);
}

// ---------------------------------------------------------------------------
// Showing and refreshing

void AttributesView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // With no document the panel neither listens nor refreshes.
    if (!document) return;
    // UniqueConnection stops repeated show events from stacking connections. hideEvent drops them,
    // so a hidden panel does not refresh, and this refresh catches up on what changed meanwhile.
    connect(document, &ViewDocument::selectionChanged, this, &AttributesView::updateView, Qt::UniqueConnection);
    connect(document, &ViewDocument::toolsChanged, this, &AttributesView::updateView, Qt::UniqueConnection);
    connect(document, &ViewDocument::selectionValuesChanged, this, &AttributesView::updateView, Qt::UniqueConnection);
    updateView();
}

void AttributesView::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (!document) return;
    disconnect(document, &ViewDocument::selectionChanged, this, &AttributesView::updateView);
    disconnect(document, &ViewDocument::toolsChanged, this, &AttributesView::updateView);
    disconnect(document, &ViewDocument::selectionValuesChanged, this, &AttributesView::updateView);
}

void AttributesView::setSpeedValue(int tenths) {
    // The old flag is restored, so a call from inside updateView leaves updating set.
    const bool was = updating;
    updating = true;
    // Example: 15 tenths shows "1.5 cm/s", and -5 shows "-0.5 cm/s".
    animLabel->setText(QStringLiteral("%1 cm/s").arg(QString::number(tenths / 10.0, 'f', 1)));
    // With updating set, on_animSlider_valueChanged returns without sending.
    animSlider->setValue(tenths);
    updating = was;
}

void AttributesView::clearSliderEdits() { minEdited = maxEdited = ticksEdited = false; }

void AttributesView::showColor(int id, const AttributeValue &value) {
    // Any id other than the pen colour is shown on the fill button.
    const bool pen = id == ATTRIBUTE_PEN_COLOR;
    QToolButton *button = pen ? penColorButton : fillColorButton;
    Palette *picker = pen ? penPalette : fillPalette;
    QMenu *menu = pen ? penMenu : fillMenu;
    QPalette shown = button->palette();
    if (value.state & ATTRIBUTE_SINGLE) {
        // Example: a component of 0.5 gives 127.5 + 0.13, truncated to 127.
        const QColor c(colourComponent(value.color[0]), colourComponent(value.color[1]), colourComponent(value.color[2]),
                       colourComponent(value.color[3]));
        eachGroup([&](QPalette::ColorGroup g) {
            shown.setBrush(g, QPalette::Window, QBrush(Qt::white));
            shown.setBrush(g, QPalette::Button, QBrush(c));
            shown.setBrush(g, QPalette::Dark, QBrush(Qt::black));
        });
        // The picker is not overwritten while its menu is open, so a refresh caused by the
        // picker's own change does not reset it.
        if (!menu->isVisible()) picker->setColor(c);
    } else if (value.state & ATTRIBUTE_MIXED) {
        // Mixed colours: the button's Window turns black and the picker gets only the alpha
        // component.
        eachGroup([&](QPalette::ColorGroup g) { shown.setBrush(g, QPalette::Window, QBrush(Qt::black)); });
        picker->setMixedColor(colourComponent(value.color[3]));
    }
    // In the remaining case, shown is the button's current palette, which updateView has just set
    // to the empty grey.
    button->setPalette(shown);
}

void AttributesView::updateView() {
    updating = true;
    clearSliderEdits();
    // Which groups and rows end enabled is settled first and applied once at
    // the end: disabling the speed slider, even for a moment, would release
    // a drag in progress and cut its undo step in two.
    std::map<QWidget *, bool> enabled;
    // Only ever marks true; widgets never marked keep the false set below, and the map holds one
    // entry per widget.
    auto enable = [&enabled](QWidget *w) { enabled[w] = true; };

    // Nothing applies until the core says so.
    for (QWidget *w : {static_cast<QWidget *>(styleGroupBox), static_cast<QWidget *>(pointStyleFrame),
                       static_cast<QWidget *>(strokeStyleFrame), static_cast<QWidget *>(animGroupBox),
                       static_cast<QWidget *>(animFrame), static_cast<QWidget *>(animSpeedFrame),
                       static_cast<QWidget *>(timerFrame), static_cast<QWidget *>(penColorFrame),
                       static_cast<QWidget *>(fillColorFrame), static_cast<QWidget *>(filledCheckBox),
                       static_cast<QWidget *>(colorsGroupBox), static_cast<QWidget *>(textsGroupBox)})
        enabled[w] = false;
    // Everything is reset to empty first, so any attribute the core does not answer shows as
    // unset.
    uncheckRow(pointButtons, 8);
    uncheckRow(strokeButtons, 3);
    animCheckBox->setCheckState(Qt::Unchecked);
    timerCheckBox->setCheckState(Qt::Unchecked);
    setSpeedValue(0);
    QPalette none;
    eachGroup([&](QPalette::ColorGroup g) {
        none.setBrush(g, QPalette::Window, QBrush(Qt::white));
        // An empty colour button shows half-transparent grey.
        none.setBrush(g, QPalette::Button, QBrush(QColor(128, 128, 128, 128)));
    });
    penColorButton->setPalette(none);
    fillColorButton->setPalette(none);
    filledCheckBox->setCheckState(Qt::Unchecked);
    textSizeComboBox->setCurrentIndex(-1);
    textFontComboBox->setCurrentIndex(-1);
    boldButton->setChecked(false);
    italicButton->setChecked(false);
    underlineButton->setChecked(false);
    discreteSliderCheckBox->setCheckState(Qt::Unchecked);
    for (QWidget *w : {static_cast<QWidget *>(minSpinBox), static_cast<QWidget *>(maxSpinBox),
                       static_cast<QWidget *>(discreteSliderCheckBox), static_cast<QWidget *>(ticksSpinBox)})
        w->setPalette(normalPalette);

    CoreDocument *core = document ? document->coreDocument() : nullptr;
    auto finish = [&] {
        // Each widget's enabled state changes once here, after all ids are read.
        for (const auto &entry : enabled) entry.first->setEnabled(entry.second);
        // The boxes were filled during the refresh; their marks are cleared again so that no
        // refresh value counts as typed.
        clearSliderEdits();
        updating = false;
    };
    // With no core, with the choose tool active, or when collect_selection_attributes does not
    // return 1, the panel stays fully reset and disabled.
    if (!core || document->isChooseTool() || collect_selection_attributes(core, 1, 0) != 1) {
        finish();
        return;
    }
    QWidget *editor = mainWindow ? mainWindow->textEditor() : nullptr;
    // While the text editor is visible, font, size and emphasis are left out of the refresh (see
    // editorOwns).
    const bool editorShown = editor && editor->isVisible();

    for (int id : REFRESH_ORDER) {
        if (editorShown && editorOwns(id)) continue;
        // Zeroed, so text stays null unless the core sets it.
        AttributeValue value = {};
        value.id = id;
        const bool answered = get_current_attribute(core, &value) == 1;
        const bool applies = answered && (value.state & ATTRIBUTE_CHANGEABLE);
        // answered: the core returned 1; applies: also changeable; one: also a single shared
        // value.
        const bool one = applies && (value.state & ATTRIBUTE_SINGLE);
        switch (id) {
        case ATTRIBUTE_FONT_SIZE:
            if (applies) enable(textsGroupBox);
            // findText returns -1 for a size that is not listed, e.g. 13, which leaves the box
            // blank.
            if (one) textSizeComboBox->setCurrentIndex(textSizeComboBox->findText(QString::number(value.int_value), Qt::MatchExactly));
            break;
        case ATTRIBUTE_FONT_FACE:
            if (applies) enable(textsGroupBox);
            // A null text is looked up as an empty name.
            if (one) textFontComboBox->setCurrentIndex(textFontComboBox->findText(QString::fromUtf8(value.text ? value.text : ""), Qt::MatchExactly));
            break;
        case ATTRIBUTE_BOLD:
        case ATTRIBUTE_ITALIC:
        case ATTRIBUTE_UNDERLINE: {
            QToolButton *button = id == ATTRIBUTE_BOLD ? boldButton : id == ATTRIBUTE_ITALIC ? italicButton : underlineButton;
            if (applies) enable(textsGroupBox);
            if (one) button->setChecked(value.int_value != 0);
            break;
        }
        case ATTRIBUTE_PEN_COLOR:
        case ATTRIBUTE_FILL_COLOR:
            if (applies) {
                enable(colorsGroupBox);
                enable(id == ATTRIBUTE_PEN_COLOR ? penColorFrame : fillColorFrame);
            }
            // The colour is shown whenever the core answered, even when it is not changeable and
            // its frame stays disabled.
            if (answered) showColor(id, value);
            break;
        case ATTRIBUTE_FILLED:
            if (applies) {
                enable(colorsGroupBox);
                enable(filledCheckBox);
                setTriState(filledCheckBox, value);
            }
            break;
        case ATTRIBUTE_POINT_SHAPE:
            if (applies) {
                enable(styleGroupBox);
                enable(pointStyleFrame);
                // Only codes 1 to 8 check a button; any other code leaves the row unchecked.
                if (one && value.int_value >= 1 && value.int_value <= 8) pointButtons[value.int_value - 1]->setChecked(true);
            }
            break;
        case ATTRIBUTE_PEN_SIZE:
            if (applies) {
                enable(styleGroupBox);
                enable(strokeStyleFrame);
                // Pen sizes 2 to 4 check buttons 0 to 2; other sizes check none.
                if (one && value.int_value >= 2 && value.int_value <= 4) strokeButtons[value.int_value - 2]->setChecked(true);
            }
            break;
        case ATTRIBUTE_TIMER_RUNNING:
            if (applies) {
                enable(animGroupBox);
                enable(timerFrame);
                setTriState(timerCheckBox, value);
            }
            break;
        case ATTRIBUTE_ANIMATED:
            if (applies) {
                enable(animGroupBox);
                enable(animFrame);
                setTriState(animCheckBox, value);
            }
            break;
        case ATTRIBUTE_ANIMATION_SPEED:
            if (applies) {
                enable(animGroupBox);
                enable(animSpeedFrame);
                if (one) {
                    // Half away from zero: 2.25 gives 23, -2.25 gives -23.
                    setSpeedValue(int(std::round(held(value.real * 10, -1e9, 1e9))));
                } else {
                    // Differing speeds: the slider goes to the middle and the label is emptied;
                    // updating is set, so nothing is sent.
                    animSlider->setValue(0);
                    animLabel->setText(QString());
                }
            }
            break;
        case ATTRIBUTE_SLIDER_RANGE:
            // The sliders group is enabled here directly, not through the enabled map.
            slidersGroupBox->setEnabled(applies);
            // True when the range is changeable but the selected sliders disagree;
            // applySliderRange then relaxes its check.
            rangeDiffers = applies && !one;
            if (one) {
                coreMinimum = value.real;
                coreMaximum = value.real2;
                // Held to ±9999 and truncated for the boxes, while coreMinimum and coreMaximum
                // keep the exact values for applySliderRange; e.g. 12000.5 shows 9999.
                minSpinBox->setValue(int(held(value.real, -SPIN_LIMIT, SPIN_LIMIT)));
                maxSpinBox->setValue(int(held(value.real2, -SPIN_LIMIT, SPIN_LIMIT)));
            } else if (applies) {
                coreMinimum = value.real;
                coreMaximum = value.real2;
                // Placeholder bounds 0 and 10, drawn grey to show that they are not the
                // selection's.
                minSpinBox->setValue(0);
                maxSpinBox->setValue(10);
                minSpinBox->setPalette(greyPalette);
                maxSpinBox->setPalette(greyPalette);
            }
            break;
        case ATTRIBUTE_SLIDER_CONSTRAINT:
            if (applies) setTriState(discreteSliderCheckBox, value);
            break;
        case ATTRIBUTE_SLIDER_TICKS:
            if (one) {
                ticksSpinBox->setMinimum(2);
                // The box clamps the value to its range of 2 to 9999.
                ticksSpinBox->setValue(value.int_value);
            } else {
                ticksSpinBox->setValue(11);
                if (applies) ticksSpinBox->setPalette(greyPalette);
            }
            break;
        default: break;
        }
        // Any text the core put in value is released on every pass, whatever the id.
        release_block(value.text);
    }
    finish();
}

// ---------------------------------------------------------------------------
// Requests

void AttributesView::gestureStarted() {
    // Gestures nest: only the first open one creates an undo point; the others just count.
    if (openGestures++ == 0 && document) document->createUndoPoint();
}

void AttributesView::gestureFinished() {
    if (openGestures == 0) return;
    // Only the last close registers the step. A close with nothing open is ignored, so the count
    // never goes below zero.
    if (--openGestures == 0 && document) document->registerUndoPoint();
}

void AttributesView::send(AttributeValue &value) {
    if (!document) return;
    // The picture buttons take no focus from a box a number is being typed
    // into: the number goes first, as leaving the box would send it, or the
    // refresh that this request brings would put the old number back.
    if (value.id != ATTRIBUTE_SLIDER_RANGE && value.id != ATTRIBUTE_SLIDER_TICKS) sendTypedNumbers();
    // The second argument is true only when no gesture is open.
    document->setSelectionAttribute(value, openGestures == 0);
}

void AttributesView::sendTypedNumbers() {
    // Read first: the refresh after the range clears the marks and the boxes.
    const bool ticks = ticksEdited;
    const int typedTicks = ticksSpinBox->value();
    if (minEdited || maxEdited) applySliderRange();
    if (ticks) sendInt(ATTRIBUTE_SLIDER_TICKS, typedTicks);
}

void AttributesView::sendInt(int id, int number) {
    AttributeValue value = {};
    value.id = id;
    value.int_value = number;
    send(value);
}

// Codes 1 to 8 follow POINT_NAMES and the refresh's pointButtons[code - 1].
void AttributesView::on_pointVctButton_clicked() { sendInt(ATTRIBUTE_POINT_SHAPE, 1); }
void AttributesView::on_pointVclButton_clicked() { sendInt(ATTRIBUTE_POINT_SHAPE, 2); }
void AttributesView::on_pointDctButton_clicked() { sendInt(ATTRIBUTE_POINT_SHAPE, 3); }
void AttributesView::on_pointDclButton_clicked() { sendInt(ATTRIBUTE_POINT_SHAPE, 4); }
void AttributesView::on_pointSqtButton_clicked() { sendInt(ATTRIBUTE_POINT_SHAPE, 5); }
void AttributesView::on_pointSqlButton_clicked() { sendInt(ATTRIBUTE_POINT_SHAPE, 6); }
void AttributesView::on_pointDitButton_clicked() { sendInt(ATTRIBUTE_POINT_SHAPE, 7); }
void AttributesView::on_pointDilButton_clicked() { sendInt(ATTRIBUTE_POINT_SHAPE, 8); }
// Buttons 1 to 3 send pen sizes 2 to 4, the same mapping as the refresh.
void AttributesView::on_stroke1Button_clicked() { sendInt(ATTRIBUTE_PEN_SIZE, 2); }
void AttributesView::on_stroke2Button_clicked() { sendInt(ATTRIBUTE_PEN_SIZE, 3); }
void AttributesView::on_stroke3Button_clicked() { sendInt(ATTRIBUTE_PEN_SIZE, 4); }

void AttributesView::onPenColorChanged(QColor color) {
    AttributeValue value = {};
    value.id = ATTRIBUTE_PEN_COLOR;
    color.getRgbF(&value.color[0], &value.color[1], &value.color[2], &value.color[3]);
    // Over differing colours an opacity alone is each object's own colour's.
    value.ints[COLOR_KEEP_RGB] = penPalette->keepsMixedRgb() ? 1 : 0;
    send(value);
}

void AttributesView::onFillColorChanged(QColor color) {
    AttributeValue value = {};
    value.id = ATTRIBUTE_FILL_COLOR;
    color.getRgbF(&value.color[0], &value.color[1], &value.color[2], &value.color[3]);
    value.ints[COLOR_KEEP_RGB] = fillPalette->keepsMixedRgb() ? 1 : 0;
    // A partly checked box (some objects filled, some not) fills the others
    // too, or they would not show the colour just picked.
    const bool fills = filledCheckBox->checkState() != Qt::Checked;
    // A colour that also fills is one step: inside the gesture's, or one of
    // its own around both requests.
    const bool ownStep = fills && openGestures == 0;
    // Example: with the box partly checked and no drag open, one undo step wraps the colour and
    // filled = 1; inside a picker drag, both join the drag's step.
    if (ownStep) gestureStarted();
    send(value);
    if (fills) sendInt(ATTRIBUTE_FILLED, 1);
    if (ownStep) gestureFinished();
}

// clicked fires only on user clicks, not on the refresh's setCheckState, so these need no updating
// guard.
void AttributesView::on_filledCheckBox_clicked(bool checked) { sendInt(ATTRIBUTE_FILLED, checked ? 1 : 0); }
void AttributesView::on_timerCheckBox_clicked(bool checked) { sendInt(ATTRIBUTE_TIMER_RUNNING, checked ? 1 : 0); }
void AttributesView::on_animCheckBox_clicked(bool checked) { sendInt(ATTRIBUTE_ANIMATED, checked ? 1 : 0); }

void AttributesView::on_animSlider_valueChanged(int position) {
    // valueChanged also fires on programmatic setValue, as in the refresh, so the guard stops
    // those from being sent.
    if (updating) return;
    AttributeValue value = {};
    value.id = ATTRIBUTE_ANIMATION_SPEED;
    value.type = ATTRIBUTE_REAL;
    // Example: position 15 sends 1.5.
    value.real = position / 10.0;
    send(value);
}

void AttributesView::applySliderRange() {
    if (!minEdited && !maxEdited) return;
    // A bound not typed falls back to the core's value, which the last refresh stored.
    const double minimum = minEdited ? minSpinBox->value() : coreMinimum;
    const double maximum = maxEdited ? maxSpinBox->value() : coreMaximum;
    // Over differing ranges a bound not typed is each slider's own, which
    // only the core can hold the typed one against.
    if (maximum < minimum && (!rangeDiffers || (minEdited && maxEdited))) return;
    AttributeValue value = {};
    value.id = ATTRIBUTE_SLIDER_RANGE;
    value.type = ATTRIBUTE_TWO_REALS;
    value.real = minimum;
    value.real2 = maximum;
    // A keep flag of 1 marks the bound the user did not type.
    value.ints[SLIDER_RANGE_KEEP_MINIMUM] = minEdited ? 0 : 1;
    value.ints[SLIDER_RANGE_KEEP_MAXIMUM] = maxEdited ? 0 : 1;
    send(value);
}

void AttributesView::on_minSpinBox_editingFinished() {
    // editingFinished also fires when focus leaves the box; the guard stops sends while the
    // refresh is running.
    if (updating) return;
    applySliderRange();
}

void AttributesView::on_maxSpinBox_editingFinished() {
    if (updating) return;
    applySliderRange();
}

void AttributesView::on_ticksSpinBox_editingFinished() {
    // Without a typed change, leaving the box sends nothing.
    if (updating || !ticksEdited) return;
    sendInt(ATTRIBUTE_SLIDER_TICKS, ticksSpinBox->value());
}

void AttributesView::on_discreteSliderCheckBox_clicked(bool checked) {
    if (updating) return;
    sendInt(ATTRIBUTE_SLIDER_CONSTRAINT, checked ? 1 : 0);
}

void AttributesView::onSelectedTextFontChanged(QString fontName) {
    if (updating) return;
    AttributeValue value = {};
    value.id = ATTRIBUTE_FONT_FACE;
    value.type = ATTRIBUTE_TEXT;
    // The name is copied as UTF-8 into a block that is released once send returns.
    value.text = duplicate_text(fontName.toUtf8().constData());
    send(value);
    release_block(value.text);
    setFocus();
    update();
}

void AttributesView::onSelectedTextSizeChanged(QString sizeStr) {
    if (updating) return;
    bool ok = false;
    // Base 10: "12" sends 12, and text that is not a number sends 0.
    const int size = sizeStr.toInt(&ok, 10);
    sendInt(ATTRIBUTE_FONT_SIZE, ok ? size : 0);
    setFocus();
    update();
}

void AttributesView::onToggleBold(bool checked) {
    // toggled also fires on the refresh's setChecked calls; the guard keeps those from being sent.
    if (!updating) sendInt(ATTRIBUTE_BOLD, checked ? 1 : 0);
}
void AttributesView::onToggleItalic(bool checked) {
    if (!updating) sendInt(ATTRIBUTE_ITALIC, checked ? 1 : 0);
}
void AttributesView::onToggleUnderline(bool checked) {
    if (!updating) sendInt(ATTRIBUTE_UNDERLINE, checked ? 1 : 0);
}
