#include "tools/route_finder/route_search.h"

#include "game/flow/dragon.h"
#include "platform/core/game_object.h"
#include "tools/route_finder/state_tree.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

namespace hk {

namespace {

constexpr float kWalkSpeed = 6;       // units a second: what the rest of the way is reckoned at
constexpr float kLookAround = 2.5f;   // how far either side the road's level is taken from
constexpr float kInPit = 0.6f;        // this far below the road's level the knight has dropped in
constexpr float kLostBelow = -8.0f;   // and this low it has fallen out of the level
constexpr int kBlocked = 6;           // frames without moving that make a walk blocked (as a plan's)

double SecondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

std::string EncodeMoment(const PlanMoment& m) {
    char b[64];
    std::snprintf(b, sizeof b, "%d,%.3f,%d,%d,%d", static_cast<int>(m.wait), m.x, m.frames, m.before, m.after);
    return b;
}

PlanMoment DecodeMoment(const std::string& text) {
    PlanMoment m;
    int wait = 0, before = 0, after = 0;
    if (std::sscanf(text.c_str(), "%d,%f,%d,%d,%d", &wait, &m.x, &m.frames, &before, &after) == 5) {
        m.wait = static_cast<PlanMoment::Wait>(wait);
        m.before = static_cast<uint8_t>(before), m.after = static_cast<uint8_t>(after);
    }
    return m;
}

PlanMoment Change(PlanMoment::Wait wait, uint8_t keys, float x = 0, int frames = 0) {
    PlanMoment m;
    m.wait = wait, m.after = keys, m.x = std::round(x * 1000.0f) / 1000.0f, m.frames = frames;
    return m;
}

}  // namespace

std::string Move::Encode() const {
    std::string out = std::to_string(changes.size());
    for (size_t i = 0; i < changes.size(); ++i)
        out += " " + EncodeMoment(changes[i]) + " " + std::to_string(i < shifts.size() ? shifts[i] : 0);
    return out;
}

Move Move::Decode(const std::string& text) {
    Move m;
    std::istringstream in(text);
    size_t n = 0;
    in >> n;
    for (size_t i = 0; i < n; ++i) {
        std::string change;
        int shift = 0;
        in >> change >> shift;
        m.changes.push_back(DecodeMoment(change));
        m.shifts.push_back(shift);
    }
    return m;
}

struct RouteSearch::Outcome {
    int passed = -1;  // the furthest obstacle got past (the obstacle count: the goal)
    int frames = 0;   // to there, or played before giving up
    std::vector<PlanMoment> changes;  // made, with their frames as they came
    KnightState end;
    float furthest = -1e9f;  // the knight's largest x since the last change: no place before it

    std::string Encode() const {
        char b[192];
        std::snprintf(b, sizeof b, "%d %d %.6g %.6g %.6g %.6g %.9g %zu", passed, frames, end.x, end.y, end.vx,
                      end.bladeAngle, furthest, changes.size());
        std::string out = b;
        for (const PlanMoment& m : changes) out += " " + EncodeMoment(m);
        return out;
    }
    static Outcome Decode(const std::string& text) {
        Outcome o;
        std::istringstream in(text);
        size_t n = 0;
        in >> o.passed >> o.frames >> o.end.x >> o.end.y >> o.end.vx >> o.end.bladeAngle >> o.furthest >> n;
        for (size_t i = 0; i < n; ++i) {
            std::string m;
            in >> m;
            o.changes.push_back(DecodeMoment(m));
        }
        return o;
    }
};

bool RouteSearch::Passed(size_t i, const KnightState& k) const {
    const std::vector<Obstacle>& obstacles = _profile.obstacles();
    if (i >= obstacles.size()) return _game.Reached(k);
    const Obstacle& o = obstacles[i];
    return k.grounded && k.x >= o.x1 + 0.5f && k.y >= _profile.FloorAt(o.x1 + 0.3f) - 0.3f;
}

bool RouteSearch::Lost(const KnightState& k) const {
    if (!k.alive || k.y < kLostBelow) return true;
    float behind = -1e9f, ahead = -1e9f;
    for (float d = 0; d <= kLookAround; d += 0.25f) {
        behind = std::max(behind, _profile.FloorAt(k.x - d));
        ahead = std::max(ahead, _profile.FloorAt(k.x + d));
    }
    return k.grounded && k.y < std::min(behind, ahead) - kInPit;
}

RouteSearch::Outcome RouteSearch::Play(const Move& move, size_t target) {
    Outcome o;
    const size_t goal = _profile.obstacles().size();
    bool done = false, changed = move.changes.empty();  // every change made: from then on it may pass
    // One frame; true once the move is over (past its obstacle, lost, or out of frames). A move
    // passes once all its changes are made, so every move ends walking.
    const auto tick = [&] {
        if (done) return true;
        _game.Step();
        ++o.frames;
        o.end = _game.Observe();
        _furthest = std::max(_furthest, o.end.x);
        _still = std::abs(o.end.vx) < 0.05f ? _still + 1 : 0;
        for (size_t i = goal + 1; changed && i-- > target;)
            if (Passed(i, o.end)) {
                o.passed = static_cast<int>(i);
                return done = true;
            }
        return done = Lost(o.end) || o.frames >= _options.moveFrames;
    };
    for (size_t i = 0; i < move.changes.size() && !done; ++i) {
        const PlanMoment& c = move.changes[i];
        const int shift = i < move.shifts.size() ? move.shifts[i] : 0;
        const int began = o.frames;
        switch (c.wait) {
            case PlanMoment::Wait::Start: break;
            case PlanMoment::Wait::Place: {
                // A place already reached since the last change would have been waited for sooner.
                if (c.x <= _furthest) return Outcome{};
                // Early: that many frames sooner at the knight's speed; late: more frames after.
                const float early = static_cast<float>(std::max(0, -shift)) / 60.0f;
                while (!tick() && o.end.x + std::max(0.0f, o.end.vx) * early < c.x) {
                }
                for (int f = 0; f < shift && !tick(); ++f) {
                }
                break;
            }
            case PlanMoment::Wait::Blocked:
                if (_still >= kBlocked) return Outcome{};
                while (!tick() && _still < std::max(1, kBlocked + shift)) {
                }
                break;
            case PlanMoment::Wait::Time:
                for (int f = 0; f < std::max(0, c.frames + shift) && !tick(); ++f) {
                }
                break;
        }
        if (done) break;
        PlanMoment made = c;
        made.before = _game.held();
        if (c.wait != PlanMoment::Wait::Time) made.frames = o.frames - began;
        _game.Hold(c.after);
        _furthest = -1e9f;
        _still = 0;
        o.changes.push_back(made);
    }
    changed = true;
    while (!tick()) {
    }
    o.furthest = _furthest;
    return o;
}

std::vector<Move> RouteSearch::Moves(size_t target, float from) const {
    const std::vector<Obstacle>& obstacles = _profile.obstacles();
    float x0 = _game.GoalX(), x1 = x0;
    bool rise = false;
    if (target < obstacles.size()) {
        x0 = obstacles[target].x0, x1 = obstacles[target].x1;
        rise = obstacles[target].kind == Obstacle::Kind::Step || obstacles[target].kind == Obstacle::Kind::Ledge;
    } else if (_game.goal() != RouteGoal::Place && Dragon::Instance) {
        // The dragon's chest, where the blade is swung up into its trigger.
        x0 = x1 = Dragon::Instance->transform().position().x;
        rise = true;
    }
    using W = PlanMoment::Wait;
    const uint8_t walk = kWalkRight, swing = kWalkRight | kSwordRight;
    const int hold = _options.step * _options.holdSteps;
    const float first = from + 0.05f;  // the soonest place a move may wait for
    std::vector<Move> out{{{}, {}, "walk on", Move::Kind::Walk}};
    char what[96];
    const auto places = [&](float lo, float hi, float step, auto each) {
        for (float p = std::max(first, lo); p <= hi + 1e-4f; p += step) each(p);
    };
    // Swings on the run: pressed at a place, held a while.
    places(x0 - 6, x0 + 0.5f, _options.placeStep, [&](float p) {
        for (int h = 2 * _options.step; h <= 20 * _options.step; h += hold) {
            std::snprintf(what, sizeof what, "swing at x %.2f held %d frames", p, h);
            out.push_back({{Change(W::Place, swing, p), Change(W::Time, walk, 0, h)}, {}, what, Move::Kind::Swing});
        }
    });
    // Climbs from against the obstacle: the walk let go, the blade turned until on top.
    if (rise)
        for (int h = 2 * _options.step; h <= 25 * _options.step; h += hold) {
            std::snprintf(what, sizeof what, "climb from the face, held %d frames", h);
            out.push_back({{Change(W::Blocked, kSwordRight), Change(W::Time, walk, 0, h)}, {}, what, Move::Kind::Climb});
        }
    // The blade wheeled along from one place to another, over this obstacle and maybe the next.
    for (const float p0 : {first, x0 - 4, x0 - 2})
        places(x0 - 1, x1 + 8, _options.placeStep, [&](float p1) {
            if (p0 < first || p1 <= p0 + 0.5f) return;
            std::snprintf(what, sizeof what, "wheel from x %.2f to %.2f", p0, p1);
            out.push_back({{Change(W::Place, swing, p0), Change(W::Place, walk, p1)}, {}, what, Move::Kind::Wheel});
        });
    // Wheeled along with a turn back on the way, so the blade comes down on the obstacle as the
    // knight reaches it rather than short of it.
    places(x0 - 2, x0 + 2, _options.placeStep, [&](float p1) {
        for (const int back : {_options.step * 3 / 2, 3 * _options.step, 5 * _options.step})
            for (const float on : {2.0f, 4.0f, 6.0f}) {
                std::snprintf(what, sizeof what, "wheel, turned back at x %.2f for %d frames, on to x %.2f", p1, back, p1 + on);
                out.push_back({{Change(W::Place, swing, first), Change(W::Place, kWalkRight | kSwordLeft, p1),
                                Change(W::Time, swing, 0, back), Change(W::Place, walk, p1 + on)},
                               {},
                               what,
                               Move::Kind::WheelBack});
            }
    });
    // The blade laid behind first (a short hold of the left key on its own), then a swing or a climb.
    const int lay = 4 * _options.step;
    for (const float q : {first, x0 - 3}) {
        if (q < first) continue;
        const std::vector<PlanMoment> behind{Change(W::Place, kSwordLeft, q), Change(W::Time, walk, 0, lay)};
        places(std::max(q + 0.5f, x0 - 5), x0 + 0.5f, 2 * _options.placeStep, [&](float p) {
            for (int h = 2 * _options.step; h <= 20 * _options.step; h += 2 * hold) {
                std::snprintf(what, sizeof what, "blade laid behind at x %.2f, then a swing at x %.2f held %d frames", q, p, h);
                Move m{behind, {}, what, Move::Kind::LaySwing};
                m.changes.push_back(Change(W::Place, swing, p));
                m.changes.push_back(Change(W::Time, walk, 0, h));
                out.push_back(std::move(m));
            }
        });
        if (rise)
            for (int h = 2 * _options.step; h <= 25 * _options.step; h += hold) {
                std::snprintf(what, sizeof what, "blade laid behind at x %.2f, then a climb held %d frames", q, h);
                Move m{behind, {}, what, Move::Kind::LayClimb};
                m.changes.push_back(Change(W::Blocked, kSwordRight));
                m.changes.push_back(Change(W::Time, walk, 0, h));
                out.push_back(std::move(m));
            }
    }
    return out;
}

std::vector<FoundRoute> RouteSearch::Find() {
    const auto began = std::chrono::steady_clock::now();
    const size_t goal = _profile.obstacles().size();
    StateTree tree(_options.workers, [this](const std::string& step) {
        const size_t bar = step.find('|');
        const size_t target = static_cast<size_t>(std::stoul(step.substr(0, bar)));
        return Play(Move::Decode(step.substr(bar + 1)), target).Encode();
    });
    struct Line {
        int node = -1;
        PlanLine line;
        int64_t frames = 0;
        int passed = -1;
        KnightState at;
        float furthest = -1e9f;    // the knight's largest x since the line's last change
        std::vector<int> shadows;  // forgiving: the line's moves as a player's timing played them
        double penalty = 0;        // forgiving: frames charged for the ways its moves missed so far
    };
    const float goalX = _game.goal() == RouteGoal::Place ? _game.GoalX()
                        : Dragon::Instance                ? Dragon::Instance->transform().position().x
                                                          : 0;
    const auto estimate = [&](int64_t frames, float x) {
        return static_cast<double>(frames) + 60.0 * std::max(0.0f, goalX - x) / kWalkSpeed;
    };
    const auto dropAll = [&tree](const std::vector<Line>& lines) {
        std::set<int> nodes;
        for (const Line& l : lines) {
            nodes.insert(l.node);
            nodes.insert(l.shadows.begin(), l.shadows.end());
        }
        for (int n : nodes) tree.Drop(n);
    };
    std::vector<Line> beam{{tree.Root(), {}, 0, -1, _game.Observe(), -1e9f, {}, 0}};
    if (_options.forgiving) beam[0].shadows.assign(static_cast<size_t>(_options.shadows), beam[0].node);
    std::vector<FoundRoute> found;
    std::vector<Line> reserve;  // the next best past the last obstacle, should the kept ones all fail
    while (!beam.empty()) {
        if (SecondsSince(began) > _options.budget) {
            _stats.outOfTime = true;
            break;
        }
        struct Candidate {
            size_t parent;
            Move move;
            size_t target;
            Outcome out;
            size_t order;
        };
        std::vector<Candidate> candidates;
        for (size_t i = 0; i < beam.size(); ++i) {
            // A drop is no obstacle of its own: the moves for what comes after it begin before it.
            size_t target = static_cast<size_t>(beam[i].passed + 1);
            while (target < goal && _profile.obstacles()[target].kind == Obstacle::Kind::Drop) ++target;
            for (Move m : Moves(target, std::max(beam[i].at.x, beam[i].furthest))) {
                // The line's first move presses the walk key as the line begins.
                if (beam[i].line.moments.empty()) m.changes.insert(m.changes.begin(), Change(PlanMoment::Wait::Start, kWalkRight));
                const size_t order = static_cast<size_t>(_stats.tries++);
                tree.Try(beam[i].node, std::to_string(target) + "|" + m.Encode(),
                         [&candidates, i, m, target, order](const std::string& result) {
                             candidates.push_back({i, m, target, Outcome::Decode(result), order});
                         });
            }
        }
        tree.Finish();
        // In the order they were given, whatever order the children finished in.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.order < b.order; });
        // The lines that got past their obstacle, soonest to the goal first.
        std::vector<std::pair<double, const Candidate*>> ranked;
        for (const Candidate& c : candidates)
            if (c.out.passed >= static_cast<int>(c.target))
                ranked.push_back({estimate(beam[c.parent].frames + c.out.frames, c.out.end.x), &c});
        std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

        // Forgiving: the soonest few again with a player's timing. Each change alone a frame or more
        // early or late up to the jitter (its window), and the move played from each of the line's
        // shadows (its moves so far each played a few frames off, at random); each way that then
        // misses the obstacle costs the line as if it were slower.
        struct Tested {
            int fails = 0;
            // A shadow's place among the line's, its node and its move. Kept in the shadows' order,
            // not as the children finish: the line's first shadows are all one node.
            std::vector<std::tuple<size_t, int, Move>> survivors;
        };
        std::vector<Tested> tested(ranked.size());
        if (_options.forgiving) {
            const int j = _options.jitter;
            // The soonest of each kind of move, place and pose: the soonest few alone are near
            // copies of one quick move, and the kinder ones just behind them would go untried.
            std::vector<size_t> tried;
            std::set<std::tuple<int, int, int, int>> triedCells;
            for (size_t r = 0; r < ranked.size() && static_cast<int>(tried.size()) < _options.shiftTried; ++r) {
                const Outcome& out = ranked[r].second->out;
                const float angle = std::fmod(std::fmod(out.end.bladeAngle, 360.0f) + 360.0f, 360.0f);
                if (triedCells.insert({out.passed, static_cast<int>(std::floor(out.end.x * 2)), static_cast<int>(angle / 45),
                                       static_cast<int>(ranked[r].second->move.kind)})
                        .second)
                    tried.push_back(r);
            }
            for (Tested& t : tested) t.fails = 1000;
            for (const size_t r : tried) tested[r].fails = 0;
            for (const size_t r : tried) {
                const Candidate& c = *ranked[r].second;
                // `shadow`: the shadow's place among the line's, or none for a change moved alone.
                const auto tryFrom = [&, r](int node, const Move& shifted, std::optional<size_t> shadow) {
                    ++_stats.tries;
                    tree.Try(node, std::to_string(c.target) + "|" + shifted.Encode(),
                             [&tested, r, node, shifted, shadow, target = c.target](const std::string& result) {
                                 const bool passed = Outcome::Decode(result).passed >= static_cast<int>(target);
                                 if (!passed) ++tested[r].fails;
                                 if (passed && shadow) tested[r].survivors.push_back({*shadow, node, shifted});
                             });
                };
                for (size_t i = 0; i < c.move.changes.size(); ++i) {
                    if (c.move.changes[i].wait == PlanMoment::Wait::Start) continue;
                    for (int d = -j; d <= j; ++d) {
                        if (d == 0) continue;
                        Move shifted = c.move;
                        shifted.shifts.assign(c.move.changes.size(), 0);
                        shifted.shifts[i] = d;
                        tryFrom(beam[c.parent].node, shifted, std::nullopt);
                    }
                }
                const std::vector<int>& shadows = beam[c.parent].shadows;
                for (size_t k = 0; k < shadows.size(); ++k) {
                    std::mt19937 rng(static_cast<uint32_t>(1 + k * 7919 + c.target * 104729 + static_cast<size_t>(shadows[k]) * 31));
                    std::uniform_int_distribution<int> d(-j, j);
                    Move shifted = c.move;
                    shifted.shifts.clear();
                    for (size_t i = 0; i < c.move.changes.size(); ++i) shifted.shifts.push_back(d(rng));
                    tryFrom(shadows[k], shifted, k);
                }
            }
            tree.Finish();
            for (Tested& t : tested)
                std::sort(t.survivors.begin(), t.survivors.end(),
                          [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
            std::vector<size_t> order(ranked.size());
            for (size_t r = 0; r < order.size(); ++r) order[r] = r;
            // What missed before counts still, and a shadow lost before misses every obstacle after:
            // else a line whose shadows all fell would be tried the least and look the kindest.
            for (const size_t r : tried) {
                const Line& parent = beam[ranked[r].second->parent];
                tested[r].fails += std::max(0, _options.shadows - static_cast<int>(parent.shadows.size()));
            }
            const auto score = [&](size_t r) {
                return ranked[r].first + beam[ranked[r].second->parent].penalty + _options.shiftCost * tested[r].fails;
            };
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return score(a) < score(b); });
            std::vector<std::pair<double, const Candidate*>> reranked;
            std::vector<Tested> retested;
            for (size_t r : order) {
                reranked.push_back({score(r), ranked[r].second});
                retested.push_back(std::move(tested[r]));
            }
            ranked = std::move(reranked);
            tested = std::move(retested);
        }

        // The soonest few, one per place and pose, go on.
        // None past the obstacle: the lines kept before it were all in a bad way, so the ones set
        // aside at the last obstacle try instead.
        if (ranked.empty() && !reserve.empty()) {
            if (_options.verbose) std::fprintf(stderr, "no line past its obstacle: %zu set aside try\n", reserve.size());
            dropAll(beam);
            beam = std::move(reserve);
            reserve.clear();
            continue;
        }
        std::vector<Line> next, aside;
        std::set<std::tuple<int, int, int, int>> cells;
        std::map<size_t, int> children;  // a line's kept children: no more than a share of the beam
        const int share = std::max(1, (_options.beam + 1) / 2);
        // Twice through: first no line's children take more than a share of the beam, then any.
        std::vector<size_t> order, later;
        for (size_t r = 0; r < ranked.size(); ++r) {
            const size_t parent = ranked[r].second->parent;
            (children[parent]++ < share ? order : later).push_back(r);
        }
        order.insert(order.end(), later.begin(), later.end());
        for (const size_t r : order) {
            if (static_cast<int>(aside.size()) >= _options.beam) break;
            const Candidate& c = *ranked[r].second;
            const float angle = std::fmod(std::fmod(c.out.end.bladeAngle, 360.0f) + 360.0f, 360.0f);
            const bool kept = static_cast<int>(next.size()) < _options.beam;
            if (!cells.insert({c.out.passed, static_cast<int>(std::floor(c.out.end.x * 4)), static_cast<int>(angle / 30),
                               static_cast<int>(c.move.kind)})
                     .second)
                continue;
            Line l;
            l.line = beam[c.parent].line;
            for (const PlanMoment& m : c.out.changes) l.line.moments.push_back(m);
            l.frames = beam[c.parent].frames + c.out.frames;
            l.passed = c.out.passed;
            l.at = c.out.end;
            l.furthest = c.out.furthest;
            l.penalty = beam[c.parent].penalty + (_options.forgiving ? _options.shiftCost * tested[r].fails : 0);
            if (l.passed >= static_cast<int>(goal)) {
                if (kept) found.push_back({l.line, l.frames, l.penalty});
                continue;
            }
            l.node = tree.Branch(beam[c.parent].node, std::to_string(c.target) + "|" + c.move.Encode(), nullptr);
            for (const auto& [place, shadow, move] : tested[r].survivors)
                l.shadows.push_back(tree.Branch(shadow, std::to_string(c.target) + "|" + move.Encode(), nullptr));
            (kept ? next : aside).push_back(std::move(l));
        }
        tree.Finish();
        if (_options.verbose && ranked.empty())
            for (size_t i = 0; i < candidates.size(); i += std::max<size_t>(1, candidates.size() / 8))
                std::fprintf(stderr, "  missed: %s for obstacle %zu: after %d frames at %.2f, %.2f\n", candidates[i].move.what.c_str(),
                             candidates[i].target, candidates[i].out.frames, candidates[i].out.end.x, candidates[i].out.end.y);
        if (_options.verbose) {
            std::fprintf(stderr, "%zu tries from %zu lines: %zu past their obstacle, %zu kept, %zu at the goal (%.1f s)\n",
                         candidates.size(), beam.size(), ranked.size(), next.size(), found.size(), SecondsSince(began));
            for (const Line& l : next)
                std::fprintf(stderr, "  past obstacle %d at frame %lld, x %.2f (furthest %.2f), %zu shadows\n", l.passed,
                             static_cast<long long>(l.frames), l.at.x, l.furthest, l.shadows.size());
        }
        for (const Line& l : beam)
            _stats.obstaclesPassed = std::max(_stats.obstaclesPassed, static_cast<size_t>(std::max(0, l.passed + 1)));
        dropAll(beam);
        dropAll(reserve);
        beam = std::move(next);
        reserve = std::move(aside);
    }
    dropAll(beam);
    dropAll(reserve);
    _stats.seconds = SecondsSince(began);
    // The forgiving search's lines, kindest first: the frames they take and what their misses cost.
    std::stable_sort(found.begin(), found.end(), [](const FoundRoute& a, const FoundRoute& b) {
        return static_cast<double>(a.frames) + a.penalty < static_cast<double>(b.frames) + b.penalty;
    });
    return found;
}

}  // namespace hk
