// Loops the compiler widens into vector code may be built three times on
// x86-64: for AVX-512 (the x86-64-v4 level), for AVX2 and for the baseline
// the whole program is built for, the one for the processor at hand chosen
// when the program starts. All run the same single-precision operations in
// the same order (no fused multiply-add, as everywhere), so they give the
// same bytes; only the width of the vectors differs. Elsewhere (the browser, other processors) the function is built
// once.
#pragma once

#if defined(__x86_64__) && !defined(__EMSCRIPTEN__) && (defined(__GNUC__) || defined(__clang__))
#define WIDE_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define WIDE_VECTOR_CLONES
#endif
