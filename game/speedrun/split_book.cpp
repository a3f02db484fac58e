/*
 * Keeps speedrun records by category and turns the splits of a running attempt into deltas,
 * colours and new bests. StartRun sizes the run to its category's segments, Split fills it in
 * increasing order, and Finish or Reset closes it with an entry in the attempts list. Split
 * updates best segments and history directly in the category, while personal bests change in
 * Finish alone. The JSON half writes the categories and reads them back with checks, leaving out
 * the run under way. Loading replaces the categories, so it belongs between runs: Split and Finish
 * index the segments by the run's positions.
 */
#include "game/speedrun/split_book.h"

#include "platform/settings/atomic_file.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace hk {

using Json = nlohmann::ordered_json;

namespace {
// Compared and subtracted in LiveSplit's 100 ns ticks, so equal times stay equal.
int64_t Ticks(double seconds) { return std::llround(seconds * 1e7); }
double Seconds(int64_t ticks) { return static_cast<double>(ticks) / 1e7; }
// Rounding both sides to ticks first removes binary noise: 0.3 - 0.1 in plain doubles falls just
// below 0.2, while here 3,000,000 - 1,000,000 ticks gives 0.2.
double Minus(double a, double b) { return Seconds(Ticks(a) - Ticks(b)); }
}  // namespace

const char* SplitColorHex(SplitColor color) {
    switch (color) {
        case SplitColor::None: return "";
        case SplitColor::Gold: return "#FFD400";
        case SplitColor::AheadGaining: return "#00CC36";
        case SplitColor::AheadLosing: return "#61D17F";
        case SplitColor::BehindGaining: return "#D16161";
        case SplitColor::BehindLosing: return "#CC0000";
        case SplitColor::PersonalBest: return "#14A5FF";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "";
}

// Gives nothing as soon as one segment lacks a best, because a partial sum would look like an
// impossibly fast run.
std::optional<double> SplitCategory::SumOfBest() const {
    if (segments.empty()) return std::nullopt;
    double sum = 0;
    for (const SegmentRecord& s : segments) {
        if (!s.bestSegment) return std::nullopt;
        sum += s.bestSegment->game;
    }
    return sum;
}

// Personal best splits are cumulative, so the last segment's split is the time of the whole run.
std::optional<double> SplitCategory::PersonalBestTime() const {
    if (segments.empty() || !segments.back().personalBest) return std::nullopt;
    return segments.back().personalBest->game;
}

// Stages count from zero here and from one in the name: 0 gives "Full run", 2 gives "Practice from
// stage 3".
std::string SplitBook::CategoryName(int startStage) {
    return startStage <= 0 ? kFullRun : fmt::format("Practice from stage {}", startStage + 1);
}

// Finds the category or adds an empty one. The reference points into a vector, so adding another
// category later can invalidate it; don't hold it across a call that may add one.
SplitCategory& SplitBook::Category(const std::string& name) {
    for (SplitCategory& c : _categories)
        if (c.name == name) return c;
    _categories.push_back({});
    _categories.back().name = name;
    return _categories.back();
}

// Unlike Category, a lookup here adds nothing: an unknown name gives null.
const SplitCategory* SplitBook::FindCategory(const std::string& name) const {
    for (const SplitCategory& c : _categories)
        if (c.name == name) return &c;
    return nullptr;
}

// An attempt still open is replaced without an entry in the attempts list, so close it with Finish
// or Reset first. The count goes up at the start, which means abandoned attempts count too.
void SplitBook::StartRun(const std::string& category, const std::vector<std::string>& segmentNames,
                         const std::string& now) {
    SplitCategory& c = Category(category);
    if (c.segments.size() != segmentNames.size()) {
        // Another level: the old personal best no longer lines up with its segments.
        c.segments.resize(segmentNames.size());
        for (SegmentRecord& s : c.segments) s.personalBest.reset();
    }
    for (size_t i = 0; i < segmentNames.size(); ++i) c.segments[i].name = segmentNames[i];
    c.attemptCount += 1;
    _running = true;
    _runCategory = category;
    // One blank entry per segment. Split and Finish rely on the run and the category's segments
    // having the same length.
    _run.assign(segmentNames.size(), {});
    // The raised count doubles as the id: after four attempts, the new one is number 5.
    _attemptId = c.attemptCount;
    _runStarted = now;
}

// Records the split, works out its segment time, delta and colour, then updates the best segment.
// Gives null when no run is open, or when the index is out of range or not past the last split
// made. The pointer refers to the run's own entry and holds until the next StartRun.
const RunSplit* SplitBook::Split(size_t index, SplitTime at) {
    if (!_running || index >= _run.size()) return nullptr;
    // The highest index already split. With splits at 0 and 2, index 1 is refused although it is
    // blank, and index 3 is accepted.
    std::optional<size_t> last;
    for (size_t i = 0; i < _run.size(); ++i)
        if (_run[i].time) last = i;
    if (last && index <= *last) return nullptr;
    SplitCategory& c = Category(_runCategory);
    SegmentRecord& seg = c.segments[index];
    RunSplit& split = _run[index];
    split.time = at;

    // A segment is timed only when the split before it was made (or it is the first).
    std::optional<SplitTime> segment;
    // Split times are cumulative, so a split at 95.0 after one at 60.0 makes a segment of 35.0. If
    // the previous split was skipped, the segment stays empty and can set neither a gold nor
    // history.
    if (index == 0) segment = at;
    else if (_run[index - 1].time)
        segment = SplitTime{Minus(at.game, _run[index - 1].time->game), Minus(at.real, _run[index - 1].time->real)};

    // The delta at the split before this one that has both, for gaining or losing.
    std::optional<double> lastDelta;
    // The decrement sits in the condition, so the unsigned index runs from the previous split down
    // to 0 and stops without wrapping.
    for (size_t i = index; i-- > 0;)
        if (_run[i].delta) {
            lastDelta = _run[i].delta;
            break;
        }
    // The delta stays empty when the personal best has no time for this segment, as when that run
    // skipped it.
    if (seg.personalBest) split.delta = Minus(at.game, seg.personalBest->game);

    // LiveSplit's colours: a gold beats all; ahead is below zero; gaining is against the last delta.
    if (segment && (!seg.bestSegment || Ticks(segment->game) < Ticks(seg.bestSegment->game))) {
        // The first timed result of a segment counts as gold too. This test has to come before the
        // best segment is updated below, or a new best would be compared with itself.
        split.color = SplitColor::Gold;
    } else if (split.delta) {
        // After a delta of -2.0, -1.5 is ahead but losing; after +3.0, +1.0 is behind but gaining.
        // A delta of exactly zero takes the behind branch. With no earlier delta, or an unchanged
        // one, the result is AheadGaining or BehindLosing.
        const int64_t d = Ticks(*split.delta);
        if (d < 0) split.color = lastDelta && d > Ticks(*lastDelta) ? SplitColor::AheadLosing : SplitColor::AheadGaining;
        else split.color = lastDelta && d < Ticks(*lastDelta) ? SplitColor::BehindGaining : SplitColor::BehindLosing;
    }
    // Beating the personal best on the last split replaces even a gold, as does a first completed
    // run.
    if (index + 1 == _run.size() && (!seg.personalBest || Ticks(at.game) < Ticks(seg.personalBest->game)))
        split.color = SplitColor::PersonalBest;

    if (segment) {
        if (!seg.bestSegment) seg.bestSegment = segment;
        else {
            // The two clocks improve separately: a best of 30.0 game and 31.0 real followed by a
            // segment of 29.0 and 32.0 becomes 29.0 and 31.0. The stored pair may therefore come
            // from two attempts.
            if (Ticks(segment->game) < Ticks(seg.bestSegment->game)) seg.bestSegment->game = segment->game;
            if (Ticks(segment->real) < Ticks(seg.bestSegment->real)) seg.bestSegment->real = segment->real;
        }
        seg.history.emplace_back(_attemptId, *segment);
    }
    return &split;
}

// A run without its last split is handed to Reset, which lists it as unfinished.
bool SplitBook::Finish(const std::string& now) {
    if (!_running || _run.empty() || !_run.back().time) {
        Reset(now);
        return false;
    }
    SplitCategory& c = Category(_runCategory);
    c.completedCount += 1;
    c.attempts.push_back({_attemptId, _runStarted, now, _run.back().time});
    // Read before the loop below overwrites the splits it comes from.
    const std::optional<double> best = c.PersonalBestTime();
    const bool newBest = !best || Ticks(_run.back().time->game) < Ticks(*best);
    // The whole run is copied, blanks included, so the stored splits belong to a single attempt
    // and a skipped one clears the older time.
    if (newBest)
        for (size_t i = 0; i < _run.size(); ++i) c.segments[i].personalBest = _run[i].time;
    _running = false;
    return newBest;
}

// Does nothing without an open run, so a second call adds no second entry. The missing time marks
// the attempt as unfinished.
void SplitBook::Reset(const std::string& now) {
    if (!_running) return;
    Category(_runCategory).attempts.push_back({_attemptId, _runStarted, now, std::nullopt});
    _running = false;
}

namespace {
Json TimeJson(const std::optional<SplitTime>& t) {
    if (!t) return nullptr;
    return Json{{"game", t->game}, {"real", t->real}};
}

// Null succeeds and leaves the output as it was, so callers pass an empty optional to read it as
// no time.
bool ReadTime(const Json& j, const std::string& at, std::optional<SplitTime>& out, std::string& error) {
    if (j.is_null()) return true;
    if (!j.is_object() || !j.contains("game") || !j.contains("real") || !j["game"].is_number() ||
        !j["real"].is_number()) {
        error = at + ": expected {\"game\": seconds, \"real\": seconds} or null";
        return false;
    }
    const double g = j["game"].get<double>(), r = j["real"].get<double>();
    if (!std::isfinite(g) || !std::isfinite(r) || g < 0 || r < 0) {
        error = at + ": times must be finite and not negative";
        return false;
    }
    out = SplitTime{g, r};
    return true;
}
}  // namespace

// The format string has to match the one FromJson checks, and the keys those ReadCategory reads.
Json SplitBook::ToJson() const {
    Json cats = Json::array();
    for (const SplitCategory& c : _categories) {
        Json segs = Json::array();
        for (const SegmentRecord& s : c.segments) {
            Json hist = Json::array();
            for (const auto& [id, t] : s.history) hist.push_back({{"attempt", id}, {"game", t.game}, {"real", t.real}});
            segs.push_back({{"name", s.name}, {"personalBest", TimeJson(s.personalBest)},
                            {"bestSegment", TimeJson(s.bestSegment)}, {"history", hist}});
        }
        Json attempts = Json::array();
        for (const SplitAttempt& a : c.attempts)
            attempts.push_back({{"id", a.id}, {"started", a.started}, {"ended", a.ended}, {"time", TimeJson(a.time)}});
        cats.push_back({{"name", c.name}, {"attemptCount", c.attemptCount}, {"completedCount", c.completedCount},
                        {"segments", segs}, {"attempts", attempts}});
    }
    return Json{{"format", "hingeknight-splits 1"}, {"categories", cats}};
}

namespace {
// Stops at the first bad place and may leave the category half filled, so the caller keeps it only
// on true.
bool ReadCategory(const Json& c, const std::string& at, SplitCategory& cat, std::string& error) {
    auto fail = [&](const std::string& where, const std::string& what) {
        error = where + ": " + what;
        return false;
    };
    if (!c.is_object() || !c.contains("name") || !c["name"].is_string()) return fail(at + ".name", "expected a string");
    cat.name = c["name"].get<std::string>();
    // The range is checked at 64 bits before the values are read as int below, so a large number
    // is refused instead of cut short.
    for (const char* key : {"attemptCount", "completedCount"})
        if (!c.contains(key) || !c[key].is_number_integer() || c[key].get<int64_t>() < 0 || c[key].get<int64_t>() > INT32_MAX)
            return fail(at + "." + key, "expected a whole number from 0");
    cat.attemptCount = c["attemptCount"].get<int>();
    cat.completedCount = c["completedCount"].get<int>();
    if (!c.contains("segments") || !c["segments"].is_array()) return fail(at + ".segments", "expected an array");
    for (size_t k = 0; k < c["segments"].size(); ++k) {
        const std::string sat = fmt::format("{}.segments[{}]", at, k);
        const Json& s = c["segments"][k];
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) return fail(sat + ".name", "expected a string");
        SegmentRecord seg;
        seg.name = s["name"].get<std::string>();
        // A missing key reads as null here, so an absent time and an explicit null mean the same.
        if (!ReadTime(s.value("personalBest", Json()), sat + ".personalBest", seg.personalBest, error)) return false;
        if (!ReadTime(s.value("bestSegment", Json()), sat + ".bestSegment", seg.bestSegment, error)) return false;
        const Json hist = s.value("history", Json::array());
        if (!hist.is_array()) return fail(sat + ".history", "expected an array");
        for (size_t h = 0; h < hist.size(); ++h) {
            const std::string hat = fmt::format("{}.history[{}]", sat, h);
            std::optional<SplitTime> t;
            if (!hist[h].is_object() || !hist[h].contains("attempt") || !hist[h]["attempt"].is_number_integer())
                return fail(hat + ".attempt", "expected a whole number");
            // A history entry holds its two clocks beside the attempt id, so the entry itself is
            // read as the time.
            if (!ReadTime(hist[h], hat, t, error)) return false;
            if (!t) return fail(hat, "expected a time");
            seg.history.emplace_back(hist[h]["attempt"].get<int>(), *t);
        }
        cat.segments.push_back(std::move(seg));
    }
    const Json attempts = c.value("attempts", Json::array());
    if (!attempts.is_array()) return fail(at + ".attempts", "expected an array");
    for (size_t k = 0; k < attempts.size(); ++k) {
        const std::string aat = fmt::format("{}.attempts[{}]", at, k);
        const Json& a = attempts[k];
        if (!a.is_object() || !a.contains("id") || !a["id"].is_number_integer()) return fail(aat + ".id", "expected a whole number");
        SplitAttempt attempt;
        attempt.id = a["id"].get<int>();
        attempt.started = a.value("started", "");
        attempt.ended = a.value("ended", "");
        if (!ReadTime(a.value("time", Json()), aat + ".time", attempt.time, error)) return false;
        cat.attempts.push_back(std::move(attempt));
    }
    return true;
}
}  // namespace

// Collects the good categories in a local list and swaps it in at the end. A wrong header returns
// before that and leaves the current categories alone.
bool SplitBook::FromJson(const Json& json, std::string& error) {
    std::vector<SplitCategory> cats;
    auto fail = [&](const std::string& at, const std::string& what) {
        error = at + ": " + what;
        return false;
    };
    if (!json.is_object() || json.value("format", "") != "hingeknight-splits 1")
        return fail("$", "not a splits file (\"format\": \"hingeknight-splits 1\" expected)");
    if (!json.contains("categories") || !json["categories"].is_array()) return fail("$.categories", "expected an array");
    const Json& jc = json["categories"];
    error.clear();
    for (size_t i = 0; i < jc.size(); ++i) {
        // A damaged category costs only itself: the others' records are the player's too.
        SplitCategory cat;
        std::string why;
        if (ReadCategory(jc[i], fmt::format("$.categories[{}]", i), cat, why)) cats.push_back(std::move(cat));
        else if (error.empty()) error = why;
    }
    _categories = std::move(cats);
    return error.empty();
}

bool SplitBook::FromText(std::string_view text, std::string& error) {
    // Cleared first, so text that is not JSON or has the wrong header leaves an empty book.
    _categories.clear();
    // With exceptions turned off, a syntax error comes back as a discarded value.
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    return FromJson(json, error);
}

bool SplitBook::Load(const std::filesystem::path& path, std::string& error) {
    _categories.clear();
    std::string data, why;
    switch (ReadRegularFile(path, data, why)) {
        case FileReadResult::Missing: return true;
        case FileReadResult::Directory:
        case FileReadResult::Failed: error = path.string() + ": cannot be read (" + why + ")"; return false;
        case FileReadResult::Ok: break;
    }
    // FromText knows only the place inside the file, so the path is put in front here. Categories
    // that parsed stay in the book.
    if (!FromText(data, error)) {
        error = path.string() + ": " + error;
        return false;
    }
    return true;
}

bool SplitBook::Save(const std::filesystem::path& path, std::string& error) const {
    std::error_code ec;
    // The result of this call is not tested on its own; success depends on the write below.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (!WriteFileAtomically(path, ToJson().dump(1) + "\n", ec)) {
        error = path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// Negative times are written as zero. For 3725.5 seconds the ticks split into 1 hour, 2 minutes, 5
// seconds and 5,000,000 left over: "01:02:05.5000000".
std::string LssTime(double seconds) {
    const int64_t ticks = Ticks(std::max(0.0, seconds));
    const int64_t h = ticks / 36'000'000'000LL, m = ticks / 600'000'000LL % 60, s = ticks / 10'000'000 % 60;
    return fmt::format("{:02}:{:02}:{:02}.{:07}", h, m, s, ticks % 10'000'000);
}

std::string PanelTime(double seconds) {
    // Rounding to tenths before splitting into units lets the carry through: 59.96 becomes 600
    // tenths and shows as "1:00.0", not as 60 seconds.
    const int64_t tenths = std::llround(std::max(0.0, seconds) * 10);
    const int64_t h = tenths / 36000, m = tenths / 600 % 60, s = tenths / 10 % 60, t = tenths % 10;
    if (h > 0) return fmt::format("{}:{:02}:{:02}.{}", h, m, s, t);
    return fmt::format("{}:{:02}.{}", m, s, t);
}

// The sign is taken first and the rest works on the absolute value. From 600 tenths on, minutes
// appear: -62.3 gives 623 tenths and "-1:02.3". Zero gets a plus.
std::string PanelDelta(double seconds) {
    const char sign = seconds < 0 ? '-' : '+';
    const int64_t tenths = std::llround(std::fabs(seconds) * 10);
    if (tenths >= 600) return fmt::format("{}{}:{:02}.{}", sign, tenths / 600, tenths / 10 % 60, tenths % 10);
    return fmt::format("{}{}.{}", sign, tenths / 10, tenths % 10);
}

}  // namespace hk
