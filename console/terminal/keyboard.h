#pragma once
// The keyboard: the bytes the terminal sends, decoded once into the PC's
// keys (plain character codes, and scan codes for the cursor and function
// keys), and the keys typed ahead of the game.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/terminal/terminal_description.h"

namespace trelk {

// Ctrl-C read as a key (when the terminal does not turn it into a signal).
inline constexpr Key kInterruptKey = Key::plain(3);

// How the locale encodes characters: UTF-8, or a byte each.
struct Charset {
    static constexpr std::uint32_t kNoCharacter = 0xFFFFFFFF;
    static Charset utf8() { return {true, {}}; }
    // Where a byte is a character: the codes of the bytes from 0x80 up
    // (kNoCharacter for those that are none), the ones below being ASCII.
    static Charset singleBytes(const std::array<std::uint32_t, 128>& high) { return {false, high}; }
    // The locale's own, as the C library converts its characters.
    static Charset ofLocale(bool utf8);

    bool isUtf8 = true;
    std::array<std::uint32_t, 128> high{};
};

// One key as the keyboard gave it: `pasted` when the terminal sent it
// between the brackets of a paste.
struct TypedKey {
    Key key;
    bool pasted = false;
    bool operator==(const TypedKey&) const = default;
};

// What turns the terminal's bracketed paste on while the game runs, and
// what gives it back at the end (and before a stop); both empty where the
// terminal has none. Sent by the session, not the decoder.
struct PasteBrackets {
    std::string enable;
    std::string giveBack;
};
PasteBrackets pasteBracketsOf(const TerminalDescription& description);

// Decodes the keyboard's bytes, read after read, into keys. The
// description's key strings (the longest that matches wins) and the plain
// arrows of any terminal (CSI or SS3 with a final A-D) are keys; Esc with a
// letter or digit hard on its heels is Alt with it (the PC's Alt scan code)
// and Esc with anything else no key; characters come in the charset, those
// code page 437 has no code for dropped. Every other escape sequence is
// skipped whole, however long, without being kept: a CSI or SS3 sequence,
// a string (OSC, DCS, APC, PM, SOS) up to its ST or BEL, and a mouse report
// of any encoding. A sequence broken off by an Esc costs only itself: the
// Esc begins anew. Between the paste brackets the keys come marked pasted.
class KeyDecoder {
public:
    KeyDecoder(const TerminalDescription& description, const Charset& charset);

    // The keys of these bytes, after what earlier reads left unfinished,
    // appended to `keys`.
    void decode(std::string_view bytes, std::vector<TypedKey>& keys);
    // A sequence (or key string) was left unfinished by the bytes so far:
    // its rest is due within the escape delay.
    bool awaitsRest() const;
    // Its rest did not come in time: a lone Esc is the Esc key, an Esc and
    // one character Alt with it, anything longer is dropped. A character cut
    // short is still kept for the next read.
    void delayOver(std::vector<TypedKey>& keys);
    // Between the brackets of a paste.
    bool pasting() const { return pasting_; }
    // The bytes kept from one read to the next: at most the start of a key
    // string (a sequence or a string being skipped is kept as where it
    // stands, not as its bytes).
    std::size_t heldBytes() const { return held_.size(); }
    // No terminal's key string is this long; a longer one in a description
    // is left out rather than held for.
    static constexpr std::size_t kLongestKeyString = 16;

private:
    enum class Marker : std::uint8_t { None, PasteStart, PasteEnd };
    struct KeyString {
        std::string bytes;
        Key key;
        Marker marker = Marker::None;
    };
    enum class State : std::uint8_t {
        Ground, Escape, Csi, Ss3, LinuxFunctionKey, String, StringEscape, MouseByte, MouseContinuation
    };

    void feed(unsigned char byte, bool keyStrings, std::vector<TypedKey>& keys);
    void feedHeld(unsigned char byte, std::vector<TypedKey>& keys);
    void feedSequence(unsigned char byte, std::vector<TypedKey>& keys);
    void feedCharacter(unsigned char byte, std::vector<TypedKey>& keys);
    void release(std::vector<TypedKey>& keys);
    void begin(State state);
    void endSequence(std::optional<Key> key, std::vector<TypedKey>& keys);
    void emit(std::optional<Key> key, std::vector<TypedKey>& keys);
    void emitKeyString(const KeyString& string, std::vector<TypedKey>& keys);
    const KeyString* exactly(std::string_view bytes) const;
    bool continued(std::string_view bytes) const;

    std::vector<KeyString> strings_;
    std::array<bool, 256> firstBytes_{};
    Charset charset_;

    // The start of a key string, held until it is whole or cannot be one
    // (never longer than the longest key string); and the longest key string
    // it already holds.
    std::string held_;
    std::size_t heldMatch_ = 0;  // its length; 0: none
    // An escape sequence under way: only where it stands, never its bytes.
    State state_ = State::Ground;
    std::size_t sequenceLength_ = 0;  // counted up to 3 only
    unsigned char introducer_ = 0;
    bool parameters_ = false;
    bool intermediates_ = false;
    int mouseBytesLeft_ = 0;
    // A UTF-8 character under way.
    int characterBytesLeft_ = 0;
    char32_t point_ = 0;
    unsigned char low_ = 0x80, high_ = 0xBF;
    // An Esc came before the key now being decoded.
    bool alt_ = false;
    bool pasting_ = false;
};

// The keys typed ahead of the game: at most kLimit that it has not taken
// yet. Once more come than that, the rest of that burst is dropped, as the
// PC's keyboard buffer dropped it; a key that comes after a pause a typist
// could make ends the burst and is kept. Pasted keys never start or extend
// a burst: where the game reads a line they are its characters (and
// nothing else of the paste, line ends included), anywhere else they are
// dropped, and a typed key takes the place of a pasted one.
class TypeAhead {
public:
    static constexpr std::size_t kLimit = 32;
    static constexpr std::chrono::milliseconds kTypistPause{20};

    // All the room it ever takes, taken once: a paste read key by key then
    // allocates nothing.
    TypeAhead() { keys_.reserve(kLimit); }

    // Input came at `now` (once for each read, before its keys are added).
    void arrived(std::chrono::steady_clock::time_point now);
    void add(TypedKey key);
    // Whether the game now reads a line, for which pasted characters are kept.
    void setLineInput(bool reading) { lineInput_ = reading; }

    std::optional<Key> take();
    bool empty() const { return keys_.empty(); }
    bool full() const { return keys_.size() >= kLimit; }
    std::size_t room() const { return full() ? 0 : kLimit - keys_.size(); }
    // The rest of a burst is being dropped.
    bool dropping() const { return dropping_; }
    void clear() { keys_.clear(); }
    // Ctrl-C was read as a key (it is never queued, and never dropped).
    bool interrupted() const { return interrupted_; }

private:
    bool wanted(const TypedKey& key) const;

    std::vector<TypedKey> keys_;
    std::optional<std::chrono::steady_clock::time_point> lastInput_;
    bool dropping_ = false;
    bool lineInput_ = false;
    bool interrupted_ = false;
};

}  // namespace trelk
