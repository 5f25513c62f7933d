// The action model of the Qt layer: an action script read into events and
// commands (`ActionSet`), written back as the action text the core runs and
// saves, the link rules of onDown/onUp command pairs, the action-button tool
// table, and the quoting of parameters that the action editors share.
// The text is an external format: what toString writes, the core reads. The
// regular expressions use Qt's leftmost-longest QRegExp rules.
#pragma once

#include <QDebug>
#include <QList>
#include <QMetaType>
#include <QRegExp>
#include <QString>
#include <QStringList>

// One command of an event. flags: bit 0 (1) the command in the same row of the
// paired event is its inverse, bit 1 (2) they share their parameters; never
// written into the text. An empty name is a row without a command.
struct CommandType {
    QString name;
    QStringList params;   // as written: quotes, escapes and $ids left as they are
    int flags = 0;

    CommandType() = default;
    // The name with its default parameters.
    explicit CommandType(const QString &name);
    // 0, 1 or 3: how this command pairs with the other command of its row.
    int linkState(const CommandType &other) const;
};
Q_DECLARE_METATYPE(CommandType)

struct ActionEvent {
    QString name;
    QList<CommandType> commands;

    ActionEvent() = default;
    explicit ActionEvent(const QString &name) : name(name) {}
};

// Type bits of a script and the events that belong to each.
enum ActionType {
    ACTION_BOOLEAN = 1,       // onTrue, onFalse
    ACTION_PUSH = 2,          // onClick
    ACTION_TOGGLE = 4,        // onDown, onUp
    ACTION_TOGGLE_AUTO_UP = 8,
    ACTION_PAGE = 16,         // onEnter
    ACTION_OTHER = 32         // onClick
};

QList<ActionEvent> eventsForActionType(int type);
bool isObjectCommand(const QString &name);
// Whether a parameter names an object as the scripts run it: it holds a "$"
// outside quotes (" $5", written after a blank, as much as "$5").
bool isActionObjectReference(const QString &parameter);
// The 28 command names the command editor offers, in its order.
QStringList actionCommandNames();

class ActionSet {
public:
    ActionSet() = default;
    explicit ActionSet(int type);
    ActionSet(int type, const QString &text);

    // The set of the first action-tool row with that name; no events for another name.
    static ActionSet fromToolName(const QString &toolName);

    int type() const { return actionType; }
    QList<ActionEvent> &events() { return eventList; }
    const QList<ActionEvent> &events() const { return eventList; }

    QString toString() const;
    bool isEmpty() const { return eventList.isEmpty(); }
    bool hasCommands() const;
    int buttonKind() const;
    void setAutoUp(bool on);

    void updateLink(int row);
    void updateLinks(int firstRow);
    void copyParameters(int row, int sourceEvent, int targetEvent);
    void syncLinkedParameters();

    bool isSingleObjectCommand();
    bool setObjectIds(const QString &ids);

    QString actionToolName() const;
    QString toolName() const;

    // What of the text read lies outside every event the model holds (the
    // spaces and separators between events aside): empty when the set
    // stands for the whole text. Writing the set would lose it, so editors
    // tell the author first.
    const QString &unreadText() const { return unread; }

private:
    int actionType = 0;
    QList<ActionEvent> eventList;
    QString unread;
};

QDebug operator<<(QDebug debug, const ActionSet &set);

// The mode of the first action-tool row with that name (0 none, 1 fixed
// commands, 2 fully editable); 0 for another name.
int actionToolMode(const QString &toolName);

// The parameters of the text between a command's parentheses, each as
// written, as the reader of the action text splits them: at the commas between
// arguments, never at a comma inside quotes. An empty text has none.
QStringList splitActionParameters(const QString &argumentText);

// Backslashes doubled, quotes escaped, then the whole put in double quotes.
QString quoteActionParameter(const QString &text);
// One pair of surrounding double quotes is dropped from a text of at least two
// characters; then \" becomes " and \\ becomes \, quoted or not.
QString unquoteActionParameter(const QString &text);
// A whole key="value" parameter: capture 1 the key, capture 2 the value
// without its quotes (still escaped).
QRegExp keyValueRegExp();
