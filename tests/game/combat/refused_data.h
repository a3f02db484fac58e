#pragma once
// Level data of the combat classes that the loader refuses: each case is a component and a part
// of the error it must give, with the file and the place. The test itself is in
// projectile_test.cpp; other files add their own tables of cases (INSTANTIATE_TEST_SUITE_P).

#include "game/combat/combat_world.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace hk::test {

struct BadData {
    std::string component;  // one component's JSON
    std::string error;      // a part of the error it gives
};

inline void PrintTo(const BadData& d, std::ostream* os) { *os << d.component; }

/// Names a case by its error, after its place in the table.
inline std::string BadDataName(const ::testing::TestParamInfo<BadData>& info) {
    std::string s = std::to_string(info.index) + "_";
    for (char ch : info.param.error) s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return s;
}

class RefusedData : public CombatWorld, public ::testing::WithParamInterface<BadData> {};

}  // namespace hk::test
