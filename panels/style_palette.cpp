// The style palette (see style_palette.h).
#include "panels/style_palette.h"

#include <QIcon>
#include <QMainWindow>
#include <QToolButton>

#include "core/document/document_input.h"
#include "core/base/tool_settings.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/base/core_memory.h"
#include "core/model/figure_settings.h"
#include "core/model/object_properties.h"
#include "core/model/object_styles.h"
#include "core/document/core_document.h"
#include "panels/panel_host.h"
#include "ui_style_palette.h"
#include "view/view_document.h"

// Each channel is an 8-bit value divided by 255. updateView compares the fill tool's colour with
// these doubles using ==, and applyColor stores these same doubles. So a button lights up only for
// a colour that came from this table. A colour set elsewhere that differs in the last bit matches
// no button.
const double stylePaletteColorTable[12][3] = {
    {255 / 255.0, 255 / 255.0, 255 / 255.0},  // 00 white
    {255 / 255.0, 0 / 255.0, 0 / 255.0},      // 01
    {244 / 255.0, 255 / 255.0, 0 / 255.0},    // 02
    {39 / 255.0, 255 / 255.0, 0 / 255.0},     // 03
    {0 / 255.0, 255 / 255.0, 255 / 255.0},    // 04
    {255 / 255.0, 20 / 255.0, 226 / 255.0},   // 05
    {0 / 255.0, 0 / 255.0, 0 / 255.0},        // 06 black
    {139 / 255.0, 52 / 255.0, 0 / 255.0},     // 07
    {255 / 255.0, 108 / 255.0, 0 / 255.0},    // 08
    {0 / 255.0, 147 / 255.0, 33 / 255.0},     // 09
    {62 / 255.0, 0 / 255.0, 255 / 255.0},     // 10
    {146 / 255.0, 0 / 255.0, 61 / 255.0},     // 11
};

namespace {

// Passed as the third argument of set_current_tool, both when applyColor arms the fill tool and
// when selectTool picks a tool.
const int TABLE_ONE_SHOT = -1;   // the tool table's own column
// A bit of ObjectProperties::style_mask. Only selected objects whose mask has it are given the
// fill colour; the others are skipped.
const int TAKES_FILL_COLOR = 0x10;

// Builds the resource path from a stem and a two-digit, zero-padded index. For example,
// ("color_checked", 7) gives ":/resources/bitmaps/style_palette/color_checked07.png".
QIcon paletteIcon(const char *stem, int index) {
    return QIcon(QStringLiteral(":/resources/bitmaps/style_palette/%1%2.png")
                     .arg(QLatin1String(stem))
                     .arg(index, 2, 10, QLatin1Char('0')));
}

}  // namespace

// The designer form is set up on an inner widget that becomes the dock's widget. The dock has no
// move, float or close features and an empty title bar widget. It is docked at the bottom only
// when a window is given, then hidden until the window shows it.
StylePalette::StylePalette(ViewDocument *document, QMainWindow *parent)
    : QDockWidget(QString(), parent), ui(new Ui::StylePaletteClass), document(document), window(parent) {
    auto *inner = new QWidget(this);
    ui->setupUi(inner);
    setWidget(inner);
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setContextMenuPolicy(Qt::PreventContextMenu);
    if (parent) parent->addDockWidget(Qt::BottomDockWidgetArea, this);
    setTitleBarWidget(new QWidget(this));
    hide();
    // One member pointer per colour button, so that the loop below connects button i to the slot
    // that applies colour i.
    void (StylePalette::*const slots[12])() = {
        &StylePalette::color00clicked, &StylePalette::color01clicked, &StylePalette::color02clicked,
        &StylePalette::color03clicked, &StylePalette::color04clicked, &StylePalette::color05clicked,
        &StylePalette::color06clicked, &StylePalette::color07clicked, &StylePalette::color08clicked,
        &StylePalette::color09clicked, &StylePalette::color10clicked, &StylePalette::color11clicked};
    for (int i = 0; i < 12; ++i) connect(colorButton(i), &QToolButton::clicked, this, slots[i]);
    connect(ui->eraseButton, &QToolButton::clicked, this, &StylePalette::eraseButtonClicked);
    connect(ui->pointerButton, &QToolButton::clicked, this, &StylePalette::pointerButtonClicked);
    connect(ui->hideButton, &QToolButton::clicked, this, &StylePalette::hideButtonClicked);
}

// Only the form object is deleted here; the widgets it made belong to the inner widget's tree.
StylePalette::~StylePalette() { delete ui; }

// Index outside 0..11 gives nullptr. Every caller in this file loops over exactly 0..11, so the
// results are dereferenced without checks.
QToolButton *StylePalette::colorButton(int index) const {
    QToolButton *const buttons[12] = {ui->colorButton00, ui->colorButton01, ui->colorButton02, ui->colorButton03,
                                      ui->colorButton04, ui->colorButton05, ui->colorButton06, ui->colorButton07,
                                      ui->colorButton08, ui->colorButton09, ui->colorButton10, ui->colorButton11};
    return index >= 0 && index < 12 ? buttons[index] : nullptr;
}

// Every colour button is first reset to unchecked with its plain icon, then the eraser, pointer
// and hide buttons follow the current tool. A colour is marked only for the fill-colour tool: the
// first table row whose red, green and blue equal the tool's colour gets the checked icon. Alpha
// is not compared. With no match, no colour stays checked.
void StylePalette::updateView() {
    ToolSettings settings = {};
    // Without a document the tool reads as 0 and the zeroed settings are left as they are.
    const int tool = document ? get_current_tool(document->coreDocument(), &settings) : 0;
    for (int i = 0; i < 12; ++i) {
        colorButton(i)->setChecked(false);
        colorButton(i)->setIcon(paletteIcon("color", i));
    }
    ui->pointerButton->setChecked(tool == TOOL_POINTER);
    ui->eraseButton->setChecked(tool == TOOL_DELETE_UNLOCKED);
    ui->hideButton->setChecked(tool == TOOL_MASK_UNLOCKED);
    if (tool != TOOL_SET_FILL_COLOR) return;
    for (int i = 0; i < 12; ++i) {
        const double *rgb = stylePaletteColorTable[i];
        if (rgb[0] == settings.color[0] && rgb[1] == settings.color[1] && rgb[2] == settings.color[2]) {
            colorButton(i)->setIcon(paletteIcon("color_checked", i));
            colorButton(i)->setChecked(true);
            return;
        }
    }
}

// Out-of-range indices and a missing document do nothing. Otherwise there are two paths: with an
// empty selection the fill-colour tool is armed with the colour, and with a selection the colour
// is written into the selected objects at once.
void StylePalette::applyColor(int index) {
    if (index < 0 || index > 11 || !document) return;
    CoreDocument *core = document->coreDocument();
    const double *rgb = stylePaletteColorTable[index];
    if (is_selection_empty(core)) {
        ToolSettings settings = {};
        settings.color[0] = rgb[0];
        settings.color[1] = rgb[1];
        settings.color[2] = rgb[2];
        // Full opacity, and both colour switches on, so the armed tool applies the colour as
        // given.
        settings.color[3] = 1.0;
        settings.color_switches[0] = 1;
        settings.color_switches[1] = 1;
        set_current_tool(core, TOOL_SET_FILL_COLOR, TABLE_ONE_SHOT, &settings);
    } else {
        Figure *figure = core->figure;
        int count = 0;
        // Both core calls must report 1. The selection set is filled from the selected objects
        // first, because its count and the per-index property calls below read that set.
        if (fill_selection_set_with_selected(figure) == 1 && get_selection_set_count(figure, &count) == 1) {
            // A single undo point wraps every object changed by this click. It is committed even
            // when no object takes a fill colour.
            begin_undo_point(core, 0);
            for (int i = 0; i < count; ++i) {
                ObjectProperties record;
                // Cleared for each object so that no string or mask from the previous object
                // remains. Both general and style properties are requested so that style_mask is
                // read back.
                zero_block(sizeof record, &record);
                record.request_mask = PROPERTY_GENERAL | PROPERTY_STYLE;
                if (get_selection_set_object_properties(figure, i, &record) == 1 &&
                    (record.style_mask & TAKES_FILL_COLOR)) {
                    // Narrowed to the style alone before writing, so that only the fill fields are
                    // set on the object.
                    record.request_mask = PROPERTY_STYLE;
                    record.style.filled = 1;
                    record.style.fill_color[0] = rgb[0];
                    record.style.fill_color[1] = rgb[1];
                    record.style.fill_color[2] = rgb[2];
                    record.style.fill_color[3] = 1.0;
                    set_selection_set_object_properties(figure, i, &record);
                }
                // Freed for every object, including those whose read failed or that take no fill
                // colour.
                free_object_properties_strings(&record);
            }
            commit_undo_point(core);
        }
    }
    // Refreshes the buttons so the checked state matches the tool just set, or the unchanged tool
    // after a direct recolouring.
    updateView();
}

void StylePalette::color00clicked() { applyColor(0); }
void StylePalette::color01clicked() { applyColor(1); }
void StylePalette::color02clicked() { applyColor(2); }
void StylePalette::color03clicked() { applyColor(3); }
void StylePalette::color04clicked() { applyColor(4); }
void StylePalette::color05clicked() { applyColor(5); }
void StylePalette::color06clicked() { applyColor(6); }
void StylePalette::color07clicked() { applyColor(7); }
void StylePalette::color08clicked() { applyColor(8); }
void StylePalette::color09clicked() { applyColor(9); }
void StylePalette::color10clicked() { applyColor(10); }
void StylePalette::color11clicked() { applyColor(11); }

// Passes no settings, so the tool is set without a colour. The buttons are refreshed even without
// a document.
void StylePalette::selectTool(int tool) {
    if (document) set_current_tool(document->coreDocument(), tool, TABLE_ONE_SHOT, nullptr);
    updateView();
}

void StylePalette::eraseButtonClicked() { selectTool(TOOL_DELETE_UNLOCKED); }
void StylePalette::pointerButtonClicked() { selectTool(TOOL_POINTER); }
void StylePalette::hideButtonClicked() { selectTool(TOOL_MASK_UNLOCKED); }

// The base handler runs first. Only a window that is a PanelHost is asked to hide the palette;
// with any other window, dynamic_cast gives null and the palette stays shown.
void StylePalette::leaveEvent(QEvent *event) {
    QDockWidget::leaveEvent(event);
    if (auto *host = dynamic_cast<PanelHost *>(window)) host->showStylePalette(false);
}
