// The figure text with its view text as the figure's text services.
#include "core/document/figure_text_hooks.h"

#include "core/document/view_text.h"
#include "core/model/figure_services.h"
#include "core/tools/figure_tool_hooks.h"

static const FigureTextHooks FIGURE_TEXT_HOOKS = {write_figure_buffer, read_figure_buffer,
                                                  replace_figure_from_buffer};

void install_figure_text_hooks(void) { set_figure_text_hooks(&FIGURE_TEXT_HOOKS); }

void install_figure_services(void) {
    install_figure_tool_hooks();
    install_figure_text_hooks();
}
