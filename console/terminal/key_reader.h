#pragma once
// The keyboard's bytes as the inputs curses handed out for them: the key
// strings of the terminal's description as its key codes, characters in the
// locale's encoding, and every other byte as it came.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/terminal/key_translation.h"
#include "console/terminal/terminal_description.h"

namespace trelk {

// What one key of the terminal sends, and the curses key code it stands for.
struct KeyString {
    std::string bytes;
    std::uint32_t code = 0;
};

// The key strings of a terminal, matched at the start of the bytes read.
class KeyStrings {
public:
    KeyStrings() = default;
    explicit KeyStrings(std::vector<KeyString> strings);
    // Those of a terminal's description.
    static KeyStrings ofDescription(const TerminalDescription& description);

    bool mayStartWith(unsigned char byte) const { return firstBytes_[byte]; }

    struct Match {
        std::size_t length = 0;  // of the longest key string the bytes begin with; 0: none
        std::uint32_t code = 0;
        bool mayGoOn = false;    // all the bytes are the start of a longer key string
    };
    Match longestAt(std::string_view bytes) const;

private:
    std::vector<KeyString> strings_;
    std::array<bool, 256> firstBytes_{};
};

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

struct Decoding {
    std::size_t consumed = 0;  // the bytes after these are kept for the next read
    // What is kept begins a key string and may be only its start.
    bool awaitsKeyString = false;
};

// Decodes the bytes read into the inputs wget_wch() gave for them, appended
// to inputs. A character is its code point, and a byte that is none (an
// invalid one in UTF-8, one the locale has no character for) is dropped. At each byte a key
// string may begin with, the longest key string there is its key code; a
// byte that begins none goes out on its own. Cut short at the end, a key
// string (unless delayOver: its rest did not come in time, and its bytes go
// out as they are) or a character is kept for the next read.
Decoding decodeKeys(std::string_view bytes, const KeyStrings& keys, const Charset& charset, bool delayOver,
                    std::vector<TerminalInput>& inputs);

// decodeKeys() from one read to the next, with what each read left kept.
class KeyDecoder {
public:
    KeyDecoder(KeyStrings keys, const Charset& charset) : keys_(std::move(keys)), charset_(charset) {}

    // The inputs of these bytes, after what was kept; valid until the next call.
    std::span<const TerminalInput> decode(std::string_view bytes);
    // The rest of a key string did not come in time: what is kept goes out.
    std::span<const TerminalInput> delayOver();
    bool awaitsKeyString() const { return awaitsKeyString_; }
    std::size_t kept() const { return kept_.size(); }
    void clear();

private:
    std::span<const TerminalInput> run(std::string_view bytes, bool delayOver);

    KeyStrings keys_;
    Charset charset_;
    std::string kept_;
    bool awaitsKeyString_ = false;
    std::vector<TerminalInput> inputs_;
};

}  // namespace trelk
