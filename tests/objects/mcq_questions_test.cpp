// Multiple-choice questions at work: clicks on responses, the score and the
// built number that carries it, and the layout measured through a fake host
// text engine (10 px per character, 20 px per line, 40 px per cm), and a
// label glued to the laid-out box.
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/graph/kind_rows.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_graph.h"
#include "core/model/text_editing.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/mcq_config.h"
#include "core/objects/mcq_questions.h"
#include "core/objects/number_objects.h"
#include "core/objects/text_payloads.h"
#include "core/objects/glued_texts.h"
#include "core/objects/text_zones.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_lists.h"
#include "support/fake_text_metrics.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const double PX = 40.0;

class McqQuestionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        figure = create_figure();
        ASSERT_NE(nullptr, figure);
        figure->zoom = 1;
        figure->pixels_per_cm_x = figure->pixels_per_cm_y = PX;
        install_fake_text_slots(&host);
        figure->text_editor = &host.table;
    }
    void TearDown() override {
        figure->text_editor = nullptr;
        free_figure(&figure);
    }
    FigureObject *new_question() { return create_mcq(figure->objects); }

    // A text and how many characters the page draws of it.
    struct ShownText {
        const char *text;
        int shown;
    };

    // Each text is measured as wide as the characters the page draws of it.
    void expect_measured_as_shown(FigureObject *question, const std::vector<ShownText> &cases) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.text);
            double width = -1, height = -1;
            ASSERT_EQ(1, measure_mcq_text(question, &width, 18, c.text, "Arial", &height));
            EXPECT_NEAR(c.shown * FAKE_CHAR_WIDTH / PX, width, 1e-9);
            EXPECT_NEAR(FAKE_LINE_HEIGHT / PX, height, 1e-9);
        }
    }

    // The laid-out response is as wide as its text drawn; the part keeps the
    // text to draw as it stands.
    void expect_response_laid_out(FigureObject *question, const std::string &response, int shown) {
        McqData *q = get_mcq_data(question);
        q->position = Point2D{0, 0};
        const std::string config = "config(type=\"unique\",button=\"radio\");response(text=\"" + response + "\");";
        ASSERT_EQ(1, apply_mcq_config_text(question, config.c_str()));
        ASSERT_EQ(1, evaluate_mcq(question));
        ASSERT_EQ(2, q->part_count);
        EXPECT_NEAR(shown * FAKE_CHAR_WIDTH / PX, q->parts[1].right - q->parts[1].left, 1e-9);
        EXPECT_STREQ(response.c_str(), q->parts[1].text);
    }
    Figure *figure = nullptr;
    FakeTextHost host;
};

// Checked responses as a mask: bit i for response i.
void set_checked(McqData *q, unsigned mask) {
    for (int i = 0; i < q->response_count; ++i) q->responses[i].checked = (mask >> i) & 1u;
}
unsigned checked_mask(const McqData *q) {
    unsigned mask = 0;
    for (int i = 0; i < q->response_count; ++i)
        if (q->responses[i].checked) mask |= 1u << i;
    return mask;
}
// The checks the layout shows, by response, from its buttons and texts
// alike: bit i for response i; ~0u when a button and its text disagree.
unsigned layout_mask(const McqData *q) {
    unsigned buttons = 0, texts = 0;
    for (int i = 0; i < q->part_count; ++i)
        if (q->parts[i].response >= 0 && q->parts[i].checked)
            (q->parts[i].kind == 3 ? buttons : texts) |= 1u << q->parts[i].response;
    return buttons == texts ? buttons : ~0u;
}

TEST_F(McqQuestionsTest, ClicksMoveTheSingleCheckOrToggleAMultipleOne) {
    struct Case {
        int type;
        unsigned before;
        int index;
        int result;
        unsigned after;
        int changed;
    } cases[] = {
        {MCQ_UNIQUE, 0x0, 1, 1, 0x2, 1},    // first answer
        {MCQ_UNIQUE, 0x2, 1, 1, 0x2, 0},    // the checked one again: no change
        {MCQ_UNIQUE, 0x2, 0, 1, 0x1, 1},    // the check moves
        {MCQ_UNIQUE, 0x6, 2, 1, 0x4, 1},    // a damaged state is mended to one check
        {MCQ_MULTIPLE, 0x0, 2, 1, 0x4, 1},
        {MCQ_MULTIPLE, 0x5, 2, 1, 0x1, 1},  // toggles off
        {MCQ_MULTIPLE, 0x1, 1, 1, 0x3, 1},
        {MCQ_UNIQUE, 0x2, 3, 0, 0x2, 0},    // out of range
        {MCQ_MULTIPLE, 0x2, -1, 0, 0x2, 0},
    };
    FigureObject *question = new_question();
    McqData *q = get_mcq_data(question);
    ASSERT_NE(nullptr, q);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " before " << c.before << " click " << c.index);
        q->type = c.type;
        set_checked(q, c.before);
        ASSERT_EQ(1, evaluate_mcq(question));
        int changed = -1;
        EXPECT_EQ(c.result, click_mcq_response(q, c.index, &changed));
        EXPECT_EQ(c.after, checked_mask(q));
        EXPECT_EQ(c.after, layout_mask(q)) << "the laid-out question shows the checks at once";
        EXPECT_EQ(c.changed, changed);
        EXPECT_EQ(c.after != 0, has_checked_mcq_response(q) == 1);
    }
    EXPECT_EQ(1, uncheck_mcq_responses(q));
    EXPECT_EQ(0u, checked_mask(q));
    EXPECT_EQ(0u, layout_mask(q));
    EXPECT_EQ(0, has_checked_mcq_response(q));
    EXPECT_EQ(0, click_mcq_response(nullptr, 0, nullptr));
    EXPECT_EQ(0, uncheck_mcq_responses(nullptr));
}

TEST_F(McqQuestionsTest, TheScoreAndTheBuiltNumberFollowTheCheckedResponses) {
    struct Case {
        int type;
        unsigned correct;
        unsigned checked;
        int defined;
        double value;
    } cases[] = {
        {MCQ_MULTIPLE, 0x3, 0x3, 1, 2},  // A and B, both correct
        {MCQ_MULTIPLE, 0x3, 0x5, 1, 0},  // A and the wrong C
        {MCQ_MULTIPLE, 0x3, 0x1, 1, 1},
        {MCQ_MULTIPLE, 0x3, 0x4, 1, 0},
        {MCQ_MULTIPLE, 0x3, 0x0, 0, 0},  // nothing answered yet
        {MCQ_UNIQUE, 0x2, 0x2, 1, 1},
        {MCQ_UNIQUE, 0x2, 0x1, 1, 0},
        {MCQ_UNIQUE, 0x2, 0x0, 0, 0},
        {MCQ_UNIQUE, 0x0, 0x4, 1, 0},    // no correct response at all
    };
    FigureObject *question = new_question();
    FigureObject *number = create_mcq_result_number(figure->objects, question);
    ASSERT_NE(nullptr, number);
    McqData *q = get_mcq_data(question);
    const BuiltNumberData *built = static_cast<const BuiltNumberData *>(get_object_payload(number));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " correct " << c.correct << " checked " << c.checked);
        q->type = c.type;
        for (int i = 0; i < q->response_count; ++i) q->responses[i].correct = (c.correct >> i) & 1u;
        set_checked(q, c.checked);
        NumberValue value;
        EXPECT_EQ(c.defined, compute_mcq_result(question, &value));
        EXPECT_EQ(c.defined ? NUMBER_DEFINED : NUMBER_INDETERMINATE, value.state);
        EXPECT_EQ(c.value, value.value);
        EXPECT_EQ(c.defined, evaluate_number_built(number));
        EXPECT_EQ(c.defined ? NUMBER_DEFINED : NUMBER_INDETERMINATE, built->value.state);
        if (c.defined) {
            EXPECT_EQ(c.value, built->value.value);
        }
    }
    NumberValue value;
    EXPECT_EQ(0, compute_mcq_result(number, &value));  // not a question
    EXPECT_EQ(NUMBER_INDETERMINATE, value.state);
}

struct Rect {
    int kind, response;
    double left, bottom, right, top;
};

void expect_parts(const McqData *q, const std::vector<Rect> &expected) {
    ASSERT_EQ((int)expected.size(), q->part_count);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const McqLayoutPart &p = q->parts[i];
        EXPECT_EQ(expected[i].kind, p.kind);
        EXPECT_EQ(expected[i].response, p.response);
        EXPECT_NEAR(expected[i].left, p.left, 1e-9);
        EXPECT_NEAR(expected[i].bottom, p.bottom, 1e-9);
        EXPECT_NEAR(expected[i].right, p.right, 1e-9);
        EXPECT_NEAR(expected[i].top, p.top, 1e-9);
    }
}

void expect_box(const McqData *q, double x0, double y0, double width, double height) {
    EXPECT_NEAR(width, q->width, 1e-9);
    EXPECT_NEAR(height, q->height, 1e-9);
    const double corners[4][2] = {{x0, y0}, {x0, y0 - height}, {x0 + width, y0 - height}, {x0 + width, y0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(corners[i][0], q->box[i].x, 1e-9);
        EXPECT_NEAR(corners[i][1], q->box[i].y, 1e-9);
    }
}

// A character is 0.25 cm wide and a line 0.5 cm high; margins 0.1, buttons
// 0.6 x 0.6 at the position (1, 5).
TEST_F(McqQuestionsTest, TheLayoutStacksTheQuestionAndEachResponseFromTheMeasuredTexts) {
    FigureObject *question = new_question();
    McqData *q = get_mcq_data(question);
    q->position = Point2D{1, 5};
    q->responses[1].checked = 1;
    ASSERT_EQ(1, evaluate_mcq(question));
    expect_parts(q, {
                        {1, -1, 1.1, 4.4, 3.85, 4.9},  // "Question..."
                        {3, 0, 1.1, 3.7, 1.7, 4.3},
                        {2, 0, 1.8, 3.8, 4.3, 4.3},    // "Choix 1..."
                        {3, 1, 1.1, 3.0, 1.7, 3.6},
                        {2, 1, 1.8, 3.1, 4.3, 3.6},
                        {3, 2, 1.1, 2.3, 1.7, 2.9},
                        {2, 2, 1.8, 2.4, 4.3, 2.9},
                    });
    expect_box(q, 1, 5, 3.4, 2.8);
    EXPECT_STREQ("Question...", q->parts[0].text);
    EXPECT_STREQ("Choix 2...", q->parts[4].text);
    EXPECT_EQ(1, q->parts[3].checked);
    EXPECT_EQ(1, q->parts[3].radio);
    EXPECT_EQ(0, q->parts[1].checked);
    // The line height comes from the sample "p,P" in each response's font.
    int samples = 0;
    for (const FakeTextCall &call : fake_calls(host, "measure")) samples += call.text == "p,P";
    EXPECT_EQ(3, samples);

    // Buttons lower than the line sit half the excess down; a long response
    // widens the box; check boxes are drawn for the multiple type.
    q->button_height = 0.2;
    q->button = MCQ_CHECKBOX;
    ASSERT_EQ(1, add_mcq_response(q, "a much longer choice", 0));  // 20 characters
    ASSERT_EQ(1, evaluate_mcq(question));
    expect_parts(q, {
                        {1, -1, 1.1, 4.4, 3.85, 4.9},
                        {3, 0, 1.1, 3.95, 1.7, 4.15},
                        {2, 0, 1.8, 3.8, 4.3, 4.3},
                        {3, 1, 1.1, 3.35, 1.7, 3.55},  // the text's bottom sets the next line
                        {2, 1, 1.8, 3.2, 4.3, 3.7},
                        {3, 2, 1.1, 2.75, 1.7, 2.95},
                        {2, 2, 1.8, 2.6, 4.3, 3.1},
                        {3, 3, 1.1, 2.15, 1.7, 2.35},
                        {2, 3, 1.8, 2.0, 6.8, 2.5},
                    });
    expect_box(q, 1, 5, 5.9, 3.1);
    EXPECT_EQ(0, q->parts[7].radio);
}

TEST_F(McqQuestionsTest, AnEmptyQuestionTakesNoRoomAndANothingQuestionKeepsTheLeastSize) {
    FigureObject *question = new_question();
    McqData *q = get_mcq_data(question);
    q->position = Point2D{0, 0};
    ASSERT_EQ(1, assign_string_buffer(&q->question, ""));
    ASSERT_EQ(1, evaluate_mcq(question));
    expect_parts(q, {
                        {3, 0, 0.1, -0.7, 0.7, -0.1},  // one margin below the top
                        {2, 0, 0.8, -0.6, 3.3, -0.1},
                        {3, 1, 0.1, -1.4, 0.7, -0.8},
                        {2, 1, 0.8, -1.3, 3.3, -0.8},
                        {3, 2, 0.1, -2.1, 0.7, -1.5},
                        {2, 2, 0.8, -2.0, 3.3, -1.5},
                    });
    expect_box(q, 0, 0, 3.4, 2.2);

    // No question text and no response: the least box.
    ASSERT_EQ(1, apply_mcq_config_text(question, "config(type=\"unique\",button=\"radio\");"));
    ASSERT_EQ(0, q->response_count);
    ASSERT_EQ(1, evaluate_mcq(question));
    EXPECT_EQ(0, q->part_count);
    expect_box(q, 0, 0, 0.5, 0.5);
}

TEST_F(McqQuestionsTest, AQuestionOutsideAFigureHasNoLayout) {
    ObjectList *list = create_object_list();
    FigureObject *question = create_mcq(list);
    ASSERT_NE(nullptr, question);
    EXPECT_EQ(0, evaluate_mcq(question));
    EXPECT_EQ(0, get_mcq_data(question)->part_count);
    double width = -1, height = -1;
    EXPECT_EQ(0, measure_mcq_text(question, &width, 18, "x", "Arial", &height));
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, height);
    free_object_list(&list, nullptr, nullptr);
    // Inside the figure an empty text measures nothing and asks the host nothing.
    FigureObject *inside = new_question();
    host.calls.clear();
    EXPECT_EQ(1, measure_mcq_text(inside, &width, 18, "", "Arial", &height));
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, height);
    EXPECT_TRUE(host.calls.empty());
    // The kind's row lays the question out.
    EXPECT_EQ(evaluate_mcq, get_kind_row(KIND_MCQ)->evaluate);
}

// The page draws question and response texts as markup, where the editor
// writes &, < and > as entities: they are measured as the characters shown,
// so the box fits what is drawn. Other texts are measured as they stand.
TEST_F(McqQuestionsTest, EntitiesAreMeasuredAsTheCharactersTheyShow) {
    FigureObject *question = new_question();
    expect_measured_as_shown(question, {
                                           {"a&lt;b", 3},
                                           {"x &amp; y", 5},
                                           {"&quot;q&quot; &gt; 1", 7},
                                           {"&amp;lt;", 4},       // a typed "&lt;" shows as itself
                                           {"\xc3\xa9&lt;", 2},   // after a non-ASCII character
                                           {"&lt", 3},            // not an entity
                                           {"&nbsp;&", 7},        // not one the editor writes
                                           {"&", 1},
                                       });
    expect_response_laid_out(question, "1 &lt; 2 &amp;&amp; 3 &gt; 2", 14);
}

// The page lays the texts out as HTML, which shows a run of spaces, tabs or
// line breaks as one space and none at the start of a text: they are
// measured so, or the response's box (its click area) and the question's
// frame run past the text drawn.
TEST_F(McqQuestionsTest, WhiteSpaceIsMeasuredAsThePageShowsIt) {
    FigureObject *question = new_question();
    expect_measured_as_shown(question, {
                                           {"a b", 3},
                                           {"a  b", 3},
                                           {"x     =     3", 5},
                                           {"   a b", 3},
                                           {"a\tb", 3},
                                           {"a \n\r\n  b", 3},
                                           {"a &amp;  b", 5},
                                           {"\xc2\xa0\xc2\xa0" "a", 3},  // no-break spaces are drawn as they stand
                                       });
    expect_response_laid_out(question, "  x  =  3", 5);
}

// A host where emphasis widens the glyphs, as real fonts do: bold 14 px and
// italic 12 px per character, both 16 px; underline changes nothing. The
// heights stay. Records the emphasis of each line sample "p,P".
std::vector<int> emphasized_samples;
void emphasis_measure(TextEditorCallbacks *table, const RichText *text, int a, int b, double width, double scale,
                      double out[2]) {
    fake_measure(table, text, a, b, width, scale, out);
    const int bold = find_rich_text_run(text, RICH_TEXT_RUN_KEYS[RUN_KEY_BOLD]) != nullptr;
    const int italic = find_rich_text_run(text, RICH_TEXT_RUN_KEYS[RUN_KEY_ITALIC]) != nullptr;
    const int underline = find_rich_text_run(text, RICH_TEXT_RUN_KEYS[RUN_KEY_UNDERLINE]) != nullptr;
    out[0] *= (FAKE_CHAR_WIDTH + 4 * bold + 2 * italic) / FAKE_CHAR_WIDTH;
    if (text && text->text && strcmp(text->text, "p,P") == 0)
        emphasized_samples.push_back(bold | italic << 1 | underline << 2);
}

// The page draws a question or response in a bold or italic style wider than
// the plain text: it is measured in that style, so the box and the click
// area of a response cover what is drawn. A plain text measures as before.
TEST_F(McqQuestionsTest, StyledTextsAreMeasuredAsWideAsTheyAreDrawn) {
    host.table.measure = emphasis_measure;
    emphasized_samples.clear();
    FigureObject *question = new_question();
    McqData *q = get_mcq_data(question);
    q->position = Point2D{0, 0};
    ASSERT_EQ(1, apply_mcq_config_text(
                     question, "config(type=\"unique\",button=\"radio\");"
                               "question(text=\"Which?\",font_name=\"Arial\",font_style=\"bold\",font_size=\"18\");"
                               "response(text=\"plain\",font_style=\"\");"
                               "response(text=\"slant\",font_style=\"italic\");"
                               "response(text=\"strong\",font_style=\"bold italic\");"
                               "response(text=\"lined\",font_style=\"underline\");"));
    ASSERT_EQ(1, evaluate_mcq(question));
    // Character widths in cm: plain 0.25, italic 0.3, bold 0.35, both 0.4.
    expect_parts(q, {
                        {1, -1, 0.1, -0.6, 0.1 + 6 * 0.35, -0.1},  // bold "Which?"
                        {3, 0, 0.1, -1.3, 0.7, -0.7},
                        {2, 0, 0.8, -1.2, 0.8 + 5 * 0.25, -0.7},
                        {3, 1, 0.1, -2.0, 0.7, -1.4},
                        {2, 1, 0.8, -1.9, 0.8 + 5 * 0.3, -1.4},
                        {3, 2, 0.1, -2.7, 0.7, -2.1},
                        {2, 2, 0.8, -2.6, 0.8 + 6 * 0.4, -2.1},
                        {3, 3, 0.1, -3.4, 0.7, -2.8},
                        {2, 3, 0.8, -3.3, 0.8 + 5 * 0.25, -2.8},
                    });
    expect_box(q, 0, 0, 0.8 + 6 * 0.4 + 0.1, 3.5);
    EXPECT_EQ((std::vector<int>{0, 2, 3, 4}), emphasized_samples) << "line samples in each response's style";
    EXPECT_STREQ("bold italic", q->parts[6].font_style);

    // A click near the right end of the drawn "strong" picks that response.
    Box2D near_end{3.0, -2.4, 3.1, -2.3};
    PickPart part{};
    ASSERT_EQ(1, pick_mcq_part(question, &near_end, &part));
    EXPECT_EQ(PART_MCQ_RESPONSE_PART, part.code);
    EXPECT_EQ(2, part.index);
    EXPECT_EQ(2, part.extra);

    // Measured directly: a style without emphasis words, or none, is the plain size.
    const struct {
        const char *style;
        double char_width;
    } cases[] = {{nullptr, 0.25}, {"", 0.25}, {"normal", 0.25}, {"underline", 0.25},
                 {"italic", 0.3}, {"bold", 0.35}, {"italic underline bold", 0.4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.style ? c.style : "(none)");
        double width = -1, height = -1;
        ASSERT_EQ(1, measure_styled_mcq_text(question, &width, 18, "a&lt;b", "Arial", c.style, &height));
        EXPECT_NEAR(3 * c.char_width, width, 1e-9);
        EXPECT_NEAR(FAKE_LINE_HEIGHT / PX, height, 1e-9);
    }
    double width = -1, height = -1;
    EXPECT_EQ(1, measure_styled_mcq_text(question, &width, 18, "", "Arial", "bold", &height));
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, height);
}

// A label of a question is glued to the outline of its laid-out box, here
// (1, 5) to (4.4, 2.2), and follows the question when it moves.
TEST_F(McqQuestionsTest, ALabelIsGluedToTheBoxAndFollowsTheQuestion) {
    FigureObject *question = new_question();
    get_mcq_data(question)->position = Point2D{1, 5};
    ASSERT_EQ(1, evaluate_object(question));
    FigureObject *label = create_glued_text(figure->objects, &question, 1);
    ASSERT_NE(nullptr, label);
    ASSERT_EQ(1, evaluate_object(label));
    const Point2D dropped = {0.5, 4};
    ASSERT_EQ(1, store_text_position(label, &dropped));
    Point2D glue;
    ASSERT_EQ(1, read_glued_text_offset(label, &glue));
    EXPECT_NEAR(1, glue.x, 1e-9);
    EXPECT_NEAR(4, glue.y, 1e-9);

    get_mcq_data(question)->position = Point2D{2, 6};
    invalidate_dependants(question);
    ASSERT_EQ(1, evaluate_object(label));
    const Point2D at = get_text_data(label)->position;
    EXPECT_NEAR(1.5, at.x, 1e-9);
    EXPECT_NEAR(5, at.y, 1e-9);
}

}  // namespace
