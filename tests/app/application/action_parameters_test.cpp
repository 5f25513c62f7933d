/*
 * Tests for the action text helpers: quoting and unquoting of parameters, the key=value pattern,
 * and ActionSet, which is built from an action type number and the text the core reads. Each test
 * runs a table of cases, and SCOPED_TRACE puts each case's input into any failure. A set is read
 * from its text, inspected through events() and its commands' params and flags, changed through
 * its link and object-id methods, and checked through toString(). The last test reads the icon
 * table from the source tree so that the action tools named here can be checked against it.
 */
#include <gtest/gtest.h>

#include "ui_base/action_parameters.h"
#include "core/document/string_tables.h"

#include <QFile>

// Only a pair that opens and closes the text is dropped, and only one pair: "\"\"\"" loses its
// outer two quotes and keeps the middle one. Escaped quotes and backslashes are undone whether or
// not quotes were there.
TEST(ActionParameters, UnquoteDropsOnePairOfQuotesAndUnescapes) {
    struct Case {
        const char *text;
        const char *expected;
    } cases[] = {
        {"\"sound.wav\"", "sound.wav"},
        {"\"a \\\"b\\\" c\"", "a \"b\" c"},
        {"\"back\\\\slash\"", "back\\slash"},
        {"\"", "\""},                     // a single quote stays
        {"\"\"", ""},
        {"plain", "plain"},
        {"no \\\"quotes\\\\", "no \"quotes\\"},  // escapes go without quotes too
        {"\"\"\"", "\""},                 // only one pair is dropped
        {"\"open", "\"open"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(unquoteActionParameter(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
    }
}

// The value keeps its escapes as written, so k="a\"b" captures a\"b. A bare quote inside the
// value, a value with no quotes, or text before or after the pair means no match.
TEST(ActionParameters, KeyValueMatchesOnlyAWholeParameter) {
    struct Case {
        const char *text;
        bool matches;
        const char *key;
        const char *value;
    } cases[] = {
        {"orientation=\"portrait\"", true, "orientation", "portrait"},
        {"orientation=\"\"", true, "orientation", ""},
        {"k=\"a\\\"b\"", true, "k", "a\\\"b"},
        {"orientation=portrait", false, "", ""},
        {" orientation=\"portrait\"", false, "", ""},
        {"orientation=\"portrait\" x", false, "", ""},
        {"=\"portrait\"", false, "", ""},
        {"k=\"a\"b\"", false, "", ""},  // a bare quote inside ends the value
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh copy for each case, so no case reads the captures of the one before.
        QRegExp pattern = keyValueRegExp();
        // Both tests must hold: exactMatch takes the whole text, and indexIn must find the match
        // at the first character. The captures read below come from the indexIn run.
        const bool matched = pattern.exactMatch(QString::fromUtf8(c.text)) && pattern.indexIn(QString::fromUtf8(c.text)) == 0;
        // ASSERT ends the whole test at the first case whose match result is wrong, before its
        // captures are read.
        ASSERT_EQ(matched, c.matches);
        if (matched) {
            EXPECT_EQ(pattern.cap(1), QString::fromUtf8(c.key));
            EXPECT_EQ(pattern.cap(2), QString::fromUtf8(c.value));
        }
    }
}

// Reading and writing the action text: the text the core reads comes back
// character for character, with the events the type expects added.
TEST(ActionSet, ReadsAndWritesTheActionText) {
    // The type decides which events the written text holds. With type 4, text holding only onUp is
    // written with onUp first and an empty onDown added after it. Text that cannot be read, as
    // with type 1, gives only the type's empty events.
    struct Case {
        int type;
        const char *text;
        const char *written;
        int events;
    } cases[] = {
        {4, "", "onDown();onUp();", 2},
        {4, "onUp(show_objects($2));", "onUp(show_objects($2));onDown();", 2},
        {2, "onClick(hide_objects());", "onClick(hide_objects());", 1},
        {2, "onClick(play_sound(\"a \\\"b\\\".wav\",2));", "onClick(play_sound(\"a \\\"b\\\".wav\",2));", 1},
        {2, "onClick(open_parent_document());", "onClick(close_document());", 1},
        {4, "onDown(hide_objects($3,$5));onUp(show_objects($3,$5));",
         "onDown(hide_objects($3,$5));onUp(show_objects($3,$5));", 2},
        {2, "onClick(print_page(orientation=\"landscape\"));", "onClick(print_page(orientation=\"landscape\"));", 1},
        {16, "onEnter(goto_page(next);select_tool(point_tool,1));", "onEnter(goto_page(next);select_tool(point_tool,1));",
         1},
        // A nested call loses the outer event; the inner match is kept.
        {0, "onClick(f(g(1)));", "f(g(1));", 1},
        {1, "garbage", "onTrue();onFalse();", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ActionSet set(c.type, QString::fromUtf8(c.text));
        EXPECT_EQ(set.toString(), QString::fromUtf8(c.written));
        // The event count comes from the type, not from the text: type 16 with one onEnter holding
        // two commands has one event.
        EXPECT_EQ(set.events().size(), c.events);
    }
    // Empty parentheses read as no parameter; a fresh object command has one
    // empty parameter; both write the same text.
    const ActionSet read(2, QStringLiteral("onClick(hide_objects());"));
    // Empty parentheses give an empty list, while a new CommandType for hide_objects starts with
    // one empty string. Both are written as hide_objects().
    EXPECT_TRUE(read.events()[0].commands[0].params.isEmpty());
    ActionSet fresh(2);
    fresh.events()[0].commands << CommandType(QStringLiteral("hide_objects"));
    EXPECT_EQ(fresh.events()[0].commands[0].params, QStringList{QString()});
    EXPECT_EQ(fresh.toString(), read.toString());
}

// Trailing commas are kept as empty parameters: "point_tool,," gives three. A comma inside a
// quoted value belongs to that value, so "\"a,b\"," gives two.
TEST(ActionSet, EmptyParametersAtTheEndAreKept) {
    struct Case {
        const char *text;
        QStringList params;
    } cases[] = {
        {"onClick(select_tool(point_tool,,));", {"point_tool", "", ""}},
        {"onClick(select_tool(point_tool,));", {"point_tool", ""}},
        {"onClick(hide_objects(,));", {"", ""}},
        {"onClick(hide_objects($1,,$2));", {"$1", "", "$2"}},
        {"onClick(play_sound(\"a,b\",));", {"\"a,b\"", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ActionSet set(2, QString::fromUtf8(c.text));
        ASSERT_EQ(set.events().size(), 1);
        ASSERT_EQ(set.events()[0].commands.size(), 1);
        EXPECT_EQ(set.events()[0].commands[0].params, c.params);
        // A set's text reads back to itself, read after read.
        EXPECT_EQ(set.toString(), QString::fromUtf8(c.text));
        // Reading a set's written text again gives the same text, so the empty parameters survive
        // any number of rounds.
        EXPECT_EQ(ActionSet(2, set.toString()).toString(), QString::fromUtf8(c.text));
    }
}

// a\"b has its backslash and its quote each escaped, then the whole is put in quotes. Unquoting
// that result gives back the text as it was.
TEST(ActionSet, QuotingRoundTrips) {
    const QString text = QStringLiteral("a\\\"b");
    const QString quoted = quoteActionParameter(text);
    EXPECT_EQ(quoted, QStringLiteral("\"a\\\\\\\"b\""));
    EXPECT_EQ(unquoteActionParameter(quoted), text);
}

// The action tool and the plain tool are looked up apart. goto_page(first) maps to the
// previous-page tool, and an open_url with a real address maps to neither. select_tool has a tool
// but no action tool, and an empty onClick has an action tool but no tool.
TEST(ActionSet, ToolTableLookups) {
    struct Case {
        int type;
        const char *text;
        const char *actionTool;
        const char *tool;
    } cases[] = {
        {2, "onClick(goto_page(first));", "previous_page_action", "previous_page_action"},
        {2, "onClick(goto_page(3));", "goto_page_action", "goto_page_action"},
        {2, "onClick(open_url(\"http://\"));", "open_url_action", "open_url_action"},
        {2, "onClick(open_url(\"http://x.org\"));", "", ""},
        {2, "onClick(print_page());", "print_page_action", "print_page_action"},
        {2, "onClick(select_tool(point_tool,1));", "", "point_tool"},
        {2, "onClick();", "generic_push_action", ""},
        {4, "onDown(hide_objects($1));onUp(show_objects($1));", "hideshow_action", "hideshow_action"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ActionSet set(c.type, QString::fromUtf8(c.text));
        EXPECT_EQ(set.actionToolName(), QString::fromUtf8(c.actionTool));
        EXPECT_EQ(set.toolName(), QString::fromUtf8(c.tool));
    }
    EXPECT_EQ(actionToolMode(QStringLiteral("goto_page_action")), 1);
    EXPECT_EQ(actionToolMode(QStringLiteral("generic_toggle_action")), 2);
    EXPECT_EQ(actionToolMode(QStringLiteral("next_page_action")), 0);
    EXPECT_EQ(actionToolMode(QStringLiteral("point_tool")), 0);
    // A tool that is not an action tool gives an empty set, while next_page_action gives the
    // goto_page(next) click.
    EXPECT_TRUE(ActionSet::fromToolName(QStringLiteral("point_tool")).isEmpty());
    const ActionSet next = ActionSet::fromToolName(QStringLiteral("next_page_action"));
    EXPECT_EQ(next.toString(), QStringLiteral("onClick(goto_page(next));"));
    EXPECT_EQ(next.buttonKind(), 0);
    // A new CommandType starts with the default parameters of its name, or with none when the name
    // is not known.
    EXPECT_EQ(CommandType(QStringLiteral("select_tool")).params, (QStringList{"point_tool", "1"}));
    EXPECT_TRUE(CommandType(QStringLiteral("unknown")).params.isEmpty());
}

// linkState gives 3 for an inverse pair whose object parameters match in order, 1 for an inverse
// pair that differs, and 0 when the commands are not inverses. For sounds, only the file is
// compared: play_sound's extra 3 still gives 3.
TEST(ActionSet, LinksOfInversePairs) {
    auto command = [](const char *name, QStringList params) {
        CommandType c(QString::fromLatin1(name));
        c.params = params;
        return c;
    };
    EXPECT_EQ(command("hide_objects", {"$1", "$2"}).linkState(command("show_objects", {"$1", "$2"})), 3);
    EXPECT_EQ(command("hide_objects", {"$1", "$2"}).linkState(command("show_objects", {"$2", "$1"})), 1);
    EXPECT_EQ(command("play_sound", {"\"a.wav\"", "3"}).linkState(command("stop_sound", {"\"a.wav\""})), 3);
    EXPECT_EQ(command("play_sound", {}).linkState(command("stop_sound", {"\"a.wav\""})), 1);
    EXPECT_EQ(command("hide_objects", {"$1"}).linkState(command("hide_objects", {"$1"})), 0);

    ActionSet set(4, QStringLiteral("onDown(hide_objects($1));onUp(show_objects($1));"));
    // updateLinks marks the hide command in the first event as linked to its show partner with
    // flag 3.
    set.updateLinks(0);
    EXPECT_EQ(set.events()[0].commands[0].flags, 3);
    set.events()[0].commands[0].params = QStringList{"$1", "$9"};
    // After the hide command is edited, sync copies its parameters to the linked show command.
    set.syncLinkedParameters();
    EXPECT_EQ(set.events()[1].commands[0].params, (QStringList{"$1", "$9"}));

    // A pulse and its stop go together on the same objects: all of them, not
    // only the first, or the objects after it pulse on once the button is up.
    struct PulseCase {
        QStringList pulse, unpulse;
        int link;
        QStringList unpulseAfterCopy, pulseAfterCopyBack;
    } pulses[] = {
        {{""}, {""}, 3, {""}, {""}},
        {{"$3", "$4", "200", "4"}, {"$3", "$4"}, 3, {"$3", "$4"}, {"$3", "$4", "200", "4"}},
        {{"$3", "$4", "200", "4"}, {"$3", "$5"}, 1, {"$3", "$4"}, {"$3", "$5", "200", "4"}},
        {{"$3", "$4", "200", "4"}, {"$3"}, 1, {"$3", "$4"}, {"$3", "200", "4"}},
        {{"$3", "200"}, {""}, 1, {"$3"}, {"200"}},
        // A reference written after a blank is one of the objects too.
        {{"$3", " $4", "200", "4"}, {"$3"}, 1, {"$3", " $4"}, {"$3", "200", "4"}},
    };
    // Copying a pulse onto its stop takes only the object references, so {$3,$4,200,4} gives
    // {$3,$4}. Copying back replaces the references and keeps the pulse's own numbers: {$3,$5}
    // gives {$3,$5,200,4}.
    for (const PulseCase &c : pulses) {
        SCOPED_TRACE((c.pulse.join(',') + " / " + c.unpulse.join(',')).toStdString());
        EXPECT_EQ(command("pulse_objects", c.pulse).linkState(command("unpulse_objects", c.unpulse)), c.link);
        // The link state is the same from either side of the pair.
        EXPECT_EQ(command("unpulse_objects", c.unpulse).linkState(command("pulse_objects", c.pulse)), c.link);
        ActionSet pair(4);
        pair.events()[0].commands << command("pulse_objects", c.pulse);
        pair.events()[1].commands << command("unpulse_objects", c.unpulse);
        pair.copyParameters(0, 0, 1);
        EXPECT_EQ(pair.events()[1].commands[0].params, c.unpulseAfterCopy);
        // The stop is reset to the case's own value so that the copy back starts from it, not from
        // the copy just made.
        pair.events()[1].commands[0].params = c.unpulse;
        pair.copyParameters(0, 1, 0);
        EXPECT_EQ(pair.events()[0].commands[0].params, c.pulseAfterCopyBack);
    }
    // The objects chosen for a new pulse reach its linked stop whole.
    ActionSet pulsing(4);
    pulsing.events()[0].commands << CommandType(QStringLiteral("pulse_objects"));
    pulsing.events()[1].commands << CommandType(QStringLiteral("unpulse_objects"));
    // A new pulse and stop are linked before any objects are chosen, so the sync below reaches the
    // stop.
    pulsing.updateLinks(0);
    ASSERT_EQ(pulsing.events()[0].commands[0].flags, 3);
    pulsing.events()[0].commands[0].params = QStringList{"$4", "$7", "1000", "998"};
    pulsing.syncLinkedParameters();
    // Only $4 and $7 go to the stop. The timing numbers 1000 and 998 stay with the pulse.
    EXPECT_EQ(pulsing.toString(),
              QStringLiteral("onDown(pulse_objects($4,$7,1000,998));onUp(unpulse_objects($4,$7));"));

    // A command whose partner is gone is linked to nothing.
    set.events()[0].commands.removeAt(0);
    set.updateLinks(0);
    EXPECT_EQ(set.events()[1].commands[0].flags, 0);
    // Turning on auto-up changes the set's type to 8 and its button kind to 2.
    set.setAutoUp(true);
    EXPECT_EQ(set.type(), 8);
    EXPECT_EQ(set.buttonKind(), 2);
}

// setObjectIds writes the ids into both commands of a linked pair, or into a single object
// command, keeping increment's 2 but not locate's. It returns false and changes nothing when there
// is no object command or when the pair's objects differ.
TEST(ActionSet, ObjectIdsGoIntoASingleObjectCommand) {
    ActionSet pair(4);
    pair.events()[0].commands << CommandType(QStringLiteral("hide_objects"));
    pair.events()[1].commands << CommandType(QStringLiteral("show_objects"));
    ASSERT_TRUE(pair.setObjectIds(QStringLiteral("$4,$7")));
    EXPECT_EQ(pair.toString(), QStringLiteral("onDown(hide_objects($4,$7));onUp(show_objects($4,$7));"));

    ActionSet increment(2, QStringLiteral("onClick(increment_objects($1,2));"));
    ASSERT_TRUE(increment.setObjectIds(QStringLiteral("$5")));
    EXPECT_EQ(increment.toString(), QStringLiteral("onClick(increment_objects($5,2));"));
    ActionSet locate(2, QStringLiteral("onClick(locate_objects($1,2));"));
    ASSERT_TRUE(locate.setObjectIds(QStringLiteral("$5")));
    EXPECT_EQ(locate.toString(), QStringLiteral("onClick(locate_objects($5));"));

    ActionSet notObjects(2, QStringLiteral("onClick(goto_page(next));"));
    EXPECT_FALSE(notObjects.setObjectIds(QStringLiteral("$5")));
    EXPECT_EQ(notObjects.toString(), QStringLiteral("onClick(goto_page(next));"));
    ActionSet unlinked(4, QStringLiteral("onDown(hide_objects($1));onUp(show_objects($2));"));
    EXPECT_FALSE(unlinked.setObjectIds(QStringLiteral("$5")));
}

// The chosen objects may come with quoted positions or values, and a kept
// parameter may be a quoted text: their commas are theirs, in the ids given
// and in what is kept, as when the written text is read again.
TEST(ActionSet, ObjectIdsKeepQuotedValuesWhole) {
    struct Case {
        const char *text;
        const char *ids;
        QStringList params;
    } cases[] = {
        {"onClick(valuate_objects());", "$5,\"1,5\"", {"$5", "\"1,5\""}},
        {"onClick(locate_objects($1,\"0,0\"));", "$5,$6,\"1.5,2\",\"3,-4\"", {"$5", "$6", "\"1.5,2\"", "\"3,-4\""}},
        {"onClick(increment_objects($1,\"a,b\",2));", "$5", {"$5", "\"a,b\"", "2"}},
        {"onClick(increment_objects($1,,2));", "$5,$6", {"$5", "$6", "", "2"}},
        // An old reference after a blank goes with the others.
        {"onClick(increment_objects($1, $2,2));", "$5", {"$5", "2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The given ids replace every old reference, even one written after a blank: "$1, $2,2"
        // with $5 gives {$5,2}. Quoted values keep their commas, both in the ids and in the
        // parameters that stay.
        ActionSet set(ACTION_PUSH, QString::fromUtf8(c.text));
        ASSERT_TRUE(set.setObjectIds(QString::fromUtf8(c.ids)));
        EXPECT_EQ(set.events()[0].commands[0].params, c.params);
        // Writing the set and reading it again must give the same parameters, so the quoted commas
        // do not split on the way back.
        const ActionSet reread(ACTION_PUSH, set.toString());
        EXPECT_EQ(reread.events()[0].commands[0].params, c.params);
    }
}

// An icon button shows the picture named by its action tool: each tool of the
// action-button table has one, or its buttons are blank squares.
TEST(ActionSet, EveryActionToolHasItsButtonPicture) {
    QFile file(QStringLiteral(SOURCE_DIR "/resources/icons.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    StringTable *icons = create_string_table(nullptr, 64);
    // The icon XML must load fully as a bitmap group before any name is looked up.
    ASSERT_EQ(STRING_TABLE_LOADED, load_string_table(icons, xml.constData(), xml.size(), STRING_GROUP_BITMAP));
    const char *names[] = {"previous_page_action", "next_page_action", "goto_page_action", "open_url_action",
                           "open_document_action", "close_document_action", "reset_document_action",
                           "toggle_visibility_action", "hideshow_action", "animation_action", "timers_action",
                           "print_page_action", "play_sound_action", "stop_sound_action", "sound_action",
                           "generic_push_action", "generic_toggle_action"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        // A name that is not an action tool fails here, which keeps this list in step with the
        // action-button table.
        EXPECT_FALSE(ActionSet::fromToolName(QString::fromLatin1(name)).isEmpty()) << "not an action tool";
        EXPECT_EQ(1, has_bitmap_string(icons, name));
    }
    // The table is freed through its address once every name has been checked.
    free_string_table(&icons);
}
