/*
 * Holds one shared table of layer names and a matrix of 32-bit rows, where bit b of row a says
 * whether layers a and b collide. The static methods work on that table, which is built on first
 * use. Matrix changes and resets raise a revision number that callers can compare with one they
 * kept; renaming a layer does not.
 */
#include "platform/physics/layers.h"

#include "platform/log/log.h"

#include <array>

namespace hk {

namespace {

struct LayerTable {
    std::array<std::string, Layers::kCount> names;
    std::array<uint32_t, Layers::kCount> matrix;
    uint64_t revision = 1;

    LayerTable() { Reset(); }
    void Reset() {
        for (auto& n : names) n.clear();
        names[0] = "Default";
        matrix.fill(0xFFFFFFFFu);
        // Counts on instead of restarting, so a reader holding an older number notices the reset.
        ++revision;
    }
};

LayerTable& Table() {
    static LayerTable table;
    return table;
}

bool InRange(int layer) { return layer >= 0 && layer < Layers::kCount; }

}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
    // With duplicate names the lowest layer wins.
    if (name.empty()) return -1;
    const auto& names = Table().names;
    for (int i = 0; i < kCount; ++i)
        if (names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string empty;
    return InRange(layer) ? Table().names[static_cast<size_t>(layer)] : empty;
}

void Layers::SetName(int layer, std::string name) {
    if (!InRange(layer) || layer == 0) {
        Log::Warning("layers: cannot name layer {} \"{}\"", layer, name);
        return;
    }
    Table().names[static_cast<size_t>(layer)] = std::move(name);
}

uint32_t Layers::Mask(std::string_view name) {
    const int layer = NameToLayer(name);
    if (layer < 0) {
        Log::Warning("layers: no layer is named \"{}\"", name);
        return 0;
    }
    return 1u << layer;
}

uint32_t Layers::Mask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    // An unknown name warns and adds no bit; the others still count.
    for (std::string_view n : names) mask |= Mask(n);
    return mask;
}

void Layers::SetCollision(int a, int b, bool collide) {
    if (!InRange(a) || !InRange(b)) {
        Log::Warning("layers: collision between layers {} and {} is out of range", a, b);
        return;
    }
    auto& m = Table().matrix;
    const auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
    if (collide) {
        // Both rows are written to keep the matrix symmetric: for layers 3 and 5, row 3 gets bit 5
        // and row 5 gets bit 3.
        m[ua] |= 1u << b;
        m[ub] |= 1u << a;
    } else {
        m[ua] &= ~(1u << b);
        m[ub] &= ~(1u << a);
    }
    ++Table().revision;
}

bool Layers::Collides(int a, int b) {
    if (!InRange(a) || !InRange(b)) return false;
    return (Table().matrix[static_cast<size_t>(a)] >> b) & 1u;
}

uint32_t Layers::CollisionMask(int layer) { return InRange(layer) ? Table().matrix[static_cast<size_t>(layer)] : 0; }

void Layers::Reset() { Table().Reset(); }

uint64_t Layers::revision() { return Table().revision; }

}  // namespace hk
