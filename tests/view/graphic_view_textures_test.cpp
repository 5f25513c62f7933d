// The page view's texture table, upload rules and cache.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "core/render/texture_slots.h"
#include "tests/view/view_fixture.h"

TEST(TextureTable, EverySlotButTheEmptyOneHoldsAPicture) {
    ViewFixture f;
    ASSERT_TRUE(f.view->isValid());
    EXPECT_TRUE(f.exposed);
    EXPECT_TRUE(f.active);
    const unsigned int *table = f.view->textureTable();
    ASSERT_NE(nullptr, table);
    f.view->makeCurrent();
    for (int slot = 0; slot < TEXTURE_SLOT_COUNT; ++slot) {
        SCOPED_TRACE(slot);
        if (slot == TEXTURE_UNUSED_40) {
            EXPECT_EQ(0u, table[slot]);
            continue;
        }
        ASSERT_NE(0u, table[slot]);
        glBindTexture(GL_TEXTURE_2D, table[slot]);
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_GE(width, 16);
        EXPECT_EQ(0, width & (width - 1));
        EXPECT_EQ(0, height & (height - 1));
    }
    f.view->doneCurrent();
}
