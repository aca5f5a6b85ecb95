// The JSON field visitor: every saved record lists its fields once, and the JSON
// writer, the JSON reader, the deep copy and the tests all walk that one list.
//
// Declaring a record:
//
//     struct Equipment : BaseItem {
//         float slot = 0;
//         std::vector<int32_t> buylog = std::vector<int32_t>(12);
//         template <class V> void Fields(V& v) {
//             BaseItem::Fields(v);                      // base class first
//             v("slot", slot);                          // then own fields, in declaration order
//             v("buylog", buylog, fields::PadTo{12});   // fixed-length list
//         }
//     };
//
// A visitor is any object callable as v(key, field) and v(key, vector, fields::PadTo{n}).
// Keys are string literals (the visitor may keep the string_view).
//
// Supported field types: bool, int32_t, int64_t, float, double, std::string, enums
// (written as their integer value), nested records (anything with Fields), and
// std::vector of any of these, nested to any depth.
//
// Saved form and reading rules:
// - A record is one JSON object; keys in declaration order, the root class's first.
//   Keys are exact and case-sensitive ("vipscore" and "Vipscore" are two fields).
// - Reading: a key the text lacks keeps the value the target already holds (for a
//   freshly built record, its constructor default); a key the record lacks is ignored.
//   A nested record is read in place, so its own defaults survive missing keys.
// - A list present in the text replaces the list's whole content. Elements that are
//   records start from their default constructor before their keys are read.
// - fields::PadTo{n}: after reading, a list shorter than n is padded up to n with the
//   list's previous content from that index on (the constructed default, e.g. 12 zeros
//   or the eight named body-tempering entries), and with value-initialised elements
//   beyond it. A longer list is kept whole: nothing in the save is dropped.
// - Numbers: int32, int64, float and double are distinct. The reader accepts any JSON
//   number spelling ("5", "5.0", "1e38") for any number type. An integer field refuses a
//   number with a fractional part or outside its type's range, with an error naming the
//   field, rather than silently truncating or wrapping it. A float field refuses a
//   finite number beyond the float range. int64 is exact over its whole range.
// - Floats are written as the shortest text that reads back to the same float
//   (std::to_chars), doubles likewise.
// - NaN and infinity cannot be JSON: NaN is written as 0, +infinity as the largest
//   finite value of the type and -infinity as the lowest, so the save stays readable.
// - Text is written as a JSON string; invalid UTF-8 bytes are written as U+FFFD so the
//   save stays readable. The writer never writes null; the reader takes null for a text
//   as the empty text, and null for a record or a list (an empty slot of an older
//   writer) as if the key were absent: a record element of a list keeps its defaults.
// - bool is true or false only. A JSON value of the wrong kind for a field is refused
//   with an error naming the field path, e.g. "log.maxlogcount: expected a number"
//   or "mo.LT[3].lv: expected a whole number".
// - Reading is all or nothing: the text is read into a copy of the target, which is moved
//   into the target only when every field was read; on failure the target is untouched.
//   A text that is not JSON is refused as "not JSON: at byte N: why" before any field is
//   read; nesting deeper than 512 levels is refused rather than followed.
// - Two readers, one set of rules: FromJson(text) reads the text itself (saves, replies)
//   and converts each number from its own digits; FromJson(nlohmann::json) reads a value
//   already parsed elsewhere, whose numbers have been through double first, so for a
//   few floats (e.g. 7.038531e-26) it lands on the neighbouring float. Where exactness
//   matters, pass the text.
// - Of a key repeated within one object the last one counts.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace core {

namespace fields {

// Marks a list field as fixed-length: padded to n after reading (see above).
struct PadTo {
    std::size_t n;
};

class JsonWriter;
struct FieldTable;

// A record is anything that declares its saved fields through Fields.
template <class T>
concept Record = requires(T& t, JsonWriter& w) {
    t.Fields(w);
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// Appends the JSON text of one string (with quotes) to out.
void AppendString(std::string& out, std::string_view text);
void AppendFloat(std::string& out, float value);
void AppendDouble(std::string& out, double value);
void AppendInt(std::string& out, int64_t value);

// Streams records as compact JSON text onto the end of out. The text is written into
// out's own storage through a cursor (out is grown ahead and trimmed by Finish or the
// destructor), so a field costs no temporaries and no per-character appends.
class JsonWriter {
public:
    // escapeHash: "#" inside texts is written as the escape \u0023, for lists that use
    // "#" as their record separator (the text means the same to any JSON reader).
    explicit JsonWriter(std::string& out, bool escapeHash = false);
    ~JsonWriter() { Finish(); }
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    // Trims out to the text written so far; writing may go on afterwards.
    void Finish();

    template <class T>
    void operator()(std::string_view key, const T& value) {
        Key(key);
        Value(value);
    }
    template <class T>
    void operator()(std::string_view key, const std::vector<T>& value, PadTo) {
        Key(key);
        Value(value);
    }

    template <class T>
    void Value(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            if (value)
                Put("true", 4);
            else
                Put("false", 5);
        } else if constexpr (std::is_enum_v<T>) {
            Int(static_cast<int64_t>(value));
        } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
            Int(value);
        } else if constexpr (std::is_same_v<T, float>) {
            Float(value);
        } else if constexpr (std::is_same_v<T, double>) {
            Double(value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            String(value);
        } else if constexpr (IsVector<T>::value) {
            Put('[');
            bool first = true;
            for (const auto& element : value) {
                if (!first) Put(',');
                first = false;
                Value(element);
            }
            Put(']');
        } else if constexpr (Record<T>) {
            WriteRecord(value);
        } else {
            static_assert(sizeof(T) == 0, "field type not supported by the JSON field visitor");
        }
    }

    template <class T>
    void WriteRecord(const T& record);

    // Raw text between records, e.g. a list's separator.
    void Raw(std::string_view text) { Put(text.data(), text.size()); }

    // Room for n more bytes at the cursor.
    char* Reserve(std::size_t n) {
        if (static_cast<std::size_t>(end_ - cursor_) < n) Grow(n);
        return cursor_;
    }
    void Advance(char* to) { cursor_ = to; }

private:
    void Put(char c) {
        Reserve(1);
        *cursor_++ = c;
    }
    void Put(const char* text, std::size_t n) {
        Reserve(n);
        std::memcpy(cursor_, text, n);
        cursor_ += n;
    }
    void Key(std::string_view key);
    void KeySlow(std::string_view key);
    void String(std::string_view text);
    void Int(int64_t value) {
        char* p = Reserve(24);
        Advance(std::to_chars(p, p + 24, value).ptr);
    }
    // Most saved numbers are small whole ones. Below 100000 the shortest text of a whole
    // value is its digits (the exponent form is never shorter), exactly what to_chars
    // writes; -0 keeps its sign through to_chars.
    template <class F>
    bool SmallWhole(F value) {
        if (!(value > F(-100000) && value < F(100000))) return false;
        const auto whole = static_cast<int32_t>(value);
        if (static_cast<F>(whole) != value || (whole == 0 && std::signbit(value))) return false;
        char* p = Reserve(24);
        Advance(std::to_chars(p, p + 24, whole).ptr);
        return true;
    }
    void Float(float value) {
        if (!SmallWhole(value)) FloatSlow(value);
    }
    void Double(double value) {
        if (!SmallWhole(value)) DoubleSlow(value);
    }
    void FloatSlow(float value);
    void DoubleSlow(double value);
    void Grow(std::size_t n);

    std::string& out_;
    char* cursor_ = nullptr;
    char* end_ = nullptr;
    bool first_ = true;
    bool escapeHash_ = false;
    // The field table of the record being written, whose keys come ready to copy; the
    // key of a field is checked against its entry before its text is used.
    const FieldTable* table_ = nullptr;
    std::size_t index_ = 0;
};

// Where in the document a value sits; turned into text only when an error is reported.
struct Path {
    const Path* parent = nullptr;
    std::string_view key;  // empty for a list element
    std::size_t index = 0;
    std::string Text() const;
};

// Reads a record from an already-parsed JSON value, field by field, in place.
class JsonReader {
public:
    JsonReader(const nlohmann::json& object, const Path* path, std::string& error)
        : object_(object), path_(path), error_(error) {}

    template <class T>
    void operator()(std::string_view key, T& field) {
        if (!error_.empty()) return;
        auto it = object_.find(key);
        if (it == object_.end()) return;
        Path here{path_, key, 0};
        Read(*it, field, here, error_);
    }
    template <class T>
    void operator()(std::string_view key, std::vector<T>& field, PadTo pad) {
        if (!error_.empty()) return;
        auto it = object_.find(key);
        if (it == object_.end()) return;
        Path here{path_, key, 0};
        ReadList(*it, field, here, error_, pad.n);
    }

    template <class T>
    static bool Read(const nlohmann::json& j, T& field, const Path& path, std::string& error) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) return Fail(error, path, "expected true or false");
            field = j.get<bool>();
            return true;
        } else if constexpr (std::is_enum_v<T>) {
            using U = std::underlying_type_t<T>;
            U value{};
            if (!ReadInteger(j, value, path, error)) return false;
            field = static_cast<T>(value);
            return true;
        } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
            return ReadInteger(j, field, path, error);
        } else if constexpr (std::is_same_v<T, float>) {
            double d = 0;
            if (!ReadDouble(j, d, path, error)) return false;
            if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
                // Rounding may still land on the largest float; only a true overflow fails.
                float f = static_cast<float>(d);
                if (std::isinf(f)) return Fail(error, path, "number out of range of float");
            }
            field = static_cast<float>(d);
            return true;
        } else if constexpr (std::is_same_v<T, double>) {
            return ReadDouble(j, field, path, error);
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (j.is_null()) {
                field.clear();
                return true;
            }
            if (!j.is_string()) return Fail(error, path, "expected a text");
            field = j.get_ref<const std::string&>();
            return true;
        } else if constexpr (IsVector<T>::value) {
            return ReadList(j, field, path, error, 0);
        } else if constexpr (Record<T>) {
            if (j.is_null()) return true;  // an empty slot: the record keeps its defaults
            if (!j.is_object()) return Fail(error, path, "expected an object");
            JsonReader inner(j, &path, error);
            field.Fields(inner);
            return error.empty();
        } else {
            static_assert(sizeof(T) == 0, "field type not supported by the JSON field visitor");
        }
    }

private:
    template <class T>
    static bool ReadList(const nlohmann::json& j, std::vector<T>& field, const Path& path,
                         std::string& error, std::size_t pad) {
        if (j.is_null()) return true;  // as if absent: the list keeps its content
        if (!j.is_array()) return Fail(error, path, "expected a list");
        std::vector<T> list;
        list.reserve(std::max(j.size(), pad));
        for (std::size_t i = 0; i < j.size(); ++i) {
            Path here{&path, {}, i};
            // Read into a local first: std::vector<bool> has no element references.
            T element{};
            if (!Read(j[i], element, here, error)) return false;
            list.push_back(std::move(element));
        }
        for (std::size_t i = list.size(); i < pad; ++i) {
            if (i < field.size())
                list.push_back(std::move(field[i]));
            else
                list.emplace_back();
        }
        field = std::move(list);
        return true;
    }

    template <class I>
    static bool ReadInteger(const nlohmann::json& j, I& field, const Path& path,
                            std::string& error) {
        if (j.is_number_integer() && !j.is_number_unsigned()) {
            int64_t v = j.get<int64_t>();
            if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max())
                return Fail(error, path, RangeText<I>());
            field = static_cast<I>(v);
            return true;
        }
        if (j.is_number_unsigned()) {
            uint64_t v = j.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<I>::max()))
                return Fail(error, path, RangeText<I>());
            field = static_cast<I>(v);
            return true;
        }
        if (j.is_number_float()) {
            double d = j.get<double>();
            if (!std::isfinite(d) || d != std::trunc(d))
                return Fail(error, path, "expected a whole number");
            // Both bounds are exact powers of two, so the comparison is exact.
            if (d < static_cast<double>(std::numeric_limits<I>::min()) ||
                d >= -static_cast<double>(std::numeric_limits<I>::min()))
                return Fail(error, path, RangeText<I>());
            field = static_cast<I>(d);
            return true;
        }
        return Fail(error, path, "expected a number");
    }

    static bool ReadDouble(const nlohmann::json& j, double& field, const Path& path,
                           std::string& error) {
        if (j.is_number_unsigned()) {
            field = static_cast<double>(j.get<uint64_t>());
        } else if (j.is_number_integer()) {
            field = static_cast<double>(j.get<int64_t>());
        } else if (j.is_number_float()) {
            field = j.get<double>();
            if (!std::isfinite(field)) return Fail(error, path, "number out of range of double");
        } else {
            return Fail(error, path, "expected a number");
        }
        return true;
    }

    template <class I>
    static const char* RangeText() {
        if constexpr (sizeof(I) == 8) return "number out of range of a 64-bit integer";
        if constexpr (sizeof(I) == 4) return "number out of range of a 32-bit integer";
        return "number out of range of the integer";
    }

    static bool Fail(std::string& error, const Path& path, std::string_view what);

    const nlohmann::json& object_;
    const Path* path_;
    std::string& error_;
};

}  // namespace fields

struct JsonResult {
    bool ok = true;
    std::string error;  // empty when ok; otherwise names the field path and what was wrong
    explicit operator bool() const { return ok; }
};

// Compact JSON text of a record, keys in declaration order, root class first.
template <fields::Record T>
std::string ToJson(const T& record) {
    // The last text of the same record type is a good guess of this one's size, and
    // saves the copies of growing a large text step by step.
    static thread_local std::size_t sizeHint = 256;
    std::string out;
    out.reserve(sizeHint + sizeHint / 8);
    {
        fields::JsonWriter writer(out);
        writer.WriteRecord(record);
    }
    sizeHint = out.size();
    return out;
}

// Reads an already-parsed JSON object into record; all or nothing. (A template on the
// json type so that texts never convert to a json string value by accident.)
template <class Json, fields::Record T>
requires std::same_as<Json, nlohmann::json> JsonResult FromJson(const Json& value, T& record) {
    if (!value.is_object()) return {false, "expected an object"};
    T copy(record);
    std::string error;
    fields::JsonReader reader(value, nullptr, error);
    copy.Fields(reader);
    if (!error.empty()) return {false, std::move(error)};
    record = std::move(copy);
    return {};
}

namespace fields {

// Parses JSON text into a json value; on failure returns false with a message giving
// the byte position. Kept for callers that want the value itself.
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error);

// The text readers read a record straight from the text, without building a document.
// The in-order reader (below) takes the usual text, keys in declaration order, in one
// pass. The indexing reader (TextReader) takes any text: each object is indexed once (its
// keys and where their values start) and each field parses its own value. Numbers are
// converted from their own digits (std::from_chars), so a float reads back exactly the
// float that was written.
struct Member {
    std::string_view key;
    std::size_t value;  // offset of the value in the text
    uint64_t hash;
};

struct FieldEntry;

class TextInput {
public:
    explicit TextInput(std::string_view text) : text_(text) {}

    // Checks that the whole text is one JSON value; the reads below rely on it.
    bool Validate(std::string& error) const;

    std::string_view Text() const { return text_; }
    char At(std::size_t pos) const { return pos < text_.size() ? text_[pos] : '\0'; }
    [[gnu::always_inline]] std::size_t SkipSpace(std::size_t pos) const {
        while (pos < text_.size() && (text_[pos] == ' ' || text_[pos] == '\n' ||
                                      text_[pos] == '\r' || text_[pos] == '\t'))
            ++pos;
        return pos;
    }
    // Skips one (already validated) value; returns the offset after it.
    std::size_t SkipValue(std::size_t pos) const;
    // Indexes the object at pos (a '{'), sorted by key for lookup; returns the offset
    // after it. Keys written with escapes are decoded into keys_.
    std::size_t IndexObject(std::size_t pos, std::vector<Member>& members);
    // The member of key; when the text repeats a key the last one counts.
    static const Member* Find(const std::vector<Member>& members, std::string_view key);
    static uint64_t KeyHash(std::string_view key);

    std::size_t ReadString(std::size_t pos, std::string& out) const;
    std::string_view NumberToken(std::size_t pos) const;
    // For the in-order reader, which checks the text as it goes (it runs without
    // Validate): each is false on anything Validate would refuse, and may be false on
    // valid text it leaves to the full reader.
    //
    // The key at pos (its opening quote) among table's fields from next on: its entry, or
    // FieldTable::kUnknown; pos moves to the key's value. FieldTable::kGiveUp for a key
    // before next (out of order, repeated), one written with escapes or beyond plain
    // ASCII, or a missing colon.
    std::size_t MatchKey(std::size_t& pos, const FieldTable& table, std::size_t next);
    // Whether entry's key, short and written compactly as "key":, stands at pos; if so pos
    // moves to its value.
    bool MatchShortKey(std::size_t& pos, const FieldEntry& entry) const;
    std::size_t MatchKeySlow(std::size_t& pos, const FieldTable& table, std::size_t next);
    // The text at pos (its opening quote) into out; pos moves past it.
    bool ReadCheckedString(std::size_t& pos, std::string& out) const;
    // Checks the text at pos as ReadCheckedString does, keeping it only when it holds
    // escapes (then in scratch); pos moves past it.
    bool SkipCheckedString(std::size_t& pos, std::string& scratch) const;
    // The number at pos, checked against the JSON grammar. A whole number of at most 18
    // digits (no fraction, no exponent) also comes as its value, with its digit count.
    struct Number {
        std::string_view token;
        bool whole = false;
        bool negative = false;
        std::size_t digits = 0;
        int64_t value = 0;  // of a whole number, sign included
    };
    bool CheckedNumber(std::size_t pos, Number& number) const;
    bool CheckedNumberSlow(std::size_t pos, Number& number) const;
    // Whether the literal word (true, false, null) stands at pos; if so pos moves past it.
    bool Literal(std::size_t& pos, std::string_view word) const {
        if (text_.compare(pos < text_.size() ? pos : text_.size(), word.size(), word) != 0)
            return false;
        pos += word.size();
        return true;
    }
    // Checks and skips the value at pos (of a key the record does not have).
    bool SkipCheckedValue(std::size_t& pos) const;
    // Nesting of the open objects and lists, bounded as Validate bounds it.
    bool Enter() { return ++depth_ < kInOrderDepth; }
    void Leave() { --depth_; }

private:
    static constexpr std::size_t kInOrderDepth = 500;

    std::string_view text_;
    std::vector<std::unique_ptr<std::string>> keys_;
    std::size_t depth_ = 0;
};

// Number conversions shared by the text reader; false with the reason on refusal.
bool IntegerFromText(std::string_view token, int64_t min, int64_t max, int64_t& out,
                     const char*& why);
bool FloatFromText(std::string_view token, float& out, const char*& why);
bool DoubleFromText(std::string_view token, double& out, const char*& why);

template <class I>
const char* IntegerRangeText() {
    if constexpr (sizeof(I) == 8) return "number out of range of a 64-bit integer";
    if constexpr (sizeof(I) == 4) return "number out of range of a 32-bit integer";
    return "number out of range of the integer";
}

bool FailAt(std::string& error, const Path& path, std::string_view what);

class TextReader {
public:
    TextReader(TextInput& in, const std::vector<Member>& members, const Path* path,
               std::string& error)
        : in_(in), members_(members), path_(path), error_(error) {}

    template <class T>
    void operator()(std::string_view key, T& field) {
        Field(key, field, 0);
    }
    template <class T>
    void operator()(std::string_view key, std::vector<T>& field, PadTo pad) {
        Field(key, field, pad.n);
    }

    // Reads the value at pos into field and moves pos past it.
    template <class T>
    static bool Read(TextInput& in, std::size_t& pos, T& field, const Path& path,
                     std::string& error, std::size_t pad = 0) {
        char c = in.At(pos);
        if constexpr (std::is_same_v<T, bool>) {
            if (c == 't') {
                field = true;
                pos += 4;
                return true;
            }
            if (c == 'f') {
                field = false;
                pos += 5;
                return true;
            }
            return FailAt(error, path, "expected true or false");
        } else if constexpr (std::is_enum_v<T> || std::is_same_v<T, int32_t> ||
                             std::is_same_v<T, int64_t>) {
            using I = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>,
                                                  std::type_identity<T>>::type;
            if (!IsNumberStart(c)) return FailAt(error, path, "expected a number");
            std::string_view token = in.NumberToken(pos);
            int64_t value = 0;
            const char* why = nullptr;
            if (!IntegerFromText(token, std::numeric_limits<I>::min(),
                                 std::numeric_limits<I>::max(), value, why))
                return FailAt(error, path, why ? why : IntegerRangeText<I>());
            field = static_cast<T>(value);
            pos += token.size();
            return true;
        } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
            if (!IsNumberStart(c)) return FailAt(error, path, "expected a number");
            std::string_view token = in.NumberToken(pos);
            const char* why = nullptr;
            bool ok;
            if constexpr (std::is_same_v<T, float>)
                ok = FloatFromText(token, field, why);
            else
                ok = DoubleFromText(token, field, why);
            if (!ok) return FailAt(error, path, why);
            pos += token.size();
            return true;
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (c == 'n') {
                field.clear();
                pos += 4;
                return true;
            }
            if (c != '"') return FailAt(error, path, "expected a text");
            pos = in.ReadString(pos, field);
            return true;
        } else if constexpr (IsVector<T>::value) {
            if (c == 'n') {  // as if absent: the list keeps its content
                pos += 4;
                return true;
            }
            if (c != '[') return FailAt(error, path, "expected a list");
            using E = typename T::value_type;
            T list;
            pos = in.SkipSpace(pos + 1);
            std::size_t index = 0;
            while (in.At(pos) != ']') {
                Path here{&path, {}, index++};
                // Read into a local first: std::vector<bool> has no element references.
                E element{};
                if (!Read(in, pos, element, here, error)) return false;
                list.push_back(std::move(element));
                pos = in.SkipSpace(pos);
                if (in.At(pos) == ',') pos = in.SkipSpace(pos + 1);
            }
            ++pos;
            for (std::size_t i = list.size(); i < pad; ++i) {
                if (i < field.size())
                    list.push_back(std::move(field[i]));
                else
                    list.emplace_back();
            }
            field = std::move(list);
            return true;
        } else if constexpr (Record<T>) {
            if (c == 'n') {  // an empty slot: the record keeps its defaults
                pos += 4;
                return true;
            }
            if (c != '{') return FailAt(error, path, "expected an object");
            std::vector<Member> members;
            pos = in.IndexObject(pos, members);
            TextReader inner(in, members, &path, error);
            field.Fields(inner);
            return error.empty();
        } else {
            static_assert(sizeof(T) == 0, "field type not supported by the JSON field visitor");
        }
    }

private:
    static bool IsNumberStart(char c) { return c == '-' || (c >= '0' && c <= '9'); }

    template <class T>
    void Field(std::string_view key, T& field, std::size_t pad) {
        if (!error_.empty()) return;
        const Member* m = TextInput::Find(members_, key);
        if (m == nullptr) return;
        Path here{path_, key, 0};
        std::size_t pos = m->value;
        Read(in_, pos, field, here, error_, pad);
    }

    TextInput& in_;
    const std::vector<Member>& members_;
    const Path* path_;
    std::string& error_;
};

// ---- the in-order reader ----
//
// Saved keys nearly always come in declaration order, each once. The in-order reader reads
// such a text in one pass, checking it as JSON as it goes: it walks the record's fields in
// declaration order beside the text's members, and a member whose key is the field's own
// is read straight into it. The record type's table of keys, built once per type from a
// default record, tells a field missing from the text (its key comes later) from a key the
// record lacks (skipped). The reader takes a text only while every known key comes after
// the last one it read. At a key out of order, a repeated key, text that is not JSON or
// anything the rules refuse it gives up, and the caller starts again with Validate and
// TextReader, which apply every rule (the last of repeated keys counts) and word the
// errors. So both readers always give the same record.

struct FieldEntry {
    std::string_view key;
    bool plainKey;  // printable ASCII only, so matching the text's bytes checks them too
    // For keys of up to 15 bytes: the key and its closing quote as two words, zero-padded,
    // with the mask of their bytes, so the reader matches a key with two comparisons.
    bool shortKey;
    uint64_t quoted[2];
    uint64_t quotedMask[2];
    // The writer's text of the key, `,"key":`, when it needs no escape (no "#" either).
    bool written;
    uint8_t writtenSize;
    char writtenText[40];
    // What the writer's-form reader expects before the value: the written text, with "{"
    // for its comma for a record's first key; the mask has a bit for each of its bytes.
    uint8_t leadSize;
    uint32_t leadMask;
    alignas(16) char lead[32];
};

struct FieldTable {
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    static constexpr std::size_t kGiveUp = static_cast<std::size_t>(-2);

    std::vector<FieldEntry> entries;
    // False when a key is declared twice (or the type has no default record to list its
    // keys from): such a type is always read by TextReader.
    bool usable = false;
    // Usable, and every key written without escapes: the writer's-form reader takes it.
    bool leads = false;

    // The entry of key at or after next; kGiveUp when the key belongs before next (out of
    // order or repeated), kUnknown when the record has no such key.
    std::size_t Match(std::string_view key, std::size_t next) const;
    // Checks the finished table; clears usable when a key is declared twice.
    void Finish();
};

[[gnu::always_inline]] inline bool TextInput::MatchShortKey(std::size_t& pos,
                                                            const FieldEntry& e) const {
    if (!e.shortKey || pos + 18 > text_.size()) return false;
    const char* s = text_.data() + pos;
    uint64_t w[2];
    std::memcpy(w, s + 1, 16);
    if (s[0] != '"' || (w[0] & e.quotedMask[0]) != e.quoted[0] ||
        (w[1] & e.quotedMask[1]) != e.quoted[1] || s[e.key.size() + 2] != ':')
        return false;
    pos = SkipSpace(pos + e.key.size() + 3);
    return true;
}

[[gnu::always_inline]] inline std::size_t TextInput::MatchKey(std::size_t& pos,
                                                              const FieldTable& table,
                                                              std::size_t next) {
    // The usual case: the next declared key, a short one, written compactly.
    if (next < table.entries.size() && MatchShortKey(pos, table.entries[next])) return next;
    return MatchKeySlow(pos, table, next);
}

[[gnu::always_inline]] inline bool TextInput::CheckedNumber(std::size_t pos, Number& number) const {
    // The usual case: a whole number of at most 18 digits without a leading zero, followed
    // by something that cannot continue a number.
    const char* s = text_.data();
    const std::size_t n = text_.size();
    std::size_t i = pos;
    const bool negative = i < n && s[i] == '-';
    if (negative) ++i;
    const std::size_t first = i;
    uint64_t value = 0;
    while (i < n && i - first < 19 && s[i] >= '0' && s[i] <= '9') {
        value = value * 10 + static_cast<uint64_t>(s[i] - '0');
        ++i;
    }
    const std::size_t digits = i - first;
    if (digits >= 1 && digits <= 18 && !(digits > 1 && s[first] == '0')) {
        const char c = i < n ? s[i] : '\0';
        if (!(c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-' || (c >= '0' && c <= '9'))) {
            number.token = text_.substr(pos, i - pos);
            number.whole = true;
            number.negative = negative;
            number.digits = digits;
            number.value = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
            return true;
        }
    }
    return CheckedNumberSlow(pos, number);
}

template <class T>
bool InOrderRead(TextInput& in, std::size_t& pos, T& field, std::size_t pad);

// Lists a record's keys in declaration order.
class FieldTableBuilder {
public:
    explicit FieldTableBuilder(FieldTable& table) : table_(table) {}

    template <class T>
    void operator()(std::string_view key, T&) {
        Add(key);
    }
    template <class T>
    void operator()(std::string_view key, std::vector<T>&, PadTo) {
        Add(key);
    }

private:
    void Add(std::string_view key);

    FieldTable& table_;
};

template <class T>
const FieldTable& FieldTableOf() {
    static const FieldTable table = [] {
        FieldTable t;
        if constexpr (std::is_default_constructible_v<T>) {
            auto sample = std::make_unique<T>();  // on the heap: a record can be large
            t.usable = true;
            FieldTableBuilder builder(t);
            sample->Fields(builder);
            t.Finish();
        }
        return t;
    }();
    return table;
}

inline void JsonWriter::Key(std::string_view key) {
    if (table_ != nullptr && index_ < table_->entries.size()) {
        const FieldEntry& e = table_->entries[index_++];
        if (e.written && (e.key.data() == key.data() || e.key == key)) {
            // A fixed-size copy of the ready text (room for all of it), then the cursor
            // moves by its true size; without the comma for a record's first key.
            char* p = Reserve(sizeof e.writtenText);
            const std::size_t skip = first_ ? 1 : 0;
            std::memcpy(p, e.writtenText + skip, 32);
            first_ = false;
            Advance(p + e.writtenSize - skip);
            return;
        }
    }
    KeySlow(key);
}

template <class T>
void JsonWriter::WriteRecord(const T& record) {
    Put('{');
    const bool savedFirst = first_;
    const FieldTable* savedTable = table_;
    const std::size_t savedIndex = index_;
    first_ = true;
    const FieldTable& table = FieldTableOf<T>();
    table_ = table.usable ? &table : nullptr;
    index_ = 0;
    // The writer only reads the fields; Fields is one non-const list for all visitors.
    const_cast<T&>(record).Fields(*this);
    first_ = savedFirst;
    table_ = savedTable;
    index_ = savedIndex;
    Put('}');
}

// Walks one object's fields beside its members (see above).
class InOrderVisitor {
public:
    // pos: the first member's key.
    InOrderVisitor(TextInput& in, std::size_t pos, const FieldTable& table)
        : in_(in), table_(table), pos_(pos) {}

    template <class T>
    void operator()(std::string_view key, T& field) {
        Visit(key, field, 0);
    }
    template <class T>
    void operator()(std::string_view key, std::vector<T>& field, PadTo pad) {
        Visit(key, field, pad.n);
    }

    // After Fields: the members after the last field's (keys the record lacks); false when
    // the reader gives up. pos: after the object.
    bool Finish(std::size_t& pos);

private:
    enum State : uint8_t {
        kKey,      // a member's key at pos_
        kPending,  // pos_ at the value of the member of field pending_, a later one
        kClosed,   // the object has ended
        kFailed,
    };

    template <class T>
    void Visit(std::string_view key, T& field, std::size_t pad) {
        const std::size_t me = index_++;
        if (state_ == kClosed || state_ == kFailed) return;
        // The walk must be the table's: Fields lists the same keys for every record.
        if (me >= table_.entries.size() ||
            (table_.entries[me].key.data() != key.data() && table_.entries[me].key != key)) {
            state_ = kFailed;
            return;
        }
        if (state_ == kPending) {
            if (pending_ != me) return;  // a field the text does not hold keeps its value
        } else if (!in_.MatchShortKey(pos_, table_.entries[me]) && !NextMember(me)) {
            return;
        }
        if (!InOrderRead(in_, pos_, field, pad)) {
            state_ = kFailed;
            return;
        }
        // The usual case inline: a comma and the next key.
        pos_ = in_.SkipSpace(pos_);
        if (in_.At(pos_) == ',') {
            pos_ = in_.SkipSpace(pos_ + 1);
            state_ = kKey;
        } else {
            Separator();
        }
    }

    // Reads keys from pos_ until the one of field me or of a later field; keys the record
    // lacks are skipped. True with pos_ at the value of me's member.
    bool NextMember(std::size_t me);
    // After a value: past the comma to the next key, or past the closing brace.
    void Separator();

    TextInput& in_;
    const FieldTable& table_;
    std::size_t pos_;
    std::size_t index_ = 0;
    std::size_t pending_ = 0;
    State state_ = kKey;
};

// Reads the object at pos (a '{') into record in place; false when it gives up (see above),
// leaving record partly read.
template <class T>
bool InOrderReadRecord(TextInput& in, std::size_t& pos, T& record) {
    const FieldTable& table = FieldTableOf<T>();
    if (!table.usable || !in.Enter()) return false;
    pos = in.SkipSpace(pos + 1);
    if (in.At(pos) == '}') {
        ++pos;
    } else {
        InOrderVisitor visitor(in, pos, table);
        record.Fields(visitor);
        if (!visitor.Finish(pos)) return false;
    }
    in.Leave();
    return true;
}

// The value at pos into field, by the same rules as TextReader::Read; false on anything
// TextReader would refuse or Validate would find is not JSON.
template <class T>
bool InOrderRead(TextInput& in, std::size_t& pos, T& field, std::size_t pad) {
    const char c = in.At(pos);
    if constexpr (std::is_same_v<T, bool>) {
        if (in.Literal(pos, "true")) {
            field = true;
            return true;
        }
        if (in.Literal(pos, "false")) {
            field = false;
            return true;
        }
        return false;
    } else if constexpr (std::is_enum_v<T> || std::is_same_v<T, int32_t> ||
                         std::is_same_v<T, int64_t>) {
        using I = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>,
                                              std::type_identity<T>>::type;
        TextInput::Number number;
        if (!in.CheckedNumber(pos, number)) return false;
        int64_t value = number.value;
        if (number.whole) {
            if (value < std::numeric_limits<I>::min() || value > std::numeric_limits<I>::max())
                return false;
        } else {
            const char* why = nullptr;
            if (!IntegerFromText(number.token, std::numeric_limits<I>::min(),
                                 std::numeric_limits<I>::max(), value, why))
                return false;
        }
        field = static_cast<T>(value);
        pos += number.token.size();
        return true;
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
        TextInput::Number number;
        if (!in.CheckedNumber(pos, number)) return false;
        pos += number.token.size();
        // Whole numbers below 2^24 (float) or 2^53 (double) are exact in the type, so the
        // conversion of the integer is the correctly rounded value (-0 keeps its sign).
        if (number.whole && number.digits <= (std::is_same_v<T, float> ? 7u : 15u)) {
            const T magnitude = static_cast<T>(number.negative ? -number.value : number.value);
            field = number.negative ? -magnitude : magnitude;
            return true;
        }
        const char* why = nullptr;
        if constexpr (std::is_same_v<T, float>)
            return FloatFromText(number.token, field, why);
        else
            return DoubleFromText(number.token, field, why);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (c == '"') return in.ReadCheckedString(pos, field);
        if (in.Literal(pos, "null")) {
            field.clear();
            return true;
        }
        return false;
    } else if constexpr (IsVector<T>::value) {
        if (in.Literal(pos, "null")) return true;  // as if absent: the list keeps its content
        if (c != '[' || !in.Enter()) return false;
        using E = typename T::value_type;
        T list;
        list.reserve(std::max(field.size(), pad));
        pos = in.SkipSpace(pos + 1);
        if (in.At(pos) != ']') {
            for (;;) {
                // Read into a local first: std::vector<bool> has no element references.
                E element{};
                if (!InOrderRead(in, pos, element, 0)) return false;
                list.push_back(std::move(element));
                pos = in.SkipSpace(pos);
                const char d = in.At(pos);
                if (d == ']') break;
                if (d != ',') return false;
                pos = in.SkipSpace(pos + 1);
            }
        }
        ++pos;
        in.Leave();
        for (std::size_t i = list.size(); i < pad; ++i) {
            if (i < field.size())
                list.push_back(std::move(field[i]));
            else
                list.emplace_back();
        }
        field = std::move(list);
        return true;
    } else if constexpr (Record<T>) {
        if (c == '{') return InOrderReadRecord(in, pos, field);
        return in.Literal(pos, "null");  // an empty slot: the record keeps its defaults
    } else {
        static_assert(sizeof(T) == 0, "field type not supported by the JSON field visitor");
    }
}

}  // namespace fields

}  // namespace core

#include "core/json/fast_reader.hpp"

namespace core {

namespace fields {

// The in-order reader, and the indexing reader after it, without the writer's-form reader
// before them: ReadText's reading of any text that reader does not take.
template <class T, class Reset>
JsonResult ReadTextInOrder(TextInput& in, T& record, Reset reset) {
    const std::string_view text = in.Text();
    std::size_t pos = in.SkipSpace(0);
    if (in.At(pos) == '{') {
        std::size_t at = pos;
        if (InOrderReadRecord(in, at, record) && in.SkipSpace(at) == text.size()) return {};
        reset(record);
    }
    std::string error;
    if (!in.Validate(error)) return {false, std::move(error)};
    if (in.At(pos) != '{') return {false, "expected an object"};
    std::vector<Member> members;
    in.IndexObject(pos, members);
    TextReader reader(in, members, nullptr, error);
    record.Fields(reader);
    if (!error.empty()) return {false, std::move(error)};
    return {};
}

// The whole text into record, which must hold what record held before the read; see
// FromJson. `reset` puts record back to that content before another reader starts.
template <class T, class Reset>
JsonResult ReadText(std::string_view text, T& record, Reset reset,
                    TextCheck check = TextCheck::kNone) {
    TextInput in(text);
    switch (ReadWritersForm(in, record, check)) {
        case FastRead::kRead:
            return {};
        case FastRead::kGaveUp:
            reset(record);
            break;
        case FastRead::kUntouched:
            break;
    }
    return ReadTextInOrder(in, record, reset);
}

}  // namespace fields

// Reads JSON text into record; all or nothing. A text that is not JSON is refused with
// "not JSON: " and the byte position; a text that is JSON but not an object with
// "expected an object".
template <fields::Record T>
JsonResult FromJson(std::string_view text, T& record) {
    T copy(record);
    JsonResult result = fields::ReadText(text, copy, [&record](T& target) { target = record; });
    if (result.ok) record = std::move(copy);
    return result;
}

// Reads JSON text into a record just built with its default constructor, by the rules of
// FromJson but without its copy: on failure the record is left partly read, so this is
// for callers that drop it then (a bag read in full or not at all).
// `check`: what the caller has checked of the text already.
template <fields::Record T>
JsonResult FromJsonNew(std::string_view text, T& record,
                       fields::TextCheck check = fields::TextCheck::kNone) {
    return fields::ReadText(
        text, record, [](T& target) { target = T{}; }, check);
}

// Deep copy by writing to JSON and reading back into a freshly built record: what the
// record does not save comes out at its default, exactly as after a save and load.
template <fields::Record T>
T DepthClone(const T& record) {
    T copy{};
    JsonResult result = FromJsonNew(std::string_view(ToJson(record)), copy);
    // Our own writer's text always reads back; a failure here is a fault in a record.
    if (!result.ok) throw std::logic_error("DepthClone: " + result.error);
    return copy;
}

}  // namespace core
