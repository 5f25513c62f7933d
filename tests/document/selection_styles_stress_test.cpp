// Seeded random runs of the attributes panel's style entries on random
// selections of mixed kinds: point shape, pen size, pen colour, filled and
// fill colour applied with the pointer tool. After each step every selected
// object that has the attribute shows the value (the panel reads it back as
// one value), every object that is neither selected nor handed the style by
// its polygon or group keeps its style exactly, one undo gives back every
// style and text exactly and one redo the styles after the step. Now and
// then the document is saved and opened again: every object keeps its style.
// Half the runs lock some objects against editing: they keep theirs.
// 60 runs of 30 steps by default; SELECTION_STYLES_RUNS, _STEPS, _FIRST_SEED
// and _VERBOSE ask for others.
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/style_records.h"
#include "core/base/tool_ids.h"
#include "core/document/core_document.h"
#include "core/document/document_settings.h"
#include "core/document/document_xml_reader.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/object_properties.h"
#include "core/model/object_state.h"
#include "core/model/object_styles.h"
#include "core/model/selection_attributes.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/fuzz_worked_documents.h"
#include "tests/support/rich_figure.h"
#include "tests/support/stress_runs.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The shared small figure with a container, a free text and a second
// polygon with a coloured text beside it.
const char FIGURE[] =
    RICH_FIGURE_START RICH_FIGURE_STATEMENTS
    RICH_FIGURE_CONTAINER_AND_TEXT_STATEMENTS
    "create_freepoint(26,6,-3);\n"
    "create_polygon(27,26,19,2);\n"
    "create_freetext(28,-6,-5,4,1,\"<p><font color=\\\"#ff0000\\\">red</font> text</p>\");\n"
    "create_button_text(29,-2,-5,3,1,\"<FONT face=\\\"Arial\\\" size=\\\"18\\\">Next</FONT>\");\n"
    "create_freemcq(30,-6,5,\"config(type=\\\"unique\\\",button=\\\"radio\\\");question(text=\\\"2+2?\\\","
    "font_name=\\\"Arial\\\",font_style=\\\"\\\",font_size=\\\"18\\\");response(text=\\\"4\\\",font_name=\\\"Arial\\\","
    "font_style=\\\"\\\",font_size=\\\"18\\\",check=\\\"off\\\",correct=\\\"on\\\",value=\\\"1\\\");\");\n"
    RICH_FIGURE_END;

// An object's style and, for a text, its markup.
struct Look {
    int kind = 0;
    StyleAttributes style = {};
    std::string text;   // with a question's font
};

std::vector<Look> looks_of(CoreDocument *document) {
    std::vector<Look> looks;
    Figure *figure = document->figure;
    for (FigureObject *o = figure->objects->first; o; o = o->next) {
        Look look;
        look.kind = o->kind;
        get_object_style(o, figure, &look.style);
        look.style.display_flags = 0;
        ObjectProperties record = {};
        record.request_mask = PROPERTY_GENERAL | PROPERTY_TEXT | PROPERTY_QUESTION_FONT;
        if (get_object_properties(figure, o, &record)) {
            if (record.text) look.text = record.text;
            if (record.font_face) look.text += std::string(" face ") + record.font_face;
            if (record.font_style) look.text += std::string(" style ") + record.font_style;
            look.text += " size " + std::to_string(record.font_size);
        }
        free_object_properties_strings(&record);
        looks.push_back(look);
    }
    return looks;
}

bool same_color(const double *a, const double *b, double tolerance) {
    for (int i = 0; i < 4; ++i)
        if (!(fabs(a[i] - b[i]) <= tolerance)) return false;
    return true;
}

// The six stored fields alike; colours within tolerance.
bool same_style(const StyleAttributes &a, const StyleAttributes &b, double tolerance) {
    return a.point_shape == b.point_shape && a.pen_size == b.pen_size && a.filled == b.filled &&
           a.alpha_variant == b.alpha_variant && same_color(a.pen_color, b.pen_color, tolerance) &&
           same_color(a.fill_color, b.fill_color, tolerance);
}

std::string describe(const StyleAttributes &s) {
    std::ostringstream out;
    out << "shape " << s.point_shape << " size " << s.pen_size << " filled " << s.filled << " pen " << s.pen_color[0]
        << "," << s.pen_color[1] << "," << s.pen_color[2] << "," << s.pen_color[3] << " fill " << s.fill_color[0]
        << "," << s.fill_color[1] << "," << s.fill_color[2] << "," << s.fill_color[3];
    return out.str();
}

// "" when both lists show the same styles (and texts when asked).
std::string looks_differ(const std::vector<Look> &expected, const std::vector<Look> &now, double tolerance,
                         bool texts) {
    if (expected.size() != now.size()) return "the object count changed";
    for (size_t i = 0; i < now.size(); ++i) {
        if (expected[i].kind != now[i].kind) return "object " + std::to_string(i) + " changed kind";
        if (!same_style(expected[i].style, now[i].style, tolerance))
            return "object " + std::to_string(i) + " of kind " + std::to_string(now[i].kind) + " shows " +
                   describe(now[i].style) + " for " + describe(expected[i].style);
        if (texts && expected[i].text != now[i].text)
            return "object " + std::to_string(i) + " text " + now[i].text + " for " + expected[i].text;
    }
    return "";
}

int undo_depth(CoreDocument *document) {
    int depth = 0;
    for (const UndoStep *s = document->undo_history ? document->undo_history->undo_stack : nullptr; s; s = s->next)
        ++depth;
    return depth;
}

// Whether the panel's entry changes the object: selected and shown, not a
// polygon edge, and the attribute is one it has.
bool takes_attribute(Figure *figure, FigureObject *object, int id) {
    if (!(object->flags & STATE_SELECTED) || (object->flags & (STATE_HIDDEN | STATE_GHOST))) return false;
    if (object->kind == KIND_LINE_EDGE_OF_POLYGON) return false;
    ObjectProperties record = {};
    record.request_mask = PROPERTY_GENERAL | get_attribute_property_mask(id);
    bool takes = get_object_properties(figure, object, &record) && attribute_applies_to_properties(&record, id);
    free_object_properties_strings(&record);
    return takes;
}

void put_value(StyleAttributes *style, const AttributeValue &value) {
    switch (value.id) {
    case ATTRIBUTE_POINT_SHAPE: style->point_shape = value.int_value; break;
    case ATTRIBUTE_PEN_SIZE: style->pen_size = value.int_value; break;
    case ATTRIBUTE_PEN_COLOR: memcpy(style->pen_color, value.color, sizeof style->pen_color); break;
    case ATTRIBUTE_FILLED: style->filled = value.int_value; break;
    case ATTRIBUTE_FILL_COLOR: memcpy(style->fill_color, value.color, sizeof style->fill_color); break;
    default: break;   // fonts live in the text
    }
}

struct StyleRun {
    EnglishApplication application;
    CoreDocument *document = nullptr;
    StressRandom random;
    explicit StyleRun(uint64_t seed) : random(seed, 0x5717e5) {
        document = flat_document_of(FIGURE);
        set_current_tool(document, TOOL_POINTER, -1, nullptr);
        // Half the runs lock a few objects against editing, with the locks
        // on: those keep every style whatever is applied to the selection.
        if (random.below(2)) {
            set_figure_edit_lock_active_mode(document->figure, 1);
            for (FigureObject *o = document->figure->objects->first; o; o = o->next)
                if (random.below(5) == 0) set_object_flags(document->figure, o, 1, STATE_EDIT_LOCKED);
            reset_document_undo(document);
        }
    }
    ~StyleRun() { free_document(document); }
    StyleRun(const StyleRun &) = delete;
    StyleRun &operator=(const StyleRun &) = delete;

    void select_randomly(std::ostringstream &what) {
        clear_selection(document);
        const int odds = random.below(4);   // 0: nothing selected
        what << "select";
        int index = 0;
        for (FigureObject *o = document->figure->objects->first; o; o = o->next, ++index)
            if (odds && random.below(4) < odds) {
                set_object_selected(document->figure, o, 1);
                what << " " << index;
            }
    }

    AttributeValue random_value() {
        static const int IDS[] = {ATTRIBUTE_POINT_SHAPE, ATTRIBUTE_PEN_SIZE, ATTRIBUTE_PEN_COLOR, ATTRIBUTE_FILLED,
                                  ATTRIBUTE_FILL_COLOR,  ATTRIBUTE_FONT_FACE, ATTRIBUTE_FONT_SIZE, ATTRIBUTE_BOLD,
                                  ATTRIBUTE_ITALIC,      ATTRIBUTE_UNDERLINE};
        static const char *const FACES[] = {"Arial", "Comic Sans MS", "Courier New", "Verdana"};
        AttributeValue value = {};
        value.id = IDS[random.below(10)];
        value.type = value.id == ATTRIBUTE_PEN_COLOR || value.id == ATTRIBUTE_FILL_COLOR ? ATTRIBUTE_COLOR
                     : value.id == ATTRIBUTE_FONT_FACE                                  ? ATTRIBUTE_TEXT
                                                                                        : ATTRIBUTE_INT;
        switch (value.id) {
        case ATTRIBUTE_POINT_SHAPE: value.int_value = 1 + random.below(8); break;
        case ATTRIBUTE_PEN_SIZE: value.int_value = 1 + random.below(8); break;
        case ATTRIBUTE_FILLED: case ATTRIBUTE_BOLD: case ATTRIBUTE_ITALIC: case ATTRIBUTE_UNDERLINE:
            value.int_value = random.below(2);
            break;
        case ATTRIBUTE_FONT_FACE: value.text = const_cast<char *>(FACES[random.below(4)]); break;
        case ATTRIBUTE_FONT_SIZE: value.int_value = 8 + random.below(40); break;
        default:
            // Whole bytes, as the colour picker gives them.
            for (int i = 0; i < 4; ++i) value.color[i] = random.below(256) / 255.0;
            break;
        }
        return value;
    }

    std::string Step(std::ostringstream &what) {
        Figure *figure = document->figure;
        select_randomly(what);
        const std::vector<Look> before = looks_of(document);
        AttributeValue value = random_value();
        what << " attribute " << value.id << " int " << value.int_value << " colour " << value.color[0] << ","
             << value.color[1] << "," << value.color[2] << "," << value.color[3];

        // The objects that take it, and the polygons and groups that pass it on.
        std::vector<bool> takes;
        for (FigureObject *o = figure->objects->first; o; o = o->next)
            takes.push_back(takes_attribute(figure, o, value.id));

        collect_selection_attributes(document, 1, 1);
        const int depth = undo_depth(document);
        set_current_attribute(document, &value, 1);
        const std::vector<Look> after = looks_of(document);

        // What each object shows.
        std::vector<FigureObject *> objects;
        for (FigureObject *o = figure->objects->first; o; o = o->next) objects.push_back(o);
        bool any = false;
        for (size_t i = 0; i < objects.size(); ++i) {
            FigureObject *o = objects[i];
            StyleAttributes expected = before[i].style;
            if (takes[i] && (o->flags & STATE_EDIT_LOCKED))
                return "a locked object takes attribute " + std::to_string(value.id);
            if (takes[i]) {
                any = true;
                put_value(&expected, value);
            } else {
                // An edge of a polygon that took the value shows the polygon's
                // style unfilled; a member of a group may take its fill.
                FigureObject *parent = o->parent_count ? o->parents[0] : nullptr;
                if (o->kind == KIND_LINE_EDGE_OF_POLYGON && parent) {
                    for (size_t j = 0; j < objects.size(); ++j)
                        if (objects[j] == parent && takes[j]) {
                            expected = after[j].style;
                            expected.filled = 0;
                        }
                }
                bool in_group = false;
                for (size_t j = 0; j < objects.size(); ++j)
                    if (objects[j]->kind == KIND_GROUP && takes[j] &&
                        (value.id == ATTRIBUTE_FILLED || value.id == ATTRIBUTE_FILL_COLOR))
                        in_group = true;
                if (in_group) {
                    expected.filled = after[i].style.filled;
                    memcpy(expected.fill_color, after[i].style.fill_color, sizeof expected.fill_color);
                }
            }
            if (!same_style(expected, after[i].style, 0))
                return "object " + std::to_string(i) + " of kind " + std::to_string(o->kind) + " shows " +
                       describe(after[i].style) + " for " + describe(expected);
        }

        // The panel reads the applied value back as one value.
        if (any) {
            collect_selection_attributes(document, 1, 1);
            AttributeValue shown = {};
            shown.id = value.id;
            if (get_current_attribute(document, &shown) != 1) return "the panel reads no value";
            const bool same = value.type == ATTRIBUTE_COLOR ? same_color(shown.color, value.color, 0.5 / 255)
                              : value.id == ATTRIBUTE_FONT_FACE
                                  ? shown.text && strcmp(shown.text, value.text) == 0
                                  : shown.int_value == value.int_value;
            const std::string shown_text = shown.text ? shown.text : "";
            release_block(shown.text);
            // A text without a font of its own shows the document's and keeps
            // it: with nothing else selected the panel has no face or size.
            const bool no_font =
                (value.id == ATTRIBUTE_FONT_FACE || value.id == ATTRIBUTE_FONT_SIZE) && shown.state == 0;
            if (!no_font && (shown.state != (ATTRIBUTE_SINGLE | ATTRIBUTE_CHANGEABLE) || !same))
                return "text " + shown_text + " " + "the panel shows state " + std::to_string(shown.state) + " int " +
                       std::to_string(shown.int_value) + " colour " + std::to_string(shown.color[0]) + "," +
                       std::to_string(shown.color[1]) + "," + std::to_string(shown.color[2]) + "," +
                       std::to_string(shown.color[3]);
        }

        // Undo and redo, when the step made one.
        if (undo_depth(document) > depth) {
            if (undo_document(document) != 1) return "the undo failed";
            std::string fault = looks_differ(before, looks_of(document), 0, true);
            if (!fault.empty()) return "after undo: " + fault;
            if (redo_document(document) != 1) return "the redo failed";
            fault = looks_differ(after, looks_of(document), 1e-6, true);
            if (!fault.empty()) return "after redo: " + fault;
        } else if (!looks_differ(before, after, 0, true).empty()) {
            return "styles changed without an undo step";
        }

        // Saved and opened again.
        if (random.below(4) == 0) {
            what << " reopened";
            std::string text;
            if (!worked_documents::saved_document(document, &text)) return "not saved";
            const std::vector<Look> kept = looks_of(document);
            CoreDocument *reopened = create_document();
            int reason = 0;
            const int loaded = load_document_xml_reason(reopened, (int)text.size(), text.data(), &reason);
            std::string fault;
            if (loaded != 1) fault = "the saved document does not open";
            else {
                see_figure_flat(reopened->figure);
                fault = looks_differ(kept, looks_of(reopened), 1e-6, true);
            }
            free_document(reopened);
            if (!fault.empty()) return "after reopening: " + fault;
        }
        return "";
    }
};

TEST(SelectionStylesStress, AppliedStylesShowUndoAndReopenExactly) {
    run_stress_seeds("SELECTION_STYLES", 60, 30, run_seed_steps<StyleRun>);
}

}  // namespace
