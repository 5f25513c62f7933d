// The figure text with its view text as the figure's text services
// (figure_services.h), and the one call that installs every service a figure
// reaches above its own layer.
#pragma once

void install_figure_text_hooks(void);
// Installs the tool services (figure_tool_hooks.h) and the text services.
// Every program calls it before it makes its first figure: creating a
// document does, and so do the test and benchmark programs at start-up.
void install_figure_services(void);
