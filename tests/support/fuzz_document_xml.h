// Fuzz target of the document XML reader as a plain function: any bytes must
// neither crash nor leak, and a document that loads must write a text that
// loads again to the same text. A libFuzzer entry (built apart, under clang)
// calls it as it stands; tests/document/document_xml_fuzz_test.cpp replays the
// seed corpus under tests/data/documents/ and seeded mutations of it.
#pragma once

#include "core/document/core_document.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"
#include "core/base/core_memory.h"
#include "core/document/plain_cdata.h"

#include <expat.h>

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

// 1 when the bytes loaded, 0 when refused; -1 when what a loaded document
// wrote did not read back to the same text.
inline int fuzz_document_xml_once(const uint8_t *data, size_t size) {
    if (size > (4u << 20)) return 0;
    CoreDocument *document = create_document();
    if (!document) return 0;
    int result = load_document_xml(document, (int)size, reinterpret_cast<const char *>(data)) == 1 ? 1 : 0;
    if (result == 1) {
        char *first = nullptr, *second = nullptr;
        int first_length = 0, second_length = 0;
        CoreDocument *again = create_document();
        // The whole document when its figure can be written, else its structure.
        int whole = save_document_xml(document, &first_length, &first, 0, 1, 0) == 1;
        if (!whole && write_structure_snapshot(document, &first_length, &first) != 1) result = -1;
        if (result == 1 && again) {
            int read = whole ? load_document_xml(again, first_length, first)
                             : read_document_elements(again, first_length, first, DOCUMENT_READ_STRUCTURE);
            int written = read == 1 && (whole ? save_document_xml(again, &second_length, &second, 0, 1, 0)
                                              : write_structure_snapshot(again, &second_length, &second));
            if (!written || second_length != first_length || memcmp(first, second, (size_t)first_length) != 0)
                result = -1;
        }
        release_block(first);
        release_block(second);
        free_document(again);
    }
    free_document(document);
    return result;
}

// The figure section's scan against expat, for the tests and the fuzzer.
// What expat gives for a character-data section holding content; false when
// it refuses the section.
inline bool expat_cdata_section(const std::string &content, std::string *out) {
    const std::string document = "<a><![CDATA[" + content + "]]></a>";
    out->clear();
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, out);
    XML_SetCharacterDataHandler(parser, [](void *data, const XML_Char *text, int length) {
        static_cast<std::string *>(data)->append(text, (size_t)length);
    });
    const bool parsed = XML_Parse(parser, document.data(), (int)document.size(), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return parsed;
}

// What the scan takes as plain of content followed by the section's close,
// copied as the reader copies it: the length it measured, or -1 when it
// leaves the section to expat. *out_returns: the carriage returns it counted.
inline int plain_cdata_section(const std::string &content, std::string *out, int *out_returns) {
    const std::string text = content + "]]></a>";
    const int length = measure_plain_cdata(text.data(), (int)text.size(), out_returns);
    out->clear();
    if (length < 0) return -1;
    out->resize((size_t)length);
    out->resize((size_t)copy_plain_cdata(text.data(), length, &(*out)[0]));
    return length;
}
