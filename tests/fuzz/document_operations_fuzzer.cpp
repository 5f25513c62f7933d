// libFuzzer target of a document worked as a user works it: the bytes are a
// run of operations on the page (fuzz_document_operations_once). Seed it with
// a copy of tests/data/fuzz/document_operations/; FUZZ_VERBOSE=1 lists the
// tools by their index in the run's bytes.
#include "support/fuzz_worked_documents.h"

#include <fstream>
#include <sstream>

namespace {
std::vector<int> tools;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    CoreApplication *application = create_core_application();
    std::ifstream file(SOURCE_DIR "/resources/languages/strings_en_US.xml", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    const std::string xml = text.str();
    if (!application || load_ui_strings(application, xml.data(), (int)xml.size()) != 1) abort();
    set_core_application(application);
    tools = toolbar_tools();
    if (tools.empty()) abort();
    if (getenv("FUZZ_VERBOSE"))
        for (size_t i = 0; i < tools.size(); ++i) fprintf(stderr, "%zu: %s\n", i, get_tool_name(tools[i]));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (fuzz_document_operations_once(tools, data, size) < 0) abort();
    return 0;
}
