// Whether a JSON text reads as a record type, found without building the record or any
// document of the text. A hostile upload of a few bytes per element ("[{},{},…]" for a
// list of large records) would cost hundreds of times its size once read; this check
// walks the text beside the record type's fields and keeps only the nesting it is in.
//
// The rules are the field visitor's reading rules (data/json/fields.hpp): a key the
// record lacks is skipped, null stands for an absent list or record and for the empty
// text, numbers must fit their field's type, bool is true or false. A text that passes
// here reads with FromJson. One rule is stricter: of a key repeated within one object
// every value is checked, where the reader takes the last one (our writer never repeats
// a key).
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "data/json/fields.hpp"

namespace server {
namespace recordcheck {

class Walker;
using CheckFn = bool (*)(Walker&, std::size_t& pos, const fields::Path& path);

// One record type's keys with the check of each field's value, in declaration order
// (the order our writer writes them, so a walk mostly finds the next key where it
// expects it) and indexed by key. A key declared twice must pass both checks.
struct KeyTable {
    struct Entry {
        std::string_view key;
        CheckFn check;
    };
    std::vector<Entry> entries;
    std::unordered_map<std::string_view, std::size_t> index;  // key: its first entry
    bool repeated = false;                                    // some key is declared twice
};

class Walker {
public:
    explicit Walker(std::string_view text) : in(text) {}
    fields::TextInput in;
    bool checking = false;  // checking the JSON grammar on the way (see below)
    bool notJson = false;   // the checking walk met text that is not JSON
    std::string key;        // the current key when it was written with escapes
    std::string text;       // scratch for a checked text value
    std::string error;      // "<path>: <why>" once a check fails
};

// The object at pos (a validated text) checked against table; pos moves past it. path:
// where the object stands, null for the whole text.
bool CheckObject(Walker& w, std::size_t& pos, const KeyTable& table, const fields::Path* path);

template <class T>
bool CheckValue(Walker& w, std::size_t& pos, const fields::Path& path);

template <class T>
const KeyTable& KeysOf();

class KeyCollector {
public:
    explicit KeyCollector(KeyTable& table) : table_(table) {}
    template <class F>
    void operator()(std::string_view key, F&) {
        table_.entries.push_back({key, &CheckValue<F>});
    }
    template <class F>
    void operator()(std::string_view key, std::vector<F>&, fields::PadTo) {
        table_.entries.push_back({key, &CheckValue<std::vector<F>>});
    }

private:
    KeyTable& table_;
};

template <class T>
const KeyTable& KeysOf() {
    static const KeyTable table = [] {
        KeyTable t;
        auto sample = std::make_unique<T>();  // on the heap: a record can be large
        KeyCollector collector(t);
        sample->Fields(collector);
        for (std::size_t i = 0; i < t.entries.size(); ++i)
            if (!t.index.emplace(t.entries[i].key, i).second) t.repeated = true;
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
inline bool WrongKind(Walker& w, std::size_t pos, const fields::Path& path, const char* why) {
    if (w.checking && !w.in.SkipCheckedValue(pos)) return NotJson(w);
    return fields::FailAt(w.error, path, why);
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
bool CheckValue(Walker& w, std::size_t& pos, const fields::Path& path) {
    fields::TextInput& in = w.in;
    const char c = in.At(pos);
    if constexpr (std::is_same_v<T, bool>) {
        if (w.checking) {
            if (in.Literal(pos, "true") || in.Literal(pos, "false")) return true;
        } else if (c == 't' || c == 'f') {
            pos = in.SkipValue(pos);
            return true;
        }
        return WrongKind(w, pos, path, "expected true or false");
    } else if constexpr (std::is_enum_v<T> || std::is_same_v<T, int32_t> ||
                         std::is_same_v<T, int64_t>) {
        using I = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>,
                                     std::type_identity<T>>::type;
        if (!IsNumberStart(c)) return WrongKind(w, pos, path, "expected a number");
        std::string_view token;
        if (w.checking) {
            fields::TextInput::Number number;
            if (!in.CheckedNumber(pos, number)) return NotJson(w);
            token = number.token;
            if (number.whole) {
                if (number.value < std::numeric_limits<I>::min() ||
                    number.value > std::numeric_limits<I>::max())
                    return fields::FailAt(w.error, path, fields::IntegerRangeText<I>());
                pos += token.size();
                return true;
            }
        } else {
            token = in.NumberToken(pos);
        }
        int64_t value = 0;
        const char* why = nullptr;
        if (!fields::IntegerFromText(token, std::numeric_limits<I>::min(),
                                     std::numeric_limits<I>::max(), value, why))
            return fields::FailAt(w.error, path, why ? why : fields::IntegerRangeText<I>());
        pos += token.size();
        return true;
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
        if (!IsNumberStart(c)) return WrongKind(w, pos, path, "expected a number");
        std::string_view token;
        if (w.checking) {
            fields::TextInput::Number number;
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
            ok = fields::FloatFromText(token, value, why);
        else
            ok = fields::DoubleFromText(token, value, why);
        if (!ok) return fields::FailAt(w.error, path, why);
        pos += token.size();
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (c == 'n') return Null(w, pos);
        if (c != '"') return WrongKind(w, pos, path, "expected a text");
        if (!w.checking) {
            pos = in.SkipValue(pos);
            return true;
        }
        return in.ReadCheckedString(pos, w.text) || NotJson(w);
    } else if constexpr (fields::IsVector<T>::value) {
        if (c == 'n') return Null(w, pos);
        if (c != '[') return WrongKind(w, pos, path, "expected a list");
        using E = typename T::value_type;
        if (w.checking && !in.Enter()) return NotJson(w);
        pos = in.SkipSpace(pos + 1);
        std::size_t index = 0;
        if (in.At(pos) != ']') {
            for (;;) {
                fields::Path here{&path, {}, index++};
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
    } else if constexpr (fields::Record<T>) {
        if (c == 'n') return Null(w, pos);
        if (c != '{') return WrongKind(w, pos, path, "expected an object");
        return CheckObject(w, pos, KeysOf<T>(), &path);
    } else {
        static_assert(sizeof(T) == 0, "field type not supported by the JSON field visitor");
    }
}

// "" when text reads as T (see above), else the reason: "not JSON: …", "expected an
// object" or "<field path>: <why>".
template <class T>
std::string CheckRecordText(std::string_view text) {
    {
        Walker w(text);
        w.checking = true;
        std::size_t pos = w.in.SkipSpace(0);
        if (w.in.At(pos) == '{') {
            const bool ok = CheckObject(w, pos, KeysOf<T>(), nullptr);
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

}  // namespace recordcheck
}  // namespace server
