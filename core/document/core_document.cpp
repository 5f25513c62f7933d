// The document record: creation from the built-in templates, release, the
// services and notices its figure calls, and the palette style of an object
// class (see core_document.h).
#include "core/document/core_document.h"

#include "core/document/core_application.h"
#include "core/base/core_arrays.h"
#include "core/document/document_scripts.h"
#include "core/document/figure_text_hooks.h"
#include "core/document/media_store.h"
#include "core/document/pages.h"
#include "core/document/string_tables.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/base/core_clock.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/object_styles.h"
#include "core/model/selection_attributes.h"
#include "core/document/model3d.h"
#include "core/document/model_placement.h"
#include "core/document/view_projection.h"

#include <math.h>
#include <stdint.h>
#include <string.h>
#include <time.h>

#include <algorithm>

// Every new document gets this as its redraw interval in create_document; applying a template
// later does not change it.
static const double DEFAULT_REDRAW_INTERVAL = 100;  // ms
// Below this cross product (in pixels) the image's quadrilateral has no area
// to find a point in, and the whole image counts as opaque.
static const double DEGENERATE_QUAD_CROSS = 10;

// ---------------------------------------------------------------------------
// Templates.

static const TemplatePaletteEntry DEFAULT_PALETTE[STYLE_KIND_COUNT] = {
    {8, 2, {0.8, 0.2, 0.2, 1}, 0, {0.8, 0.2, 0.2, 0.5}},     // point
    {0, 2, {0, 0, 1, 1}, 0, {0, 0, 0, 0}},                   // line
    {0, 2, {0.2, 0.8, 0.2, 1}, 0, {0, 0, 0, 0}},             // vector
    {0, 2, {0, 0.5, 0, 1}, 1, {0, 0.5, 0, 0.1}},             // circle
    {0, 2, {0.2, 0.8, 0.2, 1}, 0, {0, 0.5, 0, 0.1}},         // arccircle
    {0, 2, {1, 0.1, 0.1, 1}, 1, {1, 0.1, 0.1, 0.2}},         // polygon
    {0, 2, {0.8, 0.2, 0.2, 1}, 0, {0, 0, 0, 0}},             // locus
    {0, 2, {0.2, 0.2, 0.8, 1}, 1, {0.2, 0.2, 0.8, 0.1}},     // conic
    {0, 2, {0, 0, 0, 1}, 0, {1, 1, 1, 1}},                   // text
    {0, 2, {0, 0, 0, 1}, 1, {1, 1, 1, 1}},                   // textzone
    {0, 2, {0.8, 0.2, 0.2, 1}, 1, {0.8, 0.2, 0.2, 0.5}},     // button
    {0, 2, {0.8, 0.2, 0.2, 1}, 1, {0, 0.5, 1, 1}},           // prism
    {0, 2, {0.8, 0.2, 0.2, 1}, 1, {0.2, 0.2, 0.8, 1}},       // pyramid
    {0, 2, {0.8, 0.8, 0.8, 1}, 1, {1, 0.5, 0, 1}},           // regularpolyhedron
    {0, 2, {0.55, 0.55, 0.55, 1}, 1, {1, 1, 0.5, 1}},        // net
    {0, 2, {0.8, 0.2, 0.2, 1}, 1, {1, 1, 0, 1}},             // cylinder
    {0, 2, {0.8, 0.2, 0.2, 1}, 1, {1, 0, 1, 1}},             // cone
    {0, 2, {0.8, 0.2, 0.2, 1}, 1, {0, 1, 0, 1}},             // sphere
    {0, 2, {0.5, 0.5, 0.5, 1}, 1, {0.8, 0.8, 0.8, 1}},       // model3
    {0, 2, {0.7, 0.7, 0.7, 1}, 1, {0.92, 0.92, 0.92, 1}},    // slider
    {0, 2, {0, 0, 0, 1}, 0, {1, 1, 1, 1}},                   // qcm
    {0, 2, {0.8, 0.8, 0.8, 1}, 1, {1, 0.5, 0, 1}},           // facet
    {0, 2, {0, 0, 0, 1}, 0, {1, 1, 1, 1}},                   // media
    {0, 2, {0, 1, 0, 0}, 0, {0, 1, 0, 1}},                   // group
};

// Indexed by the template number that apply_document_template checks against the range
// TEMPLATE_CREATOR to TEMPLATE_PLAYER. The player row has no palette, so applying it keeps
// whatever palette styles the document already holds.
static const DocumentTemplate TEMPLATES[2] = {
    {"default_document", 0, 21.0, 14.85, 0, "Arial", 18, 3, DEFAULT_PALETTE},  // creator
    {nullptr, 0, 21.0, 14.85, 1, "Arial", 18, 1, nullptr},                     // player
};

// Copies the template's styles field by field into the document's palette. The template palette
// must hold STYLE_KIND_COUNT rows, in the same style-kind order as document->style_palette.
static void apply_palette(CoreDocument *document, const TemplatePaletteEntry *palette) {
    for (int i = 0; i < STYLE_KIND_COUNT; ++i) {
        StylePaletteEntry *entry = &document->style_palette[i];
        entry->point_shape = palette[i].point_shape;
        entry->pen_size = palette[i].pen_size;
        memcpy(entry->pen_color, palette[i].pen_color, sizeof entry->pen_color);
        entry->filled = palette[i].filled;
        memcpy(entry->fill_color, palette[i].fill_color, sizeof entry->fill_color);
    }
}

// One shared background layer, named from the string table.
static int make_background_layer(CoreDocument *document) {
    // All layers are dropped first, so the new background is the only layer and sits at index 0,
    // where make_template_pages looks for it.
    clear_document_layers(document);
    if (!add_document_layer(document, new_document_layer_id(document))) return 0;
    DocumentLayer *background = static_cast<DocumentLayer *>(get_ptr_array_item(document->layers, 0));
    background->shared = 1;
    // A missing string leaves the layer unnamed and still succeeds; only a failed copy of a found
    // name fails.
    const char *name = lookup_string(document->string_table, "background_default_name");
    if (name && !(background->name = duplicate_text(name))) return 0;
    return 1;
}

// Rebuilds the pages from nothing. Each page is added after the current one and becomes current,
// so the pages come out in order, each named from the table's pattern and showing the shared
// background layer; at the end set_current_page is called with 1.
static int make_template_pages(CoreDocument *document, const DocumentTemplate *model) {
    clear_pages(document);
    const DocumentLayer *background = static_cast<DocumentLayer *>(get_ptr_array_item(document->layers, 0));
    const char *pattern = lookup_string(document->string_table, "page_new_name");
    for (int i = 0; i < model->page_count; ++i) {
        char *name = make_unique_page_name(document, pattern);
        // Without a pattern, a missing name is accepted and the page stays unnamed; with a
        // pattern, no name means the copy failed. The name is released here because no page has
        // taken it yet.
        if ((pattern && !name) || !add_page_after_current(document)) {
            release_block(name);
            return 0;
        }
        // The page just added is the current one, and it takes ownership of the name from here on.
        Page *page = get_current_page_record(document);
        page->name = name;
        // A failure from here on returns with the pages made so far still in the document.
        if (background && !add_page_layer(document, background->id)) return 0;
        if (model->lock_view_angles) {
            page->azimuth_locked = 1;
            page->elevation_locked = 1;
        }
    }
    return set_current_page(document, 1, 0);
}

// Order matters: layers are made before pages, because every page adds the background layer at
// index 0. The undo history and both modified flags are cleared last, so the template itself
// counts as no edit. A failure partway leaves the steps already applied in place.
int apply_document_template(int index, CoreDocument *document) {
    if (!document || !document->figure || index < TEMPLATE_CREATOR || index > TEMPLATE_PLAYER) return 0;
    const DocumentTemplate *model = &TEMPLATES[index];
    document->page_width = model->page_width;
    document->page_height = model->page_height;
    if (model->palette) apply_palette(document, model->palette);

    // The new font is copied before the old one is released, so a failed copy keeps the old font
    // name.
    char *font = duplicate_text(model->font_name);
    if (!font) return 0;
    release_block(document->default_font_name);
    document->default_font_name = font;
    document->default_font_size = model->font_size;
    // A template brings no tool bars of its own; the old ones are released
    // rather than dropped.
    free_toolbar_layout(document->toolbar_layout);
    document->toolbar_layout = nullptr;

    if (!make_background_layer(document) || !make_template_pages(document, model)) return 0;

    document->changes |= CHANGE_CONTENT;
    document->animated = model->animated ? 1 : 0;
    // The figure's animation and timer modes follow the template's animated flag, which overrides
    // the modes set_starting_modes gave the figure.
    set_figure_animation_mode(document->figure, document->animated);
    set_figure_timer_mode(document->figure, document->animated);
    // Without this, undo could step back into the document as it was before the template.
    clear_undo_history(document->undo_history);
    document->modified = 0;
    document->settings_modified = 0;
    return 1;
}

// Applies the player template, with a single page and no palette, to an existing document.
int init_document_from_template(CoreDocument *document) {
    return apply_document_template(TEMPLATE_PLAYER, document);
}

// ---------------------------------------------------------------------------
// Palette style of an object class.

struct ClassStyleRow {
    int object_class;
    int style_kind;
};

// Maps an object class to its palette style kind, where -1 means the class takes no palette style.
// Classes absent from the table also get -1. If a class appeared twice, the later row would win
// when the index is built.
static const ClassStyleRow class_style_kind_table[] = {
    {36, -1}, {37, -1}, {38, -1}, {63, -1}, {79, -1}, {80, -1},
    {1, STYLE_KIND_POINT}, {2, STYLE_KIND_POINT}, {3, STYLE_KIND_POINT}, {5, STYLE_KIND_POINT},
    {6, STYLE_KIND_POINT}, {7, STYLE_KIND_POINT}, {8, STYLE_KIND_POINT}, {9, STYLE_KIND_POINT},
    {10, STYLE_KIND_LINE}, {11, STYLE_KIND_LINE}, {12, STYLE_KIND_LINE}, {13, STYLE_KIND_LINE},
    {14, STYLE_KIND_LINE}, {16, STYLE_KIND_LINE},
    {17, STYLE_KIND_VECTOR}, {18, STYLE_KIND_VECTOR}, {19, STYLE_KIND_VECTOR},
    {20, STYLE_KIND_CIRCLE}, {21, STYLE_KIND_CIRCLE}, {22, STYLE_KIND_CIRCLE}, {24, STYLE_KIND_CIRCLE},
    {23, STYLE_KIND_ARCCIRCLE}, {25, STYLE_KIND_ARCCIRCLE},
    {15, STYLE_KIND_POLYGON}, {26, STYLE_KIND_POLYGON}, {27, STYLE_KIND_POLYGON},
    {28, STYLE_KIND_POLYGON}, {78, STYLE_KIND_POLYGON},
    {29, STYLE_KIND_LOCUS}, {30, STYLE_KIND_LOCUS},
    {31, STYLE_KIND_CONIC}, {32, STYLE_KIND_CONIC}, {33, STYLE_KIND_CONIC}, {34, STYLE_KIND_CONIC},
    {39, STYLE_KIND_TEXT}, {41, STYLE_KIND_TEXT},
    {40, STYLE_KIND_TEXTZONE},
    {42, STYLE_KIND_BUTTON}, {43, STYLE_KIND_BUTTON},
    {45, STYLE_KIND_PRISM}, {46, STYLE_KIND_PRISM},
    {47, STYLE_KIND_PYRAMID}, {48, STYLE_KIND_PYRAMID},
    {49, STYLE_KIND_REGULARPOLYHEDRON}, {50, STYLE_KIND_REGULARPOLYHEDRON},
    {58, STYLE_KIND_NET}, {59, STYLE_KIND_NET},
    {51, STYLE_KIND_CYLINDER}, {52, STYLE_KIND_CYLINDER},
    {53, STYLE_KIND_CONE}, {54, STYLE_KIND_CONE},
    {55, STYLE_KIND_SPHERE}, {56, STYLE_KIND_SPHERE},
    {75, STYLE_KIND_MODEL3}, {76, STYLE_KIND_MODEL3}, {77, STYLE_KIND_MODEL3},
    {44, STYLE_KIND_SLIDER},
    {81, STYLE_KIND_QCM},
    {60, STYLE_KIND_FACET}, {61, STYLE_KIND_FACET}, {62, STYLE_KIND_FACET},
    {65, STYLE_KIND_MEDIA}, {66, STYLE_KIND_MEDIA}, {67, STYLE_KIND_MEDIA},
    {57, STYLE_KIND_GROUP},
};

// The palette style of every class 0..CLASS_STYLE_LIMIT-1, -1 for none,
// gathered once.
enum { CLASS_STYLE_LIMIT = 128 };
struct ClassStyleIndex {
    int style_kind[CLASS_STYLE_LIMIT];
};

// The lookup array is built once, on the first call, by the static's initializer, and then reused.
// For example, class 43 gives STYLE_KIND_BUTTON, class 36 gives -1, and class 200 is outside
// 0..127 and gives -1.
int get_class_style_kind(int object_class) {
    static const ClassStyleIndex index = [] {
        ClassStyleIndex built;
        for (int &kind : built.style_kind) kind = -1;
        for (const ClassStyleRow &row : class_style_kind_table)
            if (row.object_class >= 0 && row.object_class < CLASS_STYLE_LIMIT)
                built.style_kind[row.object_class] = row.style_kind;
        return built;
    }();
    return object_class >= 0 && object_class < CLASS_STYLE_LIMIT ? index.style_kind[object_class] : -1;
}

// ---------------------------------------------------------------------------
// The figure's services (slots 0..7) and notices (slots 8..15).

static CoreDocument *document_of(Figure *figure) { return figure ? figure->document : nullptr; }

// The text is released even when the figure has no document; the return value only tells the
// figure whether one is attached.
static int free_figure_string(Figure *figure, char *text) {
    release_block(text);
    return document_of(figure) ? 1 : 0;
}

static int get_class_default_style(Figure *figure, int object_class, StyleAttributes *style) {
    CoreDocument *document = document_of(figure);
    if (!document || !style) return 0;
    const int kind = get_class_style_kind(object_class);
    // A class without a palette kind leaves the style untouched and reports 0.
    if (kind < 0) return 0;
    const StylePaletteEntry *entry = &document->style_palette[kind];
    zero_block(sizeof *style, style);
    // Point shapes outside 1..8 become 0. For example, the default point row's 8 is kept, while
    // every other row's 0 stays 0.
    style->point_shape = entry->point_shape >= 1 && entry->point_shape <= 8 ? entry->point_shape : 0;
    memcpy(style->pen_color, entry->pen_color, sizeof style->pen_color);
    style->pen_size = entry->pen_size;
    style->filled = entry->filled;
    memcpy(style->fill_color, entry->fill_color, sizeof style->fill_color);
    return 1;
}

static int get_document_default_font(Figure *figure, const char **out_name, double *out_size) {
    CoreDocument *document = document_of(figure);
    if (!document || !out_name || !out_size) return 0;
    *out_name = document->default_font_name;
    *out_size = document->default_font_size;
    return 1;
}

static double clamp_unit(double value) { return value < 0 ? 0 : value > 1 ? 1 : value; }

// The corners are four x,y pairs. The image is treated as the parallelogram spanned from corner 0
// toward corner 1 (u) and corner 3 (v), and the third corner is not read. Cramer's rule solves
// point = corner0 + u·U + v·V. For corners (0,0), (100,0), (100,50), (0,50) and the point (25,10):
// g = 5000, u = 1250/5000 = 0.25, v = 1000/5000 = 0.2.
static int hit_test_image_quad(Figure *figure, const char *media_key, int value_count, const double *corners,
                               const Point2D *point) {
    CoreDocument *document = document_of(figure);
    if (!document) return 0;
    // With no image tester installed, every point counts as hitting the image.
    if (!document->image_hit_test) return 1;
    if (value_count != 8 || !corners || !point) return 0;
    const double ux = corners[2] - corners[0], uy = corners[3] - corners[1];
    const double vx = corners[6] - corners[0], vy = corners[7] - corners[1];
    const double g = ux * vy - uy * vx;
    // This compares |g| < 10 without a square root. A sliver of an image returns 1, as if opaque.
    if (g * g < DEGENERATE_QUAD_CROSS * DEGENERATE_QUAD_CROSS) return 1;
    const double px = point->x - corners[0], py = point->y - corners[1];
    const double u = (px * vy - py * vx) / g;
    const double v = -(px * uy - py * ux) / g;
    // The coordinates are clamped to 0..1, so a point outside the quad is tested against the
    // nearest edge of the image.
    if (!isfinite(u) || !isfinite(v)) return 0;
    return document->image_hit_test(document, media_key, clamp_unit(u), clamp_unit(v));
}

// The corner values are regrouped into four 2D points for the model hit test. The hit distance
// along the ray from ray_near to ray_far comes back through out_parameter.
static int pick_model_media(Figure *figure, const char *media_key, int value_count, const double *corners,
                            double scale, const Point3D *ray_near, const Point3D *ray_far,
                            double *out_parameter) {
    CoreDocument *document = document_of(figure);
    if (!document || value_count != 8 || !corners || !ray_near || !ray_far || !out_parameter) return 0;
    const Point2D quad[4] = {{corners[0], corners[1]}, {corners[2], corners[3]},
                             {corners[4], corners[5]}, {corners[6], corners[7]}};
    // Any entry but a model entry, or none, is tested as the placeholder model.
    const Model3D *model = get_media_model(document, media_key);
    // Picked as it is drawn: a flat object still shows its faces.
    if (scale == 0) scale = MODEL_FLAT_HEIGHT;
    return hit_test_model3d(model, ray_near, out_parameter, scale, ray_far, quad);
}

// Screen y counts down from the top, and the projection's y counts up. For example, with a figure
// 600 pixels high, pixel (10, 0) becomes (10.5, 599.5). Note that the far point goes before the
// near one in this call.
static int screen_to_space(Figure *figure, int x, int y, Point3D *out_near, Point3D *out_far) {
    if (!document_of(figure) || !out_near || !out_far) return 0;
    // The projection counts y upwards from the bottom of the view. The ray
    // passes through the pixel's centre: the figure truncates the point where
    // it meets the page back to a whole pixel, and a ray through the corner
    // would land a rounding error short of it.
    return unproject_gl_point(x + 0.5, (double)figure->height - y - 0.5, figure, out_far, out_near);
}

static int space_to_screen(Figure *figure, double x, double y, double *out_x, double *out_y) {
    if (!document_of(figure)) return 0;
    return project_gl_point(figure, out_x, out_y, x, y);
}

// Serves four notice slots; each of them marks the document as modified.
static int on_figure_changed(Figure *figure) {
    CoreDocument *document = document_of(figure);
    if (!document) return 0;
    document->modified = 1;
    return 1;
}

// The action is queued on the document's pending host actions, which free_document releases as
// action scripts.
static int on_figure_host_action(Figure *figure, const char *event, const char *command, const char *arguments) {
    CoreDocument *document = document_of(figure);
    if (!document) return 0;
    return add_pending_host_action(document, event, command, arguments);
}

static int on_figure_quiet_notice(Figure *figure) { return document_of(figure) ? 1 : 0; }

// An edit that a click ends has just been committed as a step of its own; what
// the rest of the click does (a new text made and edited next, above all) is
// the next step, which the release or the next edit's end commits.
static int on_figure_text_edit_ends(Figure *figure) {
    CoreDocument *document = document_of(figure);
    if (!document) return 0;
    // A new text left empty is deleted after its edit's step was taken: that
    // step now undoes nothing.
    drop_idle_undo_step(document);
    // While a pointer release is running, this opens a fresh undo point, so the rest of the
    // click's changes form the next undo step.
    if (document->pointer_release_running && !has_open_undo_point(document)) begin_undo_point(document, 0);
    return 1;
}

// The order must follow the fields of FigureServiceCallbacks. Slot 3 is left empty.
static const FigureServiceCallbacks DOCUMENT_SERVICES = {
    free_figure_string, get_class_default_style, get_document_default_font, nullptr,
    hit_test_image_quad, pick_model_media,       screen_to_space,           space_to_screen};

// Slots 0 to 3 report changes, slot 4 queues host actions, slot 6 ends text edits, and slots 5 and
// 7 only confirm that a document is attached.
static const FigureNotifyCallbacks DOCUMENT_NOTICES = {
    on_figure_changed,     on_figure_changed,      on_figure_changed,      on_figure_changed,
    on_figure_host_action, on_figure_quiet_notice, on_figure_text_edit_ends, on_figure_quiet_notice};

// ---------------------------------------------------------------------------
// Lifecycle.

static void set_starting_modes(Figure *figure) {
    // These are the modes every new figure starts with, set before any template is applied.
    figure->view_3d = 1;
    set_figure_scale(figure, 1.0);
    set_figure_animation_mode(figure, 0);
    set_figure_timer_mode(figure, 0);
    set_figure_pickinterior_mode(figure, PICK_INTERIOR_TOP);
    set_figure_pickhollow_mode(figure, 1);
    set_figure_freerotation_mode(figure, 1);
    set_figure_blockmagnetization_mode(figure, 1);
    set_figure_displaytooltip_mode(figure, 1);
    set_figure_selectionrect_mode(figure, 1);
    set_figure_dragfigure_mode(figure, 0);
    set_figure_edittext_oneclick_mode(figure, 0);
    set_figure_uncheck_qcmbutton_onclick_mode(figure, 0);
    set_figure_move_lock_active_mode(figure, 1);
    set_figure_edit_lock_active_mode(figure, 1);
    figure->modes.player_restrictions = 0;
    figure->modes.text_editing = 1;
}

// The figure services are installed before the figure is created, and the figure is linked to its
// document before the callbacks, so any notice can find the document. Each failure goes through
// free_document; the zeroed block leaves every member not yet made as none.
CoreDocument *create_document(void) {
    CoreDocument *document = static_cast<CoreDocument *>(alloc_zeroed_block(sizeof(CoreDocument)));
    if (!document) return nullptr;
    // The figure reaches its tool machine and figure text through these.
    install_figure_services();
    document->figure = create_figure();
    // A figure without its object list or tool record is no figure.
    if (!document->figure || !document->figure->objects || !document->figure->tool_state) {
        free_document(document);
        return nullptr;
    }
    document->figure->document = document;
    set_starting_modes(document->figure);
    set_figure_service_callbacks(&DOCUMENT_SERVICES, document->figure);
    set_figure_notify_callbacks(&DOCUMENT_NOTICES, document->figure);

    // A score maximum of -1 marks the document as having no score maximum yet.
    document->score_max = -1;
    document->redraw_interval = DEFAULT_REDRAW_INTERVAL;
    document->layers = create_ptr_array(1);
    document->pages = create_ptr_array(1);
    document->undo_history = create_undo_history();
    // The document's table falls back on the UI strings of the process-wide application. With no
    // application installed, it has no fallback, and lookups such as the background layer name may
    // find nothing.
    document->string_table = create_string_table(get_application_ui_strings(get_core_application()), 1);
    if (!document->layers || !document->pages || !document->undo_history || !document->string_table ||
        !apply_document_template(TEMPLATE_CREATOR, document)) {
        free_document(document);
        return nullptr;
    }

    document->tooltips_enabled = 1;
    document->undo_enabled = 1;
    document->pages_browser_enabled = 0;
    document->blocks_realistic = 1;
    document->player_mode = 0;
    document->animated = 0;
    document->key_undo_open = 0;
    document->press_left_point_unchanged = 0;
    document->key_point_unchanged = 0;
    // The selection attributes are made last, after the template has filled the figure and the
    // document.
    document->selection_attributes = create_selection_attributes(document->figure);
    if (!document->selection_attributes) {
        free_document(document);
        return nullptr;
    }
    return document;
}

// The figure is freed last. Its link back to the document is cut first, so the notices sent while
// it is freed return 0 instead of marking a document that is being torn down. The record is zeroed
// before it is released.
int free_document(CoreDocument *document) {
    if (!document) return 0;
    if (document->selection_attributes) {
        clear_selection_attributes(document->selection_attributes);
        release_block(document->selection_attributes);
    }
    release_block(document->uid);
    release_block(document->default_font_name);
    free_toolbar_layout(document->toolbar_layout);
    free_string_table(&document->string_table);
    // Queued host actions are taken from the front and each one is freed as an action script.
    while (get_ptr_array_count(document->pending_host_actions) > 0)
        free_action_script(static_cast<ActionScript *>(pop_front_ptr_array(document->pending_host_actions)));
    free_ptr_array(document->pending_host_actions);
    clear_document_layers(document);
    free_ptr_array(document->layers);
    clear_pages(document);
    free_ptr_array(document->pages);
    free_undo_history(&document->undo_history);
    free_document_media(document);
    release_block(document->title);
    release_block(document->description);
    release_block(document->keywords);
    free_string_list(&document->stored_copy);
    release_block(document->grid_override);
    if (document->figure) {
        // The figure's notices while it is freed find no document to mark.
        document->figure->document = nullptr;
        free_figure(&document->figure);
    }
    zero_block(sizeof *document, document);
    release_block(document);
    return 1;
}

Figure *get_document_figure(CoreDocument *document) { return document ? document->figure : nullptr; }

// A clock_start of 0 means no clock is running, and the elapsed time resets to 0. Otherwise the
// seconds since the last reading are added, and that reading becomes the new start. For example,
// with start 1000, now 1030 and elapsed 50, the elapsed time becomes 80 and the start becomes
// 1030.
int update_document_elapsed_time(CoreDocument *document) {
    if (!document) return 0;
    if (document->clock_start == 0) {
        document->elapsed_seconds = 0;
        return 1;
    }
    const int64_t now = (int64_t)get_core_time_seconds();
    // A file may give any elapsed time: the sum stops at the limit rather
    // than wrap round to a time of the other sign.
    // The calendar clock set back takes nothing off the time counted: the
    // time counts on from the new reading.
    const int64_t added = now > document->clock_start ? now - document->clock_start : 0;
    int64_t sum = 0;
    // On overflow the sum stays at INT64_MAX when time was added, or at INT64_MIN otherwise.
    if (__builtin_add_overflow(document->elapsed_seconds, added, &sum)) sum = added > 0 ? INT64_MAX : INT64_MIN;
    document->elapsed_seconds = sum;
    document->clock_start = now;
    return 1;
}
