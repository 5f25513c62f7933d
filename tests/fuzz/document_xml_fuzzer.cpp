// libFuzzer target of the document reader: any bytes are refused or load to a
// document whose saved text reads back to itself; and bytes the figure
// section's scan takes as plain are what expat gives for that section.
// Seed it with a copy of tests/data/documents/ (libFuzzer adds to its corpus).
#include "support/fuzz_document_xml.h"

#include <stdint.h>
#include <stdlib.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (fuzz_document_xml_once(data, size) < 0) abort();
    const std::string content(reinterpret_cast<const char *>(data), size);
    std::string plain, given;
    if (plain_cdata_section(content, &plain, nullptr) != (int)content.size()) return 0;
    if (!expat_cdata_section(content, &given) || given != plain) abort();
    return 0;
}
