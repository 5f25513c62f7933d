// The whole text a document saves to, as a file would hold it.
#pragma once

#include "core/base/core_memory.h"
#include "core/document/core_document.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"

#include <gtest/gtest.h>
#include <string>

inline std::string saved_document_xml(CoreDocument *document) {
    int length = 0;
    char *text = nullptr;
    EXPECT_EQ(1, save_document_xml(document, &length, &text, 0, 0, 0));
    std::string xml(text ? text : "", (size_t)length);
    release_block(text);
    return xml;
}

// A new document read from the text the document saves to; none when that
// text does not read.
inline CoreDocument *reopened_document(CoreDocument *document) {
    const std::string xml = saved_document_xml(document);
    CoreDocument *reopened = create_document();
    if (reopened && load_document_xml(reopened, (int)xml.size(), xml.data()) == 1) return reopened;
    free_document(reopened);
    return nullptr;
}
