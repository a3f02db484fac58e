/*
 * Turns a line's moments into the text of a plan, and picks the places its waits can name. Moves
 * writes each moment's wait and then its key changes, through Seconds and KeyMoves.
 */
#include "tools/route_finder/route_line.h"

#include "platform/input/key_code.h"
#include "tools/route_finder/route_game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace hk {

std::string KeyMoves(uint8_t before, uint8_t after) {
    std::string out;
    // Releases take the first pass and presses the second.
    for (const bool down : {false, true})
        for (PlayKey k : {kWalkRight, kWalkLeft, kSwordRight, kSwordLeft}) {
            const bool was = before & k, now = after & k;
            if (was == now || now != down) continue;
            out += std::string(down ? "down " : "up ") + std::string(KeyCodeName(PlayKeyCode(k))) + "\n";
        }
    return out;
}

// Four decimals are within 0.003 of a frame, so rounding gives the count back: 100 frames become
// 1.6667.
std::string Seconds(int frames) {
    char b[32];
    std::snprintf(b, sizeof b, "%.4f", frames / 60.0);
    std::string s = b;
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    // 60 frames leave "1." once the zeros are gone, and end as "1".
    if (s.back() == '.') s.pop_back();
    return s;
}

bool PlaceFor(const std::vector<float>& xs, int64_t from, int64_t last, float& x) {
    // Frame 1 is xs[0]; frames outside the path give NAN.
    const auto at = [&](int64_t f) { return f >= 1 && static_cast<size_t>(f) <= xs.size() ? xs[static_cast<size_t>(f - 1)] : NAN; };
    if (last < from || std::isnan(at(last))) return false;
    float before = -1e9f;
    // With `before` as first argument, std::max passes over a NAN.
    for (int64_t f = from; f < last; ++f) before = std::max(before, at(f));
    // Rounded down to the three decimals Moves prints, so 12.3456 waits for 12.345, already
    // reached at `last`.
    x = std::floor(at(last) * 1000.0f) / 1000.0f;
    return x > before + 1e-4f && x <= at(last);
}

std::string PlanLine::Moves(const float* goalX) const {
    std::string out;
    for (const PlanMoment& m : moments) {
        char b[64];
        if (m.wait == PlanMoment::Wait::Place) {
            // A player's wait for a place: given up on well after it should have come.
            std::snprintf(b, sizeof b, "until x %.3f max %s\n", m.x, Seconds(std::max(m.frames, 60) + 180).c_str());
            out += b;
        } else if (m.wait == PlanMoment::Wait::Blocked) {
            // A 30 frame wait counts as 60, plus 180: max 4 seconds.
            out += "until blocked max " + Seconds(std::max(m.frames, 60) + 180) + "\n";
        } else if (m.wait == PlanMoment::Wait::Time) {
            out += "wait " + Seconds(m.frames) + "\n";
        }
        out += KeyMoves(m.before, m.after);
    }
    if (goalX) {
        char b[64];
        std::snprintf(b, sizeof b, "until x %.2f max 10\n", *goalX + 0.3f);
        out += b;
    }
    return out;
}

}  // namespace hk
