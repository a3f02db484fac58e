#pragma once
// Debug log: info, warning and error lines to standard error, capturable in tests.

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hk {

enum class LogLevel { Info, Warning, Error };

struct Log {
    /// Writes one line (UTF-8) at the given level.
    static void Write(LogLevel level, std::string_view text);

    template <class... A>
    static void Info(fmt::format_string<A...> f, A&&... args) {
        Write(LogLevel::Info, fmt::format(f, std::forward<A>(args)...));
    }
    template <class... A>
    static void Warning(fmt::format_string<A...> f, A&&... args) {
        Write(LogLevel::Warning, fmt::format(f, std::forward<A>(args)...));
    }
    template <class... A>
    static void Error(fmt::format_string<A...> f, A&&... args) {
        Write(LogLevel::Error, fmt::format(f, std::forward<A>(args)...));
    }

    /// Lines below this level are dropped (Info by default). Captures see everything.
    static void SetMinimumLevel(LogLevel level);
};

/// While alive, log lines are recorded here instead of going to standard error.
/// Captures nest: the innermost one records.
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    const std::vector<std::pair<LogLevel, std::string>>& lines() const { return _lines; }
    /// Number of captured lines at `level` that contain `needle`.
    int Count(LogLevel level, std::string_view needle = {}) const;

private:
    friend struct Log;
    std::vector<std::pair<LogLevel, std::string>> _lines;
    ScopedLogCapture* _outer;
};

}  // namespace hk
