// The tool machine and the pointer engine as the figure's tool services
// (figure_services.h).
#pragma once

// Installs them; see install_figure_services (figure_text_hooks.h), which a
// program calls before it makes its first figure.
void install_figure_tool_hooks(void);
