// Every fuzz target's seed corpus and kept crashes, replayed through the
// target's own checks in the ordinary test trees (Release, and under each
// sanitizer): a fault a fuzzer once found stays found without clang.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace {

struct Replay {
    std::string target;
    std::string kind;  // "corpus" (seeds) or "regressions" (crashes kept)
    std::filesystem::path file;
};

// GoogleTest finds this overload through the namespace of Replay, so a failing row prints the path
// of the file to open.
void PrintTo(const Replay& replay, std::ostream* out) { *out << replay.file.string(); }

// Returns an empty list when the variable is unset and passes over a target without a directory,
// so missing data registers no rows instead of failing.
std::vector<Replay> replays() {
    std::vector<Replay> found;
    const char* root = std::getenv("TRELK_FUZZ_DATA");
    if (root == nullptr) return found;
    for (const trelk::fuzz::Target& target : trelk::fuzz::kTargets)
        for (const char* kind : {"corpus", "regressions"}) {
            const std::filesystem::path dir = std::filesystem::path(root) / kind / target.name;
            if (!std::filesystem::is_directory(dir)) continue;
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(dir))
                if (entry.is_regular_file()) files.push_back(entry.path());
            // directory_iterator promises no order, so sorting keeps the rows stable between runs
            // and machines.
            std::sort(files.begin(), files.end());
            for (const auto& file : files) found.push_back({target.name, kind, file});
        }
    return found;
}

class FuzzReplay : public ::testing::TestWithParam<Replay> {};

TEST_P(FuzzReplay, HoldsTheTargetsChecks) {
    std::ifstream in(GetParam().file, std::ios::binary);
    ASSERT_TRUE(in) << GetParam().file;
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // The result of run is dropped: a row passes when the target returns without crashing or
    // recording a failure.
    for (const trelk::fuzz::Target& target : trelk::fuzz::kTargets)
        if (GetParam().target == target.name)
            target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string rowName(const ::testing::TestParamInfo<Replay>& info) {
    std::string name = info.param.target + "_" + info.param.kind + "_" + info.param.file.filename().string();
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, FuzzReplay, ::testing::ValuesIn(replays()), rowName);
// Without this, GoogleTest reports a failure when replays() comes back empty.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzReplay);

}  // namespace
