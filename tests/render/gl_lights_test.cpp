/*
 * Checks read_gl_lights, which parses a lighting XML text of a given length into the shared record
 * returned by get_gl_lighting. A readable text fills the material, the shininess and the light
 * slots its ids select, and returns 1. An unreadable one returns 0 and leaves every byte of the
 * record zero. The helpers load the shipped resource file, pass a string with its size, and
 * compare the record with an all-zero copy. The locale test changes LC_NUMERIC and restores the
 * saved name when it ends.
 */
#include "core/render/gl_lights.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// A file that cannot be opened gives an empty string, which the first test rejects.
std::string shipped_lights() {
    std::ifstream in(std::string(SOURCE_DIR) + "/resources/opengl/lights.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int read_text(const std::string &text) { return read_gl_lights(text.data(), (int)text.size()); }

// True only when the shared record matches a memset-zeroed one byte for byte, the state an
// unreadable text must leave.
bool all_cleared() {
    const GlLighting *lighting = get_gl_lighting();
    GlLighting zero;
    memset(&zero, 0, sizeof zero);
    return memcmp(lighting, &zero, sizeof zero) == 0;
}

// The shipped file, read under the C locale and under a decimal-comma locale
// (the desktop's, which the GUI toolkit sets): the values are the same.
TEST(GlLights, ShippedFileGivesItsValuesUnderAnyNumericLocale) {
    const std::string text = shipped_lights();
    ASSERT_FALSE(text.empty());
    const char *locales[] = {"C", "de_DE.utf8"};
    // The current name is copied into a string because a later setlocale call may overwrite the
    // buffer it returns.
    std::string saved = setlocale(LC_NUMERIC, nullptr);
    for (const char *locale : locales) {
        SCOPED_TRACE(locale);
        // A locale the system lacks is skipped rather than failed.
        if (!setlocale(LC_NUMERIC, locale)) continue;
        ASSERT_EQ(1, read_text(text));
        const GlLighting *l = get_gl_lighting();
        EXPECT_EQ(255, l->material_specular[0]);
        EXPECT_EQ(255, l->material_specular[2]);
        EXPECT_EQ(56, l->shininess);
        // Light 0 has position type 1 with zero direction and position. Lights 1 and 2 have type
        // 0, and light 2's position is its direction times -10000 in whole units.
        struct Expected {
            int pos_type;
            double direction[3], position[3];
            int ambient, diffuse;
        } expected[3] = {{1, {0, 0, 0}, {0, 0, 0}, 37, 176},
                         {0, {0, 0, -1}, {0, 0, 100000}, 0, 147},
                         {0, {0.788808, 0.573107, 0.222105}, {-7888, -5731, -2221}, 0, 60}};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const LightRecord &light = l->lights[i];
            EXPECT_EQ(1, light.on);
            EXPECT_EQ(1, light.type);
            EXPECT_EQ(expected[i].pos_type, light.pos_type);
            for (int k = 0; k < 3; ++k) {
                EXPECT_DOUBLE_EQ(expected[i].direction[k], light.direction[k]);
                EXPECT_DOUBLE_EQ(expected[i].position[k], light.position[k]);
                // Ambient and diffuse are one value repeated over the three colour components, and
                // specular is 0 for every light.
                EXPECT_EQ(expected[i].ambient, light.ambient[k]);
                EXPECT_EQ(expected[i].diffuse, light.diffuse[k]);
                EXPECT_EQ(0, light.specular[k]);
            }
            // Each of the three lights has attenuations 1, 0, 0.
            EXPECT_EQ(1.0, light.attenuations[0]);
            EXPECT_EQ(0.0, light.attenuations[1]);
            EXPECT_EQ(0.0, light.attenuations[2]);
        }
        // Only the three slots the file gives are on.
        for (int i = 3; i < GL_LIGHT_SLOT_COUNT; ++i) EXPECT_EQ(0, l->lights[i].on);
    }
    setlocale(LC_NUMERIC, saved.c_str());
}

TEST(GlLights, OnlyIdsZeroToSevenSelectASlot) {
    struct Case {
        const char *light_tag;
        int slot;  // -1: none
    } cases[] = {
        {"<light id=\"7\">", 7},  {"<light id=\"0\">", 0},   {"<light id=\"8\">", -1},
        {"<light id=\"-1\">", -1}, {"<light>", -1},          {"<light id=\"2x\">", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.light_tag);
        // Light 1 comes first with a valid id. The case's tag then carries diffuse 9,8,7, and its
        // middle value 8 shows which slot it reached.
        std::string text = std::string("<lighting><lights count=\"1\"><light id=\"1\"><on>1</on></light>") +
                           c.light_tag + "<on>1</on><diffuse>9,8,7</diffuse></light></lights></lighting>";
        // A light whose id is 8, -1, missing or 2x selects no slot, yet the read still returns 1.
        ASSERT_EQ(1, read_text(text));
        const GlLighting *l = get_gl_lighting();
        EXPECT_EQ(1, l->lights[1].on);  // an earlier slot is kept
        for (int i = 0; i < GL_LIGHT_SLOT_COUNT; ++i) {
            if (i == 1) continue;
            EXPECT_EQ(i == c.slot ? 1 : 0, l->lights[i].on) << "slot " << i;
            EXPECT_EQ(i == c.slot ? 8 : 0, l->lights[i].diffuse[1]) << "slot " << i;
        }
    }
}

TEST(GlLights, FieldsTakeWhatTheyNeedAndUnreadableTextsLeaveTheLightsOff) {
    // Extra numbers are ignored, missing ones stay 0, numbers may be split by
    // commas, tabs and line ends, and colours are bytes.
    ASSERT_EQ(1, read_text("<lighting><material_specular>1 2 3 4</material_specular><lights>"
                           "<light id=\"3\"><on>1</on><position>1.5,\t2.5\r\n</position>"
                           "<ambiant>300 -4 20</ambiant></light></lights></lighting>"));
    const LightRecord &light = get_gl_lighting()->lights[3];
    EXPECT_EQ(3, get_gl_lighting()->material_specular[2]);
    EXPECT_DOUBLE_EQ(2.5, light.position[1]);
    EXPECT_EQ(0.0, light.position[2]);
    EXPECT_EQ(255, light.ambient[0]);
    EXPECT_EQ(0, light.ambient[1]);

    // A text cut short, a NaN or overflowing position, a word where a number is needed, an empty
    // text and a non-XML text are each refused.
    const char *unreadable[] = {
        "<lighting><shininess>56</shininess><lights><light id=\"0\"><on>1</on></light>",  // cut short
        "<lighting><shininess>56</shininess><light id=\"0\"><on>1</on><position>nan 0 0</position></light></lighting>",
        "<lighting><shininess>56</shininess><light id=\"0\"><on>1</on><position>1e999 0 0</position></light></lighting>",
        "<lighting><light id=\"0\"><on>yes</on></light></lighting>",
        "",
        "not xml at all",
    };
    for (const char *text : unreadable) {
        SCOPED_TRACE(text);
        // The shipped file is read first, so a cleared record can only come from the refused text.
        ASSERT_EQ(1, read_text(shipped_lights()));
        EXPECT_EQ(0, read_text(text));
        EXPECT_TRUE(all_cleared());
    }
    // A null text is refused even with a positive length.
    EXPECT_EQ(0, read_gl_lights(nullptr, 10));
    EXPECT_TRUE(all_cleared());
}

}  // namespace
