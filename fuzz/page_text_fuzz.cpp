// Fuzzes the reading of a page file (byte-order mark, UTF-8, line feeds) and
// where its markup starts, against the step-by-step reference model.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/document.h"
#include "tests/support/reference_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileBuffer file;
    file.assign(data, size);
    PageText info;
    prepare_page_text(file, &info);
    std::string prepared(reinterpret_cast<const char*>(file.data()), size_t(file.size()));
    std::string expected = reference_page_text(std::string(reinterpret_cast<const char*>(data), size));
    if (prepared != expected || file.position() != 0) std::abort();
    if (markup_start(file) != reference_markup_start(expected)) std::abort();
    for (const PageReplacement& r : info.replaced)
        if (r.offset < 0 || r.offset >= file.size()) std::abort();
    return 0;
}
