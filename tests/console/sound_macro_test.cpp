/*
 * Checks the music macro interpreter from single pitches up to whole tunes. Expected pitches are
 * rounded powers of two, and expected tunes are lists of sounds and silences that small helpers
 * build from a note's length. Each tune test hands interpretMacro a macro string and a MusicState;
 * the plan it returns holds the events and the seconds the caller must wait, while tempo, octave,
 * length, articulation and background mode stay behind in the state. A state used for a second
 * call therefore shapes the next tune.
 */
#include "console/music_macro.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace trelk {
namespace {

using test::PrintTo;

// ---- Pitches --------------------------------------------------------------

TEST(NoteHertz, OctaveFourMatchesTheTuneNotes) {
    EXPECT_EQ(noteHertz(4, 0), 1047.0f);   // C
    EXPECT_EQ(noteHertz(4, 2), 1175.0f);   // D
    EXPECT_EQ(noteHertz(4, 4), 1319.0f);   // E
    EXPECT_EQ(noteHertz(4, 5), 1397.0f);   // F
}

// Rounding has to come after the halving: 4186 / 8 is 523.25 and gives 523, while halving the
// already rounded 1047 would give 523.5 and end at 524.
TEST(NoteHertz, CIsTopCHalvedOncePerOctaveDown) {
    EXPECT_EQ(noteHertz(6, 0), 4186.0f);
    EXPECT_EQ(noteHertz(5, 0), 2093.0f);
    EXPECT_EQ(noteHertz(3, 0), 523.0f);    // 523.25
    EXPECT_EQ(noteHertz(0, 0), 65.0f);     // 65.41
    EXPECT_EQ(noteHertz(4, 9), 1760.0f);   // A
    // Semitones outside 0 to 11 run on into the neighbouring octave, which B sharp and C flat rely
    // on.
    EXPECT_EQ(noteHertz(4, 12), noteHertz(5, 0));
    EXPECT_EQ(noteHertz(4, -1), noteHertz(3, 11));
}

// The pitches are built from twelve semitone ratios and exact doublings;
// every note a tune can reach (octaves 0 to 6, a semitone below C to one
// above B, and a few octaves beyond) is the library's 4186 * 2^(n/12).
TEST(NoteHertz, EveryNoteIsTopCTimesTheLibrarysPowerOfTwo) {
    for (int octave = -2; octave <= 8; ++octave) {
        for (int semitone = -1; semitone <= 12; ++semitone) {
            // Octave 4, semitone 9 is 12 * -2 + 9 = -15 semitones from top C, and 4186 *
            // 2^(-15/12) rounds to 1760.
            const int fromTopC = 12 * (octave - 6) + semitone;
            const float expected = static_cast<float>(std::round(4186.0 * std::exp2(fromTopC / 12.0)));
            EXPECT_EQ(noteHertz(octave, semitone), expected) << "octave " << octave << " semitone " << semitone;
        }
    }
}

// ---- The macro table ------------------------------------------------------

constexpr double q120 = 0.5;            // a quarter note at the default tempo
// 500 is 0x1F4, and its low byte 0xF4 is 244.
constexpr double q244 = 60.0 / 244.0;   // at T500

// A note at the default Normal articulation: 7/8 sounding, 1/8 silent.
std::vector<SoundEvent> normal(float hertz, double seconds) {
    // Zero hertz stands for silence. A note of 0.5 seconds becomes 0.4375 of sound and 0.0625 of
    // rest.
    return {{hertz, seconds * 7 / 8}, {0, seconds / 8}};
}

std::vector<SoundEvent> join(std::initializer_list<std::vector<SoundEvent>> parts) {
    std::vector<SoundEvent> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct MacroCase {
    const char* name;
    const char* macro;
    std::vector<SoundEvent> events;
};

class MacroEvents : public ::testing::TestWithParam<MacroCase> {};

TEST_P(MacroEvents, PlaysTheExpectedSoundsAndSilences) {
    // A fresh state for each row, since a tempo or octave left by one macro would change the next.
    MusicState state;
    const TunePlan plan = interpretMacro(GetParam().macro, state);
    const std::vector<SoundEvent>& want = GetParam().events;
    ASSERT_EQ(plan.events.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        // Pitches are whole hertz, which a float holds exactly, so they must be equal; lengths get
        // a tolerance because the two sides may round differently.
        EXPECT_EQ(plan.events[i].hertz, want[i].hertz) << "event " << i;
        EXPECT_NEAR(plan.events[i].seconds, want[i].seconds, 1e-9) << "event " << i;
    }
}

const float C4 = 1047, D4 = 1175, E4 = 1319, F4 = 1397;

// Each row starts at tempo 120, octave 4, quarter notes and Normal, so a dropped setting shows as
// a plain half-second C. T100000 keeps 100000 mod 256 = 160, while T256 leaves 0, below the least
// tempo of 32. N counts from 1 at the C of octave 0, so N49 lies 48 semitones up, at the C of
// octave 4. M swallows the next letter even when it names no mode, so MCD plays D alone. The
// HighBytes literal is split because the hex escape would otherwise take the C as another digit.
INSTANTIATE_TEST_SUITE_P(Macros, MacroEvents, ::testing::Values(
    // Tempo
    MacroCase{"DefaultsAreQuarterNotesAt120InOctave4", "C", normal(C4, q120)},
    MacroCase{"Tempo500TakesTheLowByte244", "T500C", normal(C4, q244)},
    MacroCase{"Tempo32IsTheSlowest", "T32C", normal(C4, 60.0 / 32)},
    MacroCase{"Tempo255IsTheFastest", "T255C", normal(C4, 60.0 / 255)},
    MacroCase{"TempoBelow32IsDropped", "T31C", normal(C4, q120)},
    MacroCase{"TempoWhoseLowByteIsZeroIsDropped", "T256C", normal(C4, q120)},
    MacroCase{"TempoLowByteOfAHugeNumber", "T100000C", normal(C4, 60.0 / 160)},
    MacroCase{"TempoWithoutNumberIsDropped", "TC", normal(C4, q120)},
    // Octaves
    MacroCase{"Octave0", "O0C", normal(65, q120)},
    MacroCase{"Octave6TopNote", "O6B", normal(7902, q120)},
    MacroCase{"Octave7IsDropped", "O7C", normal(C4, q120)},
    MacroCase{"DownBelow0StaysAt0", "O0<C", normal(65, q120)},
    MacroCase{"UpAbove6StaysAt6", "O6>C", normal(4186, q120)},
    MacroCase{"UpAndDown", "O3>C<<C", join({normal(C4, q120), normal(262, q120)})},
    // Sharps and flats
    MacroCase{"SharpWithHash", "C#", normal(1109, q120)},
    MacroCase{"SharpWithPlus", "C+", normal(1109, q120)},
    MacroCase{"FlatIsTheSharpBelow", "D-", normal(1109, q120)},
    MacroCase{"BSharpReachesTheNextOctave", "B#", normal(2093, q120)},
    MacroCase{"CFlatReachesTheOctaveBelow", "C-", normal(988, q120)},
    // Lengths and dots
    MacroCase{"LengthCommand", "L8C", normal(C4, q120 / 2)},
    MacroCase{"LengthAfterNote", "C8D", join({normal(C4, q120 / 2), normal(D4, q120)})},
    MacroCase{"OneDotAddsHalf", "C8.", normal(C4, q120 / 2 * 1.5)},
    MacroCase{"TwoDotsAddAQuarterMore", "C8..", normal(C4, q120 / 2 * 1.75)},
    MacroCase{"SharpLengthAndDot", "F#2.", normal(1480, q120 * 2 * 1.5)},
    MacroCase{"WholeNote", "L1E", normal(E4, q120 * 4)},
    MacroCase{"Length64", "L64E", normal(E4, q120 / 16)},
    MacroCase{"NoteOfLength0IsDropped", "C0D", normal(D4, q120)},
    MacroCase{"NoteOfLength65IsDropped", "C65D", normal(D4, q120)},
    MacroCase{"Length0CommandIsDropped", "L0C", normal(C4, q120)},
    // N and P
    MacroCase{"NoteNumber37IsCOfOctave3", "N37", normal(523, q120)},
    MacroCase{"NoteNumber1IsTheLowest", "N1", normal(65, q120)},
    MacroCase{"NoteNumber84IsTheHighest", "N84", normal(7902, q120)},
    MacroCase{"NoteNumber85IsDropped", "N85C", normal(C4, q120)},
    MacroCase{"NoteNumberZeroRests", "N0", {{0, q120}}},
    MacroCase{"NoteNumberTakesDotsAndTheLength", "L2N49.", normal(C4, q120 * 2 * 1.5)},
    MacroCase{"Pause", "P4", {{0, q120}}},
    MacroCase{"DottedPause", "P2.", {{0, q120 * 3}}},
    MacroCase{"PauseOutOfRangeIsDropped", "P0P65C", normal(C4, q120)},
    // Articulation
    MacroCase{"LegatoSoundsAllOfIt", "MLC", {{C4, q120}}},
    MacroCase{"StaccatoSoundsThreeQuarters", "MSC", {{C4, q120 * 3 / 4}, {0, q120 / 4}}},
    MacroCase{"NormalAfterStaccato", "MSMNC", normal(C4, q120)},
    // Letters and blanks
    MacroCase{"LowerCase", "t500o4c", normal(C4, q244)},
    MacroCase{"BlanksAnywhere", " T 5 00  O4 c # 8 . ", normal(1109, q244 / 2 * 1.5)},
    MacroCase{"TheTripleBonusTune", "mbt500o4cfcdce",
              join({normal(C4, q244), normal(F4, q244), normal(C4, q244), normal(D4, q244),
                    normal(C4, q244), normal(E4, q244)})},
    // Junk and truncated input
    MacroCase{"Empty", "", {}},
    MacroCase{"JunkIsSkipped", "XYZ!=;,1234.C", normal(C4, q120)},
    MacroCase{"TruncatedTempo", "T", {}},
    MacroCase{"TruncatedOctave", "CO", normal(C4, q120)},
    MacroCase{"TruncatedMode", "CM", normal(C4, q120)},
    MacroCase{"ModeTakesTheLetterAfterIt", "MCD", normal(D4, q120)},
    MacroCase{"TruncatedNoteNumber", "N", {}},
    MacroCase{"LoneAccidentalsAndDots", "#+-..", {}},
    MacroCase{"HighBytes", "\xFF\x80" "C\xDB", normal(C4, q120)}),
    test::rowName);

// ---- Foreground and background ---------------------------------------------

TEST(MacroWait, ForegroundWaitsForTheWholeTune) {
    MusicState state;
    // The wait includes the silence that ends each note: 3 * 60 / 244 is about 0.738 seconds.
    EXPECT_NEAR(interpretMacro("T500CDE", state).foregroundSeconds, 3 * q244, 1e-9);
}

TEST(MacroWait, BackgroundFromTheStartNeverHoldsTheCaller) {
    MusicState state;
    const TunePlan plan = interpretMacro("mbt500o4cfcdce", state);
    EXPECT_EQ(plan.foregroundSeconds, 0);
    EXPECT_EQ(plan.events.size(), 12u);
    EXPECT_TRUE(state.background);
}

TEST(MacroWait, WaitsUpToTheLastForegroundSound) {
    MusicState a;
    // Only C comes before MB, so the wait ends after its half second although D and E are still to
    // play.
    EXPECT_NEAR(interpretMacro("CMBDE", a).foregroundSeconds, q120, 1e-9);
    // Back in the foreground, the caller waits for the background notes
    // queued before as well, since they play first.
    MusicState b;
    EXPECT_NEAR(interpretMacro("MBCMFD", b).foregroundSeconds, 2 * q120, 1e-9);
    EXPECT_FALSE(b.background);
}

TEST(MacroState, CarriesFromOneTuneToTheNext) {
    MusicState state;
    interpretMacro("MB T500 O2 L8 MS", state);
    const MusicState want{true, 244, 2, 8, Articulation::Staccato};
    EXPECT_EQ(state, want);
    const TunePlan next = interpretMacro("C", state);
    ASSERT_EQ(next.events.size(), 2u);
    EXPECT_EQ(next.events[0].hertz, 262.0f);
    // An eighth is half of the 60 / 244 second quarter, and staccato sounds three quarters of
    // that, about 0.092 seconds.
    EXPECT_NEAR(next.events[0].seconds, q244 / 2 * 3 / 4, 1e-9);
    EXPECT_EQ(next.foregroundSeconds, 0);
}

// Every byte value in every position: the interpreter ends and its sounds stay
// in range whatever it is given.
TEST(MacroJunk, AnyBytesEndWithSaneSounds) {
    std::string macro;
    // 37 is odd, so i * 37 runs through all 256 byte values in each block of 256, zero included,
    // and i / 256 shifts each later block by one so that it differs from the one before.
    for (int i = 0; i < 4096; ++i) macro.push_back(static_cast<char>((i * 37 + i / 256) & 0xFF));
    MusicState state;
    const TunePlan plan = interpretMacro(macro, state);
    for (const SoundEvent& event : plan.events) {
        // The lowest note is C flat in octave 0, which rounds to 62, and the highest is B sharp in
        // octave 6, 4186 * 2 = 8372.
        EXPECT_TRUE(event.hertz == 0 || (event.hertz >= 61 && event.hertz <= 8372)) << event.hertz;
        EXPECT_GT(event.seconds, 0);
        // A whole note at the slowest tempo lasts 240 / 32 = 7.5 seconds, and dots add a half, a
        // quarter and so on without ever quite doubling it.
        EXPECT_LE(event.seconds, 240.0 / 32 * 2);
    }
    EXPECT_GE(state.tempo, 32);
    EXPECT_LE(state.tempo, 255);
    EXPECT_GE(state.octave, 0);
    EXPECT_LE(state.octave, 6);
}

}  // namespace
}  // namespace trelk
