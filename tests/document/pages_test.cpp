#include "core/document/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/tool_settings.h"
#include "core/document/pages.h"
#include "core/model/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_tools.h"

#include <gtest/gtest.h>

namespace {

Page *PageAt(CoreDocument *document, int index) {
    return static_cast<Page *>(get_ptr_array_item(document->pages, index));
}

}  // namespace

TEST(Pages, UniqueNamesTakeTheFirstFreeNumber) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    const char *names[] = {"Page 1", "Page 3", nullptr};
    for (int i = 0; i < 3; ++i) {
        release_block(PageAt(document, i)->name);
        PageAt(document, i)->name = names[i] ? duplicate_string(names[i]) : nullptr;
    }
    struct Case {
        const char *pattern;
        const char *name;
    } cases[] = {
        {"Page %1", "Page 2"}, {"%1", "1"}, {"Page %1 of %1", "Page 1 of 1"}, {"Page 1", "Page 1"}, {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        char *name = make_unique_page_name(document, c.pattern);
        EXPECT_STREQ(c.name, name);
        release_block(name);
    }
    EXPECT_EQ(nullptr, make_unique_page_name(document, nullptr));
    free_document(document);
}

TEST(Pages, MakingAPageCurrentShowsItsLayers) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    EXPECT_EQ(0, set_current_page(document, 0, 0));
    EXPECT_EQ(0, set_current_page(document, 4, 0));
    EXPECT_EQ(1, document->current_page);

    ToolSettings settings = {};
    ASSERT_EQ(1, select_figure_tool(figure, 32, &settings));  // the fill-colour tool needs the style palette
    document->changes = 0;
    ASSERT_EQ(1, set_current_page(document, 3, 0));
    EXPECT_EQ(3, document->current_page);
    EXPECT_EQ(0x2eu, document->changes);
    EXPECT_EQ(POINTER_TOOL, figure->current_tool);
    int active = 0;
    ASSERT_EQ(1, get_active_layer(figure, &active));
    EXPECT_EQ(PageAt(document, 2)->own_layer_id, active);
    ASSERT_EQ(2, figure->layer_count);
    // The background first, then the page's own layer, both pickable.
    EXPECT_EQ(1, figure->layers[0].id);
    EXPECT_EQ(LAYER_PICKABLE | LAYER_DRAWABLE, figure->layers[0].flags & (LAYER_PICKABLE | LAYER_DRAWABLE));
    EXPECT_EQ(active, figure->layers[1].id);

    PageAt(document, 1)->style_palette_shown = 1;
    PageAt(document, 1)->grid.spacing = -1;
    ASSERT_EQ(1, select_figure_tool(figure, 32, &settings));
    ASSERT_EQ(1, set_current_page(document, 2, 0));
    EXPECT_EQ(32, figure->current_tool) << "a page with the palette keeps the palette tools";
    EXPECT_EQ(0.5, figure->grid_step);
    free_document(document);
}

TEST(Pages, NewPagesComeRightAfterTheCurrentOneWithTheirOwnLayer) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    Page *first = PageAt(document, 0);
    Page *second = PageAt(document, 1);
    ASSERT_EQ(1, set_current_page(document, 1, 0));
    ASSERT_EQ(1, add_page_after_current(document));
    EXPECT_EQ(4, get_page_count(document));
    EXPECT_EQ(2, document->current_page);
    EXPECT_EQ(first, PageAt(document, 0));
    EXPECT_EQ(second, PageAt(document, 2));
    Page *added = PageAt(document, 1);
    EXPECT_EQ(5, added->own_layer_id) << "the smallest id no layer uses";
    EXPECT_EQ(find_document_layer(document, 5), get_ptr_array_item(added->layers, 0));
    EXPECT_EQ(90.0, added->elevation);
    EXPECT_EQ(0, add_document_layer(document, 5)) << "ids are unique";
    EXPECT_EQ(0, add_document_layer(document, 0));

    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, add_page_after_current(document));
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(4, get_page_count(document));
    EXPECT_EQ(5, get_ptr_array_count(document->layers));
    free_document(document);
}
