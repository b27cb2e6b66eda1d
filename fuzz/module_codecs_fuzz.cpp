// Fuzz target: the scan of a module file for MP3 and Vorbis samples of MO3
// files, which zinbrel-check runs on every module of a magazine.
//
// Input: the module file's bytes.
#include <cstddef>
#include <cstdint>

#include "audio/module_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mo3_has_coded_samples(data, size);
    return 0;
}
