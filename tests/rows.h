#pragma once

// The rows of a TEST_P table are records whose first field is the row's
// name (`const char* name`). The name ends the test's name
// ("Wells/PlayScreen.DrawsWallsFloorAndAnEmptyWell/Narrow"), and GoogleTest
// names a failing row by it: otherwise it prints the row's bytes, pointers
// included, which differ from one build to the next.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace trelk::test {

template <class Row>
concept NamedRow = requires(const Row& row) { std::string_view{row.name}; };

// The 4th argument of INSTANTIATE_TEST_SUITE_P.
struct RowName {
    template <NamedRow Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return std::string(info.param.name);
    }
};
inline constexpr RowName rowName{};

// GoogleTest finds PrintTo by argument-dependent lookup, in the namespace of
// the row's type: a test file brings this one into its own namespace with
// `using test::PrintTo;`.
template <NamedRow Row>
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

}  // namespace trelk::test
