#pragma once
// A 64-bit key -> index table in one flat array (contact pairs, tween owners): adding a key
// costs no allocation once the table has grown to the busiest moment so far.
// Open addressing with linear probing; erasing shifts the run back, so there are no tombstones.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace hk {

class FlatIndex {
public:
    static constexpr uint64_t kEmpty = std::numeric_limits<uint64_t>::max();  // not a usable key

    explicit FlatIndex(size_t expected = 0) { Rehash(Capacity(expected)); }

    /// The slot stored for `key`, inserting `value` when there is none; true when inserted.
    std::pair<size_t*, bool> TryEmplace(uint64_t key, size_t value) {
        if ((_size + 1) * 2 > _slots.size()) Rehash(_slots.size() * 2);
        size_t i = Home(key);
        while (_slots[i].key != kEmpty) {
            if (_slots[i].key == key) return {&_slots[i].value, false};
            i = (i + 1) & _mask;
        }
        _slots[i] = {key, value};
        ++_size;
        return {&_slots[i].value, true};
    }

    size_t* Find(uint64_t key) { return const_cast<size_t*>(std::as_const(*this).Find(key)); }
    const size_t* Find(uint64_t key) const {
        for (size_t i = Home(key); _slots[i].key != kEmpty; i = (i + 1) & _mask)
            if (_slots[i].key == key) return &_slots[i].value;
        return nullptr;
    }

    void Erase(uint64_t key) {
        size_t i = Home(key);
        while (_slots[i].key != key) {
            if (_slots[i].key == kEmpty) return;
            i = (i + 1) & _mask;
        }
        // Pull later entries of the run back into the hole unless they sit before their home.
        for (size_t j = (i + 1) & _mask; _slots[j].key != kEmpty; j = (j + 1) & _mask) {
            const size_t home = Home(_slots[j].key);
            const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (between) continue;
            _slots[i] = _slots[j];
            i = j;
        }
        _slots[i].key = kEmpty;
        --_size;
    }

    size_t size() const { return _size; }
    /// Every key gone, the room kept.
    void Clear() {
        for (Slot& s : _slots) s = Slot{};
        _size = 0;
    }

private:
    struct Slot {
        uint64_t key = kEmpty;
        size_t value = 0;
    };

    static size_t Capacity(size_t expected) {
        size_t n = 16;
        while (n < expected * 2) n *= 2;
        return n;
    }
    size_t Home(uint64_t key) const {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return static_cast<size_t>(key) & _mask;
    }
    void Rehash(size_t capacity) {
        std::vector<Slot> old = std::move(_slots);
        _slots.assign(capacity, Slot{});
        _mask = capacity - 1;
        _size = 0;
        for (const Slot& s : old)
            if (s.key != kEmpty) TryEmplace(s.key, s.value);
    }

    std::vector<Slot> _slots;
    size_t _mask = 0;
    size_t _size = 0;
};

}  // namespace hk
