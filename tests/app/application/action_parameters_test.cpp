#include <gtest/gtest.h>

#include "panels/action_parameters.h"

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
        QRegExp pattern = keyValueRegExp();
        const bool matched = pattern.exactMatch(QString::fromUtf8(c.text)) && pattern.indexIn(QString::fromUtf8(c.text)) == 0;
        ASSERT_EQ(matched, c.matches);
        if (matched) {
            EXPECT_EQ(pattern.cap(1), QString::fromUtf8(c.key));
            EXPECT_EQ(pattern.cap(2), QString::fromUtf8(c.value));
        }
    }
}
