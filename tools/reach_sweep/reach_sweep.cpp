// Measures how far the knight reaches with each form of its sword: the ledges it climbs and the
// gaps it crosses, by scripted attempts through the real controller, sword and level data, on
// test geometry built next to the first level. Level design takes its limits from the table it
// prints; the motor values can be tried out here before they go into the level data.
//
//   reach_sweep [--forms 0,1,2,3,4] [--ledges FROM:TO:STEP] [--gaps FROM:TO:STEP]
//               [--torque T0,T1,..] [--cap C0,C1,..] [--growth X] [--last-growth X]
//               [--command X] [--run-up X] [--csv FILE] [--assets DIR] [--trace]
//
// A ledge counts as reliable when every attempt climbs it: the sword key is pressed at five
// moments around reaching the wall, with and without the walk key kept down, and let go on
// standing on top (at once or a moment later). An attempt that flings the knight over the
// ledge's whole top is over it too: a long blade at a brisk walk does that to low ledges, which
// is no limit of its reach. A gap counts when at least three quarters of the
// attempts in the best one-unit window of press points cross it, running at it with the walk key
// down and letting go on landing (at once or a moment later): a player learns where to press,
// and hits that spot within about a sixth of a second either way.
//
// Sections: options; attempts (the test geometry and one scripted climb or vault); what the
// attempts add up to (rows of one size, each form's reach); main (the sweep and its table).

#include "game/game_types.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/player/sword.h"
#include "platform/app/app_session.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input_service.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace hk;

constexpr const char* kUsage =
    "Usage: reach_sweep [--forms 0,1,2,3,4] [--ledges FROM:TO:STEP] [--gaps FROM:TO:STEP]\n"
    "                   [--torque T0,T1,..] [--cap C0,C1,..] [--growth X] [--last-growth X]\n"
    "                   [--command X] [--run-up X] [--csv FILE] [--assets DIR] [--trace]\n";

constexpr float kX0 = 1000;         // world units: far right of every level, where the test geometry goes
constexpr float kHalfWidth = 0.4f;  // world units: half the knight's box
constexpr double kFps = 60;         // frames per second
constexpr float kPitDepth = 4;      // world units below the ground, for a gap
constexpr float kTopWidth = 6;      // world units of ledge top or far bank to stand on

// ---------------------------------------------------------------------------------------------
// Options

struct Options {
    std::vector<int> forms{0, 1, 2, 3, 4};
    float ledgeFrom = 0.5f, ledgeTo = 4.5f, ledgeStep = 0.25f;
    float gapFrom = 0.5f, gapTo = 6.0f, gapStep = 0.5f;
    std::vector<float> torque, cap;
    float growth = -1, lastGrowth = -1, command = -1;
    std::string csv, assets;
    bool trace = false;
    float runUp = 3;
};

bool ParseFloat(std::string_view v, float& out) {
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return ec == std::errc() && end == v.data() + v.size();
}

bool ParseList(std::string_view v, std::vector<float>& out) {
    out.clear();
    while (!v.empty()) {
        const size_t comma = v.find(',');
        float f = 0;
        if (!ParseFloat(v.substr(0, comma), f)) return false;
        out.push_back(f);
        if (comma == std::string_view::npos) break;
        v.remove_prefix(comma + 1);
    }
    return !out.empty();
}

bool ParseRange(std::string_view v, float& from, float& to, float& step) {
    std::vector<float> parts;
    std::string s(v);
    std::replace(s.begin(), s.end(), ':', ',');
    if (!ParseList(s, parts) || parts.size() != 3 || !(parts[2] > 0)) return false;
    from = parts[0], to = parts[1], step = parts[2];
    return true;
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--trace") {
            o.trace = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const std::string_view v = argv[++i];
        std::vector<float> list;
        bool ok = true;
        if (a == "--forms") {
            ok = ParseList(v, list);
            o.forms.assign(list.begin(), list.end());
        } else if (a == "--ledges") ok = ParseRange(v, o.ledgeFrom, o.ledgeTo, o.ledgeStep);
        else if (a == "--gaps") ok = ParseRange(v, o.gapFrom, o.gapTo, o.gapStep);
        else if (a == "--torque") ok = ParseList(v, o.torque);
        else if (a == "--cap") ok = ParseList(v, o.cap);
        else if (a == "--growth") ok = ParseFloat(v, o.growth);
        else if (a == "--last-growth") ok = ParseFloat(v, o.lastGrowth);
        else if (a == "--command") ok = ParseFloat(v, o.command);
        else if (a == "--run-up") ok = ParseFloat(v, o.runUp) && o.runUp > 0;
        else if (a == "--csv") o.csv = v;
        else if (a == "--assets") o.assets = v;
        else ok = false;
        if (!ok) {
            std::fprintf(stderr, "reach_sweep: bad option %s %s\n", argv[i - 1], argv[i]);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Attempts: the test geometry and one scripted climb or vault

struct Attempt {
    std::string kind;  // "ledge" or "gap"
    int form = 0;
    float size = 0;    // ledge height or gap width
    std::string script;
    bool success = false;
    float time = 0;       // from the sword press to standing on the far side or the top
    float peakSpeed = 0;  // of the knight after the press
    std::string failure;  // empty on success
    bool stranded = false;  // ended at rest off the ground (perched or propped on the blade)
    bool freed = false;     // stranded, and a short hold of an arrow key put it back on its feet
};

class Sweep {
public:
    bool Boot(const Options& o, std::string& error) {
        AppOptions options;
        options.headless = true;
        options.inMemorySettings = true;
        options.assetsDir = o.assets;
        GameHooks hooks;
        hooks.registerTypes = RegisterGameTypes;
        if (!session.Start(options, hooks, error) || !session.LoadFirstScene(error)) return false;
        engine().RunFrames(72);  // the title is up after 1 s
        Key(KeyCode::Space, true);
        engine().RunFrame();
        Key(KeyCode::Space, false);
        engine().RunFrame();
        controller = PlayerController::Instance.get();
        if (!controller || !controller->_playerActor || !controller->_sword) {
            error = "no player controller with a knight and a sword after the title";
            return false;
        }
        knight = controller->_playerActor.get();
        sword = controller->_sword.get();
        if (o.command > 0) controller->_swordTorque = o.command;
        if (!o.torque.empty()) sword->_formMotorTorque = o.torque;
        if (!o.cap.empty()) sword->_formMotorSpeedCap = o.cap;
        if (o.growth > 0) sword->_swordGrowthIncrement = o.growth;
        if (o.lastGrowth > 0) sword->_lastFormIncrement = o.lastGrowth;
        return true;
    }

    void SetForm(int form) {
        while (sword->length() > form) sword->Shrink();
        while (sword->length() < form) sword->Grow();
    }

    float BladeLength() const {
        const Vec3 tip = sword->_end->transform().position();
        const Vec3 hinge = sword->transform().position();
        return glm::length(Vec2(tip.x - hinge.x, tip.y - hinge.y));
    }

    /// A wall `height` high at kX0, its top kTopWidth wide, on flat ground.
    void BuildLedge(float height) {
        Clear();
        AddBlock(kX0 - 30, kX0 + 30, -10, 0);
        AddBlock(kX0, kX0 + kTopWidth, 0, height);
    }

    /// A gap `width` wide from kX0, over a pit too deep to climb out of.
    void BuildGap(float width) {
        Clear();
        AddBlock(kX0 - 30, kX0, -10, 0);
        AddBlock(kX0, kX0 + width, -10, -kPitDepth);
        AddBlock(kX0 + width, kX0 + width + 30, -10, 0);
    }

    /// The knight at rest at `x` with its blade lying behind it, as a player leaves it after a
    /// short hold of the left key.
    void PlaceKnight(float x) {
        ReleaseAll();
        controller->TeleportPlayer({x, 0.05f, 0});
        knight->_rigidBody->SetVelocity({0, 0});
        if (RigidBody* blade = sword->_swordJoint->attachedRigidbody()) {
            blade->SetVelocity({0, 0});
            blade->SetAngularVelocity(0);
        }
        Run(0.1);
        Key(KeyCode::LeftArrow, true);
        Run(0.3);
        Key(KeyCode::LeftArrow, false);
        Run(1.5);
    }

    /// Walk into the wall, press the sword key `offset` seconds after reaching it (before it when
    /// negative), keep walking or not, let go `reaction` seconds after standing on top, and
    /// walk on for half a second.
    Attempt Ledge(int form, float height, float offset, bool keepWalking, float reaction) {
        Attempt a;
        a.kind = "ledge", a.form = form, a.size = height;
        char script[64];
        std::snprintf(script, sizeof script, "offset %+.2f walk %d reaction %.2f", offset, keepWalking, reaction);
        a.script = script;
        if (trace) std::fprintf(stderr, "ledge %.2f %s\n", height, script);
        BuildLedge(height);
        const float wallX = kX0 - kHalfWidth;
        PlaceKnight(wallX - runUp);
        Key(KeyCode::D, true);
        // Before the wall: press where the walk takes that long to get there (3 units a second).
        const float pressAt = offset < 0 ? wallX + 3.0f * offset : wallX - 0.02f;
        int frames = 0;
        while (X() < pressAt && frames++ < Frames(2 + runUp)) Step();
        if (offset > 0) Run(offset);
        if (!keepWalking) Key(KeyCode::D, false);
        Key(KeyCode::RightArrow, true);
        const Vec2 start = Pos();
        int held = 0, onTopFor = -1, standing = 0;
        // Standing over the top; a blade lying back over the edge may prop the knight a little
        // above it, which is fine while it still stands (and can walk).
        auto onTop = [&] {
            const float above = Pos().y - height;
            return knight->_isGrounded() && above > -0.1f && above < 0.6f && X() > kX0 - 0.3f;
        };
        while (held < Frames(6)) {
            Step();
            ++held;
            a.peakSpeed = std::max(a.peakSpeed, Speed());
            // Standing: on top for a tenth of a second, not just touching down.
            standing = onTop() ? standing + 1 : 0;
            if (onTopFor < 0 && standing >= Frames(0.1)) {
                onTopFor = 0;
                a.time = static_cast<float>(held / kFps);
            }
            if (onTopFor >= 0 && onTopFor++ >= Frames(reaction)) break;
        }
        // A few steps further in, as a player walks on; that also walks the knight off a blade
        // that props it up on the edge.
        ReleaseAll();
        Key(KeyCode::D, true);
        Run(0.5);
        Key(KeyCode::D, false);
        Run(1.0);
        a.success = onTop() && X() < kX0 + kTopWidth;
        if (!a.success) a.failure = LedgeFailure(height, start, held >= Frames(6));
        CheckStranded(a);
        return a;
    }

    /// Run at the gap, press the sword key with the knight `lead` units short of the edge, walk
    /// key held throughout, let go `reaction` seconds after landing on the far side (or at once
    /// in the pit).
    Attempt Gap(int form, float width, float lead, float reaction) {
        Attempt a;
        a.kind = "gap", a.form = form, a.size = width;
        char script[64];
        std::snprintf(script, sizeof script, "lead %.2f reaction %.2f", lead, reaction);
        a.script = script;
        if (trace) std::fprintf(stderr, "gap %.2f %s\n", width, script);
        BuildGap(width);
        PlaceKnight(kX0 - runUp - 1.0f - lead);
        Key(KeyCode::D, true);
        int frames = 0;
        while (X() < kX0 - lead && frames++ < Frames(3 + runUp)) Step();
        Key(KeyCode::RightArrow, true);
        const float farSide = kX0 + width;
        int held = 0;
        float lowest = 0;
        int landedFor = -1;
        while (held < Frames(6)) {
            Step();
            ++held;
            a.peakSpeed = std::max(a.peakSpeed, Speed());
            lowest = std::min(lowest, Pos().y);
            if (lowest < -0.6f) break;
            if (landedFor < 0 && X() > farSide + 0.1f && Pos().y > -0.1f && knight->_isGrounded()) {
                landedFor = 0;
                a.time = static_cast<float>(held / kFps);
            }
            if (landedFor >= 0 && landedFor++ >= Frames(reaction)) break;
        }
        ReleaseAll();
        for (int i = 0; i < Frames(1.5); ++i) {
            Step();
            lowest = std::min(lowest, Pos().y);
            if (landedFor < 0 && X() > farSide + 0.1f && Pos().y > -0.1f && knight->_isGrounded()) {
                landedFor = 0;
                a.time = static_cast<float>((held + i) / kFps);
            }
        }
        a.success = lowest > -0.6f && X() > farSide && Pos().y > -0.1f && knight->_isGrounded();
        if (!a.success) {
            if (lowest <= -0.6f) a.failure = X() < kX0 + width / 2 ? "short" : "fell in late";
            else if (X() <= kX0) a.failure = "stayed back";
            else a.failure = knight->_isGrounded() ? "stuck" : "propped";
        }
        CheckStranded(a);
        return a;
    }

private:
    /// A knight left off the ground must not be trapped there: a short hold of either arrow
    /// key should put it back on its feet.
    void CheckStranded(Attempt& a) {
        if (knight->_isGrounded()) return;
        a.stranded = true;
        for (KeyCode key : {KeyCode::LeftArrow, KeyCode::RightArrow}) {
            Key(key, true);
            Run(0.3);
            Key(key, false);
            Run(1.0);
            if (knight->_isGrounded()) {
                a.freed = true;
                return;
            }
        }
    }

    Engine& engine() { return session.engine(); }
    static int Frames(double seconds) { return static_cast<int>(std::lround(seconds * kFps)); }
    void Step() {
        engine().RunFrame();
        if (!trace) return;
        const Vec2 p = Pos(), v = knight->_rigidBody->velocity();
        const Vec3 tip = sword->_end->transform().position();
        std::fprintf(stderr, "  frame %lld knight %.3f %.3f v %.2f %.2f %s tip %.3f %.3f\n",
                     static_cast<long long>(engine().clock().frameCount), p.x - kX0, p.y, v.x, v.y,
                     knight->_isGrounded() ? "grounded" : "air", tip.x - kX0, tip.y);
    }
    void Run(double seconds) {
        for (int i = 0; i < Frames(seconds); ++i) Step();
    }
    void Key(KeyCode key, bool down) { session.input().Inject(down ? InputEvent::KeyDown(key) : InputEvent::KeyUp(key)); }
    void ReleaseAll() {
        for (KeyCode k : {KeyCode::A, KeyCode::D, KeyCode::LeftArrow, KeyCode::RightArrow}) Key(k, false);
    }
    Vec2 Pos() const {
        const Vec3 p = knight->transform().position();
        return {p.x, p.y};
    }
    float X() const { return Pos().x; }
    float Speed() const { return glm::length(knight->_rigidBody->velocity()); }

    std::string LedgeFailure(float height, Vec2 start, bool timedOut) const {
        const Vec2 p = Pos();
        if (p.x > kX0 + kTopWidth) return "flung over";
        if (std::fabs(p.y) < 0.06f && p.x < kX0) return p.x < start.x - 1.5f ? "thrown back" : "fell back";
        if (!knight->_isGrounded()) return timedOut ? "stalled" : "propped";
        if (std::fabs(p.y - height) < 0.1f) return "on the edge";
        return timedOut ? "stalled" : "stuck";
    }

    void Clear() {
        for (GameObject* go : geometry) GameObject::Destroy(go);
        geometry.clear();
        Step();
    }
    void AddBlock(float x0, float x1, float y0, float y1) {
        GameObject* go = GameObject::Create("Sweep block");
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize({x1 - x0, y1 - y0});
        box->SetOffset({(x0 + x1) / 2, (y0 + y1) / 2});
        box->SetFriction(1.0f);
        geometry.push_back(go);
    }

    AppSession session;
    PlayerController* controller = nullptr;
    PlayerActor* knight = nullptr;
    Sword* sword = nullptr;
    std::vector<GameObject*> geometry;

public:
    bool trace = false;  // every frame of every attempt to stderr
    float runUp = 3;     // walk before the wall, or before the press point of a gap
};

// ---------------------------------------------------------------------------------------------
// What the attempts add up to: rows of one size, each form's reach

std::vector<float> Steps(float from, float to, float step) {
    std::vector<float> v;
    for (int i = 0; from + static_cast<float>(i) * step <= to + 1e-4f; ++i) v.push_back(from + static_cast<float>(i) * step);
    return v;
}

/// The attempts at one size that count (for a gap, those in its best window of press points).
struct Row {
    float size = 0;
    std::vector<Attempt> counted;
    std::string window;  // gaps: the press points of the best window
    int wins() const {
        return static_cast<int>(std::count_if(counted.begin(), counted.end(), [](const Attempt& a) { return a.success; }));
    }
    bool reliable(bool gap) const {
        const int n = static_cast<int>(counted.size());
        return gap ? wins() * 4 >= n * 3 : wins() == n;
    }
    bool flungOver() const {
        return std::any_of(counted.begin(), counted.end(), [](const Attempt& a) { return a.failure == "flung over"; });
    }
    /// A ledge every attempt got over: standing on top or flung beyond it.
    bool cleared() const {
        return std::all_of(counted.begin(), counted.end(),
                           [](const Attempt& a) { return a.success || a.failure == "flung over"; });
    }
    std::string mainFailure() const {
        std::map<std::string, int> count;
        for (const Attempt& a : counted)
            if (!a.success) ++count[a.failure];
        std::string best = "-";
        int n = 0;
        for (const auto& [k, c] : count)
            if (c > n) best = k, n = c;
        return best;
    }
};

float Median(std::vector<float> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// One form's reach in one kind of obstacle: the largest size with every size up to it
/// reliable, the times and speeds of the successes up to there, and what fails next.
struct Reach {
    float size = 0;
    std::string sizesPassed, window = "-", nextFailure = "-";
    std::string sizesFlungOver = "-";  // ledges: where some attempts flew over the whole top
    float medianTime = 0, medianPeak = 0, maxPeak = 0;  // over every size up to the reach
    float timeAtReach = 0, peakAtReach = 0;               // medians at the reach itself

    Reach(const std::vector<Row>& rows, bool gap) {
        std::vector<float> times, peaks;
        bool unbroken = true;
        for (const Row& r : rows) {
            const bool ok = gap ? r.reliable(gap) : r.cleared();
            if (!gap && r.flungOver()) {
                char b[16];
                std::snprintf(b, sizeof b, "%s%.2f", sizesFlungOver == "-" ? "" : " ", r.size);
                sizesFlungOver = (sizesFlungOver == "-" ? "" : sizesFlungOver) + b;
            }
            if (ok) {
                char b[16];
                std::snprintf(b, sizeof b, "%s%.2f", sizesPassed.empty() ? "" : " ", r.size);
                sizesPassed += b;
            }
            if (!unbroken) continue;
            if (!ok) {
                unbroken = false;
                nextFailure = r.mainFailure();
                continue;
            }
            size = r.size;
            window = r.window;
            std::vector<float> rowTimes, rowPeaks;
            for (const Attempt& a : r.counted) {
                if (!a.success) continue;
                rowTimes.push_back(a.time);
                rowPeaks.push_back(a.peakSpeed);
                maxPeak = std::max(maxPeak, a.peakSpeed);
            }
            times.insert(times.end(), rowTimes.begin(), rowTimes.end());
            peaks.insert(peaks.end(), rowPeaks.begin(), rowPeaks.end());
            timeAtReach = Median(rowTimes);
            peakAtReach = Median(rowPeaks);
        }
        medianTime = Median(times);
        medianPeak = Median(peaks);
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Main: the sweep, form by form, and its table

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    Sweep sweep;
    std::string error;
    if (!sweep.Boot(o, error)) {
        std::fprintf(stderr, "reach_sweep: %s\n", error.c_str());
        return 1;
    }
    sweep.trace = o.trace;
    sweep.runUp = o.runUp;
    std::vector<Attempt> all;
    const float ledgeOffsets[] = {-0.3f, -0.15f, 0.0f, 0.2f, 0.5f};
    const std::vector<float> leads = Steps(0, 5, 0.25f);
    constexpr size_t kWindow = 5;  // press points one unit apart end to end

    for (int form : o.forms) {
        sweep.SetForm(form);
        std::vector<Row> ledges, gaps;
        for (float h : Steps(o.ledgeFrom, o.ledgeTo, o.ledgeStep)) {
            Row row;
            row.size = h;
            for (float offset : ledgeOffsets)
                for (bool walk : {true, false})
                    for (float reaction : {0.0f, 0.2f}) row.counted.push_back(sweep.Ledge(form, h, offset, walk, reaction));
            std::fprintf(stderr, "form %d ledge %.2f: %d/%zu %s\n", form, h, row.wins(), row.counted.size(),
                         row.mainFailure().c_str());
            all.insert(all.end(), row.counted.begin(), row.counted.end());
            ledges.push_back(std::move(row));
        }
        for (float g : Steps(o.gapFrom, o.gapTo, o.gapStep)) {
            std::vector<Attempt> tried;  // two attempts per press point
            for (float lead : leads)
                for (float reaction : {0.0f, 0.25f}) tried.push_back(sweep.Gap(form, g, lead, reaction));
            size_t best = 0;
            int bestWins = -1;
            for (size_t i = 0; i + kWindow <= leads.size(); ++i) {
                int wins = 0;
                for (size_t k = 2 * i; k < 2 * (i + kWindow); ++k) wins += tried[k].success;
                if (wins > bestWins) bestWins = wins, best = i;
            }
            Row row;
            row.size = g;
            row.counted.assign(tried.begin() + static_cast<long>(2 * best), tried.begin() + static_cast<long>(2 * (best + kWindow)));
            char b[32];
            std::snprintf(b, sizeof b, "%.2f-%.2f", leads[best], leads[best + kWindow - 1]);
            row.window = b;
            std::fprintf(stderr, "form %d gap %.2f: press %s before the edge: %d/%zu %s\n", form, g, b, row.wins(),
                         row.counted.size(), row.mainFailure().c_str());
            all.insert(all.end(), tried.begin(), tried.end());
            gaps.push_back(std::move(row));
        }
        const Reach ledge(ledges, false), gap(gaps, true);
        int tries = 0, stranded = 0, freed = 0;
        for (const Attempt& a : all)
            if (a.form == form) ++tries, stranded += a.stranded, freed += a.freed;
        std::printf("form %d, blade %.2f: %d of %d attempts left the knight off the ground, %d of them freed by a "
                    "short hold\n", form, sweep.BladeLength(), stranded, tries, freed);
        std::printf("  ledge %.2f: climb %.2f s there (%.2f s over all up to it), peak speed %.2f there (max %.2f), "
                    "above it: %s; reliable at %s; some flung over the top at %s\n",
                    ledge.size, ledge.timeAtReach, ledge.medianTime, ledge.peakAtReach, ledge.maxPeak,
                    ledge.nextFailure.c_str(), ledge.sizesPassed.c_str(), ledge.sizesFlungOver.c_str());
        std::printf("  gap %.2f: press %s before the edge, across in %.2f s there (%.2f s over all up to it), peak "
                    "speed %.2f there (max %.2f), above it: %s; reliable at %s\n",
                    gap.size, gap.window.c_str(), gap.timeAtReach, gap.medianTime, gap.peakAtReach, gap.maxPeak,
                    gap.nextFailure.c_str(), gap.sizesPassed.c_str());
        std::fflush(stdout);
    }
    if (!o.csv.empty()) {
        std::ofstream out(o.csv);
        out << "kind,form,size,script,success,time,peak_speed,failure,stranded,freed\n";
        for (const Attempt& a : all)
            out << a.kind << ',' << a.form << ',' << a.size << ',' << a.script << ',' << a.success << ',' << a.time << ','
                << a.peakSpeed << ',' << a.failure << ',' << a.stranded << ',' << a.freed << '\n';
        if (!out) {
            std::fprintf(stderr, "reach_sweep: cannot write %s\n", o.csv.c_str());
            return 1;
        }
    }
    return 0;
}
