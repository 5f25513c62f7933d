// libFuzzer target of the document reader: any bytes are refused or load to a
// document whose saved text reads back to itself; and bytes the figure
// section's scan takes as plain are what expat gives for that section.
// Seed it with a copy of tests/data/documents/ (libFuzzer adds to its corpus).
#include "support/fuzz_document_xml.h"

#include "core/document/plain_cdata.h"

#include <expat.h>

#include <stdint.h>
#include <stdlib.h>

#include <string>

static void append_text(void *data, const XML_Char *text, int length) {
    static_cast<std::string *>(data)->append(text, (size_t)length);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (fuzz_document_xml_once(data, size) < 0) abort();
    const std::string content(reinterpret_cast<const char *>(data), size);
    const std::string text = content + "]]></a>";
    const int plain_length = measure_plain_cdata(text.data(), (int)text.size(), nullptr);
    if (plain_length < 0 || (size_t)plain_length != content.size()) return 0;
    std::string plain((size_t)plain_length, '\0');
    plain.resize((size_t)copy_plain_cdata(text.data(), plain_length, &plain[0]));
    const std::string document = "<a><![CDATA[" + text;
    std::string given;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &given);
    XML_SetCharacterDataHandler(parser, append_text);
    const bool parsed = XML_Parse(parser, document.data(), (int)document.size(), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!parsed || given != plain) abort();
    return 0;
}
