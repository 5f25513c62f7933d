// A multiple-choice question on a document's page is drawn again with its
// current texts and checked answers at the next frame after every change the
// user makes to it: a new definition from the question editor, a click on an
// answer (creator and player), a script's valuate, undo and redo; and the
// score number built on it follows.
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/listed_objects.h"
#include "core/document/undo_history.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_queries.h"
#include "core/model/action_interpreter.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/mcq_config.h"
#include "core/objects/number_objects.h"

#include "render/render_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// The passes of one frame of the page view; the last draws the widgets.
const int kPassFlags[5] = {0x1240, 0x3C0, 0x3C0, 0x3C0, 0x203F};

// One drawn area of a question, copied out of the host call.
struct DrawnArea {
    std::string name, text;
    int pressed;
};

std::string definition(const char *question, const char *checks) {
    std::string text = "config(type=\"unique\",button=\"radio\");question(text=\"";
    text += question;
    text += "\",font_name=\"Arial\",font_style=\"\",font_size=\"18\");";
    for (int i = 0; i < 3; ++i) {
        text += "response(text=\"Answer " + std::to_string(i + 1) +
                "\",font_name=\"Arial\",font_style=\"\",font_size=\"18\",check=\"";
        text += checks[i] == '1' ? "on" : "off";
        text += "\",correct=\"";
        text += i == 1 ? "on" : "off";
        text += "\",value=\"0\");";
    }
    return text;
}

class QuestionRedrawTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        figure()->view_3d = 0;
        FigureObject *question = add(create_mcq(list()));
        ASSERT_NE(nullptr, question);
        object_id(list(), question);
        get_mcq_data(question)->position = Point2D{-2, 2};
        ASSERT_EQ(1, change_mcq_config_text(question, definition("First?", "000").c_str()));
        FigureObject *score = create_mcq_result_number(list(), question);
        ASSERT_NE(nullptr, score);
        object_id(list(), score);
        reset_document_undo(document);
        host.on_call = [this](const HostCall &call) {
            if (call.slot != 16) return;
            const McqDrawing *d = static_cast<const McqDrawing *>(call.record);
            drawn.clear();
            for (int i = 0; i < d->area_count; ++i)
                drawn.push_back({d->areas[i].name ? d->areas[i].name : "", d->areas[i].text ? d->areas[i].text : "",
                                 d->areas[i].pressed});
        };
    }
    // The question and its score as the figure holds them now (undo rebuilds them).
    FigureObject *question() {
        for (FigureObject *o = list()->first; o; o = o->next)
            if (o->kind == KIND_MCQ) return o;
        return nullptr;
    }
    FigureObject *score() {
        for (FigureObject *o = list()->first; o; o = o->next)
            if (o->kind != KIND_MCQ && get_number_data(o)) return o;
        return nullptr;
    }
    // The areas drawn by one frame; empty when the question was not drawn.
    std::vector<DrawnArea> frame() {
        drawn.clear();
        host.calls.clear();
        for (int flags : kPassFlags) EXPECT_EQ(1, draw(flags));
        return drawn;
    }
    std::string question_text(const std::vector<DrawnArea> &areas) {
        for (const DrawnArea &a : areas)
            if (a.name == "QUESTION_AREA") return a.text;
        return "(none)";
    }
    // The answers drawn checked, as "010".
    std::string checks(const std::vector<DrawnArea> &areas) {
        std::string marks;
        for (const DrawnArea &a : areas)
            if (a.name == "RESPONSE_CHECKBOX") marks += a.pressed ? '1' : '0';
        return marks;
    }
    // The answers the question holds checked, as "010".
    std::string stored_checks() {
        const McqData *q = get_mcq_data(question());
        std::string marks;
        for (int i = 0; q && i < q->response_count; ++i) marks += q->responses[i].checked ? '1' : '0';
        return marks;
    }
    // A click at the middle of answer i's button, as the view sends it.
    void click_answer(int i) {
        const McqData *q = get_mcq_data(question());
        ASSERT_NE(nullptr, q);
        const McqLayoutPart *button = nullptr;
        for (int k = 0; k < q->part_count; ++k)
            if (q->parts[k].kind == 3 && q->parts[k].response == i) button = &q->parts[k];
        ASSERT_NE(nullptr, button);
        const int x = (int)to_px_x((button->left + button->right) / 2);
        const int y = (int)to_px_y((button->bottom + button->top) / 2);
        document_pointer_move(document, 0, 0, x, y);
        document_pointer_press(document, 1, 0, x, y);
        document_pointer_release(document, 1, 0, x, y);
    }
    // The score as the figure evaluates it now; -1 when undefined.
    double score_value() {
        FigureObject *number = score();
        if (!number || !is_object_defined(number)) return -1;
        NumberValue value;
        if (!query_number_record(number, &value) || value.state != NUMBER_DEFINED) return -1;
        return value.value;
    }
    std::vector<DrawnArea> drawn;
};

}  // namespace

TEST_F(QuestionRedrawTest, EveryChangeIsDrawnAtTheNextFrame) {
    struct Step {
        const char *name;
        std::function<void()> act;
        const char *question;
        const char *checks;
        double score;
        const char *creator_checks;  // when the creator draws otherwise
        double creator_score;
    };
    const Step steps[] = {
        {"as opened", [] {}, "First?", "000", -1, nullptr, 0.0},
        {"a click on an answer", [this] { click_answer(1); }, "First?", "010", 1, nullptr, 0.0},
        {"a click on another answer", [this] { click_answer(2); }, "First?", "001", 0, nullptr, 0.0},
        {"the editor's new question text",
         [this] {
             ASSERT_EQ(1, list_objects_by_id(document, 1, &question()->id));
             ASSERT_EQ(1, set_listed_object_mcq_config(document, 0, definition("Second?", "001").c_str()));
         },
         "Second?", "000", -1, nullptr, 0.0},
        {"a click after the edit", [this] { click_answer(1); }, "Second?", "010", 1, nullptr, 0.0},
        {"undo the click", [this] { ASSERT_EQ(1, undo_document(document)); }, "Second?", "000", -1, nullptr, 0.0},
        {"undo the edit", [this] { ASSERT_EQ(1, undo_document(document)); }, "First?", "001", 0, nullptr, 0.0},
        {"redo the edit", [this] { ASSERT_EQ(1, redo_document(document)); }, "Second?", "000", -1, nullptr, 0.0},
        {"a script's valuate",
         [this] {
             std::string quoted;
             for (char c : definition("Third?", "100")) {
                 if (c == '"' || c == '\\') quoted += '\\';
                 quoted += c;
             }
             const std::string arguments = "$" + std::to_string(question()->id) + ",\"" + quoted + "\"";
             int known = 0;
             execute_object_action("valuate_objects", arguments.c_str(), figure(), "onClick", &known);
             ASSERT_EQ(1, known);
         },
         "Third?", "100", 0, nullptr, 0.0},
        {"the checked answer again", [this] { click_answer(0); }, "Third?", "100", 0, "000", -1},
    };
    // The creator clears an answer clicked again; the player keeps it.
    for (int player = 0; player < 2; ++player) {
        SCOPED_TRACE(player ? "player" : "creator");
        set_document_qcm_uncheck_on_click(document, !player);
        for (const Step &s : steps) {
            SCOPED_TRACE(s.name);
            s.act();
            const std::vector<DrawnArea> areas = frame();
            ASSERT_EQ(7u, areas.size()) << "the question and its three answers are drawn";
            EXPECT_EQ(s.question, question_text(areas));
            const bool other = !player && s.creator_checks;
            EXPECT_EQ(other ? s.creator_checks : s.checks, stored_checks()) << "held";
            EXPECT_EQ(other ? s.creator_checks : s.checks, checks(areas)) << "drawn";
            EXPECT_EQ(other ? s.creator_score : s.score, score_value());
        }
        // Back to the opened question for the next run.
        ASSERT_EQ(1, change_mcq_config_text(question(), definition("First?", "000").c_str()));
        reset_document_undo(document);
    }
}
