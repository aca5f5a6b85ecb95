// Whether a JSON text reads as a record type, found without building the record or any
// document of the text. A hostile upload of a few bytes per element ("[{},{},…]" for a
// list of large records) would cost hundreds of times its size once read; this check
// walks the text beside the record type's fields and keeps only the nesting it is in.
//
// The rules are the field visitor's reading rules (core/json/fields.hpp): a key the
// record lacks is skipped, null stands for an absent list or record and for the empty
// text, numbers must fit their field's type, bool is true or false. A text that passes
// here reads with FromJson. One rule is stricter: of a key repeated within one object
// every value is checked, where the reader takes the last one (our writer never repeats
// a key).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/json/fields.hpp"
#include "core/text/utf8.hpp"

// The checks of the plain field types are inlined into the walks, which meet little
// else. Under the address sanitizer's instrumentation the same inlining turns a walk
// into a function the compiler spends many minutes on, and speed is not what those
// builds are for, so there the compiler chooses.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XIUXIAN_WALK_INLINE
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(XIUXIAN_WALK_INLINE)
#define XIUXIAN_WALK_INLINE
#endif
#ifndef XIUXIAN_WALK_INLINE
#define XIUXIAN_WALK_INLINE [[gnu::always_inline]]
#endif

namespace server {
namespace recordcheck {

class Walker;
using CheckFn = bool (*)(Walker&, std::size_t& pos, const core::fields::Path& path);
// The fast walk's reading of one value (see FastValue below): p moves past it when true.
using FastFn = bool (*)(const char*& p, const char* end);

// One record type's keys with the check of each field's value, in declaration order
// (the order our writer writes them, so a walk mostly finds the next key where it
// expects it) and indexed by key. A key declared twice must pass both checks.
// The plain field types the in-order walk checks in its own loop; the rest go through
// their entry's check.
enum class FieldKind : uint8_t { Other, Bool, Int32, Int64, Float, Double, Text };

struct KeyTable {
    struct Entry {
        std::string_view key;
        CheckFn check = nullptr;
        FastFn fast = nullptr;
        FieldKind kind = FieldKind::Other;
        // The key as our writer writes it, "key": with no space, when none of its bytes
        // needs an escape: then those bytes standing at a key's opening quote are that
        // key, and the walk goes straight on to the value.
        std::string written;
        std::size_t writtenSize = 0;
        bool fits = false;  // written fits in 32 bytes: compared as four masked words
        uint64_t bytes[4] = {}, mask[4] = {};

        void Prepare() {
            for (char c : key)
                if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80 ||
                    c == '"' || c == '\\')
                    return;
            written = "\"" + std::string(key) + "\":";
            writtenSize = written.size();
            fits = written.size() <= 32;
            if (!fits) return;
            unsigned char b[32] = {}, m[32] = {};
            std::memcpy(b, written.data(), written.size());
            std::memset(m, 0xFF, written.size());
            std::memcpy(bytes, b, 32);
            std::memcpy(mask, m, 32);
        }
        // The same key as the in-order walk meets it: after the first key of a record
        // the comma before it is part of what is compared. Up to 32 bytes are compared
        // as `leadWords` masked words.
        std::string lead;
        std::size_t leadSize = 0;
        std::size_t leadWords = 0;  // 0: longer than 32 bytes (or not written plainly)
        uint64_t leadBytes[4] = {}, leadMask[4] = {};

        void PrepareLead(bool first) {
            if (written.empty()) return;
            lead = first ? written : "," + written;
            leadSize = lead.size();
            if (leadSize > 32) return;
            leadWords = (leadSize + 7) / 8;
            unsigned char b[32] = {}, m[32] = {};
            std::memcpy(b, lead.data(), leadSize);
            std::memset(m, 0xFF, leadSize);
            std::memcpy(leadBytes, b, 32);
            std::memcpy(leadMask, m, 32);
        }
        // Whether the key (with its comma when not the first) stands at p, with left bytes
        // of text from p on.
        XIUXIAN_WALK_INLINE bool LeadAt(const char* p, std::size_t left) const {
            if (leadWords != 0 && left >= 32) {
                uint64_t w0, w1;
                std::memcpy(&w0, p, 8);
                std::memcpy(&w1, p + 8, 8);
                uint64_t d =
                    ((w0 & leadMask[0]) ^ leadBytes[0]) | ((w1 & leadMask[1]) ^ leadBytes[1]);
                if (leadWords > 2) {
                    uint64_t w2, w3;
                    std::memcpy(&w2, p + 16, 8);
                    std::memcpy(&w3, p + 24, 8);
                    d |= ((w2 & leadMask[2]) ^ leadBytes[2]) | ((w3 & leadMask[3]) ^ leadBytes[3]);
                }
                return d == 0;
            }
            return leadSize != 0 && leadSize <= left && std::memcmp(p, lead.data(), leadSize) == 0;
        }
        // Whether the key stands written compactly at pos (its opening quote).
        XIUXIAN_WALK_INLINE bool WrittenAt(std::string_view text, std::size_t pos) const {
            if (fits && pos + 32 <= text.size()) {
                uint64_t w[4];
                std::memcpy(w, text.data() + pos, 32);
                return (((w[0] & mask[0]) ^ bytes[0]) | ((w[1] & mask[1]) ^ bytes[1]) |
                        ((w[2] & mask[2]) ^ bytes[2]) | ((w[3] & mask[3]) ^ bytes[3])) == 0;
            }
            return !written.empty() && pos <= text.size() &&
                   text.compare(pos, written.size(), written) == 0;
        }
    };
    std::vector<Entry> entries;
    std::unordered_map<std::string_view, std::size_t> index;  // key: its first entry
    bool repeated = false;                                    // some key is declared twice

    // The fast walk's copy of what it reads of each entry, packed so that a record's
    // entries take few cache lines: the lead (comma, key, colon) as written, in 32 bytes.
    struct Step {
        unsigned char lead[32] = {};
        uint32_t need = 0;  // the lead's bytes, one bit each
        uint8_t size = 0;   // 0: a lead longer than 32 bytes or not written plainly
        FieldKind kind = FieldKind::Other;
        FastFn fast = nullptr;
    };
    std::vector<Step> steps;
};

class Walker {
public:
    explicit Walker(std::string_view text) : in(text) {}
    core::fields::TextInput in;
    bool checking = false;    // checking the JSON grammar on the way (see below)
    bool notJson = false;     // the checking walk met text that is not JSON
    bool inOrder = true;      // records may be tried in declaration order first (see below)
    bool wellFormed = false;  // the whole text is well-formed UTF-8
    std::string key;          // the current key when it was written with escapes
    std::string text;         // scratch for a checked text value
    std::string error;        // "<path>: <why>" once a check fails
};

// The object at pos (a validated text) checked against table; pos moves past it. path:
// where the object stands, null for the whole text.
bool CheckObject(Walker& w, std::size_t& pos, const KeyTable& table,
                 const core::fields::Path* path);

template <class T>
bool CheckValue(Walker& w, std::size_t& pos, const core::fields::Path& path);

template <class T>
bool CheckRecord(Walker& w, std::size_t& pos, const core::fields::Path* path);

template <class T>
const KeyTable& KeysOf();

template <class T>
bool FastValue(const char*& p, const char* end);

class KeyCollector {
public:
    explicit KeyCollector(KeyTable& table) : table_(table) {}
    template <class F>
    void operator()(std::string_view key, F&) {
        Add(key, &CheckValue<F>, &FastValue<F>, KindOf<F>());
    }
    template <class F>
    void operator()(std::string_view key, std::vector<F>&, core::fields::PadTo) {
        Add(key, &CheckValue<std::vector<F>>, &FastValue<std::vector<F>>, FieldKind::Other);
    }

private:
    template <class F>
    static constexpr FieldKind KindOf() {
        if constexpr (std::is_same_v<F, bool>) return FieldKind::Bool;
        if constexpr (std::is_same_v<F, int32_t>) return FieldKind::Int32;
        if constexpr (std::is_same_v<F, int64_t>) return FieldKind::Int64;
        if constexpr (std::is_same_v<F, float>) return FieldKind::Float;
        if constexpr (std::is_same_v<F, double>) return FieldKind::Double;
        if constexpr (std::is_same_v<F, std::string>) return FieldKind::Text;
        return FieldKind::Other;
    }
    void Add(std::string_view key, CheckFn check, FastFn fast, FieldKind kind) {
        KeyTable::Entry entry;
        entry.key = key;
        entry.check = check;
        entry.fast = fast;
        entry.kind = kind;
        table_.entries.push_back(std::move(entry));
    }
    KeyTable& table_;
};

template <class T>
const KeyTable& KeysOf() {
    static const KeyTable table = [] {
        KeyTable t;
        auto sample = std::make_unique<T>();  // on the heap: a record can be large
        KeyCollector collector(t);
        sample->Fields(collector);
        for (std::size_t i = 0; i < t.entries.size(); ++i) {
            t.entries[i].Prepare();
            t.entries[i].PrepareLead(i == 0);
            if (!t.index.emplace(t.entries[i].key, i).second) t.repeated = true;
            const KeyTable::Entry& e = t.entries[i];
            KeyTable::Step& step = t.steps.emplace_back();
            step.kind = e.kind;
            step.fast = e.fast;
            if (e.leadSize != 0 && e.leadSize <= 32) {
                std::memcpy(step.lead, e.lead.data(), e.leadSize);
                step.size = static_cast<uint8_t>(e.leadSize);
                step.need = e.leadSize == 32 ? ~0u : (1u << e.leadSize) - 1;
            }
        }
        return t;
    }();
    return table;
}

inline bool IsNumberStart(char c) { return c == '-' || (c >= '0' && c <= '9'); }

// The walk runs in one of two ways. Checking (the usual one) checks the JSON grammar as
// it goes, in one pass; it stops at the first text that is not JSON, and the whole
// check is then redone the other way: the text validated first, then walked. Either way
// a value of the wrong kind is a refusal naming its field.
inline bool NotJson(Walker& w) {
    w.notJson = true;
    return false;
}

// A value of the wrong kind at pos: a refusal naming the field, unless the value is not
// JSON at all.
inline bool WrongKind(Walker& w, std::size_t pos, const core::fields::Path& path, const char* why) {
    if (w.checking && !w.in.SkipCheckedValue(pos)) return NotJson(w);
    return core::fields::FailAt(w.error, path, why);
}

// The literal null at pos (an absent list or record, the empty text).
inline bool Null(Walker& w, std::size_t& pos) {
    if (!w.checking) {
        pos += 4;
        return true;
    }
    return w.in.Literal(pos, "null") || NotJson(w);
}

template <class T>
inline constexpr bool kScalar =
    std::is_same_v<T, bool> || std::is_enum_v<T> || std::is_same_v<T, int32_t> ||
    std::is_same_v<T, int64_t> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
    std::is_same_v<T, std::string>;

struct NumberBytes {
    bool goesOn[256] = {};  // the bytes that can go on with a number: digits, . e E + -
    constexpr NumberBytes() {
        for (char c : std::string_view("0123456789.eE+-"))
            goesOn[static_cast<unsigned char>(c)] = true;
    }
};
inline constexpr NumberBytes kNumberBytes{};

struct TextBytes {
    bool plain[256] = {};  // printable ASCII but the quote and the backslash: as they are
    constexpr TextBytes() {
        for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
    }
};
inline constexpr TextBytes kTextBytes{};
inline constexpr std::size_t kShortText = 32;  // bytes of a text passed without a call

// The usual number of a save: a whole one of 1 to maxDigits digits (at most 9, so it
// fits any integer field), without a leading zero, followed by a byte that cannot go on
// with a number. Its length, or 0 for anything else (left to the full reading).
template <std::size_t maxDigits>
XIUXIAN_WALK_INLINE inline std::size_t ShortWholeNumber(std::string_view text, std::size_t pos) {
    static_assert(maxDigits <= 9);
    const char* s = text.data();
    const std::size_t n = text.size();
    if (pos + maxDigits + 2 < n) {
        // Room for a sign, one digit more than allowed and the byte after: no bounds to
        // check on the way.
        const char* d = s + pos;
        const std::size_t sign = *d == '-' ? 1 : 0;
        d += sign;
        if (static_cast<unsigned char>(*d - '0') > 9) return 0;
        std::size_t digits = 1;
        if (*d != '0')  // a leading zero stands alone
            while (digits <= maxDigits && static_cast<unsigned char>(d[digits] - '0') <= 9)
                ++digits;
        if (digits > maxDigits || kNumberBytes.goesOn[static_cast<unsigned char>(d[digits])])
            return 0;
        return sign + digits;
    }
    std::size_t i = pos;
    if (i < n && s[i] == '-') ++i;
    const std::size_t first = i;
    while (i < n && i - first <= maxDigits && s[i] >= '0' && s[i] <= '9') ++i;
    const std::size_t digits = i - first;
    if (digits == 0 || digits > maxDigits || (digits > 1 && s[first] == '0')) return 0;
    const char c = i < n ? s[i] : '\0';
    if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') return 0;
    return i - pos;
}

// A value of one of the plain field types: inlined into the walks, which meet little else.
// at() gives the value's path, built only when the value is refused.
template <class T, class At>
XIUXIAN_WALK_INLINE inline bool CheckScalar(Walker& w, std::size_t& pos, const At& at) {
    core::fields::TextInput& in = w.in;
    const char c = in.At(pos);
    if constexpr (std::is_same_v<T, bool>) {
        if (w.checking) {
            const std::string_view text = in.Text();
            if (c == 't' && pos + 4 <= text.size() &&
                std::memcmp(text.data() + pos, "true", 4) == 0) {
                pos += 4;
                return true;
            }
            if (c == 'f' && pos + 5 <= text.size() &&
                std::memcmp(text.data() + pos, "false", 5) == 0) {
                pos += 5;
                return true;
            }
        } else if (c == 't' || c == 'f') {
            pos = in.SkipValue(pos);
            return true;
        }
        return WrongKind(w, pos, at(), "expected true or false");
    } else if constexpr (std::is_enum_v<T> || std::is_same_v<T, int32_t> ||
                         std::is_same_v<T, int64_t>) {
        using I = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>,
                                              std::type_identity<T>>::type;
        if (!IsNumberStart(c)) return WrongKind(w, pos, at(), "expected a number");
        constexpr bool kNineDigitsFit = std::numeric_limits<I>::min() <= -999999999 &&
                                        std::numeric_limits<I>::max() >= 999999999;
        if (kNineDigitsFit && w.checking) {
            if (const std::size_t length = ShortWholeNumber<9>(in.Text(), pos)) {
                pos += length;
                return true;
            }
        }
        std::string_view token;
        if (w.checking) {
            core::fields::TextInput::Number number;
            if (!in.CheckedNumber(pos, number)) return NotJson(w);
            token = number.token;
            if (number.whole) {
                if (number.value < std::numeric_limits<I>::min() ||
                    number.value > std::numeric_limits<I>::max())
                    return core::fields::FailAt(w.error, at(), core::fields::IntegerRangeText<I>());
                pos += token.size();
                return true;
            }
        } else {
            token = in.NumberToken(pos);
        }
        int64_t value = 0;
        const char* why = nullptr;
        if (!core::fields::IntegerFromText(token, std::numeric_limits<I>::min(),
                                           std::numeric_limits<I>::max(), value, why))
            return core::fields::FailAt(w.error, at(),
                                        why ? why : core::fields::IntegerRangeText<I>());
        pos += token.size();
        return true;
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
        if (!IsNumberStart(c)) return WrongKind(w, pos, at(), "expected a number");
        // Whole numbers of few digits are exact in the type: nothing to convert.
        if (w.checking) {
            if (const std::size_t length = ShortWholeNumber<7>(in.Text(), pos)) {
                pos += length;
                return true;
            }
        }
        std::string_view token;
        if (w.checking) {
            core::fields::TextInput::Number number;
            if (!in.CheckedNumber(pos, number)) return NotJson(w);
            token = number.token;
            // Whole numbers of few digits are exact in the type: nothing to convert.
            if (number.whole && number.digits <= (std::is_same_v<T, float> ? 7u : 15u)) {
                pos += token.size();
                return true;
            }
        } else {
            token = in.NumberToken(pos);
        }
        const char* why = nullptr;
        T value{};
        bool ok;
        if constexpr (std::is_same_v<T, float>)
            ok = core::fields::FloatFromText(token, value, why);
        else
            ok = core::fields::DoubleFromText(token, value, why);
        if (!ok) return core::fields::FailAt(w.error, at(), why);
        pos += token.size();
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (c == 'n') return Null(w, pos);
        if (c != '"') return WrongKind(w, pos, at(), "expected a text");
        if (!w.checking) {
            pos = in.SkipValue(pos);
            return true;
        }
        // Most texts of a save are short: ids, empty texts, names in Chinese. Plain ASCII
        // and the three-byte sequences whose lead byte admits any two continuation bytes
        // (neither overlong nor surrogates can occur) are passed here; the rest (escapes,
        // other UTF-8 to check, longer texts) by the reader's own check.
        const std::string_view text = in.Text();
        if (w.wellFormed) {
            // The whole text is known to be UTF-8: only the bytes JSON escapes stop the scan.
            const std::size_t end = core::FindJsonSpecial(text, pos + 1);
            if (end < text.size() && text[end] == '"') {
                pos = end + 1;
                return true;
            }
            return in.SkipCheckedString(pos, w.text) || NotJson(w);
        }
        const char* s = text.data();
        const std::size_t stop = std::min(text.size(), pos + 1 + kShortText);
        std::size_t i = pos + 1;
        for (;;) {
            while (i < stop && kTextBytes.plain[static_cast<unsigned char>(s[i])]) ++i;
            if (i + 3 > stop) break;
            const auto c0 = static_cast<unsigned char>(s[i]);
            if (!(((c0 >= 0xE1 && c0 <= 0xEC) || c0 == 0xEE || c0 == 0xEF) &&
                  (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80 &&
                  (static_cast<unsigned char>(s[i + 2]) & 0xC0) == 0x80))
                break;
            i += 3;
        }
        if (i < text.size() && s[i] == '"') {
            pos = i + 1;
            return true;
        }
        return in.SkipCheckedString(pos, w.text) || NotJson(w);
    } else {
        static_assert(sizeof(T) == 0, "not a plain field type");
    }
}

template <class T>
bool CheckValue(Walker& w, std::size_t& pos, const core::fields::Path& path) {
    core::fields::TextInput& in = w.in;
    const char c = in.At(pos);
    if constexpr (kScalar<T>) {
        return CheckScalar<T>(w, pos, [&path] { return path; });
    } else if constexpr (core::fields::IsVector<T>::value) {
        if (c == 'n') return Null(w, pos);
        if (c != '[') return WrongKind(w, pos, path, "expected a list");
        using E = typename T::value_type;
        if (w.checking && !in.Enter()) return NotJson(w);
        pos = in.SkipSpace(pos + 1);
        std::size_t index = 0;
        if (in.At(pos) != ']') {
            for (;;) {
                core::fields::Path here{&path, {}, index++};
                if (!CheckValue<E>(w, pos, here)) return false;
                pos = in.SkipSpace(pos);
                const char d = in.At(pos);
                if (d == ']') break;
                if (d != ',') return w.checking ? NotJson(w) : false;
                pos = in.SkipSpace(pos + 1);
            }
        }
        ++pos;
        if (w.checking) in.Leave();
        return true;
    } else if constexpr (core::fields::Record<T>) {
        if (c == 'n') return Null(w, pos);
        if (c != '{') return WrongKind(w, pos, path, "expected an object");
        return CheckRecord<T>(w, pos, &path);
    } else {
        static_assert(sizeof(T) == 0, "field type not supported by the JSON field visitor");
    }
}

// A record as our writer writes it: every key in declaration order, compact, nothing
// else. Walked in declaration order with each key compared where it is expected, no
// look-up per field. Whatever else the text holds (a key missing, unknown, out of order or
// spaced) ends the attempt where it stands, and the table walk checks the object again
// from its start. The table walk does not try the in-order one for what it holds, so a
// text that defeats every attempt costs at most one more walk per nesting level.
enum class InOrderResult { Ok, Failed, Mismatch };

// Checks the object at pos (its opening brace) as a loop over the record's table, field
// by field, with one copy of each plain type's check: a record of many fields costs a
// short loop that stays in the instruction cache, where code unrolled per field ran to
// a hundred kilobytes for one record type. pos moves past the object when Ok.
inline InOrderResult InOrderWalk(Walker& w, std::size_t& pos, const KeyTable& table,
                                 const core::fields::Path* path) {
    if (!w.in.Enter()) {
        NotJson(w);
        return InOrderResult::Failed;
    }
    const std::string_view text = w.in.Text();
    std::size_t p = pos + 1;
    for (const KeyTable::Entry& e : table.entries) {
        // The comma (after the first key) and the key, "key": as our writer writes it.
        if (!e.LeadAt(text.data() + p, text.size() - p)) {
            w.in.Leave();
            return InOrderResult::Mismatch;
        }
        p += e.leadSize;
        if (p < text.size() && static_cast<unsigned char>(text[p]) <= ' ') p = w.in.SkipSpace(p);
        const auto at = [path, &e] { return core::fields::Path{path, e.key, 0}; };
        bool ok;
        switch (e.kind) {
            case FieldKind::Bool:
                ok = CheckScalar<bool>(w, p, at);
                break;
            case FieldKind::Int32:
                ok = CheckScalar<int32_t>(w, p, at);
                break;
            case FieldKind::Int64:
                ok = CheckScalar<int64_t>(w, p, at);
                break;
            case FieldKind::Float:
                ok = CheckScalar<float>(w, p, at);
                break;
            case FieldKind::Double:
                ok = CheckScalar<double>(w, p, at);
                break;
            case FieldKind::Text:
                ok = CheckScalar<std::string>(w, p, at);
                break;
            default: {
                const core::fields::Path here{path, e.key, 0};
                ok = e.check(w, p, here);
                break;
            }
        }
        if (!ok) return InOrderResult::Failed;
    }
    if (p < text.size() && text[p] == '}') {
        pos = p + 1;
        w.in.Leave();
        return InOrderResult::Ok;
    }
    w.in.Leave();
    return InOrderResult::Mismatch;
}

// The record at pos (its opening brace).
template <class T>
bool CheckRecord(Walker& w, std::size_t& pos, const core::fields::Path* path) {
    const KeyTable& table = KeysOf<T>();
    // A key declared twice is checked against each declaration by the table walk only.
    if (!w.checking || !w.inOrder || table.repeated) return CheckObject(w, pos, table, path);
    switch (InOrderWalk(w, pos, table, path)) {
        case InOrderResult::Ok:
            return true;
        case InOrderResult::Failed:
            return false;
        case InOrderResult::Mismatch:
            break;
    }
    w.inOrder = false;
    const bool ok = CheckObject(w, pos, table, path);
    w.inOrder = true;
    return ok;
}

// ---- the fast walk ----
//
// Most uploads are texts exactly as our writer writes them: every key of every record in
// declaration order, compact, numbers short, texts without escapes. The fast walk reads
// only that form, and only says yes: whatever else it meets (a key missing, unknown,
// repeated, out of order or spaced, an escape, a null, a number of many digits) makes it
// give up, and the walk above then checks the text from its start and
// gives the reason of any refusal. So every refusal and its message come from the walk
// above; the fast walk only passes, sooner, texts that walk passes too.
//
// It reads up to kFastPadding bytes past the end of the text, which must be readable and
// hold zero bytes from the end of the whole buffer on (a zero byte ends every value the
// walk reads). Outside its texts it passes only ASCII, and it checks the UTF-8 of each
// text that holds a byte from 0x80 on, so it needs no separate pass over the buffer.
// Each value is read with few branches whatever its length: a run of digits or of plain
// text bytes is found sixteen bytes at a time.
inline constexpr std::size_t kFastPadding = 64;

// Bit i set when byte i of the sixteen at p is a digit.
[[gnu::always_inline]] inline unsigned DigitBits(const char* p) {
#if defined(__SSE2__)
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // x - '0' below 10, unsigned: the smaller of it and 9 is itself.
    const __m128i d = _mm_sub_epi8(x, _mm_set1_epi8('0'));
    const __m128i nine = _mm_set1_epi8(9);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, nine), d)));
#else
    unsigned bits = 0;
    for (unsigned i = 0; i < 16; ++i)
        bits |= static_cast<unsigned>(static_cast<unsigned char>(p[i] - '0') <= 9) << i;
    return bits;
#endif
}

// The length of the run of digits at p (at most 16).
[[gnu::always_inline]] inline unsigned DigitRun(const char* p) {
    return static_cast<unsigned>(__builtin_ctz(~DigitBits(p)));
}

// A whole number of 1 to maxDigits digits (below 17), without a leading zero.
template <unsigned maxDigits>
[[gnu::always_inline]] inline bool FastWhole(const char*& p) {
    static_assert(maxDigits <= 16);
    const char* d = p + (*p == '-');
    // Most numbers of a save are one digit: told without the sixteen-byte load, on a
    // branch that is mostly taken, so the next key's place is known sooner.
    if (static_cast<unsigned char>(d[0] - '0') <= 9 && static_cast<unsigned char>(d[1] - '0') > 9) {
        p = d + 1;
        return true;
    }
    const unsigned run = DigitRun(d);
    if (run == 0 || run > maxDigits || (d[0] == '0' && run > 1)) return false;
    p = d + run;
    return true;
}

// A number of at most 15 digits before its point and 15 after, and an exponent of one or
// two digits (as the writer writes a small float, 1e-04) that keeps it below 10^38:
// within the range of a float and of a double, whatever its digits. (Below the smallest
// float a value reads as zero or a subnormal, which the reading takes.)
[[gnu::always_inline]] inline bool FastDecimal(const char*& p) {
    const char* d = p + (*p == '-');
    const unsigned run = DigitRun(d);
    if (run == 0 || run == 16 || (d[0] == '0' && run > 1)) return false;
    d += run;
    if (*d == '.') {
        const unsigned fraction = DigitRun(d + 1);
        if (fraction == 0 || fraction == 16) return false;
        d += 1 + fraction;
    }
    if ((*d | 0x20) == 'e') {
        ++d;
        const bool down = *d == '-';
        d += *d == '-' || *d == '+';
        const unsigned digits = DigitRun(d);
        if (digits == 0 || digits > 2) return false;
        const unsigned exponent =
            digits == 1 ? unsigned(d[0] - '0') : unsigned(d[0] - '0') * 10 + unsigned(d[1] - '0');
        if (!down && run + exponent > 38) return false;
        d += digits;
    }
    p = d;
    return true;
}

[[gnu::always_inline]] inline bool FastBool(const char*& p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    if ((w & 0xFFFFFFFFull) == 0x65757274ull) {  // "true"
        p += 4;
        return true;
    }
    if ((w & 0xFFFFFFFFFFull) == 0x65736C6166ull) {  // "false"
        p += 5;
        return true;
    }
    return false;
}

// Whether the bytes from s to e are well-formed UTF-8 (as core::IsWellFormedUtf8 tells:
// no overlong form, no surrogate, nothing past U+10FFFF, no cut sequence). For the short
// texts of a record, where a call that sets up a wide check costs more than the bytes.
inline bool WellFormedUtf8Span(const char* s, const char* e) {
    const auto* u = reinterpret_cast<const unsigned char*>(s);
    const auto* end = reinterpret_cast<const unsigned char*>(e);
    while (u < end) {
        const unsigned c = *u;
        if (c < 0x80) {
            ++u;
            continue;
        }
        const std::size_t left = static_cast<std::size_t>(end - u);
        auto follows = [](unsigned char b) { return (b & 0xC0) == 0x80; };
        if (c >= 0xC2 && c <= 0xDF) {
            if (left < 2 || !follows(u[1])) return false;
            u += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            // E0 takes A0-BF second (no overlong form), ED 80-9F (no surrogate).
            const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
            if (left < 3 || u[1] < lo || u[1] > hi || !follows(u[2])) return false;
            u += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            // F0 takes 90-BF second (no overlong form), F4 80-8F (nothing past U+10FFFF).
            const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
            if (left < 4 || u[1] < lo || u[1] > hi || !follows(u[2]) || !follows(u[3]))
                return false;
            u += 4;
        } else {
            return false;
        }
    }
    return true;
}

// A text without escapes: the quote, bytes other than the quote, the backslash and
// control bytes, the quote; its UTF-8 checked when it holds a byte from 0x80 on.
[[gnu::always_inline]] inline bool FastText(const char*& p) {
    if (*p != '"') return false;
    const char* s = p + 1;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i control = _mm_set1_epi8(0x1F);
    unsigned high = 0;  // bytes from 0x80 on before the end of the text
    for (;;) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i low = _mm_cmpeq_epi8(_mm_max_epu8(x, control), control);
        const __m128i m =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)), low);
        const unsigned top = static_cast<unsigned>(_mm_movemask_epi8(x));
        if (const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(m))) {
            const unsigned stop = static_cast<unsigned>(__builtin_ctz(bits));
            high |= top & ((1u << stop) - 1);
            s += stop;
            break;
        }
        high |= top;
        s += 16;
    }
#else
    bool high = false;
    while (static_cast<unsigned char>(*s) >= 0x20 && *s != '"' && *s != '\\') {
        high |= static_cast<unsigned char>(*s) >= 0x80;
        ++s;
    }
#endif
    if (*s != '"') return false;
    if (high && !WellFormedUtf8Span(p + 1, s)) return false;
    p = s + 1;
    return true;
}

// Whether step's lead stands at p (32 bytes readable there).
[[gnu::always_inline]] inline bool FastLead(const char* p, const KeyTable::Step& step) {
#if defined(__SSE2__)
    const __m128i* lead = reinterpret_cast<const __m128i*>(step.lead);
    const __m128i* at = reinterpret_cast<const __m128i*>(p);
    const unsigned low = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(at), _mm_loadu_si128(lead))));
    const unsigned high = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(at + 1), _mm_loadu_si128(lead + 1))));
    return step.size != 0 && ((low | (high << 16)) & step.need) == step.need;
#else
    return step.size != 0 && std::memcmp(p, step.lead, step.size) == 0;
#endif
}

template <class T>
bool FastRecord(const char*& p, const char* end, uint32_t* marks = nullptr);

template <class T>
[[gnu::always_inline]] inline bool FastElement(const char*& p, const char* end) {
    if constexpr (std::is_same_v<T, bool>) {
        return FastBool(p);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return FastWhole<9>(p);
    } else if constexpr (std::is_same_v<T, int64_t>) {
        return FastWhole<16>(p);
    } else if constexpr (std::is_enum_v<T>) {
        using I = std::underlying_type_t<T>;
        if constexpr (std::numeric_limits<I>::min() <= -999999999 &&
                      std::numeric_limits<I>::max() >= 999999999)
            return FastWhole<9>(p);
        else
            return false;  // a narrow type: its range is the walk's to check
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
        return FastDecimal(p);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return FastText(p);
    } else if constexpr (core::fields::IsVector<T>::value) {
        if (*p != '[') return false;
        const char* q = p + 1;
        if (*q != ']') {
            for (;;) {
                if (!FastElement<typename T::value_type>(q, end) || q > end) return false;
                if (*q == ']') break;
                if (*q != ',') return false;
                ++q;
            }
        }
        p = q + 1;
        return true;
    } else if constexpr (core::fields::Record<T>) {
        return FastRecord<T>(p, end);
    } else {
        static_assert(sizeof(T) == 0, "field type not supported by the JSON field visitor");
    }
}

template <class T>
bool FastValue(const char*& p, const char* end) {
    return FastElement<T>(p, end);
}

// One field of a record at q (where its lead should stand): the lead, then the value.
// Each value is read from at most one byte past end, so reads stay within the padding.
[[gnu::always_inline]] inline bool FastField(const KeyTable::Step& e, const char*& q,
                                             const char* end) {
    if (!FastLead(q, e)) return false;
    q += e.size;
    if (q >= end) return false;  // so a value is read from before the padding
    bool ok;
    switch (e.kind) {
        case FieldKind::Bool:
            ok = FastBool(q);
            break;
        case FieldKind::Int32:
            ok = FastWhole<9>(q);
            break;
        case FieldKind::Int64:
            ok = FastWhole<16>(q);
            break;
        case FieldKind::Float:
        case FieldKind::Double:
            ok = FastDecimal(q);
            break;
        case FieldKind::Text:
            ok = FastText(q);
            break;
        default:
            ok = e.fast(q, end);
            break;
    }
    return ok && q <= end;
}

// The record at p (its opening brace expected), every key in declaration order. marks,
// when given, has a place per field and one more: each field's offset from p (where its
// lead stands) and the closing brace's, for FastRecordLike below.
template <class T>
bool FastRecord(const char*& p, const char* end, uint32_t* marks) {
    const KeyTable& table = KeysOf<T>();
    // A key declared twice is checked against each declaration by the table walk only.
    if (table.repeated || *p != '{') return false;
    const char* q = p + 1;
    for (const KeyTable::Step& e : table.steps) {
        if (marks) *marks++ = static_cast<uint32_t>(q - p);
        if (!FastField(e, q, end)) return false;
    }
    if (*q != '}') return false;
    if (marks) *marks = static_cast<uint32_t>(q - p);
    p = q + 1;
    return true;
}

// The count of equal leading bytes of a and b, at most n; both readable for n bytes.
inline std::size_t SameBytes(const char* a, const char* b, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 32 <= n; i += 32) {
        const auto* x = reinterpret_cast<const __m128i*>(a + i);
        const auto* y = reinterpret_cast<const __m128i*>(b + i);
        const unsigned low = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(x), _mm_loadu_si128(y))));
        const unsigned high = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(x + 1), _mm_loadu_si128(y + 1))));
        if (const unsigned differ = ~(low | (high << 16)))
            return i + static_cast<std::size_t>(__builtin_ctz(differ));
    }
#endif
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
            // The first differing byte in memory order.
            for (; a[i] == b[i]; ++i) {
            }
            return i;
        }
    }
    for (; i < n && a[i] == b[i]; ++i) {
    }
    return i;
}

// The record at p read beside a model: a record of the same type the fast walk passed
// (at model, its marks as FastRecord leaves them). The records of a bag mostly hold the
// same values in most fields, so a run of fields whose bytes equal the model's fields
// passes as they did: the walk's reading of a field hangs only on its own bytes and the
// byte after it, which is the next field's comma or the closing brace in both, and those
// are then read here as in any record. The fields that differ are read as FastRecord
// reads them. out (a place per field and one more) gets this record's marks, so it can be
// the model of the next. The same answer as FastRecord, sooner.
template <class T>
bool FastRecordLike(const char*& p, const char* end, const char* model,
                    const uint32_t* __restrict marks, uint32_t* __restrict out) {
    const KeyTable& table = KeysOf<T>();
    if (table.repeated || *p != '{') return false;
    const std::size_t fields = table.steps.size();
    const char* q = p + 1;
    std::size_t i = 0;
    while (i < fields) {
        const std::size_t left = static_cast<std::size_t>(end - q);
        const std::size_t same =
            SameBytes(q, model + marks[i], std::min<std::size_t>(marks[fields] - marks[i], left));
        // The fields that lie wholly in the equal bytes: up to the last mark within them.
        const std::size_t k =
            static_cast<std::size_t>(std::upper_bound(marks + i + 1, marks + fields + 1,
                                                      marks[i] + static_cast<uint32_t>(same)) -
                                     marks - 1);
        const uint32_t shift = static_cast<uint32_t>(q - p) - marks[i];
        for (std::size_t j = i; j < k; ++j) out[j] = marks[j] + shift;
        q += marks[k] - marks[i];
        i = k;
        if (i == fields) break;
        out[i] = static_cast<uint32_t>(q - p);
        if (!FastField(table.steps[i], q, end)) return false;
        ++i;
    }
    if (*q != '}') return false;
    out[fields] = static_cast<uint32_t>(q - p);
    p = q + 1;
    return true;
}

// Whether the fast walk passes text as T: text is followed by kFastPadding readable
// bytes as above.
template <class T>
bool FastPasses(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    return !text.empty() && FastRecord<T>(p, end) && p == end;
}

// "" when text reads as T (see above), else the reason: "not JSON: …", "expected an
// object" or "<field path>: <why>". The walk alone, for texts the fast walk gave up on.
template <class T>
std::string WalkRecordText(std::string_view text) {
    {
        Walker w(text);
        w.checking = true;
        w.wellFormed = core::IsWellFormedUtf8(text);
        std::size_t pos = w.in.SkipSpace(0);
        if (w.in.At(pos) == '{') {
            const bool ok = CheckRecord<T>(w, pos, nullptr);
            if (ok && w.in.SkipSpace(pos) == text.size()) return {};
            if (!ok && !w.notJson) return w.error;
        }
    }
    Walker w(text);
    std::string error;
    if (!w.in.Validate(error)) return error;
    std::size_t pos = w.in.SkipSpace(0);
    if (w.in.At(pos) != '{') return "expected an object";
    if (!CheckObject(w, pos, KeysOf<T>(), nullptr)) return w.error;
    return {};
}

// "" when text reads as T, else the reason, as WalkRecordText gives it. padded: the text
// is followed by kFastPadding readable bytes, zero from the end of the buffer it lies in
// on (see the fast walk); else the check takes a copy of its own.
template <class T>
std::string CheckRecordText(std::string_view text, bool padded = false) {
    if (padded) {
        if (FastPasses<T>(text)) return {};
    } else {
        std::string copy;
        copy.reserve(text.size() + kFastPadding);
        copy.append(text).append(kFastPadding, '\0');
        if (FastPasses<T>(std::string_view(copy).substr(0, text.size()))) return {};
    }
    return WalkRecordText<T>(text);
}

}  // namespace recordcheck
}  // namespace server
