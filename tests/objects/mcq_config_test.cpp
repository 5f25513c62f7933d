// The definition text of multiple-choice questions: what is written reads
// back into the same question, texts as the editor writes them are read,
// damaged texts and memory failures leave the question as it was, and the
// question's fonts.
#include "core/model/builders.h"
#include "core/base/core_memory.h"
#include "core/graph/object_graph.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/mcq_config.h"
#include "core/graph/object_lists.h"
#include "support/mcq_fixtures.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Fixture: new_question creates a multiple-choice object in the list and returns its data. That
// data lives as long as the list, so tests never free questions themselves.
class McqConfigTest : public ::testing::Test {
protected:
    void SetUp() override { list = create_object_list(); }
    void TearDown() override { free_object_list(&list, nullptr, nullptr); }
    McqData *new_question() { return get_mcq_data(create_mcq(list)); }
    ObjectList *list = nullptr;
};

// A buffer with no data reads as an empty string, so an unset text and an empty one compare equal.
std::string text_of(const StringBuffer &buffer) { return buffer.data ? buffer.data : ""; }

// Everything a definition text carries, field by field.
void expect_same_question(const McqData *a, const McqData *b) {
    // Compares field by field every value the definition text carries. The response count is
    // asserted rather than expected, so the loop never indexes past b's responses.
    EXPECT_EQ(a->type, b->type);
    EXPECT_EQ(a->button, b->button);
    EXPECT_EQ(text_of(a->question), text_of(b->question));
    EXPECT_EQ(text_of(a->font_name), text_of(b->font_name));
    EXPECT_EQ(text_of(a->font_style), text_of(b->font_style));
    EXPECT_EQ(a->font_size, b->font_size);
    ASSERT_EQ(a->response_count, b->response_count);
    for (int i = 0; i < a->response_count; ++i) {
        SCOPED_TRACE(i);
        const McqResponse &x = a->responses[i], &y = b->responses[i];
        EXPECT_EQ(text_of(x.text), text_of(y.text));
        EXPECT_EQ(text_of(x.font_name), text_of(y.font_name));
        EXPECT_EQ(text_of(x.font_style), text_of(y.font_style));
        EXPECT_EQ(x.font_size, y.font_size);
        EXPECT_EQ(x.checked, y.checked);
        EXPECT_EQ(x.correct, y.correct);
        EXPECT_EQ(x.value, y.value);
    }
}

// Field order matches the brace lists used in the tests: text, font, style, size, checked,
// correct, value.
struct ResponseShape {
    const char *text, *font, *style;
    int size, checked, correct;
    double value;
};

void set_response(McqResponse *response, const ResponseShape &shape) {
    assign_string_buffer(&response->text, shape.text);
    assign_string_buffer(&response->font_name, shape.font);
    assign_string_buffer(&response->font_style, shape.style);
    response->font_size = shape.size;
    response->checked = shape.checked;
    response->correct = shape.correct;
    response->value = shape.value;
}

// A multiple-choice question whose texts hold quotes, backslashes and
// non-ASCII letters, with its own font on each response.
void dress_question(McqData *question) {
    // Sets a multiple-choice question with checkboxes and quotes, backslashes and non-ASCII text,
    // then gives each response its own font.
    question->type = MCQ_MULTIPLE;
    question->button = MCQ_CHECKBOX;
    assign_string_buffer(&question->question, "Which \"path\" is C:\\temp\\? «été» 日本");
    assign_string_buffer(&question->font_name, "Times New Roman");
    assign_string_buffer(&question->font_style, "bold italic");
    question->font_size = 24;
    // Three shapes overwrite the three default responses. The added "fourth" keeps the defaults
    // add_mcq_response gives it, so four responses are written.
    const ResponseShape specs[] = {
        {"a \\\"quoted\\\" one", "Courier", "", 12, 1, 1, 0.25},
        {"\\", "Arial", "italic", 18, 0, 1, -150},
        {"", "Verdana", "", 9, 1, 0, 1e-7},
    };
    add_mcq_response(question, "fourth", 0);
    for (int i = 0; i < 3; ++i) set_response(&question->responses[i], specs[i]);
}

} // namespace

TEST_F(McqConfigTest, WrittenTextsReadBackIntoTheSameQuestion) {
    McqData *fresh = new_question();
    // Exact text of a fresh question: unique type, radio button, Arial 18, and three responses.
    // Only the first is correct, with value 1.
    EXPECT_EQ("config(type=\"unique\",button=\"radio\");"
              "question(text=\"Question...\",font_name=\"Arial\",font_style=\"\",font_size=\"18\");"
              "response(text=\"Choix 1...\",font_name=\"Arial\",font_style=\"\",font_size=\"18\",check=\"off\","
              "correct=\"on\",value=\"1\");"
              "response(text=\"Choix 2...\",font_name=\"Arial\",font_style=\"\",font_size=\"18\",check=\"off\","
              "correct=\"off\",value=\"0\");"
              "response(text=\"Choix 3...\",font_name=\"Arial\",font_style=\"\",font_size=\"18\",check=\"off\","
              "correct=\"off\",value=\"0\");",
              mcq_config_text(fresh));

    McqData *dressed = new_question();
    dress_question(dressed);
    // Emptied has an empty question text and the multiple type, so an empty quoted value and a
    // non-default type both go through the round trip.
    McqData *emptied = new_question();
    assign_string_buffer(&emptied->question, "");
    emptied->type = MCQ_MULTIPLE;
    McqData *sources[] = {fresh, dressed, emptied};
    for (McqData *source : sources) {
        SCOPED_TRACE(mcq_config_text(source));
        McqData *target = new_question();
        // The target starts from another type, so that the text has to say it.
        target->type = source->type == MCQ_UNIQUE ? MCQ_MULTIPLE : MCQ_UNIQUE;
        target->button = source->button == MCQ_RADIO ? MCQ_CHECKBOX : MCQ_RADIO;
        // Reading the written text must reproduce every field, and writing the target again must
        // give the same text byte for byte.
        ASSERT_EQ(1, parse_mcq_config(target, mcq_config_text(source).c_str()));
        expect_same_question(source, target);
        EXPECT_EQ(mcq_config_text(source), mcq_config_text(target));
    }
    // In the written text a quote becomes \" and a backslash becomes \\, while the non-ASCII bytes
    // pass through unchanged.
    EXPECT_NE(std::string::npos, mcq_config_text(dressed).find("text=\"Which \\\"path\\\" is C:\\\\temp\\\\? «été» 日本\""));
}

TEST_F(McqConfigTest, TextsAsTheEditorWritesThemAreRead) {
    // Each case gives a text and the expected result. Unknown statements, keys, types and buttons
    // are ignored. Sizes not above 0 fall back to 18. Only "on" sets a flag, so "yes" and "ON"
    // leave it 0. Exponent, sign and leading-dot numbers read, and the first config and question
    // statements win.
    struct Case {
        const char *name;
        const char *text;
        int type, button;
        const char *question, *font;
        int size;
        std::vector<ResponseShape> responses;
    } cases[] = {
        {"the editor's order, value before the flags",
         "config(type=\"unique\",button=\"radio\");question(text=\"Q?\",font_name=\"Arial\",font_style=\"\","
         "font_size=\"18\");response(text=\"A\",font_name=\"Arial\",font_style=\"\",font_size=\"18\",value=\"0\","
         "check=\"off\",correct=\"on\");",
         MCQ_UNIQUE, MCQ_RADIO, "Q?", "Arial", 18, {{"A", "Arial", "", 18, 0, 1, 0}}},
        {"blanks, unknown statements and keys, attributes in any order",
         " config ( button = \"checkbox\" , type = \"multiple\" ) ;\n note(x=\"y\");"
         "question(size=\"3\",text=\"Q\");response(value=\"1.5E+002\",correct=\"on\",text=\"B\");",
         MCQ_MULTIPLE, MCQ_CHECKBOX, "Q", "Arial", 18, {{"B", "Arial", "", 18, 0, 1, 150}}},
        {"sizes not above 0 and missing fonts take the defaults",
         "config(type=\"multiple\");question(text=\"\",font_name=\"\",font_size=\"0\");"
         "response(text=\"a\",font_size=\"-3\",check=\"yes\",correct=\"ON\");"
         "response(text=\"b\",font_name=\"Courier\",font_size=\"+12\",check=\"on\",value=\"-.5\");",
         MCQ_MULTIPLE, MCQ_RADIO, "", "Arial", 18,
         {{"a", "Arial", "", 18, 0, 0, 0}, {"b", "Courier", "", 12, 1, 0, -0.5}}},
        {"a single-choice question keeps only the first checked response; unknown type kept",
         "config(type=\"sometimes\",button=\"round\");question(text=\"Q\",font_size=\"20\");"
         "response(text=\"a\");response(text=\"b\",check=\"on\");response(text=\"c\",check=\"on\");",
         MCQ_UNIQUE, MCQ_RADIO, "Q", "Arial", 20,
         {{"a", "Arial", "", 18, 0, 0, 0}, {"b", "Arial", "", 18, 1, 0, 0}, {"c", "Arial", "", 18, 0, 0, 0}}},
        {"a value written with many digits",
         "question(text=\"Q\");response(text=\"pi\",value=\"3.14159265358979323846264338327950288419716939937510"
         "58209749445923078164062862089986280348253421170679\");",
         MCQ_UNIQUE, MCQ_RADIO, "Q", "Arial", 18, {{"pi", "Arial", "", 18, 0, 0, 3.141592653589793}}},
        {"the first config and question count",
         "question(text=\"one\");config(type=\"multiple\");question(text=\"two\");config(type=\"unique\");",
         MCQ_MULTIPLE, MCQ_RADIO, "one", "Arial", 18, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        McqData *question = new_question();
        // Every text here reads successfully, whatever order or blanks it uses.
        ASSERT_EQ(1, parse_mcq_config(question, c.text));
        EXPECT_EQ(c.type, question->type);
        EXPECT_EQ(c.button, question->button);
        EXPECT_EQ(c.question, text_of(question->question));
        EXPECT_EQ(c.font, text_of(question->font_name));
        EXPECT_EQ(c.size, question->font_size);
        // Responses in the text replace the default three. A text with no response statement
        // leaves the count at 0, as in the last case.
        ASSERT_EQ((int)c.responses.size(), question->response_count);
        for (int i = 0; i < question->response_count; ++i) {
            SCOPED_TRACE(i);
            const ResponseShape &want = c.responses[(size_t)i];
            const McqResponse &got = question->responses[i];
            EXPECT_EQ(want.text, text_of(got.text));
            EXPECT_EQ(want.font, text_of(got.font_name));
            EXPECT_EQ(want.style, text_of(got.font_style));
            EXPECT_EQ(want.size, got.font_size);
            EXPECT_EQ(want.checked, got.checked);
            EXPECT_EQ(want.correct, got.correct);
            // Values are compared exactly: "-.5" gives -0.5, "1.5E+002" gives 150, and the long pi
            // string rounds to the nearest double, 3.141592653589793.
            EXPECT_EQ(want.value, got.value);
        }
    }
}

TEST_F(McqConfigTest, DamagedTextsLeaveTheQuestionAsItWas) {
    // Too_many is one response over MCQ_MAX_RESPONSES and too_long is one character over
    // MCQ_MAX_TEXT_LENGTH. Longest sits exactly at the text limit.
    std::string too_many;
    for (int i = 0; i <= MCQ_MAX_RESPONSES; ++i) too_many += "response(text=\"r\");";
    const std::string too_long = "question(text=\"" + std::string(MCQ_MAX_TEXT_LENGTH + 1, 'x') + "\");";
    const std::string longest = "question(text=\"" + std::string(MCQ_MAX_TEXT_LENGTH, 'x') + "\");";
    // Each bad text is rejected whole: cut or unclosed statements, stray or empty statements,
    // unquoted values, values that are not finite plain decimals, font sizes that are not plain
    // integers or that overflow, and a bad response after good ones.
    const std::string bad[] = {
        "",
        " \n ",
        "hello",
        "config(type=\"unique\"",                    // cut inside a statement
        "question(text=\"abc);",                    // value not closed
        "question(text=\"abc\\\");",                // its quote escaped
        "question(text=\"abc\\",                    // a final lone backslash
        "question(text=\"a\")",                     // no ";"
        "question(text=\"a\");junk",
        "question(text=\"a\");;",
        "question(text=\"a\",);",
        "question(text=a);",
        "question(=\"a\");",
        "(text=\"a\");",
        "question text=\"a\";",
        "response(text=\"a\",value=\"nan\");",
        "response(text=\"a\",value=\"-inf\");",
        "response(text=\"a\",value=\"infinity\");",
        "response(text=\"a\",value=\"1e999\");",
        "response(text=\"a\",value=\"1,5\");",
        "response(text=\"a\",value=\"0x10\");",
        "response(text=\"a\",value=\" 1\");",
        "response(text=\"a\",value=\"abc\");",
        "response(text=\"a\",font_size=\"12pt\");",
        "response(text=\"a\",font_size=\"1.5\");",
        "response(text=\"a\",font_size=\"-\");",
        "question(text=\"a\",font_size=\"99999999999\");",
        "question(text=\"ok\");response(text=\"a\");response(text=\"b\",value=\"nan\");",
        too_many,
        too_long,
    };
    // Both the written text and the response array pointer are kept. A rejected read must leave
    // the text unchanged and must not replace the array.
    McqData *question = new_question();
    dress_question(question);
    const std::string before = mcq_config_text(question);
    const McqResponse *responses = question->responses;
    for (const std::string &text : bad) {
        SCOPED_TRACE(text.substr(0, 80));
        EXPECT_EQ(0, parse_mcq_config(question, text.c_str()));
        EXPECT_EQ(before, mcq_config_text(question));
        EXPECT_EQ(responses, question->responses);
    }
    // Right at the bounds the text reads.
    std::string most;
    // Exactly MCQ_MAX_RESPONSES responses read, and then adding one more is refused.
    for (int i = 0; i < MCQ_MAX_RESPONSES; ++i) most += "response(text=\"r\");";
    EXPECT_EQ(1, parse_mcq_config(question, most.c_str()));
    EXPECT_EQ(MCQ_MAX_RESPONSES, question->response_count);
    EXPECT_EQ(0, add_mcq_response(question, "one more", 0));
    // A question text of exactly MCQ_MAX_TEXT_LENGTH characters reads and keeps its full length.
    EXPECT_EQ(1, parse_mcq_config(question, longest.c_str()));
    EXPECT_EQ(MCQ_MAX_TEXT_LENGTH, question->question.length);
    // A null question or a null text is refused with 0.
    EXPECT_EQ(0, parse_mcq_config(nullptr, "config();"));
    EXPECT_EQ(0, parse_mcq_config(question, nullptr));
}

// For each step, allocation failure is forced after 0, 1, 2, … successful allocations until the
// step succeeds. Every failed attempt must leave the question unchanged and give no output.
TEST_F(McqConfigTest, MemoryFailuresChangeNothingAndLeakNothing) {
    McqData *source = new_question();
    dress_question(source);
    const std::string text = mcq_config_text(source);
    // One signature for all steps. Only parse uses the text and only write fills out.
    struct Step {
        const char *name;
        int (*run)(McqData *, const char *, char **);
    } steps[] = {
        {"parse", [](McqData *q, const char *t, char **) { return parse_mcq_config(q, t); }},
        {"write", [](McqData *q, const char *, char **out) { return write_mcq_config(q, out); }},
        {"fonts", [](McqData *q, const char *, char **) { return store_mcq_fonts("Courier", 11, q, "bold"); }},
        {"add", [](McqData *q, const char *, char **) { return add_mcq_response(q, "added \"one\"", 1); }},
        {"default question", [](McqData *q, const char *, char **) { return set_default_mcq_question(q); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        int done = 0;
        // Successes is the number of allocations allowed before the first forced failure. The loop
        // stops at the first run that succeeds, or after 500 tries.
        for (long successes = 0; successes < 500 && !done; ++successes) {
            SCOPED_TRACE(successes);
            McqData *question = new_question();
            const std::string before = mcq_config_text(question);
            char *out = nullptr;
            set_allocation_failure_countdown(successes);
            done = step.run(question, text.c_str(), &out);
            // The countdown is set back to -1 before the checks, because mcq_config_text allocates
            // as well.
            set_allocation_failure_countdown(-1);
            if (!done) {
                EXPECT_EQ(nullptr, out);
                EXPECT_EQ(before, mcq_config_text(question));
            } else if (out) {
                EXPECT_EQ(before, std::string(out));
            } else if (step.run == steps[0].run) {
                EXPECT_EQ(text, mcq_config_text(question));
            }
            release_block(out);
        }
        // Some countdown below 500 must let each step finish.
        EXPECT_EQ(1, done);
    }
}

TEST_F(McqConfigTest, FontsAreGivenToEveryResponseAndReadBack) {
    McqData *question = new_question();
    // Store_mcq_fonts takes font, size, question and style, and applies them to every response as
    // well.
    ASSERT_EQ(1, store_mcq_fonts("Courier", 12, question, "bold"));
    for (int i = 0; i < question->response_count; ++i) {
        EXPECT_EQ("Courier", text_of(question->responses[i].font_name));
        EXPECT_EQ("bold", text_of(question->responses[i].font_style));
        EXPECT_EQ(12, question->responses[i].font_size);
    }
    // A null font, size 0 and null style restore Arial, an empty style and 18 on the question and
    // its responses.
    ASSERT_EQ(1, store_mcq_fonts(nullptr, 0, question, nullptr));
    EXPECT_EQ("Arial", text_of(question->font_name));
    EXPECT_EQ("", text_of(question->font_style));
    EXPECT_EQ(18, question->font_size);
    EXPECT_EQ("Arial", text_of(question->responses[2].font_name));

    // Read_mcq_font takes the question's own font first. Response 0 is blanked in every case, so
    // the fallback is the first response that has a font, here response 1. The style follows the
    // chosen source: qstyle or rstyle.
    struct Case {
        const char *name;
        const char *question_font;
        int question_size;
        const char *response_font;
        int response_size;
        const char *want_font, *want_style;
        int want_size;
    } cases[] = {
        {"the question's own", "Verdana", 10, "Courier", 12, "Verdana", "qstyle", 10},
        {"else the first response's", "", 0, "Courier", 12, "Courier", "rstyle", 12},
        {"else the defaults", "", 0, "", 0, "Arial", "", 18},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        McqData *q = new_question();
        assign_string_buffer(&q->font_name, c.question_font);
        assign_string_buffer(&q->font_style, "qstyle");
        q->font_size = c.question_size;
        for (int i = 0; i < q->response_count; ++i) {
            assign_string_buffer(&q->responses[i].font_name, i == 0 ? "" : c.response_font);
            assign_string_buffer(&q->responses[i].font_style, i == 0 ? "" : "rstyle");
            q->responses[i].font_size = i == 0 ? 0 : c.response_size;
        }
        const char *font = nullptr, *style = nullptr;
        int size = 0;
        ASSERT_EQ(1, read_mcq_font(q, &font, &style, &size));
        EXPECT_STREQ(c.want_font, font);
        EXPECT_STREQ(c.want_style, style);
        EXPECT_EQ(c.want_size, size);
    }

    // The last argument 1 makes the new response correct with value 1.0. It is unchecked and takes
    // the question's current font, Arial after the reset above.
    ASSERT_EQ(1, add_mcq_response(question, "new", 1));
    const McqResponse &added = question->responses[question->response_count - 1];
    EXPECT_EQ("new", text_of(added.text));
    EXPECT_EQ("Arial", text_of(added.font_name));
    EXPECT_EQ(1, added.correct);
    EXPECT_EQ(1.0, added.value);
    EXPECT_EQ(0, added.checked);
    // Set_default_mcq_question restores the default question text "Question...".
    assign_string_buffer(&question->question, "changed");
    ASSERT_EQ(1, set_default_mcq_question(question));
    EXPECT_EQ("Question...", text_of(question->question));
}

TEST_F(McqConfigTest, ObjectsOfOtherKindsHaveNoDefinition) {
    FigureObject *slider = create_slider(list);
    // Text starts as a non-null pointer so the test sees the failed read write nullptr into it.
    char *text = reinterpret_cast<char *>(1);
    EXPECT_EQ(0, read_mcq_config_text(slider, &text));
    EXPECT_EQ(nullptr, text);
    EXPECT_EQ(0, apply_mcq_config_text(slider, "config(type=\"unique\");"));
    FigureObject *question = create_mcq(list);
    // Applying a text to a real question reads it in. Its single response replaces the three
    // defaults.
    ASSERT_EQ(1, apply_mcq_config_text(question, "config(type=\"multiple\");response(text=\"only\");"));
    ASSERT_EQ(1, read_mcq_config_text(question, &text));
    // The text read back is the question's own written text. The caller frees it with
    // release_block.
    EXPECT_EQ(mcq_config_text(get_mcq_data(question)), std::string(text));
    EXPECT_EQ(1, get_mcq_data(question)->response_count);
    release_block(text);
}
