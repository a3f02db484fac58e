#pragma once
// Scripted input: a line-based text file of input events, each at a frame.
//
//   hingeknight-replay 1
//   # comments run from '#' to the end of the line; blank lines are skipped
//   1 key-down LeftArrow
//   4 key-up LeftArrow
//   5 pointer-move 120.5 300
//   5 pointer-down 0
//   6 pointer-up 0
//   7 touch-begin 3 100 200
//   8 touch-move 3 110 200
//   9 touch-end 3 110 200
//   10 controller-axis leftx -0.8
//   1 key-held D
//   40 quit
//
// The first line that is not blank or a comment is the header. Each other line is
// `<frame> <event> <arguments>`, separated by spaces or tabs. Frames count from 1 (the first
// frame after the recording or replay started) and never decrease; events of one frame apply
// in file order. Keys are named as KeyCodeName names them; pointer buttons are 0..6;
// fingers are integers; positions are finite window pixels; controller axes are leftx, lefty,
// rightx, righty, lefttrigger, righttrigger with a value from -1 to 1. `key-held` is a key (or
// pointer button) already down when the recording began: held from that frame, never pressed.

#include "platform/input/input_event.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hk {

struct ReplayEntry {
    int64_t frame = 1;
    InputEvent event;
    friend bool operator==(const ReplayEntry&, const ReplayEntry&) = default;
};

class ReplayFile {
public:
    static constexpr std::string_view kHeader = "hingeknight-replay 1";
    /// Larger files are refused: hours of play stay far below this.
    static constexpr size_t kMaxBytes = size_t{64} << 20;

    /// Appends an event. Returns false (and adds nothing) if `frame` is below 1 or below the last entry's.
    bool Add(int64_t frame, const InputEvent& event);
    const std::vector<ReplayEntry>& entries() const { return _entries; }
    /// The frame of the last entry, 0 when empty.
    int64_t lastFrame() const { return _entries.empty() ? 0 : _entries.back().frame; }

    /// Reads a file. On failure returns nothing and sets `error` to "<file>:<line>: <reason>"
    /// ("<file>: <reason>" when the file cannot be read).
    static std::optional<ReplayFile> Load(const std::filesystem::path& path, std::string& error);
    /// Parses `text`; `fileName` only names the source in errors.
    static std::optional<ReplayFile> Parse(std::string_view text, std::string_view fileName, std::string& error);

    /// The whole file: header, then one line per entry.
    std::string ToText() const;
    /// Writes ToText() to `path`, replacing it whole. On failure sets `error`.
    bool Save(const std::filesystem::path& path, std::string& error) const;

    /// One entry line, without the line break.
    static std::string FormatLine(int64_t frame, const InputEvent& event);

private:
    std::vector<ReplayEntry> _entries;
};

}  // namespace hk
