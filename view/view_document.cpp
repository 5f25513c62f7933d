/*
 * Defines the interface's virtual destructor here, giving its vtable one home.
 */
#include "view/view_document.h"

ViewDocument::~ViewDocument() = default;
