#include "console/terminal/key_reader.h"

#include <algorithm>
#include <cassert>
#include <curses.h>
#include <cwchar>
#include <utility>

#include "console/terminal/capabilities.h"

namespace trelk {
namespace {

struct KeyCapability {
    const char* name;
    int code;
};

// The keys the game can answer, by the description's names for them. A key
// string two of them share is the first one's (the keypad's corners send what
// Home, PgUp, End and PgDn send on some terminals, and mean the same keys).
constexpr std::array kKeyCapabilities{
    KeyCapability{"kcuu1", KEY_UP},    KeyCapability{"kcud1", KEY_DOWN},  KeyCapability{"kcub1", KEY_LEFT},
    KeyCapability{"kcuf1", KEY_RIGHT}, KeyCapability{"khome", KEY_HOME},  KeyCapability{"kend", KEY_END},
    KeyCapability{"kpp", KEY_PPAGE},   KeyCapability{"knp", KEY_NPAGE},   KeyCapability{"kich1", KEY_IC},
    KeyCapability{"kdch1", KEY_DC},    KeyCapability{"ka1", KEY_A1},      KeyCapability{"ka3", KEY_A3},
    KeyCapability{"kb2", KEY_B2},      KeyCapability{"kc1", KEY_C1},      KeyCapability{"kc3", KEY_C3},
    KeyCapability{"kcbt", KEY_BTAB},   KeyCapability{"kent", KEY_ENTER},  KeyCapability{"kbs", KEY_BACKSPACE},
    KeyCapability{"kf1", KEY_F(1)},    KeyCapability{"kf2", KEY_F(2)},    KeyCapability{"kf3", KEY_F(3)},
    KeyCapability{"kf4", KEY_F(4)},    KeyCapability{"kf5", KEY_F(5)},    KeyCapability{"kf6", KEY_F(6)},
    KeyCapability{"kf7", KEY_F(7)},    KeyCapability{"kf8", KEY_F(8)},    KeyCapability{"kf9", KEY_F(9)},
    KeyCapability{"kf10", KEY_F(10)},  KeyCapability{"kf11", KEY_F(11)},  KeyCapability{"kf12", KEY_F(12)},
};

// One UTF-8 character at the start of the bytes: whole, cut off by their end,
// or invalid, when its first `length` bytes are dropped (a byte that cannot
// start a character, or a start whose next byte does not continue it; the
// byte that broke it off is read again as a start).
struct Character {
    enum class Kind { Whole, Cut, Invalid } kind;
    std::size_t length;
    char32_t point = 0;
};

// Only the shortest form of each code point below U+110000 that is not a
// surrogate; the ranges of the second byte rule out the others.
Character characterAt(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {Character::Kind::Whole, 1, lead};
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {Character::Kind::Invalid, 1};
    }
    char32_t point = lead & (0x7F >> length);
    for (std::size_t at = 1; at < length; ++at) {
        if (at >= bytes.size()) return {Character::Kind::Cut, at};
        const auto next = static_cast<unsigned char>(bytes[at]);
        if (next < low || next > high) return {Character::Kind::Invalid, at};
        point = (point << 6) | (next & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {Character::Kind::Whole, length, point};
}

}  // namespace

KeyStrings::KeyStrings(std::vector<KeyString> strings) : strings_(std::move(strings)) {
    std::erase_if(strings_, [](const KeyString& key) { return key.bytes.empty(); });
    for (const KeyString& key : strings_) firstBytes_[static_cast<unsigned char>(key.bytes[0])] = true;
}

KeyStrings KeyStrings::ofDescription(const TerminalDescription& description) {
    std::vector<KeyString> strings;
    for (const KeyCapability& key : kKeyCapabilities)
        strings.push_back({capabilities::usable(description, key.name).value_or(""), static_cast<std::uint32_t>(key.code)});
    return KeyStrings(std::move(strings));
}

KeyStrings::Match KeyStrings::longestAt(std::string_view bytes) const {
    Match match;
    for (const KeyString& key : strings_) {
        if (key.bytes.size() > bytes.size()) {
            if (key.bytes.starts_with(bytes)) match.mayGoOn = true;
        } else if (key.bytes.size() > match.length && bytes.starts_with(key.bytes)) {
            match.length = key.bytes.size();
            match.code = key.code;
        }
    }
    return match;
}

Charset Charset::ofLocale(bool utf8) {
    if (utf8) return Charset::utf8();
    std::array<std::uint32_t, 128> high{};
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::wint_t character = std::btowc(byte);
        high[byte - 0x80] = character == WEOF ? kNoCharacter : static_cast<std::uint32_t>(character);
    }
    return singleBytes(high);
}

Decoding decodeKeys(std::string_view bytes, const KeyStrings& keys, const Charset& charset, bool delayOver,
                    std::vector<TerminalInput>& inputs) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::string_view rest = bytes.substr(at);
        const auto byte = static_cast<unsigned char>(rest[0]);
        if (keys.mayStartWith(byte)) {
            const KeyStrings::Match match = keys.longestAt(rest);
            if (match.mayGoOn && !delayOver) return {at, true};
            if (match.length > 0) {
                inputs.push_back({true, match.code});
                at += match.length;
                continue;
            }
        }
        if (!charset.isUtf8 || byte < 0x80) {
            const std::uint32_t code = byte < 0x80 ? byte : charset.high[byte - 0x80];
            if (code != Charset::kNoCharacter) inputs.push_back({false, code});
            ++at;
            continue;
        }
        const Character character = characterAt(rest);
        if (character.kind == Character::Kind::Cut) return {at, false};
        if (character.kind == Character::Kind::Whole) inputs.push_back({false, character.point});
        at += character.length;
    }
    return {at, false};
}

std::span<const TerminalInput> KeyDecoder::decode(std::string_view bytes) {
    if (kept_.empty()) return run(bytes, false);
    kept_.append(bytes);
    const std::string joined = std::exchange(kept_, {});
    return run(joined, false);
}

std::span<const TerminalInput> KeyDecoder::delayOver() {
    const std::string joined = std::exchange(kept_, {});
    return run(joined, true);
}

std::span<const TerminalInput> KeyDecoder::run(std::string_view bytes, bool delayOver) {
    inputs_.clear();
    const Decoding decoding = decodeKeys(bytes, keys_, charset_, delayOver, inputs_);
    kept_.assign(bytes.substr(decoding.consumed));
    awaitsKeyString_ = decoding.awaitsKeyString;
    return inputs_;
}

void KeyDecoder::clear() {
    kept_.clear();
    awaitsKeyString_ = false;
}

}  // namespace trelk
