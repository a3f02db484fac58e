#include "platform/core/flat_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

namespace hk {
namespace {

// Against the standard map: thousands of inserts and erases over a small set of keys, so that
// probe runs form, wrap round the table's end and are shifted back by erases.
TEST(FlatIndex, AgreesWithAMapThroughInsertsErasesAndGrowth) {
    FlatIndex index;
    std::unordered_map<uint64_t, size_t> model;
    std::mt19937_64 random(7);
    for (int op = 0; op < 20000; ++op) {
        const uint64_t key = (random() % 40) << 32 | (random() % 3);
        if (random() % 3 == 0) {
            index.Erase(key);
            model.erase(key);
        } else {
            const size_t value = static_cast<size_t>(op);
            auto [slot, inserted] = index.TryEmplace(key, value);
            auto [it, modelInserted] = model.try_emplace(key, value);
            ASSERT_EQ(inserted, modelInserted) << "op " << op;
            ASSERT_EQ(*slot, it->second) << "op " << op;
            if (random() % 2 == 0) *slot = it->second = value + 1;
        }
        ASSERT_EQ(index.size(), model.size());
    }
    for (const auto& [key, value] : model) {
        const size_t* found = index.Find(key);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, value);
    }
    EXPECT_EQ(index.Find(uint64_t{99} << 32), nullptr);
}

}  // namespace
}  // namespace hk
