// In-place text editing through a recording editor, the deletion of texts
// left empty with the numbers only they showed, and the recording, saving and
// restoring of the state that pastes a number with its label.
#include "core/model/text_editing.h"

#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/behaviour_predicates.h"
#include "core/model/builders.h"
#include "core/model/figure_layers.h"
#include "core/model/object_accessors.h"
#include "core/graph/kind_rows.h"
#include "support/kind_overrides.h"
#include "core/base/object_kinds.h"
#include "core/graph/object_links.h"
#include "core/model/object_state.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/expression_objects.h"
#include "core/objects/rich_text.h"
#include "core/objects/text_payloads.h"
#include "core/graph/object_lists.h"
#include "tests/support/object_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The host's editor: records what the core asked and hands back `edited`.
struct RecordingEditor {
    TextEditorCallbacks table;   // first: the core passes the table back
    std::vector<std::string> calls;
    std::string opened_with;
    std::string edited;
    bool edited_is_markup = false;  // hand `edited` back with its runs
    std::string inserted;
    TextEditNotifier *notifier = nullptr;  // held from begin to end, as a host does
};

RecordingEditor *editor_of(TextEditorCallbacks *table) { return reinterpret_cast<RecordingEditor *>(table); }

// Drops the open edit: its notifier's finished function runs once.
void drop_edit(RecordingEditor *editor) {
    TextEditNotifier *notifier = editor->notifier;
    editor->notifier = nullptr;
    if (notifier && notifier->finished) notifier->finished(notifier->owner);
}

void record_begin(TextEditorCallbacks *table, RichText *text, const TextEditorRect *, TextEditNotifier *notifier) {
    editor_of(table)->calls.push_back("begin");
    drop_edit(editor_of(table));
    editor_of(table)->notifier = notifier;
    const char *string = get_rich_text_string(text);
    editor_of(table)->opened_with = string ? string : "";
}
void record_insert(TextEditorCallbacks *table, const RichText *text) {
    editor_of(table)->calls.push_back("insert");
    // As markup, so that the reference run shows with its slot.
    char *markup = nullptr;
    write_rich_text_markup(text, &markup);
    editor_of(table)->inserted = markup ? markup : "";
    release_core_text(markup);
}
void record_end(TextEditorCallbacks *table) {
    editor_of(table)->calls.push_back("end");
    drop_edit(editor_of(table));
}
void record_store(TextEditorCallbacks *table, RichText *text) {
    editor_of(table)->calls.push_back("store");
    if (editor_of(table)->edited_is_markup)
        parse_rich_text_markup(text, editor_of(table)->edited.c_str());
    else
        set_rich_text_string(text, editor_of(table)->edited.c_str());
}

struct Notices {
    int deleted = 0, states = 0, begins = 0, ends = 0;
};
Notices *g_notices = nullptr;
int on_deleted(Figure *) { return ++g_notices->deleted; }
int on_states(Figure *) { return ++g_notices->states; }
int on_begins(Figure *) { return ++g_notices->begins; }
int on_ends(Figure *) { return ++g_notices->ends; }

int evaluate_defined(FigureObject *) { return 1; }

struct TextEditing : ::testing::Test {
    Figure *figure = nullptr;
    RecordingEditor editor;
    Notices notices;
    KindRow built_number_row;
    void SetUp() override {
        figure = create_figure();
        ASSERT_NE(figure, nullptr);
        zero_block(sizeof editor.table, &editor.table);
        editor.table.begin_edit = record_begin;
        editor.table.insert = record_insert;
        editor.table.end_edit = record_end;
        editor.table.store = record_store;
        figure->text_editor = &editor.table;
        g_notices = &notices;
        FigureNotifyCallbacks &n = figure->callbacks.notices;
        n.objects_deleted = on_deleted;
        n.states_changed = on_states;
        n.text_edit_begins = on_begins;
        n.text_edit_ends = on_ends;
        built_number_row = *get_kind_row(KIND_NUMBER_BUILT);
        built_number_row.evaluate = evaluate_defined;
        set_kind_row_override(KIND_NUMBER_BUILT, &built_number_row);
    }
    void TearDown() override {
        set_kind_row_override(KIND_NUMBER_BUILT, nullptr);
        drop_edit(&editor);  // the view goes with its editor
        free_figure(&figure);
        g_notices = nullptr;
    }
    FigureObject *with_id(FigureObject *object, int id) {
        object->id = id;
        init_object_runtime(object, figure);
        return object;
    }
    FigureObject *text(int kind, int id, const char *markup, std::vector<FigureObject *> parents = {}) {
        size_t size = kind == KIND_TEXT_GLUE ? sizeof(GluedTextData)
                      : kind == KIND_TEXT_FREE_TEXT_ZONE ? sizeof(TextZoneData) : sizeof(TextData);
        FigureObject *object = with_id(make_test_object(figure->objects, kind, parents, size), id);
        change_text_content(object, markup);
        return object;
    }
    FigureObject *number(int id) { return with_id(make_test_number(figure->objects, 1, 0, 0), id); }
    FigureObject *measure(int id, FigureObject *parent) {
        return with_id(make_test_object(figure->objects, KIND_NUMBER_BUILT, {parent}), id);
    }
    FigureObject *find(int id) { return find_object_by_id(figure->objects, id); }
    void link(FigureObject *holder, FigureObject *target) {
        int slot = 0;
        ASSERT_EQ(add_object_link(holder, target, &slot), LINK_ADDED);
    }
};

TEST_F(TextEditing, EditsGoThroughTheHostEditor) {
    FigureObject *t = text(KIND_TEXT_FREE, 10, "old");
    set_object_selected(figure, t, 1);
    ASSERT_EQ(begin_text_edit(figure, t), 1);
    EXPECT_EQ(get_edited_text_object(figure), t);
    EXPECT_EQ(editor.opened_with, "old");
    EXPECT_FALSE(is_object_selected(figure, t));
    EXPECT_EQ(notices.begins, 1);

    // A commit that leaves the markup as it was is no change.
    editor.edited = "old";
    EXPECT_EQ(commit_text_edit(figure), 1);
    EXPECT_EQ(notices.states, 0);
    editor.edited = "new";
    EXPECT_EQ(commit_text_edit(figure), 1);
    EXPECT_STREQ(get_text_data(t)->markup, "new");
    EXPECT_EQ(notices.states, 1);

    EXPECT_EQ(end_text_edit(figure), 1);
    EXPECT_FALSE(is_text_editing(figure));
    EXPECT_EQ(notices.ends, 1);
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"begin", "store", "store", "end"}));

    // Without an editor, or on an edit-locked text under the lock, no edit.
    set_object_edit_locked(figure, t, 1);
    EXPECT_EQ(begin_text_edit(figure, t), 0);
    set_object_edit_locked(figure, t, 0);
    figure->text_editor = nullptr;
    EXPECT_EQ(begin_text_edit(figure, t), 0);
    EXPECT_FALSE(is_text_editing(figure));
    EXPECT_EQ(begin_text_edit(figure, number(11)), 0);
}

TEST_F(TextEditing, EmptiedTextsGoWithTheNumbersOnlyTheyShowed) {
    struct Case {
        const char *name;
        int kind;
        std::vector<int> gone;
        std::vector<int> kept;
    };
    const Case cases[] = {
        // A free text takes a number without parents or children that no
        // other text shows.
        {"free", KIND_TEXT_FREE, {1, 2}, {3, 4, 5, 6, 7, 8}},
        // A glued text may take numbers with parents, but never one that
        // something else uses, nor a slider.
        {"glued", KIND_TEXT_GLUE, {1, 2, 5}, {3, 4, 6, 7, 8}},
        {"zone", KIND_TEXT_FREE_TEXT_ZONE, {}, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clear_figure(figure);
        notices = Notices();
        FigureObject *p = with_id(make_test_point(figure->objects, 0, 0), 7);
        FigureObject *alone = number(2);
        FigureObject *shared = number(3);
        FigureObject *other = text(KIND_TEXT_FREE, 4, "x");
        FigureObject *owned_measure = measure(5, p);
        FigureObject *used_measure = measure(6, p);
        FigureObject *user = with_id(make_test_object(figure->objects, KIND_NUMBER_BUILT, {used_measure}), 8);
        (void)user;
        FigureObject *t = text(c.kind, 1, "shown", c.kind == KIND_TEXT_GLUE ? std::vector<FigureObject *>{p}
                                                                         : std::vector<FigureObject *>{});
        for (FigureObject *target : {alone, shared, owned_measure, used_measure}) link(t, target);
        link(other, shared);
        ASSERT_EQ(begin_text_edit(figure, t), 1);
        editor.edited = "";
        commit_text_edit(figure);
        end_text_edit(figure);
        for (int id : c.gone) EXPECT_EQ(find(id), nullptr) << id;
        for (int id : c.kept) EXPECT_NE(find(id), nullptr) << id;
        EXPECT_EQ(notices.deleted, c.gone.empty() ? 0 : 1);
        EXPECT_FALSE(is_text_editing(figure));
    }
}

// A label's formula goes to the expression it shows; a label emptied goes,
// and the expression it showed keeps its formula while a number uses it:
// emptied, the formula would be lost with nothing left to show or edit it.
TEST_F(TextEditing, AnEmptiedExpressionLabelLeavesTheFormula) {
    const struct {
        const char *typed;
        bool with_result;
        bool label_kept, expression_kept;
        const char *formula;  // of the expression afterwards
    } rows[] = {
        {"a*b", true, true, true, "a*b"},
        {"", true, false, true, "a+b"},
        {"", false, false, false, nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.typed) + (row.with_result ? ", used" : ", unused"));
        clear_figure(figure);
        FigureObject *expression = with_id(create_expression(figure->objects, "a+b"), 2);
        ASSERT_NE(expression, nullptr);
        if (row.with_result) {
            FigureObject *numbers[2] = {number(3), number(4)};
            ASSERT_NE(with_id(create_expression_result_number(figure->objects, expression, numbers, 2), 5), nullptr);
        }
        FigureObject *label = text(KIND_TEXT_GLUE, 1, "a+b", {expression});
        link(label, expression);
        ASSERT_EQ(begin_text_edit(figure, label), 1);
        editor.edited = row.typed;
        commit_text_edit(figure);
        end_text_edit(figure);
        EXPECT_EQ(find(1) != nullptr, row.label_kept);
        ASSERT_EQ(find(2) != nullptr, row.expression_kept);
        if (row.with_result) {
            EXPECT_NE(find(5), nullptr);
        }
        if (!row.expression_kept) continue;
        char *formula = nullptr;
        ASSERT_EQ(read_expression_text(find(2), &formula), 1);
        EXPECT_STREQ(formula, row.formula);
        release_block(formula);
    }
}

TEST_F(TextEditing, BeginningAgainOnAnEmptiedTextIsRefused) {
    // A text glued to its own number: the number's deletion takes the text.
    FigureObject *n = number(2);
    FigureObject *label = text(KIND_TEXT_GLUE, 1, "5", {n});
    link(label, n);
    FigureObject *next = text(KIND_TEXT_FREE, 3, "next");
    ASSERT_EQ(begin_text_edit(figure, label), 1);
    editor.edited = "";
    commit_text_edit(figure);
    EXPECT_EQ(begin_text_edit(figure, label), 0);
    EXPECT_EQ(find(1), nullptr);
    EXPECT_EQ(find(2), nullptr);
    EXPECT_FALSE(is_text_editing(figure));
    // Beginning another text ends the running edit first.
    ASSERT_EQ(begin_text_edit(figure, next), 1);
    editor.edited = "kept";
    commit_text_edit(figure);
    FigureObject *zone = text(KIND_TEXT_FREE_TEXT_ZONE, 4, "zone");
    ASSERT_EQ(begin_text_edit(figure, zone), 1);
    EXPECT_NE(find(3), nullptr);
    EXPECT_EQ(get_edited_text_object(figure), zone);
}

TEST_F(TextEditing, TextsWhoseMarkupCannotBeReadAreNotOpened) {
    // Such a text shows nothing: an edit would open empty, and closing it
    // would store its emptiness over the markup and delete the text.
    const char *const damaged[] = {
        "<FONT face=\"Arial\" size=\"18\">broken <B tag",
        "<FONT face=\"Arial\" size=\"18\">AT&T</FONT>",
        "<FONT size=\"18\" face=\"Arial\">order</FONT>",
    };
    int id = 20;
    for (const char *markup : damaged) {
        SCOPED_TRACE(markup);
        FigureObject *t = text(KIND_TEXT_FREE, id, markup);
        EXPECT_EQ(begin_text_edit(figure, t), 0);
        EXPECT_FALSE(is_text_editing(figure));
        editor.edited = "";
        commit_text_edit(figure);
        end_text_edit(figure);
        ASSERT_EQ(find(id), t) << "the text is still there";
        EXPECT_STREQ(get_text_data(t)->markup, markup) << "and holds what it held";
        ++id;
    }
    // An empty markup is no damage: a new text starts so.
    FigureObject *fresh = text(KIND_TEXT_FREE, id, "");
    EXPECT_EQ(begin_text_edit(figure, fresh), 1);
}

TEST_F(TextEditing, ReferencesGoOnlyIntoTextsThatTakeThem) {
    FigureObject *n = number(2);
    FigureObject *p = with_id(make_test_point(figure->objects, 0, 0), 3);
    FigureObject *free_text = text(KIND_TEXT_FREE, 1, "a");
    FigureObject *label = text(KIND_TEXT_GLUE, 4, "b", {p});
    EXPECT_EQ(insert_text_reference(figure, n), 0);   // nothing edited
    ASSERT_EQ(begin_text_edit(figure, free_text), 1);
    EXPECT_EQ(insert_text_reference(figure, p), 0);
    EXPECT_EQ(insert_text_reference(figure, n), 1);
    int slot = 0;
    EXPECT_EQ(get_link_slot(free_text, n, &slot), 1);
    EXPECT_EQ(editor.inserted, "<REF ref=\"" + std::to_string(slot) + "\">-</REF>");
    ASSERT_EQ(begin_text_edit(figure, label), 1);
    EXPECT_EQ(insert_text_reference(figure, n), 0);   // a label of a point
}

// A text keeps links only to what it shows once its edit ends: a reference
// erased in the editor, or inserted into a number's label (which then shows
// its number alone), leaves no link behind that would select the measure
// with the text and delete it, and what is built on it, when the text goes.
TEST_F(TextEditing, AnEditEndsWithLinksOnlyToWhatTheTextShows) {
    const struct {
        const char *name;
        bool label;            // a label of a number, else a free text
        const char *handed_back;  // markup; %d: the inserted reference's slot
        bool linked;
    } cases[] = {
        {"kept in a free text", false, "<FONT face=\"Arial\" size=\"18\">a <REF ref=\"%d\">-</REF></FONT>", true},
        {"erased from a free text", false, "<FONT face=\"Arial\" size=\"18\">a </FONT>", false},
        {"inserted into a label", true, "5", false},
    };
    int id = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FigureObject *p = with_id(make_test_point(figure->objects, 0, 0), id++);
        FigureObject *m = measure(id++, p);
        FigureObject *user = with_id(make_test_object(figure->objects, KIND_NUMBER_BUILT, {m}), id++);
        FigureObject *n = number(id++);
        FigureObject *t = c.label
                              ? text(KIND_TEXT_GLUE, id++, "<FONT face=\"Arial\" size=\"18\"><REF ref=\"1\">-</REF></FONT>", {n})
                              : text(KIND_TEXT_FREE, id++, "<FONT face=\"Arial\" size=\"18\">a</FONT>");
        if (c.label) link(t, n);
        ASSERT_EQ(begin_text_edit(figure, t), 1);
        ASSERT_EQ(insert_text_reference(figure, m), 1);
        int slot = 0;
        ASSERT_EQ(get_link_slot(t, m, &slot), 1);
        char handed_back[128];
        snprintf(handed_back, sizeof handed_back, c.handed_back, slot);
        editor.edited = handed_back;
        editor.edited_is_markup = !c.label;
        ASSERT_EQ(commit_text_edit(figure), 1);
        EXPECT_EQ(get_link_slot(t, m, &slot), 1) << "the editor's undo may still bring it back";
        ASSERT_EQ(end_text_edit(figure), 1);
        EXPECT_EQ(get_link_slot(t, m, &slot), c.linked ? 1 : 0);
        EXPECT_EQ(get_back_link_count(m), c.linked ? 1 : 0);
        if (c.label) {
            EXPECT_EQ(find_link_target(t, 1), n) << "the label still shows its number";
        }
        set_object_selected(figure, t, 1);
        EXPECT_EQ(is_object_selected(figure, m), c.linked && c.label);
        if (c.label) {
            // The ids are read first: the label is freed with its deletion.
            const int t_id = t->id, m_id = m->id, user_id = user->id;
            ASSERT_EQ(delete_selected_objects(figure), 1);
            EXPECT_EQ(find(t_id), nullptr);
            EXPECT_NE(find(m_id), nullptr);
            EXPECT_NE(find(user_id), nullptr);
        }
        clear_figure(figure);
    }
    editor.edited_is_markup = false;
}

// A text zone shown in a free text is a reference whatever it holds now: one
// erased while the zone held a word kept its link, unseen, and the zone was
// copied and pasted with the text as one more zone on the page.
TEST_F(TextEditing, AnEditEndsWithoutTheLinkToAZoneItNoLongerShows) {
    FigureObject *zone = text(KIND_TEXT_FREE_TEXT_ZONE, 30, "<FONT face=\"Arial\" size=\"18\">42</FONT>");
    TextZoneData *data = get_text_zone_data(zone);
    data->has_value = 1;
    data->value.value = 42;
    FigureObject *t = text(KIND_TEXT_FREE, 31, "<FONT face=\"Arial\" size=\"18\">a</FONT>");
    ASSERT_EQ(begin_text_edit(figure, t), 1);
    ASSERT_EQ(insert_text_reference(figure, zone), 1);
    int slot = 0;
    ASSERT_EQ(get_link_slot(t, zone, &slot), 1);
    // The zone now holds a word, and the reference is erased from the text.
    data->has_value = 0;
    editor.edited = "<FONT face=\"Arial\" size=\"18\">a </FONT>";
    editor.edited_is_markup = true;
    ASSERT_EQ(commit_text_edit(figure), 1);
    ASSERT_EQ(end_text_edit(figure), 1);
    EXPECT_EQ(get_link_slot(t, zone, &slot), 0);
    EXPECT_EQ(get_back_link_count(zone), 0);
    editor.edited_is_markup = false;
}

TEST_F(TextEditing, PasteSourceIsANumberWithItsSelectedLabel) {
    FigureObject *n = number(20);
    FigureObject *label = text(KIND_TEXT_GLUE, 21, "<FONT>x</FONT>", {n});
    link(label, n);
    set_object_selected(figure, label, 1);

    // The copy as the figure text reader would give it.
    ObjectList *copied = create_object_list();
    FigureObject *copied_number = make_test_number(copied, 1, 0, 0);
    copied_number->id = 20;
    FigureObject *copied_label = make_test_object(copied, KIND_TEXT_GLUE, {copied_number}, sizeof(GluedTextData));
    copied_label->id = 21;
    int slot = 0;
    ASSERT_EQ(add_object_link(copied_label, copied_number, &slot), LINK_ADDED);

    ASSERT_EQ(record_reference_paste_source_from_list(copied, figure), 1);
    const ReferencePasteState &state = figure->reference_paste;
    EXPECT_EQ(state.source_id, 20);
    EXPECT_STREQ(state.label_markup, "<FONT>x</FONT>");
    int label_slot = 0;
    get_link_slot(label, n, &label_slot);
    EXPECT_EQ(state.link_slot, label_slot);

    // Saved with an undo step; restored, and cleared when the number is gone.
    ReferencePasteState *saved = save_reference_paste_state(figure);
    ASSERT_NE(saved, nullptr);
    reset_reference_paste_state(figure);
    EXPECT_EQ(restore_reference_paste_state(figure, &saved), 1);
    EXPECT_EQ(saved, nullptr);
    EXPECT_EQ(figure->reference_paste.source_id, 20);
    saved = save_reference_paste_state(figure);

    // The figure changed since the copy: the number lost its label, and a
    // back link at the copy's index does not exist any more.
    remove_object_link(label, n);
    EXPECT_EQ(record_reference_paste_source_from_list(copied, figure), 0);
    EXPECT_EQ(figure->reference_paste.source_id, 0);

    FigureObject *gone = n;
    delete_object(figure->objects, figure, [](FigureObject *o, void *f) {
        return release_deleted_object(o, static_cast<Figure *>(f));
    }, &gone);
    EXPECT_EQ(restore_reference_paste_state(figure, &saved), 1);
    EXPECT_EQ(figure->reference_paste.source_id, 0);
    EXPECT_EQ(figure->reference_paste.label_markup, nullptr);

    // More than three copied objects record nothing.
    for (int i = 0; i < 3; ++i) make_test_point(copied, i, i);
    EXPECT_EQ(record_reference_paste_source_from_list(copied, figure), 0);
    free_object_list(&copied, nullptr, nullptr);
}

TEST_F(TextEditing, PastingMakesALinkedCopyWithItsLabel) {
    ASSERT_EQ(set_layer_flags(1, figure, LAYER_ACTIVE | LAYER_PICKABLE | LAYER_DRAWABLE), 1);
    FigureObject *n = number(20);
    FigureObject *label = text(KIND_TEXT_GLUE, 21, "<FONT>x</FONT>", {n});
    link(label, n);
    set_object_selected(figure, label, 1);
    FigureObject *zone = text(KIND_TEXT_FREE_TEXT_ZONE, 30, "<FONT face=\"A\" size=\"12\"><B>42</B></FONT>");
    struct Case {
        const char *name;
        int source_kind;
        int source_id;
        const char *expected_markup;
    };
    const Case cases[] = {
        {"number", KIND_NUMBER_FREE, 20, "<FONT>x</FONT>"},
        {"text zone", KIND_TEXT_FREE_TEXT_ZONE, 30, "<FONT face=\"A\" size=\"12\"><B><REF ref=\"1\">-</REF></B></FONT>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ObjectList *copied = create_object_list();
        if (c.source_kind == KIND_NUMBER_FREE) {
            FigureObject *copied_number = make_test_number(copied, 1, 0, 0);
            copied_number->id = 20;
            FigureObject *copied_label =
                make_test_object(copied, KIND_TEXT_GLUE, {copied_number}, sizeof(GluedTextData));
            copied_label->id = 21;
            int slot = 0;
            ASSERT_EQ(add_object_link(copied_label, copied_number, &slot), LINK_ADDED);
        } else {
            make_test_object(copied, KIND_TEXT_FREE_TEXT_ZONE, {}, sizeof(TextZoneData))->id = 30;
        }
        ASSERT_EQ(record_reference_paste_source_from_list(copied, figure), 1);
        free_object_list(&copied, nullptr, nullptr);
        EXPECT_EQ(figure->reference_paste.source_id, c.source_id);

        const int count = figure->objects->count;
        ASSERT_EQ(paste_dynamic_reference(figure, nullptr), 1);
        ASSERT_EQ(figure->objects->count, count + 2);
        FigureObject *new_label = figure->objects->last;
        FigureObject *copy = new_label->previous;
        EXPECT_EQ(new_label->kind, KIND_TEXT_GLUE);
        EXPECT_EQ(find_link_target(new_label, figure->reference_paste.link_slot), copy);
        EXPECT_STREQ(get_text_data(new_label)->markup, c.expected_markup);
        for (FigureObject *made : {copy, new_label}) {
            EXPECT_TRUE(is_object_selected(figure, made));
            EXPECT_EQ(is_object_in_layer(made, 1), 1);
        }
    }
    (void)zone;
    // Nothing recorded, nothing pasted.
    reset_reference_paste_state(figure);
    EXPECT_EQ(paste_dynamic_reference(figure, nullptr), 0);
}

// A pupil's change of a text zone counts when what it shows changes: a zone
// that reads as a number is compared by its value, so that writing the same
// answer another way is no change; any other zone by its text.
int fit_as_asked(TextEditorCallbacks *table, const RichText *, double width, double height, double out[2]) {
    editor_of(table)->calls.push_back("fit");
    out[0] = width;
    out[1] = height;
    return 1;
}

// A text's box fitted while it is not edited: the host lays out the text as
// it is, references and all, and gives it back with its new line ends. That
// is no typing: a number's label keeps showing its number, whose value stays.
TEST_F(TextEditing, FittingABoxTakesTheTextBackAsItIsNotAsTyped) {
    const char *shown = "<FONT face=\"Arial\" size=\"18\"><REF ref=\"1\">-</REF></FONT>";
    const char *rewrapped = "<FONT face=\"Arial\" size=\"18\">a <wr/>b <REF ref=\"1\">-</REF></FONT>";
    struct Case {
        int kind;
        const char *markup;
        const char *given_back;
    } cases[] = {
        {KIND_TEXT_GLUE, shown, shown},
        {KIND_TEXT_FREE, rewrapped, rewrapped},
    };
    editor.table.fit_box = fit_as_asked;
    editor.edited_is_markup = true;
    int id = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        FigureObject *n = with_id(make_test_number(figure->objects, 42, 0, 0), ++id);
        FigureObject *label = text(c.kind, ++id, c.markup, c.kind == KIND_TEXT_GLUE ? std::vector<FigureObject *>{n}
                                                                                   : std::vector<FigureObject *>{});
        link(label, n);
        editor.edited = c.given_back;
        editor.calls.clear();
        EXPECT_EQ(resize_text_box(3, 1, label, figure), 1);
        EXPECT_EQ(editor.calls, (std::vector<std::string>{"fit", "store"}));
        EXPECT_STREQ(get_text_data(label)->markup, c.given_back);
        NumberValue value;
        ASSERT_EQ(query_number_record(n, &value), 1);
        EXPECT_EQ(value.state, 0);
        EXPECT_EQ(value.value, 42);
    }
}

TEST_F(TextEditing, ATextZoneCountsAChangeOfWhatItShows) {
    const struct {
        const char *before, *after;
        double counted;
    } cases[] = {
        {"2+2", "4", 0},  {"4", "4.0", 0},     {"4", "5", 1},     {"abc", "abc", 0},
        {"abc", "abd", 1}, {"4", "four", 1},   {"four", "4", 1},  {"0.5", "1/2", 0},
    };
    int id = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        FigureObject *zone = text(KIND_TEXT_FREE_TEXT_ZONE, ++id, c.before);
        FigureObject *counter = with_id(create_symbolic_number(figure->objects, "object_user_change"), ++id);
        ASSERT_NE(counter, nullptr);
        link(counter, zone);
        ASSERT_EQ(find_user_change_counter(zone), counter);
        ASSERT_EQ(begin_text_edit(figure, zone), 1);
        editor.edited = c.after;
        ASSERT_EQ(commit_text_edit(figure), 1);
        end_text_edit(figure);
        double count = -1;
        ASSERT_EQ(query_number_value(counter, &count), 1);
        EXPECT_EQ(count, c.counted);
    }
}

}  // namespace
