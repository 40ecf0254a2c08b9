#pragma once
// The arithmetic of a run of idle passes of the keyboard loop, on any clock:
// the fall is paced by counting passes, so both consoles count them alike.

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

namespace trelk {

// One idle pass of the keyboard loop. At Medium speed on level 0 a piece
// falls a row every 494 idle passes, about once a second.
inline constexpr std::chrono::nanoseconds kIdlePass = std::chrono::milliseconds{2};

// How many of a run's passes had gone by when a key came `elapsed` after the
// run began: the pass during which it came, at least the first and at most
// the last.
constexpr int passesWhenKeyCame(std::chrono::nanoseconds elapsed, int passes) {
    const auto passed = (elapsed + kIdlePass - std::chrono::nanoseconds{1}) / kIdlePass;
    return static_cast<int>(std::clamp<decltype(passed)>(passed, 1, passes));
}

// Where runs of idle passes begin. A run that ran out on its deadline is
// followed on from there, not from whenever the next one is asked for, so
// that the passes keep their pace however long the drop between them takes;
// a run asked for a pass or more after that deadline starts anew.
class IdleSchedule {
public:
    std::chrono::nanoseconds start(std::chrono::nanoseconds now) {
        const std::optional<std::chrono::nanoseconds> end = std::exchange(end_, std::nullopt);
        return end && now - *end < kIdlePass ? *end : now;
    }
    // The run from `start` ran all its passes; `held` is how long the game
    // held still meanwhile, which the passes did not count.
    void ranOut(std::chrono::nanoseconds start, int passes, std::chrono::nanoseconds held) {
        end_ = start + passes * kIdlePass + held;
    }

private:
    std::optional<std::chrono::nanoseconds> end_;
};

}  // namespace trelk
