// The action model, its text reader and writer, the link rules and the
// action-button tool table.
#include "ui_base/action_parameters.h"

namespace {
// A name: word characters, captured.
const char WORD_PATTERN[] = "(\\w+)";
// A double-quoted string whose backslashes escape only a quote or a backslash.
const char QUOTED_STRING_PATTERN[] = "\"(([^\\\\\"]|\\\\\"|\\\\\\\\)*)\"";
// A plain value: word characters, digits, spaces and "$", possibly empty.
const char UNQUOTED_VALUE_PATTERN[] = "[\\w\\d $]*";

// Builds a name, an equals sign and a double-quoted string with no spaces around the sign, as in
// orientation="landscape"; the first capture is the name and the second the text inside the
// quotes.
QString keyValuePattern() {
    return QLatin1String(WORD_PATTERN) + QLatin1Char('=') + QLatin1String(QUOTED_STRING_PATTERN);
}

// One argument, captured whole.
QString argumentPattern() {
    // The outer group makes capture 1 the whole argument, quotes included. Because the unquoted
    // alternative may be empty, this pattern also matches a missing argument.
    return QLatin1String("(") + QLatin1String(QUOTED_STRING_PATTERN) + QLatin1Char('|') + keyValuePattern() +
           QLatin1Char('|') + QLatin1String(UNQUOTED_VALUE_PATTERN) + QLatin1Char(')');
}

// One argument and then any number of comma-led ones. Empty arguments are allowed, so "", "a,,b"
// and "a," all match as argument lists.
QString argumentsPattern() { return argumentPattern() + QLatin1String("(,") + argumentPattern() + QLatin1String(")*"); }

// One row of the command table: a command's defaults, whether it works on objects, and the command
// that undoes it.
struct CommandRow {
    const char *name;
    // Only the first defaultCount entries are read; the rest are null.
    const char *defaults[2];   // up to two default parameters
    // Count of defaults a fresh command gets; 0 leaves the parameter list empty.
    int defaultCount;
    // Marks commands whose parameters name objects; setObjectIds acts only on these.
    bool objectCommand;
    // The partner command that linkState pairs this one with across the down and up events.
    const char *inverse;       // or none
};

// The commands in the order the command editor offers them, with the
// parameters a fresh command gets ("" is one empty parameter).
const CommandRow COMMANDS[] = {
    {"select_tool", {"point_tool", "1"}, 2, false, nullptr},
    {"goto_page", {"next", nullptr}, 1, false, nullptr},
    {"open_url", {"\"http://\"", nullptr}, 1, false, nullptr},
    {"open_document", {"", nullptr}, 1, false, nullptr},
    {"close_document", {nullptr, nullptr}, 0, false, nullptr},
    {"reset_document", {nullptr, nullptr}, 0, false, nullptr},
    {"play_sound", {"\"\"", "1"}, 2, false, "stop_sound"},
    {"stop_sound", {"\"\"", nullptr}, 1, false, "play_sound"},
    {"print_page", {"orientation=\"landscape\"", nullptr}, 1, false, nullptr},
    {"hide_objects", {"", nullptr}, 1, true, "show_objects"},
    {"show_objects", {"", nullptr}, 1, true, "hide_objects"},
    {"toggle_objects_visibility", {"", nullptr}, 1, true, nullptr},
    {"pulse_objects", {"", nullptr}, 1, true, "unpulse_objects"},
    {"unpulse_objects", {"", nullptr}, 1, true, "pulse_objects"},
    {"lock_objects", {"", nullptr}, 1, true, "unlock_objects"},
    {"unlock_objects", {"", nullptr}, 1, true, "lock_objects"},
    {"edit_lock_objects", {"", nullptr}, 1, true, "edit_unlock_objects"},
    {"edit_unlock_objects", {"", nullptr}, 1, true, "edit_lock_objects"},
    {"locate_objects", {"", nullptr}, 1, true, nullptr},
    {"valuate_objects", {"", nullptr}, 1, true, nullptr},
    {"increment_objects", {"", nullptr}, 1, true, "decrement_objects"},
    {"decrement_objects", {"", nullptr}, 1, true, "increment_objects"},
    {"animate_objects", {"", nullptr}, 1, true, "deanimate_objects"},
    {"deanimate_objects", {"", nullptr}, 1, true, "animate_objects"},
    {"delete_container_tokens", {nullptr, nullptr}, 0, false, nullptr},
    {"reset_timers", {"", nullptr}, 1, true, nullptr},
    {"unfreeze_timers", {"", nullptr}, 1, true, "freeze_timers"},
    {"freeze_timers", {"", nullptr}, 1, true, "unfreeze_timers"},
};

// Linear search of the table. An unknown name yields nullptr, which callers treat as "no defaults,
// no inverse, not an object command".
const CommandRow *findCommand(const QString &name) {
    for (const CommandRow &row : COMMANDS)
        if (name == QLatin1String(row.name)) return &row;
    return nullptr;
}

// A tool that places an action button. The type and text build the ActionSet the button starts
// with.
struct ActionToolRow {
    const char *toolName;
    int type;
    const char *text;
    // Read back through actionToolMode, using the first row that carries the name.
    int mode;   // 0 nothing after placing, 1 dialog with fixed commands, 2 fully editable
};

// Where a name occurs twice the first row wins a lookup by name; the second
// rows are reached only by the reverse lookup (actionToolName).
const ActionToolRow ACTION_TOOLS[] = {
    {"previous_page_action", 2, "onClick(goto_page(previous));", 0},
    {"previous_page_action", 2, "onClick(goto_page(first));", 0},
    {"next_page_action", 2, "onClick(goto_page(next));", 0},
    {"next_page_action", 2, "onClick(goto_page(last));", 0},
    {"goto_page_action", 2, "onClick(goto_page(next));", 1},
    {"goto_page_action", 2, "onClick(goto_page());", 1},
    {"open_url_action", 2, "onClick(open_url(\"http://\"));", 1},
    {"open_document_action", 2, "onClick(open_document());", 1},
    {"close_document_action", 2, "onClick(close_document());", 0},
    {"reset_document_action", 2, "onClick(reset_document());", 1},
    {"toggle_visibility_action", 2, "onClick(toggle_objects_visibility());", 0},
    {"hideshow_action", 4, "onDown(hide_objects());onUp(show_objects());", 1},
    {"animation_action", 4, "onDown(animate_objects());onUp(deanimate_objects());", 1},
    {"timers_action", 4, "onDown(unfreeze_timers());onUp(freeze_timers());", 1},
    {"print_page_action", 2, "onClick(print_page(orientation=\"landscape\"));", 0},
    {"print_page_action", 2, "onClick(print_page());", 0},
    {"play_sound_action", 2, "onClick(play_sound());", 1},
    {"stop_sound_action", 2, "onClick(stop_sound());", 1},
    {"sound_action", 4, "onDown(play_sound());onUp(stop_sound());", 1},
    {"generic_push_action", 2, "onClick();", 2},
    {"generic_toggle_action", 4, "onDown();onUp();", 2},
};

// Commands whose pairing and shared parameter is their first parameter only.
bool pairsByFirstParameter(const QString &name) {
    // These sound commands pair by their first parameter, so a play's second parameter does not
    // break the link.
    return name == QLatin1String("play_sound") || name == QLatin1String("stop_sound");
}

// A pulse and its stop share their objects, all of them; the pulse keeps its
// period and count of its own.
bool pairsByObjects(const QString &name) {
    // Pulse commands pair by their object references, so parameters that are not references are
    // ignored when checking the link.
    return name == QLatin1String("pulse_objects") || name == QLatin1String("unpulse_objects");
}

// Keeps the references in their original order, so two lists with the same objects in a different
// order do not compare equal in linkState.
QStringList objectReferences(const QStringList &params) {
    QStringList references;
    for (const QString &param : params)
        if (isActionObjectReference(param)) references << param;
    return references;
}

// The template matches when it has the same shape and each of its non-empty
// parameters is found at the same place.
bool matchesTemplate(const ActionSet &set, const ActionSet &pattern) {
    // Event names and command counts must agree exactly. A command may carry more parameters than
    // its template, and empty template parameters match anything. So "goto_page()" parses to no
    // parameters and matches every goto_page. The action type is never compared.
    if (set.events().size() != pattern.events().size()) return false;
    for (int e = 0; e < set.events().size(); ++e) {
        const ActionEvent &a = set.events()[e];
        const ActionEvent &b = pattern.events()[e];
        if (a.name != b.name || a.commands.size() != b.commands.size()) return false;
        for (int c = 0; c < a.commands.size(); ++c) {
            const CommandType &command = a.commands[c];
            const CommandType &model = b.commands[c];
            if (command.name != model.name || command.params.size() < model.params.size()) return false;
            for (int p = 0; p < model.params.size(); ++p)
                if (!model.params[p].isEmpty() && model.params[p] != command.params[p]) return false;
        }
    }
    return true;
}
}  // namespace

// A fresh command gets its table defaults. For example, select_tool gets "point_tool" and "1",
// open_document gets one empty parameter, and an unknown name gets none.
CommandType::CommandType(const QString &commandName) : name(commandName) {
    if (const CommandRow *row = findCommand(commandName))
        for (int i = 0; i < row->defaultCount; ++i) params << QString::fromLatin1(row->defaults[i]);
}

// Returns 0 when other is not this command's inverse, 3 when the pair's parameters agree, and 1
// when they do not. Bit 1 marks the pair and bit 2 the link. For example, play_sound("a",1)
// against stop_sound("a") compares only "a" and gives 3. If either side has no parameters the
// result is 1.
int CommandType::linkState(const CommandType &other) const {
    const CommandRow *row = findCommand(name);
    if (!row || !row->inverse || other.name != QLatin1String(row->inverse)) return 0;
    if (pairsByFirstParameter(name) || pairsByObjects(name)) {
        if (params.isEmpty() || other.params.isEmpty()) return 1;
        if (pairsByObjects(name)) return objectReferences(params) == objectReferences(other.params) ? 3 : 1;
        return params.first() == other.params.first() ? 3 : 1;
    }
    return params == other.params ? 3 : 1;
}

// The events a type starts with, in this order. Types not listed here get no events.
QList<ActionEvent> eventsForActionType(int type) {
    QList<ActionEvent> events;
    switch (type) {
    case ACTION_BOOLEAN: events << ActionEvent(QStringLiteral("onTrue")) << ActionEvent(QStringLiteral("onFalse")); break;
    case ACTION_PUSH:
    case ACTION_OTHER: events << ActionEvent(QStringLiteral("onClick")); break;
    case ACTION_TOGGLE:
    case ACTION_TOGGLE_AUTO_UP: events << ActionEvent(QStringLiteral("onDown")) << ActionEvent(QStringLiteral("onUp")); break;
    case ACTION_PAGE: events << ActionEvent(QStringLiteral("onEnter")); break;
    default: break;
    }
    return events;
}

// False for names missing from the table.
bool isObjectCommand(const QString &name) {
    const CommandRow *row = findCommand(name);
    return row && row->objectCommand;
}

// A reference is a "$" outside double quotes. A backslash skips the character after it, so $a
// counts, while "$a" and \$ do not.
bool isActionObjectReference(const QString &parameter) {
    bool quoted = false;
    for (int i = 0; i < parameter.size(); ++i) {
        const QChar c = parameter[i];
        if (c == QLatin1Char('\\')) ++i;
        else if (c == QLatin1Char('"')) quoted = !quoted;
        else if (!quoted && c == QLatin1Char('$')) return true;
    }
    return false;
}

// Table order, which is the order the command editor offers them in.
QStringList actionCommandNames() {
    QStringList names;
    for (const CommandRow &row : COMMANDS) names << QLatin1String(row.name);
    return names;
}

// Starts with the type's events and no commands in them.
ActionSet::ActionSet(int type) : actionType(type), eventList(eventsForActionType(type)) {}

// Reads text such as "onDown(hide_objects($1));onUp(show_objects($1));". Events keep their order
// from the text, text matching no event is kept in unread, and events the type expects but the
// text lacks are appended with no commands.
ActionSet::ActionSet(int type, const QString &text) : actionType(type) {
    const QString arguments = argumentsPattern();
    const QString command = QLatin1String("(\\w+\\(") + arguments + QLatin1String("\\);?)");
    // Capture 1 is the event name and capture 2 is its run of commands, each command being
    // name(arguments) with an optional semicolon.
    QRegExp eventPattern(QLatin1String(WORD_PATTERN) + QLatin1String("\\((") + command + QLatin1String("*)\\);?"));
    QRegExp commandPattern(QLatin1String(WORD_PATTERN) + QLatin1String("\\((") + arguments + QLatin1String(")\\);?"));
    // End of the last event matched; the gap before the next match is text that could not be read.
    int readUpTo = 0;
    for (int at = eventPattern.indexIn(text, 0); at >= 0;
         at = eventPattern.indexIn(text, at + eventPattern.matchedLength())) {
        unread += text.mid(readUpTo, at - readUpTo);
        readUpTo = at + eventPattern.matchedLength();
        ActionEvent event(eventPattern.cap(1));
        const QString commandsText = eventPattern.cap(2);
        for (int c = commandPattern.indexIn(commandsText, 0); c >= 0;
             c = commandPattern.indexIn(commandsText, c + commandPattern.matchedLength())) {
            // Built directly rather than by name, so that a parsed command never picks up table
            // defaults.
            CommandType parsed;
            parsed.name = commandPattern.cap(1);
            // The older name is read as close_document, so toString writes it back under the new
            // name.
            if (parsed.name == QLatin1String("open_parent_document")) parsed.name = QStringLiteral("close_document");
            parsed.params = splitActionParameters(commandPattern.cap(2));
            event.commands << parsed;
            // A match that consumed nothing would be found again at the same place forever.
            if (commandPattern.matchedLength() <= 0) break;
        }
        eventList << event;
        if (eventPattern.matchedLength() <= 0) break;
    }
    // Text after the last event is unread as well.
    unread += text.mid(readUpTo);
    // Spaces and semicolons between events carry nothing.
    if (QString(unread).remove(QRegExp(QLatin1String("[\\s;]"))).isEmpty()) unread.clear();
    else unread = unread.trimmed();
    // Missing events go after any read ones, so an empty text yields exactly the type's default
    // events.
    for (const ActionEvent &expected : eventsForActionType(type)) {
        bool present = false;
        for (const ActionEvent &event : eventList) present = present || event.name == expected.name;
        if (!present) eventList << expected;
    }
}

// Splits on commas outside quotes and keeps quotes in the parameters. For example, a,"b,c", gives
// a, "b,c" and an empty third parameter, and a,,b gives a, an empty parameter and b. An empty text
// gives an empty list.
QStringList splitActionParameters(const QString &argumentText) {
    QRegExp argumentFinder(argumentPattern() + QLatin1String(",?"));
    QStringList params;
    for (int p = 0; p < argumentText.size();) {
        const int found = argumentFinder.indexIn(argumentText, p);
        // An empty match cannot advance: what is left is no argument.
        if (found < 0 || argumentFinder.matchedLength() <= 0) break;
        // The whole argument, quotes and key included, so that joining with commas rebuilds the
        // text.
        params << argumentFinder.cap(1);
        p = found + argumentFinder.matchedLength();
        // A comma that ends the text still separates: an empty last
        // parameter follows it, or the text would not read back.
        if (p >= argumentText.size() && argumentText.endsWith(QLatin1Char(','))) params << QString();
    }
    return params;
}

// The first row with the name decides. An unknown name gives a default-constructed set.
ActionSet ActionSet::fromToolName(const QString &toolName) {
    for (const ActionToolRow &row : ACTION_TOOLS)
        if (toolName == QLatin1String(row.toolName)) return ActionSet(row.type, QString::fromLatin1(row.text));
    return ActionSet();
}

// Parameters are joined as stored, already quoted, so the result reads back through the text
// constructor. Commands with empty names are left out, and an event with none is still written, as
// in "onDown();onUp();".
QString ActionSet::toString() const {
    QString text;
    for (const ActionEvent &event : eventList) {
        QStringList commands;
        for (const CommandType &command : event.commands)
            if (!command.name.isEmpty())
                commands << command.name + QLatin1Char('(') + command.params.join(QLatin1Char(',')) + QLatin1Char(')');
        text += event.name + QLatin1Char('(') + commands.join(QLatin1Char(';')) + QLatin1String(");");
    }
    return text;
}

// Commands with empty names do not count, matching what toString writes.
bool ActionSet::hasCommands() const {
    for (const ActionEvent &event : eventList)
        for (const CommandType &command : event.commands)
            if (!command.name.isEmpty()) return true;
    return false;
}

// 0 push, 1 toggle, 2 toggle with automatic up; -1 for any other type.
int ActionSet::buttonKind() const {
    switch (actionType) {
    case ACTION_PUSH: return 0;
    case ACTION_TOGGLE: return 1;
    case ACTION_TOGGLE_AUTO_UP: return 2;
    default: return -1;
    }
}

// Has an effect only when the type shares a bit with one of the toggle types. It then sets exactly
// one of them.
void ActionSet::setAutoUp(bool on) {
    if (actionType & (ACTION_TOGGLE | ACTION_TOGGLE_AUTO_UP)) actionType = on ? ACTION_TOGGLE_AUTO_UP : ACTION_TOGGLE;
}

// Only two-event sets have links. When both events have a command at the row, both get the same
// linkState. When only one has, its flags are cleared. A row outside both lists changes nothing.
void ActionSet::updateLink(int row) {
    if (eventList.size() != 2) return;
    QList<CommandType> &down = eventList[0].commands;
    QList<CommandType> &up = eventList[1].commands;
    const bool inDown = row >= 0 && row < down.size();
    const bool inUp = row >= 0 && row < up.size();
    if (inDown && inUp) {
        const int state = down[row].linkState(up[row]);
        down[row].flags = state;
        up[row].flags = state;
    } else if (inDown) {
        down[row].flags = 0;
    } else if (inUp) {
        up[row].flags = 0;
    }
}

// Rows above firstRow keep their flags, so a caller can refresh from an edited row downward.
void ActionSet::updateLinks(int firstRow) {
    if (eventList.size() != 2) return;
    // Rows where only one event has a command are walked too: a command whose
    // partner was removed must not stay linked to nothing, or its parameters
    // would stay hidden behind a link that no longer exists.
    const int rows = qMax(eventList[0].commands.size(), eventList[1].commands.size());
    for (int row = firstRow; row < rows; ++row) updateLink(row);
}

// The sound commands copy only the first parameter, so play_sound keeps its own second parameter.
// For pulses, the target gets the source's references followed by its own non-empty non-reference
// parameters. For example, source $1,$2,500 and target $3 give $1,$2. Any other command copies all
// parameters. Bad indices or rows missing on either side do nothing.
void ActionSet::copyParameters(int row, int sourceEvent, int targetEvent) {
    if (sourceEvent < 0 || sourceEvent >= eventList.size() || targetEvent < 0 || targetEvent >= eventList.size())
        return;
    const QList<CommandType> &source = eventList[sourceEvent].commands;
    QList<CommandType> &target = eventList[targetEvent].commands;
    if (row < 0 || row >= source.size() || row >= target.size()) return;
    if (pairsByFirstParameter(source[row].name)) {
        if (!source[row].params.isEmpty() && !target[row].params.isEmpty())
            target[row].params[0] = source[row].params[0];
        return;
    }
    if (pairsByObjects(source[row].name)) {
        QStringList params = objectReferences(source[row].params);
        for (const QString &param : target[row].params)
            if (!param.isEmpty() && !isActionObjectReference(param)) params << param;
        // A command without objects keeps the one empty parameter it is made with.
        target[row].params = params.isEmpty() ? QStringList{QString()} : params;
        return;
    }
    target[row].params = source[row].params;
}

// Copies down-event parameters to the up event, only for rows whose link bit (2) is set. Links
// must be refreshed first for the flags to be current.
void ActionSet::syncLinkedParameters() {
    if (eventList.size() != 2) return;
    for (int row = 0; row < eventList[0].commands.size(); ++row)
        if (eventList[0].commands[row].flags & 2) copyParameters(row, 0, 1);
}

// Refreshes links as a side effect, which is why this is not const. One event needs exactly one
// object command. Two events each need exactly one command, linked with matching parameters, where
// the down command works on objects. Any other event count gives false.
bool ActionSet::isSingleObjectCommand() {
    if (eventList.size() == 1) {
        const QList<CommandType> &commands = eventList[0].commands;
        return commands.size() == 1 && isObjectCommand(commands[0].name);
    }
    if (eventList.size() == 2) {
        updateLinks(0);
        const QList<CommandType> &down = eventList[0].commands;
        const QList<CommandType> &up = eventList[1].commands;
        return down.size() == 1 && up.size() == 1 && (down[0].linkState(up[0]) & 2) && isObjectCommand(down[0].name);
    }
    return false;
}

// Replaces the object references in every event's first command. The remaining non-reference
// parameters follow the new ids, except for locate_objects and valuate_objects, which keep
// nothing. For example, hide_objects($1) with ids "$4,$5" becomes hide_objects($4,$5). Empty ids
// leave one empty parameter.
bool ActionSet::setObjectIds(const QString &ids) {
    if (!isSingleObjectCommand()) return false;
    for (ActionEvent &event : eventList) {
        CommandType &command = event.commands[0];
        QStringList kept;
        const bool keepsNone =
            command.name == QLatin1String("locate_objects") || command.name == QLatin1String("valuate_objects");
        if (!keepsNone)
            for (const QString &param : command.params)
                if (!isActionObjectReference(param)) kept << param;
        // Positions and values may follow the ids in quotes, and a kept
        // parameter may be quoted: commas inside quotes are not separators.
        QStringList params = ids.isEmpty() ? QStringList{QString()} : splitActionParameters(ids);
        // Kept parameters that are all empty are dropped rather than appended as empty parameters.
        if (!kept.join(QLatin1Char(',')).isEmpty()) params << kept;
        command.params = params;
    }
    return true;
}

// Tries the rows in table order and returns the first match. So goto_page(next) names
// next_page_action, while goto_page(5) reaches goto_page_action only through its goto_page()
// template. An onClick event with no commands matches generic_push_action.
QString ActionSet::actionToolName() const {
    for (const ActionToolRow &row : ACTION_TOOLS)
        if (matchesTemplate(*this, ActionSet(row.type, QString::fromLatin1(row.text))))
            return QString::fromLatin1(row.toolName);
    return QString();
}

// A lone select_tool command names its tool directly, as with "point_tool". Otherwise the name
// comes from the tool templates. No events, or no command in the first event, give an empty name.
QString ActionSet::toolName() const {
    if (eventList.isEmpty() || eventList[0].commands.isEmpty()) return QString();
    const CommandType &first = eventList[0].commands[0];
    if (eventList.size() == 1 && first.name == QLatin1String("select_tool"))
        return first.params.isEmpty() ? QString() : first.params[0];
    return actionToolName();
}

// Each command is shown with 'c' for flag bit 1 and 'L' for bit 2, and each parameter is wrapped
// in an extra pair of quotes.
QDebug operator<<(QDebug debug, const ActionSet &set) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "Action_____________________";
    for (const ActionEvent &event : set.events()) {
        debug << "\n\t\"" << event.name.toUtf8().constData() << '"';
        for (const CommandType &command : event.commands) {
            QStringList quoted;
            for (const QString &param : command.params) quoted << QLatin1Char('"') + param + QLatin1Char('"');
            debug << "\n\t\t\"" << command.name.toUtf8().constData() << "\" (" << ((command.flags & 1) ? 'c' : '-')
                  << ((command.flags & 2) ? 'L' : '-') << "): " << quoted.join(QLatin1Char(',')).toUtf8().constData();
        }
    }
    return debug;
}

// Unknown tools report mode 0, nothing after placing.
int actionToolMode(const QString &toolName) {
    for (const ActionToolRow &row : ACTION_TOOLS)
        if (toolName == QLatin1String(row.toolName)) return row.mode;
    return 0;
}

QString quoteActionParameter(const QString &text) {
    QString result = text;
    result.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    result.replace(QLatin1String("\""), QLatin1String("\\\""));
    return QLatin1Char('"') + result + QLatin1Char('"');
}

// Outer quotes are removed only when both are present. For example, "a\"b\\" gives back a"b\.
QString unquoteActionParameter(const QString &text) {
    QString result = text;
    if (result.size() >= 2 && result.startsWith(QLatin1Char('"')) && result.endsWith(QLatin1Char('"')))
        result = result.mid(1, result.size() - 2);
    result.replace(QLatin1String("\\\""), QLatin1String("\""));
    result.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return result;
}

// Anchored at both ends, so the whole string must be one key and value. Capture 1 is the key and
// capture 2 the unquoted value.
QRegExp keyValueRegExp() {
    return QRegExp(QLatin1Char('^') + keyValuePattern() + QLatin1Char('$'), Qt::CaseSensitive, QRegExp::RegExp);
}

// The action table model hands whole commands to its cell editors in variants.
static const int COMMAND_TYPE_ID = qRegisterMetaType<CommandType>("CommandType");
