/*
 * Sends log lines to standard error or, while a ScopedLogCapture lives, into the innermost one.
 * Captures form a stack linked through _outer with g_capture at its top, so they must be destroyed
 * in reverse order of creation.
 */
#include "platform/log/log.h"

#include <cstdio>

namespace hk {

namespace {
ScopedLogCapture* g_capture = nullptr;
LogLevel g_minimum = LogLevel::Info;

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    if (g_capture) {
        g_capture->_lines.emplace_back(level, std::string(text));
        return;
    }
    if (level < g_minimum) return;
    // The precision is needed because a string_view need not end in NUL.
    std::fprintf(stderr, "[%s] %.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
}

void Log::SetMinimumLevel(LogLevel level) { g_minimum = level; }

ScopedLogCapture::ScopedLogCapture() : _outer(g_capture) { g_capture = this; }
ScopedLogCapture::~ScopedLogCapture() { g_capture = _outer; }

int ScopedLogCapture::Count(LogLevel level, std::string_view needle) const {
    int n = 0;
    for (const auto& [lv, text] : _lines)
        if (lv == level && text.find(needle) != std::string::npos) ++n;
    return n;
}

}  // namespace hk
