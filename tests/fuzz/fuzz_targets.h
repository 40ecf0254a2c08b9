#pragma once
// The fuzz targets' entry points: the fuzzer build names each one
// LLVMFuzzerTestOneInput, the replay test builds target <name> with it
// renamed trelk_fuzz_<name>.

#include <array>
#include <cstddef>
#include <cstdint>

extern "C" {
int trelk_fuzz_items(const std::uint8_t* data, std::size_t size);
int trelk_fuzz_numbers(const std::uint8_t* data, std::size_t size);
int trelk_fuzz_scores(const std::uint8_t* data, std::size_t size);
int trelk_fuzz_config(const std::uint8_t* data, std::size_t size);
int trelk_fuzz_music_macro(const std::uint8_t* data, std::size_t size);
int trelk_fuzz_keys(const std::uint8_t* data, std::size_t size);
int trelk_fuzz_description(const std::uint8_t* data, std::size_t size);
int trelk_fuzz_parameters(const std::uint8_t* data, std::size_t size);
int trelk_fuzz_game(const std::uint8_t* data, std::size_t size);
}

namespace trelk::fuzz {

struct Target {
    const char* name;  // as in fuzz/corpus/<name>/
    int (*run)(const std::uint8_t* data, std::size_t size);
};

inline constexpr std::array kTargets{
    Target{"items", trelk_fuzz_items},
    Target{"numbers", trelk_fuzz_numbers},
    Target{"scores", trelk_fuzz_scores},
    Target{"config", trelk_fuzz_config},
    Target{"music_macro", trelk_fuzz_music_macro},
    Target{"keys", trelk_fuzz_keys},
    Target{"description", trelk_fuzz_description},
    Target{"parameters", trelk_fuzz_parameters},
    Target{"game", trelk_fuzz_game},
};

}  // namespace trelk::fuzz
