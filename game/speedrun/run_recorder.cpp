#include "game/speedrun/run_recorder.h"

#include "platform/settings/atomic_file.h"

#include <fmt/compile.h>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace hk {

namespace fs = std::filesystem;

namespace {
constexpr const char* kVerifyHeader = "hingeknight-run 1";
constexpr const char* kGhostHeader = "hingeknight-ghost 1";

bool WriteText(const fs::path& path, const std::string& text, std::string& error) {
    std::error_code ec;
    if (WriteFileAtomically(path, text, ec)) return true;
    error = "cannot write " + path.string() + ": " + ec.message();
    return false;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

template <class T>
bool Number(const std::string& text, T& out, int base = 10) {
    const char* end = text.data() + text.size();
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>) r = std::from_chars(text.data(), end, out);
    else r = std::from_chars(text.data(), end, out, base);
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(out)) return false;
    return r.ec == std::errc() && r.ptr == end;
}
}  // namespace

void RunRecorder::AddEvent(int64_t frame, const InputEvent& event) {
    if (event.type == InputEventType::Quit) return;  // the run's own replay never closes the game
    _events.push_back({std::max<int64_t>(frame, 1), event});
}

namespace {
constexpr size_t kReservedFrames = 60 * 60 * 10;  // ten minutes at 60 frames a second
}  // namespace

RunRecorder::RunRecorder() {
    _frames.reserve(kReservedFrames);
    _ghost.reserve(kReservedFrames);
}

void RunRecorder::AddFrame(int64_t frame, FrameSample sample) {
    if (frame < 1) return;
    if (static_cast<int64_t>(_frames.size()) >= frame) return;
    _frames.resize(static_cast<size_t>(frame - 1));
    _frames.push_back(sample);
}

bool RunRecorder::Save(const fs::path& stem, const RunEnd& end, uint64_t seed, bool editor,
                       const std::vector<std::string>& keys, std::string& error) const {
    std::error_code ec;
    fs::create_directories(stem.parent_path(), ec);
    ReplayFile replay;
    for (const ReplayEntry& e : _events)
        if (e.frame <= end.frame) replay.Add(e.frame, e.event);
    fs::path path = stem;
    if (!replay.Save(path.replace_extension(".replay"), error)) return false;

    // Formatted straight into one text each, the formats compiled: a line apiece for every frame
    // of the run.
    std::string verify;
    auto out = std::back_inserter(verify);
    const int64_t frames = std::min<int64_t>(end.frame, static_cast<int64_t>(_frames.size()));
    verify.reserve(static_cast<size_t>(frames) * 40 + 256);
    fmt::format_to(out, FMT_STRING("{}\nseed {}\neditor {}\nend-frame {}\nrun-time {}\nphysics-hash {:016x}\n"),
                   kVerifyHeader, seed, editor ? 1 : 0, end.frame, end.runTime, end.hash);
    if (!keys.empty()) fmt::format_to(out, "keys {}\n", fmt::join(keys, " "));
    fmt::format_to(out, FMT_STRING("frames {}\n"), frames);
    for (int64_t f = 0; f < frames; ++f)
        fmt::format_to(out, FMT_COMPILE("{} {:016x}\n"), _frames[static_cast<size_t>(f)].realDelta,
                       _frames[static_cast<size_t>(f)].hash);
    path = stem;
    if (!WriteText(path.replace_extension(".verify"), verify, error)) return false;

    std::string ghost = std::string(kGhostHeader) + "\n";
    ghost.reserve(_ghost.size() * 80 + 32);
    for (const GhostSample& g : _ghost)
        fmt::format_to(std::back_inserter(ghost), FMT_COMPILE("{} {} {} {} {} {} {} {}\n"), g.segment, g.x, g.y, g.swordX,
                       g.swordY, g.swordDegrees, g.form, g.flip ? 1 : 0);
    path = stem;
    return WriteText(path.replace_extension(".ghost"), ghost, error);
}

std::optional<RunVerifyData> RunVerifyData::Load(const fs::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be read";
        return std::nullopt;
    }
    RunVerifyData data;
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = fmt::format("{}:{}: {}", path.string(), lineNo, why);
        return std::nullopt;
    };
    if (!std::getline(in, line) || (++lineNo, line != kVerifyHeader)) return fail(std::string("expected \"") + kVerifyHeader + "\"");
    int64_t frameCount = -1;
    bool hasEnd = false, hasTime = false, hasHash = false, hasSeed = false;
    while (frameCount < 0 && std::getline(in, line)) {
        ++lineNo;
        const auto w = Words(line);
        if (w.size() == 7 && w[0] == "keys") {
            data.keys.assign(w.begin() + 1, w.end());
            continue;
        }
        if (w.size() != 2) return fail("expected `key value`");
        bool ok = true;
        if (w[0] == "seed") ok = hasSeed = Number(w[1], data.seed);
        else if (w[0] == "editor") data.editor = w[1] == "1", ok = w[1] == "0" || w[1] == "1";
        else if (w[0] == "end-frame") ok = hasEnd = Number(w[1], data.end.frame) && data.end.frame >= 1;
        else if (w[0] == "run-time") ok = hasTime = Number(w[1], data.end.runTime);
        else if (w[0] == "physics-hash") ok = hasHash = Number(w[1], data.end.hash, 16);
        else if (w[0] == "frames") ok = Number(w[1], frameCount) && frameCount >= 0 && frameCount <= 100'000'000;
        else return fail("unknown key \"" + w[0] + "\"");
        if (!ok) return fail("bad value for " + w[0]);
    }
    if (!hasSeed || !hasEnd || !hasTime || !hasHash || frameCount < 0)
        return fail("needs seed, end-frame, run-time, physics-hash and frames");
    data.frames.reserve(static_cast<size_t>(std::min<int64_t>(frameCount, 1 << 20)));  // the lines must back a larger count
    while (static_cast<int64_t>(data.frames.size()) < frameCount && std::getline(in, line)) {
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
    std::vector<GhostSample> ghost;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be read";
        return ghost;
    }
    std::string line;
    int lineNo = 1;
    if (!std::getline(in, line) || line != kGhostHeader) {
        error = fmt::format("{}:1: expected \"{}\"", path.string(), kGhostHeader);
        return ghost;
    }
    while (std::getline(in, line)) {
        ++lineNo;
        const auto w = Words(line);
        GhostSample g;
        int flip = 0;
        if (w.size() != 8 || !Number(w[0], g.segment) || !Number(w[1], g.x) || !Number(w[2], g.y) ||
            !Number(w[3], g.swordX) || !Number(w[4], g.swordY) || !Number(w[5], g.swordDegrees) ||
            !Number(w[6], g.form) || !Number(w[7], flip)) {
            error = fmt::format("{}:{}: expected eight numbers", path.string(), lineNo);
            ghost.clear();
            return ghost;
        }
        g.flip = flip != 0;
        ghost.push_back(g);
    }
    return ghost;
}

}  // namespace hk
