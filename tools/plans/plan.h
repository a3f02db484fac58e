#pragma once
// A route written as moves that wait for the knight (tests/replays/plans/*.plan), one a line,
// '#' to the end of the line a comment; the first line is the header the recorded replay keeps:
// - "down D", "up RightArrow": a key pressed or let go;
// - "wait 1.5": seconds of frames;
// - "until x 39.6 y 2", "until left 200" (at or left of x 200), "until blocked" (the walk
//   stopped), "until grounded", "until behind" (the blade's tip behind its hinge), "until complete" (the stage's end sequence began), "until
//   ended" (the run's), "until control" (back in the player's hands after the dragon), "until
//   stage N", each with an optional "max S" (10 by default); "perhaps" instead of "until" goes
//   on when the wait runs out;
// - "mark LABEL" prints the frame, the run time and the knight's state;
// - "align N" waits for a frame number divisible by N;
// - "teleport X Y", for tuning only, puts the knight there.

#include "platform/input/key_code.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hk {

struct PlanCondition {
    std::optional<float> x, y, left;
    bool blocked = false, grounded = false, behind = false, complete = false, ended = false, control = false;
    std::optional<int> stage;
    double limit = 10;  // seconds
};

struct PlanMove {
    enum class Verb { Down, Up, Wait, Until, Perhaps, Mark, Align, Teleport };
    Verb verb = Verb::Wait;
    int line = 0;  // in the plan's text, from 1
    KeyCode key = KeyCode::None;
    double seconds = 0;      // wait
    PlanCondition until;     // until, perhaps
    std::string label;       // mark
    int period = 0;          // align
    float x = 0, y = 0;      // teleport

    bool isKey() const { return verb == Verb::Down || verb == Verb::Up; }
    /// Waits of any kind: what the keys after them are timed from.
    bool isWait() const {
        return verb == Verb::Wait || verb == Verb::Until || verb == Verb::Perhaps || verb == Verb::Align;
    }
};

class Plan {
public:
    /// False with `error` as "<file>:<line>: <reason>".
    static std::optional<Plan> Load(const std::filesystem::path& path, std::string& error);
    /// `name` names the text in errors (a file name).
    static std::optional<Plan> Parse(std::string_view text, std::string_view name, std::string& error);

    std::string name;    // of its file, for errors
    std::string header;  // its first line, as it stands
    std::string text;    // the whole of it
    std::vector<PlanMove> moves;

    /// "<name>:<line>".
    std::string Where(const PlanMove& move) const { return name + ":" + std::to_string(move.line); }
};

}  // namespace hk
