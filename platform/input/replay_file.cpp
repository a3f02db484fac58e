/*
 * Turns recorded input into line-based text and back, so that a run can be stored and played
 * again. Reading goes from Load through Parse, which cuts the text into lines and words and hands
 * each event line to ParseEvent; writing goes from Save through ToText to FormatLine. Both
 * directions share the kSyntax and kAxisNames tables, so a word changed there changes reading and
 * writing together. Entries are kept in frame order, a rule that Add and Parse both enforce.
 * Failures come back as text in `error`, and Parse gives the file name and line number with them.
 */
#include "platform/input/replay_file.h"

#include "platform/settings/atomic_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace hk {

namespace {

// `arguments` counts the words after the frame and the event word: "12 touch-move 3 0.5 0.25" has
// five words and three arguments.
struct EventSyntax {
    InputEventType type;
    std::string_view word;
    int arguments;
};

constexpr std::array kSyntax{
    EventSyntax{InputEventType::KeyDown, "key-down", 1},
    EventSyntax{InputEventType::KeyUp, "key-up", 1},
    EventSyntax{InputEventType::PointerMove, "pointer-move", 2},
    EventSyntax{InputEventType::PointerDown, "pointer-down", 1},
    EventSyntax{InputEventType::PointerUp, "pointer-up", 1},
    EventSyntax{InputEventType::TouchBegin, "touch-begin", 3},
    EventSyntax{InputEventType::TouchMove, "touch-move", 3},
    EventSyntax{InputEventType::TouchEnd, "touch-end", 3},
    EventSyntax{InputEventType::Quit, "quit", 0},
    EventSyntax{InputEventType::ControllerAxis, "controller-axis", 2},
    EventSyntax{InputEventType::KeyHeld, "key-held", 1},
};

// A name's index is the axis number an event carries in `button`, so reordering the names would
// change what existing replay files mean.
constexpr std::array<std::string_view, kControllerAxisCount> kAxisNames{
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};

const EventSyntax& SyntaxOf(InputEventType type) {
    for (const auto& s : kSyntax)
        if (s.type == type) return s;
    return kSyntax.front();
}

// The words are views into `line`, so they are usable only while the text behind it lives. Runs of
// blanks count as one separator: "5  quit " gives "5" and "quit".
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

template <class T>
bool ParseNumber(std::string_view word, T& out) {
    // from_chars takes no leading '+', which keeps "+5" out, and stops at the first bad character.
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    // The whole word must be used up, so "5x" fails, as does a number too large for T. For floats,
    // from_chars accepts "inf" and "nan", which is why callers also test isfinite.
    return ec == std::errc() && ptr == end;
}

// Printable, so a hostile file cannot put control characters into the log through an error.
std::string Quoted(std::string_view word) {
    std::string s = "'";
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, and UTF-8
    // text would turn into question marks.
    for (char c : word.substr(0, 40)) s += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    if (word.size() > 40) s += "...";
    return s + "'";
}

// Returns an empty string when `words` (frame excluded) made a valid event.
std::string ParseEvent(const std::vector<std::string_view>& words, InputEvent& out) {
    // Needs at least two words, which Parse checks before calling. On failure `out` may be partly
    // filled.
    const EventSyntax* syntax = nullptr;
    for (const auto& s : kSyntax)
        if (s.word == words[1]) syntax = &s;
    if (!syntax) return fmt::format("unknown event {}", Quoted(words[1]));
    const int given = static_cast<int>(words.size()) - 2;
    // This exact count is what makes the fixed indexes below valid; a touch event, for instance,
    // reads up to words[4].
    if (given != syntax->arguments)
        return fmt::format("{} takes {} argument{}, found {}", syntax->word, syntax->arguments,
                           syntax->arguments == 1 ? "" : "s", given);

    out = InputEvent{};
    out.type = syntax->type;
    // Reads x and y from two neighbouring words and returns the reason for a failure, or an empty
    // string. The position is set only once both are good.
    auto position = [&](size_t first) -> std::string {
        float x = 0, y = 0;
        if (!ParseNumber(words[first], x) || !std::isfinite(x)) return "bad x " + Quoted(words[first]);
        if (!ParseNumber(words[first + 1], y) || !std::isfinite(y)) return "bad y " + Quoted(words[first + 1]);
        out.position = {x, y};
        return {};
    };
    switch (syntax->type) {
        case InputEventType::KeyDown:
        case InputEventType::KeyUp:
        case InputEventType::KeyHeld: {
            auto code = KeyCodeFromName(words[2]);
            if (!code || *code == KeyCode::None) return fmt::format("unknown key {}", Quoted(words[2]));
            out.key = *code;
            return {};
        }
        case InputEventType::PointerMove:
            return position(2);
        case InputEventType::PointerDown:
        case InputEventType::PointerUp:
            if (!ParseNumber(words[2], out.button) || out.button < 0 || out.button >= kPointerButtonCount)
                return fmt::format("pointer button must be 0..{}, found {}", kPointerButtonCount - 1, Quoted(words[2]));
            return {};
        case InputEventType::TouchBegin:
        case InputEventType::TouchMove:
        case InputEventType::TouchEnd:
            if (!ParseNumber(words[2], out.finger)) return "bad finger " + Quoted(words[2]);
            return position(3);
        case InputEventType::Quit:
            return {};
        case InputEventType::ControllerAxis: {
            const auto* name = std::find(kAxisNames.begin(), kAxisNames.end(), words[2]);
            if (name == kAxisNames.end()) return fmt::format("unknown controller axis {}", Quoted(words[2]));
            // An axis event reuses the general fields: the axis number goes in `button` and the
            // value in position.x. "lefttrigger" is stored as 4.
            out.button = static_cast<int>(name - kAxisNames.begin());
            float value = 0;
            // The range test alone would let NaN through, since both comparisons are false for it.
            if (!ParseNumber(words[3], value) || !std::isfinite(value) || value < -1 || value > 1)
                return fmt::format("axis value must be -1..1, found {}", Quoted(words[3]));
            out.position = {value, 0};
            return {};
        }
    }
    return "unknown event";
}

}  // namespace

// Several events may share a frame and keep the order they were added in. A refused event leaves
// the list as it was.
bool ReplayFile::Add(int64_t frame, const InputEvent& event) {
    if (frame < 1 || frame < lastFrame()) return false;
    _entries.push_back({frame, event});
    return true;
}

std::optional<ReplayFile> ReplayFile::Parse(std::string_view text, std::string_view fileName, std::string& error) {
    ReplayFile file;
    bool headerSeen = false;
    int lineNumber = 0;
    // Captures by reference, so the message carries the line number at the time of the call.
    auto fail = [&](const std::string& reason) {
        error = fmt::format("{}:{}: {}", fileName, lineNumber, reason);
        return std::nullopt;
    };
    while (!text.empty()) {
        ++lineNumber;
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        // The comment goes first, along with any '\r' behind it. On other lines the '\r' of a CRLF
        // ending is removed next; SplitWords would otherwise leave it in the last word, and
        // "quit\r" matches no event.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find('\0') != std::string_view::npos) return fail("NUL byte in line");
        const auto words = SplitWords(line);
        // Blank and comment-only lines are skipped but already counted, so reported numbers match
        // a text editor's.
        if (words.empty()) continue;

        if (!headerSeen) {
            if (words.size() != 2 || words[0] != "hingeknight-replay")
                return fail(fmt::format("expected the header '{}'", kHeader));
            if (words[1] != "1") return fail(fmt::format("unsupported replay version {}", Quoted(words[1])));
            headerSeen = true;
            continue;
        }
        int64_t frame = 0;
        if (!ParseNumber(words[0], frame)) return fail(fmt::format("bad frame number {}", Quoted(words[0])));
        if (frame < 1) return fail(fmt::format("frame numbers start at 1, found {}", frame));
        // Equal frames pass: 3, 3, 5 is fine, while 5, 3 is refused.
        if (frame < file.lastFrame())
            return fail(fmt::format("frame {} comes after frame {}", frame, file.lastFrame()));
        if (words.size() < 2) return fail("missing event after the frame number");
        InputEvent event;
        if (std::string reason = ParseEvent(words, event); !reason.empty()) return fail(reason);
        file._entries.push_back({frame, event});
    }
    if (!headerSeen) {
        lineNumber = std::max(lineNumber, 1);
        return fail(fmt::format("empty file, expected the header '{}'", kHeader));
    }
    return file;
}

std::optional<ReplayFile> ReplayFile::Load(const std::filesystem::path& path, std::string& error) {
    // A regular file only, and up to the limit: the path may name /dev/zero, a FIFO that no one
    // writes, or something as endless.
    std::string contents, why;
    switch (ReadRegularFile(path, contents, why, kMaxBytes)) {
        case FileReadResult::Ok: break;
        case FileReadResult::Missing:
            error = fmt::format("{}: cannot open the replay file", path.string());
            return std::nullopt;
        case FileReadResult::Directory:
        case FileReadResult::Failed:
            // The size case is recognised by the wording of ReadRegularFile's message, so the two
            // must change together. Shifting by 20 turns bytes into whole megabytes.
            error = why.starts_with("it is larger")
                        ? fmt::format("{}: larger than {} MB, which no replay file is", path.string(), kMaxBytes >> 20)
                        : fmt::format("{}: cannot read the replay file ({})", path.string(), why);
            return std::nullopt;
    }
    return Parse(contents, path.string(), error);
}

std::string ReplayFile::FormatLine(int64_t frame, const InputEvent& e) {
    const std::string_view word = SyntaxOf(e.type).word;
    switch (e.type) {
        case InputEventType::KeyDown:
        case InputEventType::KeyUp:
        case InputEventType::KeyHeld:
            return fmt::format("{} {} {}", frame, word, KeyCodeName(e.key));
        case InputEventType::PointerMove:
            // fmt writes the shortest digits that read back as the same float, so positions
            // survive saving and loading exactly.
            return fmt::format("{} {} {} {}", frame, word, e.position.x, e.position.y);
        case InputEventType::PointerDown:
        case InputEventType::PointerUp:
            return fmt::format("{} {} {}", frame, word, e.button);
        case InputEventType::TouchBegin:
        case InputEventType::TouchMove:
        case InputEventType::TouchEnd:
            return fmt::format("{} {} {} {} {}", frame, word, e.finger, e.position.x, e.position.y);
        case InputEventType::ControllerAxis:
            // Keeps the index inside kAxisNames.
            if (e.button >= 0 && e.button < kControllerAxisCount)
                return fmt::format("{} {} {} {}", frame, word, kAxisNames[static_cast<size_t>(e.button)], e.position.x);
            break;
        case InputEventType::Quit:
            break;
    }
    return fmt::format("{} {}", frame, word);
}

std::string ReplayFile::ToText() const {
    std::string text(kHeader);
    text += '\n';
    for (const auto& entry : _entries) {
        text += FormatLine(entry.frame, entry.event);
        text += '\n';
    }
    return text;
}

bool ReplayFile::Save(const std::filesystem::path& path, std::string& error) const {
    std::error_code ec;
    if (WriteFileAtomically(path, ToText(), ec)) return true;
    error = fmt::format("{}: cannot write the replay file: {}", path.string(), ec.message());
    return false;
}

}  // namespace hk
