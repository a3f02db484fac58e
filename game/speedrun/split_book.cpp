/*
 * Keeps the split records of each run category and the one run in progress, and turns them into
 * JSON and display text. StartRun opens a run, Split records each stage reached, and Finish or
 * Reset closes it as an attempt. Split changes best segments and history at once, so they survive
 * a reset; the personal best changes only in Finish, so a whole run is compared with the earlier
 * one. Times are compared in whole ticks. Load and Save pass through FromText and ToText, and
 * reading checks every value before it enters the book.
 */
#include "game/speedrun/split_book.h"

#include "platform/data/json_text.h"
#include "platform/settings/atomic_file.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

namespace hk {

using Json = nlohmann::ordered_json;

namespace {
// Compared and subtracted in LiveSplit's 100 ns ticks, so equal times stay equal. Times are
// refused beyond kMaxSeconds when read, so the ticks always fit.
int64_t Ticks(double seconds) { return std::llround(std::clamp(seconds, -SplitBook::kMaxSeconds, SplitBook::kMaxSeconds) * 1e7); }
double Seconds(int64_t ticks) { return static_cast<double>(ticks) / 1e7; }
// Subtracts in whole ticks, so no binary rounding is left over: 0.3 minus 0.1 is 3000000 minus
// 1000000 ticks, which gives 0.2.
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
    // Reached only by a value outside the enum; there is no default case, so compilers can warn
    // when a new colour is not handled.
    return "";
}

// Adds the best game time of each segment. One segment without a best makes the whole sum unknown,
// as a partial sum would look like a faster run than has been shown possible.
std::optional<double> SplitCategory::SumOfBest() const {
    if (segments.empty()) return std::nullopt;
    double sum = 0;
    for (const SegmentRecord& s : segments) {
        if (!s.bestSegment) return std::nullopt;
        sum += s.bestSegment->game;
    }
    return sum;
}

// Split times count from the run's start, so the last segment's personal best is the time of the
// whole run.
std::optional<double> SplitCategory::PersonalBestTime() const {
    if (segments.empty() || !segments.back().personalBest) return std::nullopt;
    return segments.back().personalBest->game;
}

// Stages count from zero inside and from one in the name: start stage 2 gives "Practice from stage
// 3". The name is also the key under which the records are found, so changing its wording would
// start new, empty categories.
std::string SplitBook::CategoryName(int startStage) {
    return startStage <= 0 ? kFullRun : fmt::format("Practice from stage {}", startStage + 1);
}

// Finds the category or adds an empty one. The reference points into a vector, so adding another
// category may leave it dangling; fetch it again rather than keep it.
SplitCategory& SplitBook::Category(const std::string& name) {
    for (SplitCategory& c : _categories)
        if (c.name == name) return c;
    _categories.push_back({});
    _categories.back().name = name;
    return _categories.back();
}

const SplitCategory* SplitBook::FindCategory(const std::string& name) const {
    for (const SplitCategory& c : _categories)
        if (c.name == name) return &c;
    return nullptr;
}

// Opens a run with one empty split per segment. Close an earlier run first with Finish or Reset,
// since a run still open is replaced without an attempt record.
void SplitBook::StartRun(const std::string& category, const std::vector<std::string>& segmentNames,
                         const std::string& now) {
    SplitCategory& c = Category(category);
    if (c.segments.size() != segmentNames.size()) {
        // Another level: the old personal best no longer lines up with its segments.
        c.segments.resize(segmentNames.size());
        for (SegmentRecord& s : c.segments) s.personalBest.reset();
    }
    for (size_t i = 0; i < segmentNames.size(); ++i) c.segments[i].name = segmentNames[i];
    // Counted at the start, so runs that are later reset count too. The new count also serves as
    // the attempt's id in the history and the attempts list.
    c.attemptCount = SaturatingIncrement(c.attemptCount);
    _running = true;
    _runCategory = category;
    _run.assign(segmentNames.size(), {});
    _attemptId = c.attemptCount;
    _runStarted = now;
}

// Records reaching the end of segment `index` at a time counted from the run's start. Returns null
// and changes nothing when no run is open, the index is out of range, or that split or a later one
// was already made. Going forward past a split is allowed: after split 1, split 3 is accepted and
// split 2 stays empty. The returned pointer is into the current run and does not outlive the next
// StartRun.
const RunSplit* SplitBook::Split(size_t index, SplitTime at) {
    if (!_running || index >= _run.size()) return nullptr;
    std::optional<size_t> last;
    for (size_t i = 0; i < _run.size(); ++i)
        if (_run[i].time) last = i;
    if (last && index <= *last) return nullptr;
    SplitCategory& c = Category(_runCategory);
    // Safe to index because StartRun gave the category and the run the same number of segments;
    // nothing may resize the category while a run is open.
    SegmentRecord& seg = c.segments[index];
    RunSplit& split = _run[index];
    split.time = at;

    // A segment is timed only when the split before it was made (or it is the first).
    std::optional<SplitTime> segment;
    // With split 0 at 60 s and split 1 at 95 s, segment 1 took 35 s. If split 0 had been skipped,
    // segment 1 would have no time, and so no gold and no history entry.
    if (index == 0) segment = at;
    else if (_run[index - 1].time)
        segment = SplitTime{Minus(at.game, _run[index - 1].time->game), Minus(at.real, _run[index - 1].time->real)};

    // The delta at the split before this one that has both, for gaining or losing.
    std::optional<double> lastDelta;
    // The test reads the index before lowering it, so the unsigned counter ends at zero without
    // wrapping, and index 0 never enters the body.
    for (size_t i = index; i-- > 0;)
        if (_run[i].delta) {
            lastDelta = _run[i].delta;
            break;
        }
    // Stays empty when the personal best has no time here, and the split then gets no ahead or
    // behind colour.
    if (seg.personalBest) split.delta = Minus(at.game, seg.personalBest->game);

    // LiveSplit's colours: a gold beats all; ahead is below zero; gaining is against the last delta.
    if (segment && (!seg.bestSegment || Ticks(segment->game) < Ticks(seg.bestSegment->game))) {
        split.color = SplitColor::Gold;
    } else if (split.delta) {
        // From a last delta of -3 s, -1 s is ahead but losing; from +5 s, +2 s is behind but
        // gaining. Exactly level counts as behind. With no earlier delta, ahead reads as gaining
        // and behind as losing.
        const int64_t d = Ticks(*split.delta);
        if (d < 0) split.color = lastDelta && d > Ticks(*lastDelta) ? SplitColor::AheadLosing : SplitColor::AheadGaining;
        else split.color = lastDelta && d < Ticks(*lastDelta) ? SplitColor::BehindGaining : SplitColor::BehindLosing;
    }
    // The last split decides the run, so a new personal best overrides even a gold. This must stay
    // the same test as in Finish, or the colour and the result could disagree.
    if (index + 1 == _run.size() && (!seg.personalBest || Ticks(at.game) < Ticks(seg.personalBest->game)))
        split.color = SplitColor::PersonalBest;

    // Done after the colour is chosen: with the best updated first, no segment could be below it
    // and gold would never show. Game and real time keep their own minimum, so the two halves of a
    // best segment may come from different attempts.
    if (segment) {
        if (!seg.bestSegment) seg.bestSegment = segment;
        else {
            if (Ticks(segment->game) < Ticks(seg.bestSegment->game)) seg.bestSegment->game = segment->game;
            if (Ticks(segment->real) < Ticks(seg.bestSegment->real)) seg.bestSegment->real = segment->real;
        }
        seg.history.emplace_back(_attemptId, *segment);
        Trim(seg.history);
    }
    return &split;
}

// Closes the run and tells whether it set a new personal best. Without the last split the run did
// not complete, so it is recorded as a reset and the answer is false.
bool SplitBook::Finish(const std::string& now) {
    if (!_running || _run.empty() || !_run.back().time) {
        Reset(now);
        return false;
    }
    SplitCategory& c = Category(_runCategory);
    c.completedCount = SaturatingIncrement(c.completedCount);
    c.attempts.push_back({_attemptId, _runStarted, now, _run.back().time});
    Trim(c.attempts);
    // The old best is read before the loop below overwrites it. An equal time is not a new best,
    // so the earlier run stays.
    const std::optional<double> best = c.PersonalBestTime();
    const bool newBest = !best || Ticks(_run.back().time->game) < Ticks(*best);
    // Copies the whole run, empty splits included, so the personal best is always one real run and
    // never a mix of two.
    if (newBest)
        for (size_t i = 0; i < _run.size(); ++i) c.segments[i].personalBest = _run[i].time;
    _running = false;
    return newBest;
}

// Closes an unfinished run as an attempt without a time. With no run open it does nothing, so a
// second call adds no second attempt.
void SplitBook::Reset(const std::string& now) {
    if (!_running) return;
    std::vector<SplitAttempt>& attempts = Category(_runCategory).attempts;
    attempts.push_back({_attemptId, _runStarted, now, std::nullopt});
    Trim(attempts);
    _running = false;
}

// Stops at the largest 32-bit value, because overflowing a signed int is undefined. From there on,
// attempt ids repeat.
int SplitBook::SaturatingIncrement(int count) { return count < INT32_MAX ? count + 1 : count; }

template <class T>
void SplitBook::Trim(std::vector<T>& records) {
    // New records go to the back, so the oldest are dropped from the front: with three too many,
    // the first three go.
    if (records.size() > kKeptAttempts) records.erase(records.begin(), records.end() - static_cast<ptrdiff_t>(kKeptAttempts));
}

namespace {
// No time is written as null, which ReadTime takes back as no time.
Json TimeJson(const std::optional<SplitTime>& t) {
    if (!t) return nullptr;
    return Json{{"game", t->game}, {"real", t->real}};
}

// Null succeeds and leaves `out` untouched, so pass in an empty optional to tell "no time" from a
// time. Any other value must hold both numbers, finite and within range; the upper limit is the
// one Ticks clamps to, so a time that was read is never altered by the clamp.
bool ReadTime(const Json& j, const std::string& at, std::optional<SplitTime>& out, std::string& error) {
    if (j.is_null()) return true;
    if (!j.is_object() || !j.contains("game") || !j.contains("real") || !j["game"].is_number() ||
        !j["real"].is_number()) {
        error = at + ": expected {\"game\": seconds, \"real\": seconds} or null";
        return false;
    }
    const double g = j["game"].get<double>(), r = j["real"].get<double>();
    if (!std::isfinite(g) || !std::isfinite(r) || g < 0 || r < 0 || g > SplitBook::kMaxSeconds ||
        r > SplitBook::kMaxSeconds) {
        error = fmt::format("{}: times must be from 0 to {:.0f} seconds", at, SplitBook::kMaxSeconds);
        return false;
    }
    out = SplitTime{g, r};
    return true;
}
}  // namespace

// Builds the book as a document. ToText writes the same members by hand, so a member added,
// renamed or moved here must change there too; the ordered JSON type keeps members in the order
// written.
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
// The text ToJson().dump(1) gives, written straight out: no document of the whole book is
// built, which would take many times the book's size for a moment at every save.
class Writer {
public:
    // The stack holds one flag per open bracket, telling whether it is still empty, and its depth
    // is the indentation. Opening an object, writing key "id" and the number 7 and closing gives a
    // brace, a line of one space with the pair, and the closing brace on a line of its own.
    explicit Writer(std::string& out) : _out(out) {}
    void Open(char bracket) {
        // The bracket is itself a value of the level around it, so it is placed before its own
        // level is pushed.
        Value();
        _out += bracket;
        _first.push_back(true);
    }
    void Close(char bracket) {
        const bool empty = _first.back();
        // Popped before the line break, so the closing bracket stands at the outer indentation. An
        // empty level gets no break and closes on the same line.
        _first.pop_back();
        if (!empty) Line();
        _out += bracket;
    }
    void Key(const char* key) {
        Item();
        _out += '"';
        // Keys are not escaped, so pass only plain literals without quotes or backslashes.
        _out += key;
        _out += "\": ";
        _keyed = true;
    }
    void Text(const std::string& text) {
        Value();
        // The library does the quoting and escaping. It throws on text that is not valid UTF-8.
        _out += Json(text).dump();
    }
    void Number(double v) {
        Value();
        // Formatted by the library, so the digits match those of ToJson and read back as the same
        // double.
        _out += Json(v).dump();
    }
    void Whole(int v) {
        Value();
        _out += std::to_string(v);
    }
    void Null() {
        Value();
        _out += "null";
    }

private:
    void Line() {
        _out += '\n';
        _out.append(_first.size(), ' ');
    }
    void Item() {
        if (!_first.empty()) {
            if (!_first.back()) _out += ',';
            _first.back() = false;
            Line();
        }
    }
    // A value in an array starts its own line; after a key it follows it.
    void Value() {
        if (_keyed) _keyed = false;
        else Item();
    }
    std::string& _out;
    std::vector<bool> _first;
    bool _keyed = false;
};

// The counterpart of TimeJson: the same two members in the same order, or null.
void WriteTime(Writer& w, const char* key, const std::optional<SplitTime>& t) {
    w.Key(key);
    if (!t) {
        w.Null();
        return;
    }
    w.Open('{');
    w.Key("game");
    w.Number(t->game);
    w.Key("real");
    w.Number(t->real);
    w.Close('}');
}
}  // namespace

std::string SplitBook::ToText() const {
    std::string out;
    Writer w(out);
    w.Open('{');
    w.Key("format");
    w.Text("hingeknight-splits 1");
    w.Key("categories");
    w.Open('[');
    for (const SplitCategory& c : _categories) {
        w.Open('{');
        w.Key("name");
        w.Text(c.name);
        w.Key("attemptCount");
        w.Whole(c.attemptCount);
        w.Key("completedCount");
        w.Whole(c.completedCount);
        w.Key("segments");
        w.Open('[');
        for (const SegmentRecord& seg : c.segments) {
            w.Open('{');
            w.Key("name");
            w.Text(seg.name);
            WriteTime(w, "personalBest", seg.personalBest);
            WriteTime(w, "bestSegment", seg.bestSegment);
            w.Key("history");
            w.Open('[');
            for (const auto& [id, t] : seg.history) {
                w.Open('{');
                w.Key("attempt");
                w.Whole(id);
                w.Key("game");
                w.Number(t.game);
                w.Key("real");
                w.Number(t.real);
                w.Close('}');
            }
            w.Close(']');
            w.Close('}');
        }
        w.Close(']');
        w.Key("attempts");
        w.Open('[');
        for (const SplitAttempt& a : c.attempts) {
            w.Open('{');
            w.Key("id");
            w.Whole(a.id);
            w.Key("started");
            w.Text(a.started);
            w.Key("ended");
            w.Text(a.ended);
            WriteTime(w, "time", a.time);
            w.Close('}');
        }
        w.Close(']');
        w.Close('}');
    }
    w.Close(']');
    w.Close('}');
    // A final line break, which the library's dump does not add.
    out += '\n';
    return out;
}

namespace {
// Reads an integer from `least` to the largest 32-bit value and leaves `out` alone on failure. A
// number with a fraction part, even 1.0, is refused. `least` must itself fit 32 bits, or the cast
// below could lose bits.
bool WholeNumber(const Json& j, const char* key, int64_t least, int& out) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_number_integer()) return false;
    // Unsigned values are compared as unsigned first: 18446744073709551615 read as a signed 64-bit
    // number would turn into -1 and pass where negative ids are allowed.
    if (j[key].is_number_unsigned() ? j[key].get<uint64_t>() > INT32_MAX : j[key].get<int64_t>() > INT32_MAX) return false;
    const int64_t v = j[key].get<int64_t>();
    if (v < least) return false;
    out = static_cast<int>(v);
    return true;
}

// An optional string member: absent is empty, anything but a string is an error.
bool OptionalText(const Json& j, const char* key, std::string& out) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) return false;
    out = j[key].get<std::string>();
    return true;
}

// Fills `cat` as it goes and stops at the first fault, so after false the category is half read
// and must be dropped. The error names the place, such as `$.categories[0].segments[2].name`.
bool ReadCategory(const Json& c, const std::string& at, SplitCategory& cat, std::string& error) {
    auto fail = [&](const std::string& where, const std::string& what) {
        error = where + ": " + what;
        return false;
    };
    if (!c.is_object() || !c.contains("name") || !c["name"].is_string()) return fail(at + ".name", "expected a string");
    cat.name = c["name"].get<std::string>();
    if (!WholeNumber(c, "attemptCount", 0, cat.attemptCount))
        return fail(at + ".attemptCount", "expected a whole number from 0 to 2147483647");
    if (!WholeNumber(c, "completedCount", 0, cat.completedCount))
        return fail(at + ".completedCount", "expected a whole number from 0 to 2147483647");
    if (!c.contains("segments") || !c["segments"].is_array()) return fail(at + ".segments", "expected an array");
    for (size_t k = 0; k < c["segments"].size(); ++k) {
        const std::string sat = fmt::format("{}.segments[{}]", at, k);
        const Json& s = c["segments"][k];
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) return fail(sat + ".name", "expected a string");
        SegmentRecord seg;
        seg.name = s["name"].get<std::string>();
        // A missing member is replaced by null here and so reads as no time.
        if (!ReadTime(s.value("personalBest", Json()), sat + ".personalBest", seg.personalBest, error)) return false;
        if (!ReadTime(s.value("bestSegment", Json()), sat + ".bestSegment", seg.bestSegment, error)) return false;
        const Json hist = s.value("history", Json::array());
        if (!hist.is_array()) return fail(sat + ".history", "expected an array");
        for (size_t h = 0; h < hist.size(); ++h) {
            const std::string hat = fmt::format("{}.history[{}]", sat, h);
            std::optional<SplitTime> t;
            int attempt = 0;
            if (!WholeNumber(hist[h], "attempt", INT32_MIN, attempt))
                return fail(hat + ".attempt", "expected a whole number that fits 32 bits");
            // The entry holds its game and real times beside the attempt id, so the entry itself
            // is read as the time.
            if (!ReadTime(hist[h], hat, t, error)) return false;
            if (!t) return fail(hat, "expected a time");
            seg.history.emplace_back(attempt, *t);
        }
        // A file may hold more than the book keeps, so the limit is applied on reading too.
        SplitBook::Trim(seg.history);
        cat.segments.push_back(std::move(seg));
    }
    const Json attempts = c.value("attempts", Json::array());
    if (!attempts.is_array()) return fail(at + ".attempts", "expected an array");
    for (size_t k = 0; k < attempts.size(); ++k) {
        const std::string aat = fmt::format("{}.attempts[{}]", at, k);
        const Json& a = attempts[k];
        SplitAttempt attempt;
        // This also refuses an entry that is not an object, so it must come before value() below,
        // which throws on anything else.
        if (!WholeNumber(a, "id", INT32_MIN, attempt.id)) return fail(aat + ".id", "expected a whole number that fits 32 bits");
        if (!OptionalText(a, "started", attempt.started)) return fail(aat + ".started", "expected a string");
        if (!OptionalText(a, "ended", attempt.ended)) return fail(aat + ".ended", "expected a string");
        if (!ReadTime(a.value("time", Json()), aat + ".time", attempt.time, error)) return false;
        cat.attempts.push_back(std::move(attempt));
    }
    SplitBook::Trim(cat.attempts);
    return true;
}
}  // namespace

// A wrong format or a missing category list fails and leaves the book as it was. Otherwise the
// categories are replaced by those that could be read, and false with the first error tells that
// some were dropped: with the second of three damaged, the book holds two. False therefore does
// not mean an empty book.
bool SplitBook::FromJson(const Json& json, std::string& error) {
    std::vector<SplitCategory> cats;
    auto fail = [&](const std::string& at, const std::string& what) {
        error = at + ": " + what;
        return false;
    };
    if (!json.is_object() || !json.contains("format") || json["format"] != "hingeknight-splits 1")
        return fail("$.format", "not a splits file (\"format\": \"hingeknight-splits 1\" expected)");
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

// Clears the book first, so text that cannot be parsed leaves it empty and not with old records.
// The nesting is checked on the raw text, before a document is built from it.
bool SplitBook::FromText(std::string_view text, std::string& error) {
    _categories.clear();
    if (JsonNestsTooDeep(text)) {
        error = "not valid JSON (nested too deep)";
        return false;
    }
    // With exceptions turned off, a parse error comes back as a discarded value.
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
    switch (ReadRegularFile(path, data, why, kMaxFileBytes)) {
        // No file yet is a normal first start: the book is empty and the load succeeds.
        case FileReadResult::Missing: return true;
        case FileReadResult::Directory:
        case FileReadResult::Failed: error = path.string() + ": cannot be read (" + why + ")"; return false;
        case FileReadResult::Ok: break;
    }
    if (!FromText(data, error)) {
        error = path.string() + ": " + error;
        return false;
    }
    return true;
}

bool SplitBook::Save(const std::filesystem::path& path, std::string& error) const {
    std::error_code ec;
    // The result is not checked here: if the folder is not there, the write below fails and its
    // own error is the one reported.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (!WriteFileAtomically(path, ToText(), ec)) {
        error = path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// Hours, minutes, seconds and seven digits of ticks: 3661.5 s gives 01:01:01.5000000. Negative
// times become zero, and hours run past 24 without turning into days.
std::string LssTime(double seconds) {
    const int64_t ticks = Ticks(std::max(0.0, seconds));
    const int64_t h = ticks / 36'000'000'000LL, m = ticks / 600'000'000LL % 60, s = ticks / 10'000'000 % 60;
    return fmt::format("{:02}:{:02}:{:02}.{:07}", h, m, s, ticks % 10'000'000);
}

std::string PanelTime(double seconds) {
    // Rounds once, before the time is taken apart, so the carry reaches the minutes: 59.96 s is
    // 600 tenths and shows as 1:00.0, not 0:60.0.
    const int64_t tenths = std::llround(std::max(0.0, seconds) * 10);
    const int64_t h = tenths / 36000, m = tenths / 600 % 60, s = tenths / 10 % 60, t = tenths % 10;
    if (h > 0) return fmt::format("{}:{:02}:{:02}.{}", h, m, s, t);
    return fmt::format("{}:{:02}.{}", m, s, t);
}

std::string PanelDelta(double seconds) {
    // The sign comes from the unrounded value, and level shows as plus: 0 gives +0.0.
    const char sign = seconds < 0 ? '-' : '+';
    const int64_t tenths = std::llround(std::fabs(seconds) * 10);
    // From a minute up the minutes are split off: 75.3 s is 753 tenths and gives +1:15.3. There is
    // no hours part, so 3725 s gives +62:05.0.
    if (tenths >= 600) return fmt::format("{}{}:{:02}.{}", sign, tenths / 600, tenths / 10 % 60, tenths % 10);
    return fmt::format("{}{}.{}", sign, tenths / 10, tenths % 10);
}

}  // namespace hk
