#include "console/terminal/keyboard.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <tuple>
#include <utility>

#include "console/line_input.h"
#include "console/terminal/glyphs.h"

namespace trelk {
namespace {

constexpr unsigned char kEsc = 0x1B;

// A key of the PC's keyboard, by the description's name for what the
// terminal sends for it and, for the arrows, the final byte any terminal
// ends its plain CSI or SS3 form with. A key string two of them share is
// the first one's (the keypad's corners send what Home, PgUp, End and PgDn
// send on some terminals, and mean the same keys).
struct KeyRow {
    CapabilityName capability;
    unsigned char genericFinal;  // 0: none
    Key key;
};

constexpr Key scan(unsigned char code) { return Key::extended(code); }

constexpr std::array kKeyTable{
    KeyRow{"kcuu1", 'A', keys::up},    KeyRow{"kcud1", 'B', keys::down}, KeyRow{"kcub1", 'D', keys::left},
    KeyRow{"kcuf1", 'C', keys::right}, KeyRow{"khome", 0, scan(71)},     KeyRow{"kend", 0, scan(79)},
    KeyRow{"kpp", 0, scan(73)},        KeyRow{"knp", 0, scan(81)},       KeyRow{"kich1", 0, scan(82)},
    KeyRow{"kdch1", 0, scan(83)},      KeyRow{"ka1", 0, scan(71)},       KeyRow{"ka3", 0, scan(73)},
    KeyRow{"kb2", 0, scan(76)},        KeyRow{"kc1", 0, scan(79)},       KeyRow{"kc3", 0, scan(81)},
    KeyRow{"kcbt", 0, scan(15)},       KeyRow{"kent", 0, keys::enter},   KeyRow{"kbs", 0, keys::backspace},
    KeyRow{"kf1", 0, scan(59)},        KeyRow{"kf2", 0, scan(60)},       KeyRow{"kf3", 0, scan(61)},
    KeyRow{"kf4", 0, scan(62)},        KeyRow{"kf5", 0, scan(63)},       KeyRow{"kf6", 0, scan(64)},
    KeyRow{"kf7", 0, scan(65)},        KeyRow{"kf8", 0, scan(66)},       KeyRow{"kf9", 0, scan(67)},
    KeyRow{"kf10", 0, scan(68)},       KeyRow{"kf11", 0, scan(133)},     KeyRow{"kf12", 0, scan(134)},
};

// What xterm and every terminal that follows it send around a paste.
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

std::optional<Key> genericArrow(unsigned char final) {
    for (const KeyRow& row : kKeyTable)
        if (row.genericFinal != 0 && row.genericFinal == final) return row.key;
    return std::nullopt;
}

// Alt with a letter or a digit gave the PC's scan code of that key, which no
// screen of the game answers; Alt with anything else gave nothing.
std::optional<Key> withAlt(Key key) {
    static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm", "1234567890"};
    static constexpr unsigned char kFirstScan[] = {16, 30, 44, 120};
    if (key.kind != Key::Kind::Plain || key.code > 0x7F) return std::nullopt;
    const char typed = static_cast<char>(key.code >= 'A' && key.code <= 'Z' ? key.code - 'A' + 'a' : key.code);
    for (std::size_t row = 0; row < std::size(kRows); ++row)
        if (const auto at = kRows[row].find(typed); at != std::string_view::npos)
            return Key::extended(static_cast<unsigned char>(kFirstScan[row] + at));
    return std::nullopt;
}

// A character as the PC's keyboard gave it. Terminals send LF or CR for
// Enter and DEL or BS for Backspace; the PC sent 13 and 8.
std::optional<Key> keyOfCharacter(char32_t point) {
    if (point == '\n' || point == '\r') return keys::enter;
    if (point == 127 || point == 8) return keys::backspace;
    if (point < 32) return Key::plain(static_cast<unsigned char>(point));
    if (const auto cp437 = cp437FromUnicode(point)) return Key::plain(*cp437);
    return std::nullopt;
}

bool isFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
bool isParameter(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
bool isIntermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }

// A capability the terminal is to be sent: an escape sequence of a few bytes.
std::optional<std::string> shortSequence(const TerminalDescription& description, CapabilityName name) {
    const std::optional<std::string_view> text = description.string(name);
    if (!text || text->size() < 2 || text->size() > KeyDecoder::kLongestKeyString || text->front() != '\x1b') return std::nullopt;
    return std::string(*text);
}

}  // namespace

Charset Charset::ofLocale(bool utf8) {
    if (utf8) return Charset::utf8();
    std::array<std::uint32_t, 128> high{};
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::wint_t character = std::btowc(byte);
        high[byte - 0x80] = character == WEOF ? kNoCharacter : static_cast<std::uint32_t>(character);
    }
    return singleBytes(high);
}

PasteBrackets pasteBracketsOf(const TerminalDescription& description) {
    const std::optional<std::string> enable = shortSequence(description, "BE");
    const std::optional<std::string> giveBack = shortSequence(description, "BD");
    if (enable && giveBack) return {*enable, *giveBack};
    // Without the extended capabilities: a description whose second screen
    // is xterm's private mode 1049 is of a terminal that numbers its private
    // modes as xterm does (screen, rxvt-unicode, and what borrows their
    // descriptions), and xterm's mode 2004 is its bracketed paste. One that
    // lacks it ignores the mode as any unknown private mode is ignored.
    const std::optional<std::string_view> secondScreen = description.string("smcup");
    if (secondScreen && secondScreen->starts_with("\x1b[?1049h")) return {"\x1b[?2004h", "\x1b[?2004l"};
    return {};
}

KeyDecoder::KeyDecoder(const TerminalDescription& description, const Charset& charset) : charset_(charset) {
    strings_.reserve(kKeyTable.size() + 4);  // the keys and the paste's brackets, both ways
    for (const KeyRow& row : kKeyTable) {
        const std::optional<std::string_view> text = description.string(row.capability);
        if (!text || text->empty() || text->size() > KeyDecoder::kLongestKeyString) continue;
        const bool taken = std::any_of(strings_.begin(), strings_.end(),
                                       [&](const KeyString& string) { return string.bytes == *text; });
        if (!taken) strings_.push_back({std::string(*text), row.key});
    }
    // The paste's brackets, as the description names them and as xterm sends
    // them (also when a program before the game left them on).
    for (const auto& [name, fallback, marker] :
         {std::tuple{CapabilityName("PS"), kPasteStart, Marker::PasteStart},
          std::tuple{CapabilityName("PE"), kPasteEnd, Marker::PasteEnd}}) {
        if (const std::optional<std::string> own = shortSequence(description, name); own && *own != fallback)
            strings_.push_back({*own, Key::none(), marker});
        strings_.push_back({std::string(fallback), Key::none(), marker});
    }
    for (const KeyString& string : strings_) firstBytes_[static_cast<unsigned char>(string.bytes[0])] = true;
}

void KeyDecoder::decode(std::string_view bytes, std::vector<TypedKey>& keys) {
    for (const char byte : bytes) feed(static_cast<unsigned char>(byte), true, keys);
}

bool KeyDecoder::awaitsRest() const { return !held_.empty() || state_ != State::Ground; }

void KeyDecoder::delayOver(std::vector<TypedKey>& keys) {
    // What is held is all there is; what it leaves may be held again.
    while (!held_.empty()) release(keys);
    switch (state_) {
    case State::Ground:
        return;
    case State::Escape:
        return endSequence(keys::esc, keys);
    default:
        // An Esc and one character, the start of no sequence after all, is
        // Alt with that character; the start of a longer one is dropped.
        if (sequenceLength_ == 2) {
            alt_ = true;
            return endSequence(Key::plain(introducer_), keys);
        }
        return endSequence(std::nullopt, keys);
    }
}

void KeyDecoder::feed(unsigned char byte, bool keyStrings, std::vector<TypedKey>& keys) {
    if (!held_.empty()) return feedHeld(byte, keys);
    if (state_ != State::Ground) return feedSequence(byte, keys);
    if (characterBytesLeft_ > 0) return feedCharacter(byte, keys);
    if (keyStrings && firstBytes_[byte]) {
        held_.assign(1, static_cast<char>(byte));
        const KeyString* whole = exactly(held_);
        if (whole && !continued(held_)) {
            held_.clear();
            return emitKeyString(*whole, keys);
        }
        heldMatch_ = whole ? 1 : 0;
        return;
    }
    if (byte == kEsc) return begin(State::Escape);
    feedCharacter(byte, keys);
}

void KeyDecoder::feedHeld(unsigned char byte, std::vector<TypedKey>& keys) {
    held_.push_back(static_cast<char>(byte));
    const KeyString* whole = exactly(held_);
    const bool goesOn = continued(held_);
    if (whole) heldMatch_ = held_.size();
    if (goesOn) return;
    if (whole) {
        held_.clear();
        heldMatch_ = 0;
        return emitKeyString(*whole, keys);
    }
    release(keys);
}

// No key string goes on like the bytes held: the longest one they hold is
// the key and the bytes after it are read again; with none, the bytes are
// read as what they are, the first without the key strings (it would only
// begin one again).
void KeyDecoder::release(std::vector<TypedKey>& keys) {
    const std::string bytes = std::exchange(held_, {});
    const std::size_t match = std::exchange(heldMatch_, 0);
    if (match > 0) emitKeyString(*exactly(std::string_view(bytes).substr(0, match)), keys);
    for (std::size_t at = match; at < bytes.size(); ++at)
        feed(static_cast<unsigned char>(bytes[at]), at > 0, keys);
}

void KeyDecoder::begin(State state) {
    state_ = state;
    if (state == State::Escape) sequenceLength_ = 1;
}

void KeyDecoder::feedSequence(unsigned char byte, std::vector<TypedKey>& keys) {
    if (sequenceLength_ < 3) ++sequenceLength_;
    // A byte that cannot be in the sequence ends it unfinished (and dropped)
    // and is read again on its own.
    const auto brokenOff = [&] {
        endSequence(std::nullopt, keys);
        feed(byte, true, keys);
    };
    switch (state_) {
    case State::Ground:
        return;
    case State::Escape:
        introducer_ = byte;
        parameters_ = intermediates_ = false;
        switch (byte) {
        case '[': return begin(State::Csi);
        case 'O': return begin(State::Ss3);
        case ']':  // OSC
        case 'P':  // DCS
        case '_':  // APC
        case '^':  // PM
        case 'X':  // SOS
            return begin(State::String);
        default:
            // Terminals send Alt held with a key as Esc and that key at once
            // (another Esc included: Alt with a key that sends one).
            state_ = State::Ground;
            alt_ = true;
            return feed(byte, true, keys);
        }
    case State::Csi:
        if (isParameter(byte)) {
            parameters_ = true;
            return;
        }
        if (isIntermediate(byte)) {
            intermediates_ = true;
            return;
        }
        if (!isFinal(byte)) return brokenOff();
        if (!parameters_ && !intermediates_) {
            // A mouse report of the oldest kind, from a terminal that an
            // earlier program left reporting clicks: three bytes of button
            // and place follow, whatever they are.
            if (byte == 'M') {
                mouseBytesLeft_ = 3;
                return begin(State::MouseByte);
            }
            // The Linux console's F1 to F5: one more letter.
            if (byte == '[') return begin(State::LinuxFunctionKey);
            return endSequence(genericArrow(byte), keys);
        }
        // With parameters it is a key with Shift, Ctrl or Alt held, a mouse
        // report of a later kind, or a terminal's report: no key.
        return endSequence(std::nullopt, keys);
    case State::Ss3:
        if (isParameter(byte)) {
            parameters_ = true;
            return;
        }
        if (!isFinal(byte)) return brokenOff();
        return endSequence(parameters_ ? std::nullopt : genericArrow(byte), keys);
    case State::LinuxFunctionKey:
        if (!isFinal(byte)) return brokenOff();
        return endSequence(std::nullopt, keys);
    case State::String:
        // A string (a title, a colour, a capability the terminal reports)
        // is no key, and its text must not be typed: skipped up to ST or
        // BEL. CAN and SUB cancel it; Ctrl-C still counts.
        if (byte == 0x07 || byte == 0x18 || byte == 0x1A) return endSequence(std::nullopt, keys);
        if (byte == 0x03) return brokenOff();
        if (byte == kEsc) state_ = State::StringEscape;
        return;
    case State::StringEscape:
        endSequence(std::nullopt, keys);
        if (byte == '\\') return;
        // An Esc that is not the start of ST begins a sequence of its own.
        feed(kEsc, true, keys);
        return feed(byte, true, keys);
    case State::MouseByte:
        if (byte < 0x20 && byte != 0) return brokenOff();
        // Past column or row 95 a terminal in mode 1005 sends the place as
        // a UTF-8 character of two bytes.
        if (charset_.isUtf8 && byte >= 0xC2 && byte <= 0xDF) return begin(State::MouseContinuation);
        break;
    case State::MouseContinuation:
        if (byte < 0x80 || byte > 0xBF) {
            // The byte before was the place on its own.
            if (--mouseBytesLeft_ == 0) return brokenOff();
            state_ = State::MouseByte;
            return feedSequence(byte, keys);
        }
        break;
    }
    // One byte (or character) of a mouse report taken.
    if (--mouseBytesLeft_ == 0) return endSequence(std::nullopt, keys);
    state_ = State::MouseByte;
}

void KeyDecoder::feedCharacter(unsigned char byte, std::vector<TypedKey>& keys) {
    if (!charset_.isUtf8) {
        const std::uint32_t code = byte < 0x80 ? byte : charset_.high[byte - 0x80];
        return emit(code == Charset::kNoCharacter ? std::nullopt : keyOfCharacter(code), keys);
    }
    if (characterBytesLeft_ > 0) {
        if (byte >= low_ && byte <= high_) {
            point_ = (point_ << 6) | (byte & 0x3F);
            low_ = 0x80;
            high_ = 0xBF;
            if (--characterBytesLeft_ == 0) emit(keyOfCharacter(point_), keys);
            return;
        }
        // A character broken off is dropped, and the byte that broke it
        // read again as a start.
        characterBytesLeft_ = 0;
        emit(std::nullopt, keys);
        return feed(byte, true, keys);
    }
    if (byte < 0x80) return emit(keyOfCharacter(byte), keys);
    // Only the shortest form of each code point below U+110000 that is not
    // a surrogate; the ranges of the second byte rule out the others.
    low_ = 0x80;
    high_ = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
        characterBytesLeft_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        characterBytesLeft_ = 2;
        if (byte == 0xE0) low_ = 0xA0;
        if (byte == 0xED) high_ = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        characterBytesLeft_ = 3;
        if (byte == 0xF0) low_ = 0x90;
        if (byte == 0xF4) high_ = 0x8F;
    } else {
        return emit(std::nullopt, keys);
    }
    point_ = byte & (0x7F >> (characterBytesLeft_ + 1));
}

void KeyDecoder::endSequence(std::optional<Key> key, std::vector<TypedKey>& keys) {
    state_ = State::Ground;
    emit(key, keys);
}

void KeyDecoder::emit(std::optional<Key> key, std::vector<TypedKey>& keys) {
    if (std::exchange(alt_, false) && key && *key != kInterruptKey) key = withAlt(*key);
    if (key) keys.push_back({*key, pasting_});
}

void KeyDecoder::emitKeyString(const KeyString& string, std::vector<TypedKey>& keys) {
    switch (string.marker) {
    case Marker::PasteStart:
        pasting_ = true;
        alt_ = false;
        return;
    case Marker::PasteEnd:
        pasting_ = false;
        alt_ = false;
        return;
    case Marker::None:
        return emit(string.key, keys);
    }
}

const KeyDecoder::KeyString* KeyDecoder::exactly(std::string_view bytes) const {
    for (const KeyString& string : strings_)
        if (string.bytes == bytes) return &string;
    return nullptr;
}

bool KeyDecoder::continued(std::string_view bytes) const {
    return std::any_of(strings_.begin(), strings_.end(), [&](const KeyString& string) {
        return string.bytes.size() > bytes.size() && string.bytes.starts_with(bytes);
    });
}

void TypeAhead::arrived(std::chrono::steady_clock::time_point now) {
    if (dropping_ && lastInput_ && now - *lastInput_ >= kTypistPause) dropping_ = false;
    lastInput_ = now;
}

void TypeAhead::add(TypedKey key) {
    if (key.key == kInterruptKey) {
        interrupted_ = true;
        return;
    }
    if (key.pasted) {
        if (wanted(key) && !full()) keys_.push_back(key);
        return;
    }
    if (dropping_) return;
    if (full()) {
        const auto pasted = std::find_if(keys_.rbegin(), keys_.rend(), [](const TypedKey& k) { return k.pasted; });
        if (pasted == keys_.rend()) {
            dropping_ = true;
            return;
        }
        keys_.erase(std::next(pasted).base());
    }
    keys_.push_back(key);
}

std::optional<Key> TypeAhead::take() {
    while (!keys_.empty()) {
        const TypedKey key = keys_.front();
        keys_.erase(keys_.begin());
        if (!key.pasted || wanted(key)) return key.key;
    }
    return std::nullopt;
}

bool TypeAhead::wanted(const TypedKey& key) const {
    return lineInput_ && key.key.kind == Key::Kind::Plain && isLineCharacter(key.key.code);
}

}  // namespace trelk
