/*
 * Tests the guess whether this machine can play sound at all, without touching the real one. A
 * Machine holds made-up environment variables and paths and offers them through the three
 * callbacks of a SoundOutputView, which soundOutputMayExist questions. The last test checks
 * directly how ALSA playback devices are told by name.
 */
#include "console/sound_output.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace trelk {
namespace {

using test::PrintTo;

// A machine made of a few variables and paths: a path that is listed exists,
// and a directory's names are the listed paths right inside it.
struct Machine {
    std::map<std::string, std::string> variables;
    std::set<std::string> paths;

    // The callbacks capture this, so the Machine has to outlive the view and must not be moved
    // while the view is in use.
    SoundOutputView view() const {
        return {
            [this](const char* name) -> std::optional<std::string> {
                const auto found = variables.find(name);
                // An unset variable gives nullopt, while one set to an empty string is returned as
                // such; the probe has to treat both as absent.
                if (found == variables.end()) return std::nullopt;
                return found->second;
            },
            [this](const std::string& path) { return paths.count(path) > 0; },
            [this](const std::string& directory) {
                // For "/dev/snd" the path "/dev/snd/pcmC0D0p" yields "pcmC0D0p". A path with a
                // further slash is left out, and its parent directory is not reported unless
                // listed itself. The directory must come without a trailing slash.
                std::vector<std::string> names;
                for (const std::string& path : paths)
                    if (path.starts_with(directory + "/") && path.find('/', directory.size() + 1) == std::string::npos)
                        names.push_back(path.substr(directory.size() + 1));
                return names;
            },
        };
    }
};

struct ProbeCase {
    const char* name;
    Machine machine;
    bool mayPlay;
};

class SoundOutputProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(SoundOutputProbe, LoadsTheLibraryOnlyWhereASoundCanBeHeard) {
    EXPECT_EQ(soundOutputMayExist(GetParam().machine.view()), GetParam().mayPlay);
}

const std::map<std::string, std::string> kRuntime{{"XDG_RUNTIME_DIR", "/run/user/1000"}};

// One sign of an output is enough: a non-empty driver or server variable, a socket in the runtime
// directory or a playback device. The runtime variable alone proves nothing. In
// SecondCardPlaybackDevice the capture device pcmC1D3c must be passed over to reach pcmC12D10p.
INSTANTIATE_TEST_SUITE_P(Machines, SoundOutputProbe, ::testing::Values(
    ProbeCase{"NothingAtAll", {}, false},
    ProbeCase{"EmptyRuntimeDirectory", {kRuntime, {"/run/user/1000/bus"}}, false},
    ProbeCase{"DriverChosenByHand", {{{"SDL_AUDIODRIVER", "dummy"}}, {}}, true},
    ProbeCase{"EmptyDriverVariable", {{{"SDL_AUDIODRIVER", ""}}, {}}, false},
    ProbeCase{"PulseServerNamed", {{{"PULSE_SERVER", "unix:/tmp/pulse.sock"}}, {}}, true},
    ProbeCase{"EmptyPulseServer", {{{"PULSE_SERVER", ""}}, {}}, false},
    ProbeCase{"PulseSocket", {kRuntime, {"/run/user/1000/pulse/native"}}, true},
    ProbeCase{"PipeWireSocket", {kRuntime, {"/run/user/1000/pipewire-0"}}, true},
    // The sockets only count inside the runtime directory the variable names.
    ProbeCase{"PulseSocketWithoutRuntimeVariable", {{}, {"/run/user/1000/pulse/native"}}, false},
    ProbeCase{"PulseSocketOfAnotherUser",
              {kRuntime, {"/run/user/1001/pulse/native", "/run/user/1001/pipewire-0"}}, false},
    ProbeCase{"PlaybackDevice", {{}, {"/dev/snd/controlC0", "/dev/snd/pcmC0D0p"}}, true},
    ProbeCase{"SecondCardPlaybackDevice", {{}, {"/dev/snd/pcmC1D3c", "/dev/snd/pcmC12D10p"}}, true},
    // A microphone, a mixer or a timer plays nothing.
    ProbeCase{"OnlyCaptureAndControl",
              {{}, {"/dev/snd/controlC0", "/dev/snd/pcmC0D0c", "/dev/snd/timer", "/dev/snd/seq"}}, false}),
    test::rowName);

TEST(SoundOutputProbe, KnowsAPlaybackDeviceByItsWholeName) {
    for (const char* name : {"pcmC0D0p", "pcmC1D12p", "pcmC10D0p"})
        EXPECT_TRUE(isAlsaPlaybackDevice(name)) << name;
    // Card and device each need at least one digit, the last letter must be p, and nothing may
    // stand before or after the pattern.
    for (const char* name : {"pcmC0D0c", "pcmC0D0", "pcmCD0p", "pcmC0Dp", "pcmC0D0px", "pcmCxD0p", "xpcmC0D0p",
                             "pcmC0E0p", "pcm", ""})
        EXPECT_FALSE(isAlsaPlaybackDevice(name)) << name;
}

}  // namespace
}  // namespace trelk
