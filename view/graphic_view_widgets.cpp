// The page view's texts of the activity widgets: a multiple-choice
// question's question and responses, and the calculator's key labels, title
// and displays, written over the frames and keys the core has drawn.
#include "view/graphic_view.h"

#include <cstring>

#include "ui_base/resource_provider.h"
#include "core/document/document_settings.h"
#include "core/render/gl_frame.h"
#include "core/render/widget_drawing.h"
#include "view/calculator_text.h"
#include "view/view_document.h"

namespace {

// host is the ViewHost record the core passes back to the callbacks. A null host or record gives
// no view.
GraphicView *viewOf(void *host) {
    ViewHost *record = static_cast<ViewHost *>(host);
    return record ? static_cast<GraphicView *>(record->view) : nullptr;
}

// A null name never matches.
bool isNamed(const char *name, const char *word) { return name && std::strcmp(name, word) == 0; }

// The label a calculator key shows, none for the displays, the close box
// and unknown names.
QString keyLabel(const char *name, const CalculatorTexts &texts) {
    // Operator labels are written as HTML entities.
    static const struct {
        const char *name;
        const char *label;
    } kLabels[] = {{"RESULT_SYMBOL", "="}, {"CLEAR", "C"},         {"DELETE", "&larr;"}, {"/", "&divide;"},
                   {"*", "&times;"},     {"-", "&minus;"},      {"+", "+"}};
    if (isNamed(name, "TITLE")) return texts.title;
    if (isNamed(name, ".")) return texts.decimalSeparator;
    // A name of exactly one digit shows that digit. name must not be null; drawCalculator skips
    // null and empty names before calling.
    if (name[0] >= '0' && name[0] <= '9' && name[1] == 0) return QString(QLatin1Char(name[0]));
    for (const auto &row : kLabels)
        if (isNamed(name, row.name)) return QString::fromLatin1(row.label);
    return QString();
}

}  // namespace

// Returns drawQcm's result, or 0 when the host has no view.
int GraphicView::entryMcq(void *host, const McqDrawing *mcq, const DrawStyle *style) {
    GraphicView *view = viewOf(host);
    return view ? view->drawQcm(mcq, style) : 0;
}

// Returns 1 whenever a view was found, even if the drawing was skipped for a null argument.
int GraphicView::entryCalculator(void *host, const CalculatorDrawing *calculator, const DrawStyle *style) {
    GraphicView *view = viewOf(host);
    if (view) view->drawCalculator(calculator, style);
    return view ? 1 : 0;
}

// The core draws the frame with the texture table first, and the texts are then written over it.
// Only question and response areas with non-empty text are drawn.
int GraphicView::drawQcm(const McqDrawing *mcq, const DrawStyle *style) {
    if (!mcq || !style) return 0;
    gl_draw_mcq_frame(mcq, style, textures);
    if (!mcq->areas) return 1;
    // Style opacity times pen alpha. For example, 0.5 and 0.8 give 0.4.
    const double opacity = get_draw_style_opacity(style) * style->pen_color[3];
    for (int i = 0; i < mcq->area_count; ++i) {
        const McqAreaDrawing &area = mcq->areas[i];
        if (!isNamed(area.name, "QUESTION_AREA") && !isNamed(area.name, "RESPONSE_AREA")) continue;
        if (!area.text || !*area.text) continue;
        drawHtmlText(mcqAreaHtml(area, *style), area.corners[0], area.corners[1], 0, 0,
                     area.font_name ? area.font_name : "Arial", area.font_size, int(style->flags), opacity, false);
    }
    return 1;
}

void GraphicView::drawCalculator(const CalculatorDrawing *calculator, const DrawStyle *style) {
    // The texts are read from the document's string table even when the arguments turn out to be
    // null.
    const ResourceProvider strings(get_document_string_table(document->coreDocument()));
    CalculatorTexts texts;
    texts.decimalSeparator = strings.string("decimal_separator");
    texts.thousandSeparator = strings.string("thousand_separator");
    texts.error = strings.string("calculator_error_string");
    texts.title = strings.string("virtual_calculator_tool");
    texts.bigScalar = strings.string("number_value_big_scalar");
    texts.booleanTrue = strings.string("boolean_value_true");
    texts.booleanFalse = strings.string("boolean_value_false");
    if (!calculator || !style) return;
    gl_draw_calculator(calculator, style, textures);
    if (!calculator->keys) return;
    // The key labels are drawn with a zeroed style whose pen and fill alpha are 1, so they are
    // opaque whatever the calculator's style.
    DrawStyle keyStyle;
    std::memset(&keyStyle, 0, sizeof keyStyle);
    keyStyle.pen_color[3] = 1;
    keyStyle.fill_color[3] = 1;
    const int count = calculator->key_count;
    for (int i = 0; i < count; ++i) {
        const CalculatorKeyDrawing &key = calculator->keys[i];
        if (!key.name || !*key.name) continue;
        double box[4];
        get_widget_box(key.corners, box);
        const bool result = isNamed(key.name, "RESULT");
        if (result || isNamed(key.name, "EXPRESSION")) {
            const char *source = result ? calculator->result : calculator->expression;
            if (!source || !*source) continue;
            // One millimetre of margin on each side.
            const double x = box[0] + 3.78, width = box[2] - 7.56;
            // Default size 18. rewriteCalculatorResult can change it through the pointer, and only
            // the result display passes true as the last argument.
            double pointSize = 18;
            const QString html = result ? rewriteCalculatorResult(QString::fromUtf8(source), texts, &pointSize)
                                        : rewriteCalculatorExpression(QString::fromUtf8(source), texts);
            drawHtmlText(html, x, box[1], width, box[3], nullptr, pointSize, 0, 1.0, result);
            continue;
        }
        // The displays are handled above. The close box and unknown names get an empty label and
        // show nothing.
        const QString label = keyLabel(key.name, texts);
        if (!label.isEmpty()) drawCalculatorText(label, box[0], box[1], box[2], box[3], &keyStyle);
    }
}
