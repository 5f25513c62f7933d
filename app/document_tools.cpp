// The Document's tool selection: tools by name, the edit-buttons mode that
// turns tool-bar choices into page buttons, the choose tools with the
// hand-back of chosen ids, and the action scripts of listed objects.
#include "app/document.h"

#include "core/document/core_application.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/listed_objects.h"
#include "core/document/pages.h"
#include "core/document/string_tables.h"
#include "core/base/tool_settings.h"
#include "core/document/tool_table.h"
#include "core/base/core_memory.h"
#include "core/model/figure_tools.h"
#include "core/model/object_properties.h"
#include "ui_base/action_parameters.h"
#include "ui_base/qcm_definition.h"

namespace {
const int ICON_BUTTON_CLASS = 43;
const int ONE_SHOT_DEFAULT = -1;     // the tool table's own one-shot column

// A new single-choice question with three unchecked answers, written by
// the editor's own writer so that the tool and the editor agree.
QString defaultQcmDefinition() {
    QcmDefinition definition;
    definition.unique = true;
    definition.text = Document::tr("qcm_default_question");
    definition.font_name = QStringLiteral("Arial");
    definition.font_size = QStringLiteral("18");
    for (int i = 1; i <= 3; ++i) {
        auto *response = new QcmResponse;
        response->text = Document::tr("qcm_default_answer").arg(i);
        definition.responses.append(response);
    }
    return definition.toString();
}

struct ChooseToolRow {
    const char *command;
    const char *tool;
};

const ChooseToolRow CHOOSE_TOOLS[] = {
    {"animate_objects", "animated_choose_tool"},   {"deanimate_objects", "animated_choose_tool"},
    {"edit_lock_objects", "editlock_choose_tool"}, {"edit_unlock_objects", "editlock_choose_tool"},
    {"lock_objects", "movelock_choose_tool"},      {"unlock_objects", "movelock_choose_tool"},
    {"locate_objects", "movable_choose_tool"},     {"valuate_objects", "valuable_choose_tool"},
    {"increment_objects", "increment_choose_tool"}, {"decrement_objects", "increment_choose_tool"},
    {"freeze_timers", "timer_choose_tool"},        {"unfreeze_timers", "timer_choose_tool"},
    {"reset_timers", "timer_choose_tool"},         {"pulse_objects", "pulse_choose_tool"},
    {"unpulse_objects", "pulse_choose_tool"},      {"delete_container_tokens", "container_choose_tool"},
};
}  // namespace

bool Document::isScoreTool() { return get_current_tool(core, nullptr) == TOOL_SELECT_SCORE; }

void Document::setTool(const QString &name, bool direct) {
    if (editButtonsMode && !direct) {
        lastButtonToolName = name;
        ActionSet set = ActionSet::fromToolName(name);
        int tool = TOOL_ACTION_BUTTON;
        if (set.isEmpty()) {
            // An ordinary tool: a push button that selects it (one-shot).
            set = ActionSet(ACTION_PUSH);
            CommandType command(QStringLiteral("select_tool"));
            command.params[0] = name;
            command.params[1] = name == QLatin1String("pointer_tool") ? QStringLiteral("0") : QStringLiteral("1");
            set.events()[0].commands << command;
            tool = TOOL_PUSH_BUTTON;
            // Such a button needs no settings: the mode of an action tool
            // chosen before must not open the action dialog over it.
            actionToolMode = 0;
        } else {
            actionToolMode = ::actionToolMode(name);
        }
        double pixelWidth = 0, pixelHeight = 0, width = 0, height = 0;
        get_default_button_icon_size(get_core_application(), &pixelWidth, &pixelHeight);
        pixels_to_page_cm(core, pixelWidth, pixelHeight, &width, &height);
        const QByteArray script = set.toString().toLatin1();
        const bool generic =
            name == QLatin1String("generic_push_action") || name == QLatin1String("generic_toggle_action");
        QByteArray icon = name.toLatin1();
        ToolSettings settings = {};
        settings.button_kind = set.events().size() > 1 ? 1 : 0;
        settings.button_sizes[0] = width;
        settings.button_sizes[1] = height;
        settings.command_text = generic ? nullptr : icon.data();
        settings.second_text = const_cast<char *>(script.constData());
        settings.one_shot = 1;
        set_current_tool(core, tool, 1, &settings);
    } else if (name == QLatin1String("qcm_tool")) {
        QByteArray definition = defaultQcmDefinition().toUtf8();
        ToolSettings settings = {};
        settings.mcq_text = definition.data();
        set_current_tool(core, TOOL_QCM, ONE_SHOT_DEFAULT, &settings);
    } else {
        set_current_tool(core, find_tool_id(name.toLatin1().constData()), ONE_SHOT_DEFAULT, nullptr);
    }
    processChanges();
}

void Document::setEditButtonsMode(bool on) {
    editButtonsMode = on;
    if (on) {
        // A score pick or an object choice waits on its dialog, and the
        // pointer selected here cancels it: leaving the mode must not start
        // it again with nobody waiting, so the pointer comes back instead.
        // So it does after the image or model tool: the media panel takes
        // its item back when the pointer comes, and the tool chosen again by
        // name alone would place empty boxes.
        const int tool = get_current_tool(core, nullptr);
        const bool picking = isScoreTool() || isChooseTool() || tool == TOOL_MEDIA || tool == TOOL_MODEL3;
        const char *current = picking ? nullptr : get_tool_name(tool);
        savedToolName = QString::fromLatin1(current ? current : "pointer_tool");
        setTool(QStringLiteral("pointer_tool"), true);
    } else {
        setTool(savedToolName, true);
    }
    Q_EMIT toolbarChanged();
}

void Document::setPointerTool() {
    if (editButtonsMode && isPointerTool()) {
        editButtonsMode = false;
        setTool(savedToolName, true);
        Q_EMIT toolbarChanged();
    }
    setTool(QStringLiteral("pointer_tool"), true);
}

void Document::setChooseTool(const CommandType &command) {
    QString tool = QStringLiteral("choose_tool");
    for (const ChooseToolRow &row : CHOOSE_TOOLS)
        if (command.name == QLatin1String(row.command)) tool = QLatin1String(row.tool);
    chooseListedId = 0;
    QByteArray preselected = command.params.join(QLatin1Char(',')).toLatin1();
    ToolSettings settings = {};
    settings.argument_text = preselected.data();
    set_current_tool(core, find_tool_id(tool.toLatin1().constData()), 0, &settings);
    processChanges();
}

void Document::setChooseListedIndex(int index) {
    int id = 0, labelId = 0;
    chooseListedId = get_listed_object_id(core, index, &id, &labelId) == 1 ? id : 0;
}

void Document::validChooseTool() {
    char *text = nullptr;
    if (get_chosen_objects_arguments(get_document_figure(core), &text) == 1 && text)
        Q_EMIT chooseToolEnded(QString::fromUtf8(text));
    release_block(text);
    setPointerTool();
}

void Document::updateChosenObjectsForObjectVector(QString ids) {
    if (chooseListedId == 0) return;
    const int id = chooseListedId;
    chooseListedId = 0;
    disconnect(this, &Document::chooseToolEnded, this, &Document::updateChosenObjectsForObjectVector);
    // The waiting object is listed again, alone, by its id.
    if (list_objects_by_id(core, 1, &id) != 1) return;
    ActionSet set(listedObjectActionType(0), listedObjectAction(0));
    if (set.setObjectIds(ids)) setListedObjectAction(0, set);
}

int Document::listedObjectActionType(int index) {
    Figure *figure = get_document_figure(core);
    ObjectProperties record = {};
    record.request_mask = PROPERTY_ACTION_SCRIPT;
    int type = 0;
    if (get_selection_set_object_properties(figure, index, &record) == 1 && record.may_carry_script) {
        record.request_mask = PROPERTY_NUMBER | PROPERTY_GENERAL;
        if (get_selection_set_object_properties(figure, index, &record) == 1) {
            if (record.object_class == ICON_BUTTON_CLASS) {
                static const int BUTTON_TYPES[3] = {ACTION_PUSH, ACTION_TOGGLE, ACTION_TOGGLE_AUTO_UP};
                const int kind = record.button_style;
                type = kind >= 0 && kind <= 2 ? BUTTON_TYPES[kind] : ACTION_PUSH;
            } else {
                type = record.number_present && record.number_boolean ? ACTION_BOOLEAN : ACTION_OTHER;
            }
        }
    }
    free_object_properties_strings(&record);
    return type;
}

QString Document::listedObjectAction(int index) {
    char *text = get_listed_object_action(core, index);
    const QString action = QString::fromUtf8(text ? text : "");
    release_block(text);
    return action;
}

QString Document::listedObjectButtonCommand(int index) {
    char *text = get_listed_object_button_command(core, index);
    const QString command = QString::fromLatin1(text ? text : "");
    release_block(text);
    return command;
}

QString Document::actionText(const ActionSet &set) {
    const QString name = set.toolName();
    if (name == QLatin1String("generic_push_action") || name == QLatin1String("generic_toggle_action"))
        return QString();
    if (name == QLatin1String("goto_page_action")) {
        const QList<ActionEvent> &events = set.events();
        if (!events.isEmpty() && !events[0].commands.isEmpty() && !events[0].commands[0].params.isEmpty()) {
            bool isNumber = false;
            const int page = events[0].commands[0].params[0].toInt(&isNumber, 10);
            const int current = get_current_page_number(core);
            if (isNumber && page > current) return QStringLiteral("next_page_action");
            if (isNumber && page < current) return QStringLiteral("previous_page_action");
        }
    }
    return name;
}

bool Document::setListedObjectAction(int index, const ActionSet &set) {
    QByteArray command;
    bool withCommand = false;
    if (set.type() & (ACTION_PUSH | ACTION_TOGGLE | ACTION_TOGGLE_AUTO_UP)) {
        const QString current = listedObjectButtonCommand(index);
        const QByteArray currentKey = current.toLatin1();
        const bool generic = current.isEmpty() || current == QLatin1String("generic_push_action") ||
                             current == QLatin1String("generic_toggle_action");
        if (generic || has_bitmap_string(core->string_table, currentKey.constData()) == 1) {
            command = actionText(set).toLatin1();
            // A script that no tool's icon stands for (a command added to a
            // hide/show button, say) leaves the button its tool's icon: an
            // empty name would show the pupil a blank button.
            withCommand = generic || !command.isEmpty();
        }
    }
    const QByteArray script = set.hasCommands() ? set.toString().toUtf8() : QByteArray();
    return set_listed_object_action(core, index, set.hasCommands() ? script.constData() : nullptr,
                                    withCommand ? command.constData() : nullptr, set.buttonKind()) == 1;
}

bool Document::canPasteDynamic() { return can_paste_dynamic(core) == 1; }

QString Document::pageAction() {
    const char *text = get_page_action(core);
    return QString::fromUtf8(text ? text : "");
}

bool Document::setPageAction(const QString &text) { return setPageAction(get_current_page_number(core), text); }

bool Document::setPageAction(int n, const QString &text) {
    const QByteArray bytes = text.toUtf8();
    const bool set = set_numbered_page_action(core, n, text.isEmpty() ? nullptr : bytes.constData()) == 1;
    processChanges();
    return set;
}
