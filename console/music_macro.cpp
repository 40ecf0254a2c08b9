#include "console/music_macro.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace trelk {

namespace {

constexpr int kHighestOctave = 6;
constexpr int kLongestLength = 64;
constexpr int kHighestNote = 84;
constexpr int kLowestTempo = 32;

// Digits beyond what any command accepts are still read, so that T100000
// is one command, but the value stops growing; the low byte is kept exactly
// for the tempo.
struct MacroNumber {
    long value = 0;          // saturates at kCeiling
    unsigned lowByte = 0;
    static constexpr long kCeiling = 1'000'000;
};

class MacroReader {
public:
    explicit MacroReader(std::string_view macro) {
        for (char c : macro)
            if (!std::isspace(static_cast<unsigned char>(c)))
                text_.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    char next() { return text_[pos_++]; }
    bool take(char c) {
        if (atEnd() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }

    std::optional<MacroNumber> number() {
        if (atEnd() || !std::isdigit(static_cast<unsigned char>(text_[pos_]))) return std::nullopt;
        MacroNumber n;
        while (!atEnd() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            const int digit = text_[pos_++] - '0';
            n.value = std::min(MacroNumber::kCeiling, n.value * 10 + digit);
            n.lowByte = (n.lowByte * 10 + static_cast<unsigned>(digit)) & 0xFFu;
        }
        return n;
    }

    int dots() {
        int count = 0;
        while (take('.')) ++count;
        return count;
    }

private:
    std::string text_;
    std::size_t pos_ = 0;
};

bool isLength(const std::optional<MacroNumber>& n) { return n && n->value >= 1 && n->value <= kLongestLength; }

// 1/2^n. Halving a power of two is exact until it underflows to 0, so this is
// ldexp(1, -n) without a call into the maths library.
double halfPower(int n) {
    double part = 1.0;
    for (int i = 0; i < n && part > 0; ++i) part *= 0.5;
    return part;
}

double lengthSeconds(const MusicState& state, long length, int dots) {
    // A whole note is four quarters; n dots make 1 + 1/2 + ... + 1/2^n of it.
    return 240.0 / (static_cast<double>(length) * state.tempo) * (2.0 - halfPower(dots));
}

double soundingShare(Articulation articulation) {
    switch (articulation) {
    case Articulation::Normal: return 7.0 / 8.0;
    case Articulation::Legato: return 1.0;
    case Articulation::Staccato: return 3.0 / 4.0;
    }
    return 1.0;
}

class TuneBuilder {
public:
    explicit TuneBuilder(const MusicState& state) : state_(state) {}

    void note(float hertz, double seconds) {
        const double sounding = seconds * soundingShare(state_.articulation);
        add({hertz, sounding});
        if (seconds > sounding) add({0.0f, seconds - sounding});
    }
    void rest(double seconds) { add({0.0f, seconds}); }

    TunePlan finish() && { return std::move(plan_); }

private:
    void add(SoundEvent event) {
        plan_.events.push_back(event);
        elapsed_ += event.seconds;
        if (!state_.background) plan_.foregroundSeconds = elapsed_;
    }

    const MusicState& state_;
    TunePlan plan_;
    double elapsed_ = 0;
};

int semitoneOfLetter(char letter) {
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    return kSemitones[letter - 'A'];
}

void readMode(MacroReader& reader, MusicState& state) {
    if (reader.atEnd()) return;
    // The letter after M belongs to it even when it means nothing: "MC" is a
    // broken mode command, not a C.
    switch (reader.next()) {
    case 'F': state.background = false; break;
    case 'B': state.background = true; break;
    case 'N': state.articulation = Articulation::Normal; break;
    case 'L': state.articulation = Articulation::Legato; break;
    case 'S': state.articulation = Articulation::Staccato; break;
    default: break;
    }
}

}  // namespace

// 2^(k/12), the equally tempered steps of one octave. With these and exact
// doublings and halvings the program needs no exponential from the maths
// library, which it would otherwise load for this alone; a test checks every
// note against 4186 * 2^(n/12) computed by the library.
constexpr double kSemitoneRatios[12] = {
    0x1.0000000000000p+0, 0x1.0f38f92d97963p+0, 0x1.1f59ac3c7d6c0p+0, 0x1.306fe0a31b715p+0,
    0x1.428a2f98d728bp+0, 0x1.55b8108f0ec5ep+0, 0x1.6a09e667f3bcdp+0, 0x1.7f910d768cfb0p+0,
    0x1.965fea53d6e3cp+0, 0x1.ae89f995ad3adp+0, 0x1.c823e074ec129p+0, 0x1.e3437e7101343p+0,
};

float noteHertz(int octave, int semitone) {
    const int fromTopC = 12 * (octave - kHighestOctave) + semitone;
    int octaves = fromTopC >= 0 ? fromTopC / 12 : -((11 - fromTopC) / 12);
    double hertz = 4186.0 * kSemitoneRatios[fromTopC - 12 * octaves];
    for (; octaves > 0; --octaves) hertz *= 2;
    for (; octaves < 0; ++octaves) hertz *= 0.5;
    return static_cast<float>(std::round(hertz));
}

TunePlan interpretMacro(std::string_view macro, MusicState& state) {
    MacroReader reader(macro);
    TuneBuilder tune(state);
    while (!reader.atEnd()) {
        const char command = reader.next();
        switch (command) {
        case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G': {
            int semitone = semitoneOfLetter(command);
            if (reader.take('#') || reader.take('+')) ++semitone;
            else if (reader.take('-')) --semitone;
            const std::optional<MacroNumber> length = reader.number();
            const int dots = reader.dots();
            if (length && !isLength(length)) break;
            tune.note(noteHertz(state.octave, semitone),
                      lengthSeconds(state, length ? length->value : state.length, dots));
            break;
        }
        case 'N': {
            const std::optional<MacroNumber> n = reader.number();
            const int dots = reader.dots();
            if (!n || n->value > kHighestNote) break;
            const double seconds = lengthSeconds(state, state.length, dots);
            if (n->value == 0) {
                tune.rest(seconds);
            } else {
                const int index = static_cast<int>(n->value) - 1;
                tune.note(noteHertz(index / 12, index % 12), seconds);
            }
            break;
        }
        case 'P': {
            const std::optional<MacroNumber> n = reader.number();
            const int dots = reader.dots();
            if (isLength(n)) tune.rest(lengthSeconds(state, n->value, dots));
            break;
        }
        case 'L':
            if (const std::optional<MacroNumber> n = reader.number(); isLength(n))
                state.length = static_cast<int>(n->value);
            break;
        case 'O':
            if (const std::optional<MacroNumber> n = reader.number(); n && n->value <= kHighestOctave)
                state.octave = static_cast<int>(n->value);
            break;
        case 'T':
            // A tempo below the player's range would stretch one note over
            // minutes; such a command is dropped and the tempo stays.
            if (const std::optional<MacroNumber> n = reader.number();
                n && static_cast<int>(n->lowByte) >= kLowestTempo)
                state.tempo = static_cast<int>(n->lowByte);
            break;
        case '<':
            if (state.octave > 0) --state.octave;
            break;
        case '>':
            if (state.octave < kHighestOctave) ++state.octave;
            break;
        case 'M':
            readMode(reader, state);
            break;
        default:
            break;  // junk, a stray digit or dot: skipped
        }
    }
    return std::move(tune).finish();
}

}  // namespace trelk
