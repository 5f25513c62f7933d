/*
 * Looks up the page view host through the running application object.
 */
#include "view/page_view_host.h"

#include <QCoreApplication>

// Null when no application object exists or it isn't a host.
PageViewHost *PageViewHost::instance() { return dynamic_cast<PageViewHost *>(QCoreApplication::instance()); }
