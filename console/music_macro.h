#pragma once
// The PC music-macro language of playTune: a string of one-letter commands,
// letters in either case, blanks ignored.
//
//   MF / MB      foreground / background music: in the background this and
//                every later sound is queued and the caller goes on at once
//   MN ML MS     a note sounds for 7/8 of its length, all of it, or 3/4
//   T n          tempo, quarter notes a minute, from the low 8 bits of n (32-255)
//   O n  < >     octave 0-6, one octave down or up (nothing beyond 0 and 6)
//   L n          note length, 1-64 (4 is a quarter note)
//   A-G          a note, then # or + (sharp) or - (flat), an optional length
//                and dots, each dot adding half of what the previous one added
//   N n          note n of 1-84 (C of octave 0 is 1), 0 a rest; dots allowed
//   P n          a pause of length n, 1-64; dots allowed
//
// A command that is malformed, out of range or cut short is skipped whole and
// reading goes on after it, so no string can make the interpreter fail.

#include <string_view>
#include <vector>

#include "console/sound_synth.h"

namespace trelk {

enum class Articulation { Normal, Legato, Staccato };

// What one tune leaves in force for the next, as the PC's music player does.
struct MusicState {
    bool background = false;
    int tempo = 120;
    int octave = 4;
    int length = 4;
    Articulation articulation = Articulation::Normal;
    bool operator==(const MusicState&) const = default;
};

struct TunePlan {
    std::vector<SoundEvent> events;
    // How long the caller waits: everything up to the end of the last sound
    // made in the foreground; zero when all of it is background music.
    double foregroundSeconds = 0;
};

TunePlan interpretMacro(std::string_view macro, MusicState& state);

// The pitch of `semitone` semitones above C of `octave` (it may leave the
// octave either way): C of octave n is 4186 / 2^(6 - n) Hz, every other note
// is equally tempered from it, and each is rounded to a whole hertz.
float noteHertz(int octave, int semitone);

}  // namespace trelk
