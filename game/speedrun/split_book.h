#pragma once
// Speedrun bookkeeping, per category: the personal best's splits, the best segments (golds),
// attempts and completed runs, and each segment's history. Pure data: the manager feeds it
// the run's splits, the panel and the export read it.

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hk {

/// Both clocks, in seconds: the in-game run timer and the real time of the attempt.
struct SplitTime {
    double game = 0;
    double real = 0;
    friend bool operator==(const SplitTime&, const SplitTime&) = default;
};

enum class SplitColor { None, Gold, AheadGaining, AheadLosing, BehindGaining, BehindLosing, PersonalBest };

/// "#RRGGBB", or empty for None.
const char* SplitColorHex(SplitColor color);

struct SplitAttempt {
    int id = 0;
    std::string started, ended;       // "MM/dd/yyyy HH:mm:ss", UTC
    std::optional<SplitTime> time;    // set when the run was completed
};

struct SegmentRecord {
    std::string name;
    std::optional<SplitTime> personalBest;  // cumulative split time of the personal best
    std::optional<SplitTime> bestSegment;   // each clock's best on its own
    std::vector<std::pair<int, SplitTime>> history;  // attempt id, segment time
};

struct SplitCategory {
    std::string name;
    int attemptCount = 0;
    int completedCount = 0;
    std::vector<SegmentRecord> segments;
    std::vector<SplitAttempt> attempts;

    /// Sum of the best segments (game time), or nothing while one is missing.
    std::optional<double> SumOfBest() const;
    /// The personal best's final time (game time), if there is one.
    std::optional<double> PersonalBestTime() const;
};

/// One split of the run under way, as the panel shows it.
struct RunSplit {
    std::optional<SplitTime> time;
    std::optional<double> delta;  // game time against the personal best's split
    SplitColor color = SplitColor::None;
};

class SplitBook {
public:
    static constexpr const char* kFullRun = "Full run";
    /// The longest time a splits file may hold: past it the file is damaged there.
    static constexpr double kMaxSeconds = 1e8;
    /// The attempts (and each segment's history entries) kept per category, the latest; the
    /// counts keep counting.
    static constexpr size_t kKeptAttempts = 1000;
    /// Larger splits files are refused: a thousand attempts of many segments stay far below.
    static constexpr size_t kMaxFileBytes = size_t{16} << 20;
    /// Counts stop at the largest int instead of wrapping round.
    static int SaturatingIncrement(int count);
    /// Drops all but the last kKeptAttempts records.
    template <class T>
    static void Trim(std::vector<T>& records);
    /// "Full run" from the first stage; "Practice from stage N" (N from 1) otherwise.
    static std::string CategoryName(int startStage);

    SplitCategory& Category(const std::string& name);
    const SplitCategory* FindCategory(const std::string& name) const;
    const std::vector<SplitCategory>& categories() const { return _categories; }

    /// Starts an attempt: counts it, and gives the category these segments (keeping the records
    /// of segments that keep their name).
    void StartRun(const std::string& category, const std::vector<std::string>& segmentNames, const std::string& now);
    bool running() const { return _running; }
    const std::string& runCategory() const { return _runCategory; }
    const std::vector<RunSplit>& runSplits() const { return _run; }
    int runAttemptId() const { return _attemptId; }

    /// Splits segment `index` at `at`. Later splits may skip segments; an index at or before
    /// the last split is ignored. Golds are kept at once, so a reset keeps them.
    const RunSplit* Split(size_t index, SplitTime at);
    /// The run ended with its last segment's split done: counts it, and a run faster than the
    /// personal best (a tie is not) becomes it. True for a new personal best.
    bool Finish(const std::string& now);
    /// The attempt ends without a finish (reset, stage select, quit).
    void Reset(const std::string& now);

    /// Reads `path`; a missing file is an empty book. On a damaged file returns false with
    /// `error` naming the file and the first bad place, and keeps the categories that parsed;
    /// on one that cannot be read, false and an empty book.
    bool Load(const std::filesystem::path& path, std::string& error);
    /// The same for a file's contents: false with the first bad place (no file name).
    bool FromText(std::string_view text, std::string& error);
    /// Writes the book atomically. False with `error` when it could not be written.
    bool Save(const std::filesystem::path& path, std::string& error) const;

    nlohmann::ordered_json ToJson() const;
    /// The file's text: ToJson() written with one space of indent, and a line end.
    std::string ToText() const;
    /// False with the first bad place; the categories that parsed are kept all the same.
    bool FromJson(const nlohmann::ordered_json& json, std::string& error);

private:
    std::vector<SplitCategory> _categories;
    bool _running = false;
    std::string _runCategory;
    std::vector<RunSplit> _run;
    int _attemptId = 0;
    std::string _runStarted;
};

/// hh:mm:ss.fffffff, the way LiveSplit writes times.
std::string LssTime(double seconds);
/// The split time the panel shows: "1:05.3", "12:05.3", "1:02:05.3".
std::string PanelTime(double seconds);
/// "+1.2", "-0.4", "-1:02.3".
std::string PanelDelta(double seconds);

}  // namespace hk
