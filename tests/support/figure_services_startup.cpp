// Linked into every test and benchmark program: installs the figure's tool
// and text services before any test makes a figure of its own, as creating
// a document does in the programs.
#include "core/document/figure_text_hooks.h"

namespace {
const int g_figure_services_installed = (install_figure_services(), 1);
}
