// Designation texts: the words with which hints name objects ("this segment",
// "a new circle") in the user-interface language. A hint text of the
// document's string table holds a placeholder "${0...}" that is replaced by
// the text of a designation key chosen from a HoverDescription, and a
// placeholder "${varname}" replaced by its variable name.
// A designation key is "this_" (an existing object) or "a_new_" (an object
// about to be created) followed by a name: the object's finer type when the
// description has one, else the name of its ObjectClass.
#pragma once

#include "core/base/hover_record.h"

struct CoreDocument;

// The size of the one process-wide area in which format_designation_text
// builds its result, terminator included.
enum { DESIGNATION_TEXT_SIZE = 512 };

// Writes the designation key of the request into out (size bytes); 0 with out
// emptied when no key applies (a class outside 1..81) or out is too small.
int choose_designation_key(const HoverDescription *request, char *out, int size);
// The text of the request's designation key, or with a qualifier the text of
// the key "designation key:qualifier"; none when no key applies or the
// document's string table has no such text.
const char *designation_key_text(const HoverDescription *request, CoreDocument *document,
                                  const char *qualifier);
// The hint text of the request's key with its placeholders filled, in the
// process-wide area (valid until the next call); none when the request, its
// key, the table or the key's text is missing, when a "${0" has no "}" or
// when no designation text is found. A result longer than the area is cut at
// the last whole UTF-8 character that fits.
const char *format_designation_text(CoreDocument *document, const HoverDescription *request);
