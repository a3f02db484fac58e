#pragma once
// Invariant checks inside fuzz targets: a broken one prints why and aborts, which both
// libFuzzer and the corpus replay report as a finding.

#include <cstdio>
#include <cstdlib>

#define HK_FUZZ_CHECK(condition, ...)                                                   \
    do {                                                                                \
        if (!(condition)) {                                                             \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::fprintf(stderr, __VA_ARGS__);                                          \
            std::fputc('\n', stderr);                                                   \
            std::abort();                                                               \
        }                                                                               \
    } while (0)
