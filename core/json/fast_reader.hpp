// The writer's-form reader: the first of the text readers (see fields.hpp), for texts
// exactly as JsonWriter writes them: compact, every key of every record once and in
// declaration order, numbers in the writer's spelling, no null. It reads such a text in
// one pass with few branches: a key with one comparison of the writer's own `,"key":`
// bytes, a whole number with a short digit loop, a text without escapes by a scan of
// sixteen bytes at a time.
//
// It only ever reads what the in-order reader would read to the same record: at its first
// surprise (a space, a key missing, unknown or out of place, an escape it leaves alone, a
// number it does not convert exactly, anything that is not JSON) it stops, and the caller
// reads the text again from the record's former content with the in-order and indexing
// readers, which take every other text and give every refusal its message. Its number
// conversions are exact: a whole number through the integer conversion (one rounding, as
// from_chars rounds), a short decimal through one IEEE multiplication or division of
// exactly held operands (the same correctly rounded value), anything else through the
// conversions of the other readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace core::fields {

// What the text's owner has checked already.
enum class TextCheck : uint8_t {
    kNone,
    // The whole text is well-formed UTF-8 (a decoded save string), so the bytes of a text
    // from 0x80 on need no look.
    kWellFormedUtf8,
};

namespace fast {

struct Input {
    TextInput& in;
    const char* begin;
    const char* end;
    bool wellFormed;
};

// Whether entry's lead (`,"key":`, or `{"key":` for a record's first key) stands at p.
[[gnu::always_inline]] inline bool Lead(const char* p, const char* end, const FieldEntry& e) {
#if defined(__SSE2__)
    if (end - p >= 32) {
        const __m128i* lead = reinterpret_cast<const __m128i*>(e.lead);
        const __m128i* at = reinterpret_cast<const __m128i*>(p);
        const unsigned low = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(at), _mm_loadu_si128(lead))));
        const unsigned high = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(at + 1), _mm_loadu_si128(lead + 1))));
        return ((low | (high << 16)) & e.leadMask) == e.leadMask;
    }
#endif
    return end - p >= e.leadSize && std::memcmp(p, e.lead, e.leadSize) == 0;
}

// A whole number as the writer spells it: a minus, then one to eighteen digits without a
// leading zero, and no fraction or exponent after them.
[[gnu::always_inline]] inline bool Whole(const char*& p, const char* end, int64_t& out) {
    const char* s = p;
    const bool negative = s < end && *s == '-';
    s += negative;
    if (s >= end) return false;
    unsigned d = static_cast<unsigned char>(*s) - unsigned{'0'};
    if (d > 9) return false;
    uint64_t v = d;
    const char* first = s++;
    if (d != 0) {
        while (s < end && (d = static_cast<unsigned char>(*s) - unsigned{'0'}) <= 9) {
            v = v * 10 + d;
            ++s;
        }
        if (s - first > 18) return false;
    }
    if (s < end) {
        const char c = *s;
        if (c == '.' || c == 'e' || c == 'E' || (c >= '0' && c <= '9')) return false;
    }
    out = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    p = s;
    return true;
}

template <class I>
[[gnu::always_inline]] inline bool Integer(const char*& p, const char* end, I& field) {
    int64_t v = 0;
    const char* s = p;
    if (!Whole(s, end, v)) return false;
    if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max()) return false;
    field = static_cast<I>(v);
    p = s;
    return true;
}

// Powers of ten each type holds exactly.
inline constexpr float kPow10f[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                    1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
inline constexpr double kPow10d[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The number [p, s) by the other readers' conversion; p moves to s.
template <class F>
bool Converted(const char*& p, const char* s, F& field) {
    const char* why = nullptr;
    const std::string_view token(p, static_cast<std::size_t>(s - p));
    bool ok;
    if constexpr (std::is_same_v<F, float>)
        ok = FloatFromText(token, field, why);
    else
        ok = DoubleFromText(token, field, why);
    if (!ok) return false;
    p = s;
    return true;
}

// A JSON number into a float or a double, by the conversion the other readers make.
template <class F>
[[gnu::always_inline]] inline bool Floating(const char*& p, const char* end, F& field) {
    const char* s = p;
    const bool negative = s < end && *s == '-';
    s += negative;
    if (s >= end) return false;
    unsigned d = static_cast<unsigned char>(*s) - unsigned{'0'};
    if (d > 9) return false;
    uint64_t m = d;
    const char* first = s++;
    if (d != 0) {
        while (s < end && (d = static_cast<unsigned char>(*s) - unsigned{'0'}) <= 9) {
            m = m * 10 + d;
            ++s;
        }
    }
    std::ptrdiff_t digits = s - first;
    int exponent = 0;
    bool whole = true;
    if (s < end && *s == '.') {
        whole = false;
        const char* fraction = ++s;
        while (s < end && (d = static_cast<unsigned char>(*s) - unsigned{'0'}) <= 9) {
            m = m * 10 + d;
            ++s;
        }
        if (s == fraction) return false;
        digits += s - fraction;
        exponent = -static_cast<int>(s - fraction);
    }
    if (s < end && (*s == 'e' || *s == 'E')) {
        whole = false;
        ++s;
        const bool down = s < end && *s == '-';
        s += s < end && (*s == '-' || *s == '+');
        const char* e = s;
        int value = 0;
        while (s < end && (d = static_cast<unsigned char>(*s) - unsigned{'0'}) <= 9 && s - e < 4) {
            value = value * 10 + static_cast<int>(d);
            ++s;
        }
        if (s == e) return false;
        exponent += down ? -value : value;
    }
    if (s < end) {
        const char c = *s;
        if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-' || (c >= '0' && c <= '9'))
            return false;
    }
    if (digits > 18) return Converted(p, s, field);  // the value wrapped or lost digits
    F value;
    if (whole) {
        // Below 10^18: the integer conversion rounds once, to the nearest value.
        value = static_cast<F>(static_cast<int64_t>(m));
    } else {
        constexpr int kMaxPow = std::is_same_v<F, float> ? 10 : 22;
        constexpr uint64_t kExact =
            std::is_same_v<F, float> ? uint64_t{1} << 24 : uint64_t{1} << 53;
        if (m > kExact || exponent < -kMaxPow || exponent > kMaxPow) return Converted(p, s, field);
        const F* pow = nullptr;
        if constexpr (std::is_same_v<F, float>)
            pow = kPow10f;
        else
            pow = kPow10d;
        const F mantissa = static_cast<F>(static_cast<int64_t>(m));
        value = exponent < 0 ? mantissa / pow[-exponent] : mantissa * pow[exponent];
    }
    field = negative ? -value : value;
    p = s;
    return true;
}

// Where the run of bytes from s on that a text carries as they are ends: at a quote, a
// backslash, a control byte or (unless the text is known to be UTF-8) a byte from 0x80 on.
[[gnu::always_inline]] inline const char* PlainEnd(const char* s, const char* end,
                                                   bool wellFormed) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i control = _mm_set1_epi8(0x1F);
    const __m128i high = wellFormed ? _mm_setzero_si128() : _mm_set1_epi8(static_cast<char>(0x80));
    while (end - s >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i low = _mm_cmpeq_epi8(_mm_max_epu8(x, control), control);
        const __m128i m =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)),
                         _mm_or_si128(low, _mm_and_si128(x, high)));
        if (const int bits = _mm_movemask_epi8(m))
            return s + __builtin_ctz(static_cast<unsigned>(bits));
        s += 16;
    }
#endif
    for (; s < end; ++s) {
        const unsigned char c = static_cast<unsigned char>(*s);
        if (c == '"' || c == '\\' || c < 0x20 || (c >= 0x80 && !wellFormed)) break;
    }
    return s;
}

[[gnu::always_inline]] inline bool Text(const Input& in, const char*& p, std::string& field) {
    if (p >= in.end || *p != '"') return false;
    const char* s = PlainEnd(p + 1, in.end, in.wellFormed);
    if (s < in.end && *s == '"') {
        field.assign(p + 1, static_cast<std::size_t>(s - p - 1));
        p = s + 1;
        return true;
    }
    // An escape, or bytes to check as UTF-8: the in-order reader's reading of the text.
    std::size_t pos = static_cast<std::size_t>(p - in.begin);
    if (!in.in.ReadCheckedString(pos, field)) return false;
    p = in.begin + pos;
    return true;
}

template <class T>
[[gnu::noinline]] bool Number(const char*& p, const char* end, T& field) {
    if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
        return Floating(p, end, field);
    else
        return Integer(p, end, field);
}

template <class T>
bool Value(const Input& in, const char*& p, T& field, std::size_t pad);
template <class T>
bool List(const Input& in, const char*& p, T& field, std::size_t pad);

template <class T>
bool ReadRecord(const Input& in, const char*& p, T& record);

// Walks a record's fields beside the writer's members.
class Visitor {
public:
    Visitor(const Input& in, const char* p, const FieldTable& table)
        : in_(in), table_(table), p_(p) {}

    template <class T>
    [[gnu::always_inline]] void operator()(std::string_view key, T& field) {
        Visit(key, field, 0);
    }
    template <class T>
    [[gnu::always_inline]] void operator()(std::string_view key, std::vector<T>& field, PadTo pad) {
        Visit(key, field, pad.n);
    }

    // After Fields: whether every field was read; p moves past the record.
    bool Finish(const char*& p) const {
        if (!ok_ || index_ != table_.entries.size() || p_ >= in_.end || *p_ != '}') return false;
        p = p_ + 1;
        return true;
    }

private:
    template <class T>
    [[gnu::always_inline]] void Visit(std::string_view key, T& field, std::size_t pad) {
        if (!ok_) return;
        const std::size_t me = index_++;
        // The walk must be the table's: Fields lists the same keys for every record.
        if (me >= table_.entries.size()) {
            ok_ = false;
            return;
        }
        const FieldEntry& e = table_.entries[me];
        if ((e.key.data() != key.data() && e.key != key) || !Lead(p_, in_.end, e)) {
            ok_ = false;
            return;
        }
        p_ += e.leadSize;
        ok_ = Value(in_, p_, field, pad);
    }

    const Input& in_;
    const FieldTable& table_;
    const char* p_;
    std::size_t index_ = 0;
    bool ok_ = true;
};

template <class T>
bool ReadRecord(const Input& in, const char*& p, T& record) {
    const FieldTable& table = FieldTableOf<T>();
    if (!table.leads) return false;
    if (table.entries.empty()) {
        if (in.end - p < 2 || p[0] != '{' || p[1] != '}') return false;
        p += 2;
        return true;
    }
    Visitor visitor(in, p, table);
    record.Fields(visitor);
    return visitor.Finish(p);
}

template <class T>
[[gnu::always_inline]] inline bool Value(const Input& in, const char*& p, T& field,
                                         std::size_t pad) {
    if constexpr (std::is_same_v<T, bool>) {
        if (in.end - p >= 4 && std::memcmp(p, "true", 4) == 0) {
            field = true;
            p += 4;
            return true;
        }
        if (in.end - p >= 5 && std::memcmp(p, "false", 5) == 0) {
            field = false;
            p += 5;
            return true;
        }
        return false;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> value{};
        if (!Integer(p, in.end, value)) return false;
        field = static_cast<T>(value);
        return true;
    } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> ||
                         std::is_same_v<T, float> || std::is_same_v<T, double>) {
        // Most numbers of a save are one digit: told inline, the rest by a call.
        if (in.end - p >= 2) {
            const unsigned d = static_cast<unsigned char>(p[0]) - unsigned{'0'};
            const char next = p[1];
            if (d <= 9 && (next == ',' || next == '}' || next == ']')) {
                field = static_cast<T>(d);
                ++p;
                return true;
            }
        }
        return Number(p, in.end, field);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return Text(in, p, field);
    } else if constexpr (IsVector<T>::value) {
        return List(in, p, field, pad);
    } else if constexpr (Record<T>) {
        return ReadRecord(in, p, field);
    } else {
        static_assert(sizeof(T) == 0, "field type not supported by the JSON field visitor");
    }
}

template <class T>
[[gnu::noinline]] bool List(const Input& in, const char*& p, T& field, std::size_t pad) {
    if (p >= in.end || *p != '[') return false;
    using E = typename T::value_type;
    const char* s = p + 1;
    T list;
    list.reserve(std::max(field.size(), pad));
    if (s < in.end && *s == ']') {
        ++s;
    } else {
        for (;;) {
            if constexpr (Record<E>) {
                if (!Value(in, s, list.emplace_back(), 0)) return false;
            } else {
                // Read into a local first: std::vector<bool> has no element references.
                E element{};
                if (!Value(in, s, element, 0)) return false;
                list.push_back(std::move(element));
            }
            if (s >= in.end) return false;
            if (*s == ',') {
                ++s;
                continue;
            }
            if (*s != ']') return false;
            ++s;
            break;
        }
    }
    for (std::size_t i = list.size(); i < pad; ++i) {
        if (i < field.size())
            list.push_back(std::move(field[i]));
        else
            list.emplace_back();
    }
    field = std::move(list);
    p = s;
    return true;
}

}  // namespace fast

// How the writer's-form reading of a whole text ended.
enum class FastRead : uint8_t {
    kRead,       // the record holds the text's values
    kUntouched,  // not tried: the record is as it was
    kGaveUp,     // stopped part way: the record is partly read
};

// Reads the whole text into record when it is in the writer's form (see above). (Not
// inlined or cloned: the compiler would otherwise see a short constant text under the wide loads
// the length checks keep within it, and warn.)
template <class T>
#if defined(__clang__)
[[gnu::noinline]]
#else
[[gnu::noipa]]
#endif
FastRead
ReadWritersForm(TextInput& in, T& record, TextCheck check) {
    const std::string_view text = in.Text();
    if (text.empty() || text.front() != '{' || !FieldTableOf<T>().leads)
        return FastRead::kUntouched;
    const fast::Input input{in, text.data(), text.data() + text.size(),
                            check == TextCheck::kWellFormedUtf8};
    const char* p = input.begin;
    if (fast::ReadRecord(input, p, record) && p == input.end) return FastRead::kRead;
    return FastRead::kGaveUp;
}

}  // namespace core::fields
