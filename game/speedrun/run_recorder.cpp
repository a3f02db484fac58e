/*
 * Records a game frame by frame and turns it into three texts: the input replay, the verification
 * data and the ghost. StartGame must come first, since it clears the lists and sets the base
 * frame; the Add methods then fill them, and Files writes them out when the run ends. Going over
 * the frame limit sets a flag that makes Files refuse the whole run. The parsers read the last two
 * texts back and reject damaged ones with the file name and line number.
 */
#include "game/speedrun/run_recorder.h"

#include "platform/settings/atomic_file.h"

#include <fmt/compile.h>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace hk {

namespace fs = std::filesystem;

namespace {
constexpr const char* kVerifyHeader = "hingeknight-run 1";
constexpr const char* kGhostHeader = "hingeknight-ghost 1";
// Only the room set aside up front, 36,000 entries; the limit on a recording is kMaxFrames.
constexpr size_t kReservedFrames = 60 * 60 * 10;  // ten minutes at 60 frames a second

// Splits at runs of spaces, tabs and carriage returns, so a line has no empty words and a trailing
// carriage return disappears. The words are views into the line and must not outlive its text.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Succeeds only when the whole text is one number: "12x" stops at the x and fails, and so does an
// empty text. Infinity and NaN are refused for floating-point types, which lets callers check
// ranges with plain comparisons. The base applies to integers only.
template <class T>
bool Number(std::string_view text, T& out, int base = 10) {
    const char* end = text.data() + text.size();
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>) r = std::from_chars(text.data(), end, out);
    else r = std::from_chars(text.data(), end, out, base);
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(out)) return false;
    return r.ec == std::errc() && r.ptr == end;
}

// The next line of `rest` (without its end), or false at the end of the text.
bool NextLine(std::string_view& rest, std::string_view& line) {
    if (rest.empty()) return false;
    const size_t nl = rest.find('\n');
    // Without a newline the count is npos and the line is all that remains. "a\nb" gives "a", then
    // "b", then false; a newline at the very end adds no empty line.
    line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    return true;
}

// Reads at most kMaxFileBytes and folds each kind of failure into one message with the path. A
// missing file gets its reason here; the other failures keep the one the reader gave.
bool ReadWhole(const fs::path& path, std::string& text, std::string& error) {
    std::string why;
    switch (ReadRegularFile(path, text, why, RunRecorder::kMaxFileBytes)) {
        case FileReadResult::Ok: return true;
        case FileReadResult::Missing: why = "it is not there"; break;
        case FileReadResult::Directory:
        case FileReadResult::Failed: break;
    }
    error = path.string() + ": cannot be read (" + why + ")";
    return false;
}
}  // namespace

RunRecorder::RunRecorder() {
    _frames.reserve(kReservedFrames);
    _ghost.reserve(kReservedFrames);
}

// Clearing keeps the reserved memory for the next game. Inputs already held are entered again as
// events of the first frame, because their presses came before the recording and the replay would
// otherwise start without them.
void RunRecorder::StartGame(int64_t lastFrame, const std::vector<InputEvent>& held) {
    _base = lastFrame;
    _events.clear();
    _frames.clear();
    _ghost.clear();
    _overflowed = false;
    for (const InputEvent& e : held) AddEvent(lastFrame + 1, e);
}

void RunRecorder::AddEvent(int64_t frame, const InputEvent& event) {
    if (event.type == InputEventType::Quit) return;  // the run's own replay never closes the game
    // An event stamped before the game's first frame is moved to frame 1, the earliest a replay
    // can play.
    const int64_t at = std::max<int64_t>(GameFrame(frame), 1);
    if (at > kMaxFrames || _events.size() >= static_cast<size_t>(kMaxFrames)) {
        _overflowed = true;
        return;
    }
    _events.push_back({at, event});
}

// Keeps entry n - 1 for frame n. A frame already recorded is ignored, so the first sample stands.
// Skipped frames are filled with default samples: with 3 entries held, frame 5 resizes the list to
// 4 and is then added as the fifth.
void RunRecorder::AddFrame(int64_t frame, FrameSample sample) {
    const int64_t at = GameFrame(frame);
    if (at < 1 || static_cast<int64_t>(_frames.size()) >= at) return;
    if (at > kMaxFrames) {
        _overflowed = true;
        return;
    }
    _frames.resize(static_cast<size_t>(at - 1));
    _frames.push_back(sample);
}

void RunRecorder::AddGhost(const GhostSample& sample) {
    if (static_cast<int64_t>(_ghost.size()) >= kMaxFrames) {
        _overflowed = true;
        return;
    }
    _ghost.push_back(sample);
}

// Fails before touching the output when the recording overflowed or does not reach the end frame.
// Events and frames after the end are left out, while the ghost is written with all its samples.
bool RunRecorder::Files(const RunEnd& end, uint64_t seed, bool editor, const std::vector<std::string>& keys,
                        RunFiles& out, std::string& error) const {
    if (_overflowed || end.frame < 1 || end.frame > static_cast<int64_t>(_frames.size())) {
        error = _overflowed ? "the game went on longer than a replay keeps" : "the run's frames were not recorded";
        return false;
    }
    ReplayFile replay;
    for (const ReplayEntry& e : _events)
        if (e.frame <= end.frame) replay.Add(e.frame, e.event);
    out.replay = replay.ToText();

    // Formatted straight into one text each, the formats compiled: a line apiece for every frame
    // of the run.
    std::string& verify = out.verify;
    // The inserter appends through the string itself and holds no position in it, so reserving
    // afterwards does not invalidate it.
    auto to = std::back_inserter(verify);
    const int64_t frames = end.frame;  // all recorded, as checked above
    verify.reserve(static_cast<size_t>(frames) * 40 + 256);
    // Times are written with the shortest digits that read back to the same value, which the
    // verifier's exact comparison relies on. Hashes are padded to 16 hex digits and read back in
    // base 16.
    fmt::format_to(to, FMT_STRING("{}\nseed {}\neditor {}\nend-frame {}\nrun-time {}\nphysics-hash {:016x}\n"),
                   kVerifyHeader, seed, editor ? 1 : 0, end.frame, end.runTime, end.hash);
    if (!keys.empty()) fmt::format_to(to, "keys {}\n", fmt::join(keys, " "));
    fmt::format_to(to, FMT_STRING("frames {}\n"), frames);
    for (int64_t f = 0; f < frames; ++f)
        fmt::format_to(to, FMT_COMPILE("{} {:016x}\n"), _frames[static_cast<size_t>(f)].realDelta,
                       _frames[static_cast<size_t>(f)].hash);

    std::string& ghost = out.ghost;
    ghost = std::string(kGhostHeader) + "\n";
    ghost.reserve(_ghost.size() * 80 + 32);
    for (const GhostSample& g : _ghost)
        fmt::format_to(std::back_inserter(ghost), FMT_COMPILE("{} {} {} {} {} {} {} {}\n"), g.segment, g.x, g.y, g.swordX,
                       g.swordY, g.swordDegrees, g.form, g.flip ? 1 : 0);
    return true;
}

std::optional<RunVerifyData> RunVerifyData::Load(const fs::path& path, std::string& error) {
    std::string text;
    if (!ReadWhole(path, text, error)) return std::nullopt;
    return Parse(text, path.string(), error);
}

// Reads the key lines up to `frames`, then that many frame lines. The checks between the two make
// sure that every frame up to the end has a recorded time and hash.
std::optional<RunVerifyData> RunVerifyData::Parse(std::string_view text, std::string_view fileName, std::string& error) {
    RunVerifyData data;
    std::string_view line;
    int lineNo = 0;
    // Takes the line number by reference, so each message names the line being read at the time.
    auto fail = [&](const std::string& why) {
        error = fmt::format("{}:{}: {}", fileName, lineNo, why);
        return std::nullopt;
    };
    if (!NextLine(text, line) || (++lineNo, line != kVerifyHeader))
        return fail(std::string("expected \"") + kVerifyHeader + "\"");
    int64_t frameCount = -1;
    bool hasEnd = false, hasTime = false, hasHash = false, hasSeed = false;
    // The `frames` key ends this loop, so it has to be the last of the keys; the lines after it
    // are read as frames.
    while (frameCount < 0 && NextLine(text, line)) {
        ++lineNo;
        const auto w = Words(line);
        // Tested before the two-word rule, which a line with six key names would break.
        if (w.size() == 7 && w[0] == "keys") {
            data.keys.assign(w.begin() + 1, w.end());
            continue;
        }
        if (w.size() != 2) return fail("expected `key value`");
        bool ok = true;
        if (w[0] == "seed") ok = hasSeed = Number(w[1], data.seed);
        else if (w[0] == "editor") data.editor = w[1] == "1", ok = w[1] == "0" || w[1] == "1";
        else if (w[0] == "end-frame")
            ok = hasEnd = Number(w[1], data.end.frame) && data.end.frame >= 1 && data.end.frame <= RunRecorder::kMaxFrames;
        else if (w[0] == "run-time") ok = hasTime = Number(w[1], data.end.runTime) && data.end.runTime >= 0;
        else if (w[0] == "physics-hash") ok = hasHash = Number(w[1], data.end.hash, 16);
        else if (w[0] == "frames") ok = Number(w[1], frameCount) && frameCount >= 0 && frameCount <= RunRecorder::kMaxFrames;
        else return fail("unknown key \"" + std::string(w[0].substr(0, 40)) + "\"");
        if (!ok) return fail("bad value for " + std::string(w[0]));
    }
    // The editor and keys lines are optional; these five are not.
    if (!hasSeed || !hasEnd || !hasTime || !hasHash || frameCount < 0)
        return fail("needs seed, end-frame, run-time, physics-hash and frames");
    // Played frame by frame up to the end: an end past the frames listed would play on unchecked.
    if (data.end.frame > frameCount)
        return fail(fmt::format("end-frame {} is past the {} frames listed", data.end.frame, frameCount));
    data.frames.reserve(static_cast<size_t>(std::min<int64_t>(frameCount, 1 << 20)));  // the lines must back a larger count
    // Stops at the announced count and ignores any text after it; too few lines are caught below.
    while (static_cast<int64_t>(data.frames.size()) < frameCount && NextLine(text, line)) {
        ++lineNo;
        const auto w = Words(line);
        FrameSample s;
        if (w.size() != 2 || !Number(w[0], s.realDelta) || s.realDelta < 0 || !Number(w[1], s.hash, 16))
            return fail("expected `<real seconds> <hash>`");
        data.frames.push_back(s);
    }
    if (static_cast<int64_t>(data.frames.size()) != frameCount) return fail("fewer frame lines than `frames` says");
    return data;
}

std::vector<GhostSample> RunRecorder::LoadGhost(const fs::path& path, std::string& error) {
    std::string text;
    if (!ReadWhole(path, text, error)) return {};
    return ParseGhost(text, path.string(), error);
}

// On damage the list comes back empty with the error set. A file with only its header also gives
// an empty list but leaves the error alone, so the error is what tells the two apart.
std::vector<GhostSample> RunRecorder::ParseGhost(std::string_view text, std::string_view fileName, std::string& error) {
    std::vector<GhostSample> ghost;
    std::string_view line;
    int lineNo = 1;
    if (!NextLine(text, line) || line != kGhostHeader) {
        error = fmt::format("{}:1: expected \"{}\"", fileName, kGhostHeader);
        return ghost;
    }
    while (NextLine(text, line)) {
        ++lineNo;
        const auto w = Words(line);
        GhostSample g;
        int flip = 0;
        // Drawn where it says, as the form it says: a place out of any level or a form the
        // sword never has is damage.
        constexpr float kFar = 1e6f;
        // A blank line has no words and fails here too. The numbers are already known to be
        // finite, so comparing absolute values is enough to bound them.
        if (w.size() != 8 || !Number(w[0], g.segment) || !Number(w[1], g.x) || !Number(w[2], g.y) ||
            !Number(w[3], g.swordX) || !Number(w[4], g.swordY) || !Number(w[5], g.swordDegrees) ||
            !Number(w[6], g.form) || !Number(w[7], flip) || g.segment < 0 || (flip != 0 && flip != 1) ||
            std::fabs(g.x) > kFar || std::fabs(g.y) > kFar || std::fabs(g.swordX) > kFar || std::fabs(g.swordY) > kFar ||
            std::fabs(g.swordDegrees) > kFar || g.form < 0) {
            error = fmt::format("{}:{}: expected eight numbers (segment, x, y, sword x, sword y, degrees, form, flip)",
                                fileName, lineNo);
            // Drops the samples read so far: a damaged file gives no ghost rather than part of
            // one.
            ghost.clear();
            return ghost;
        }
        // Tested before adding, so exactly kMaxFrames samples are accepted and the next one is
        // refused.
        if (static_cast<int64_t>(ghost.size()) >= kMaxFrames) {
            error = fmt::format("{}:{}: more samples than a run keeps", fileName, lineNo);
            ghost.clear();
            return ghost;
        }
        g.flip = flip != 0;
        ghost.push_back(g);
    }
    return ghost;
}

}  // namespace hk
