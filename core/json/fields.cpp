#include "core/json/fields.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

#include "core/text/text.hpp"
#include "core/text/utf8.hpp"

namespace core {

namespace fields {

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not valid.
inline std::size_t Utf8Length(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    std::size_t n;
    uint32_t cp;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        unsigned char t = byte(i + k);
        if ((t & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not valid UTF-8.
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

}  // namespace

namespace {

// Bytes a text can carry as they are: printable ASCII other than the quote and the
// backslash. Everything else (control characters, UTF-8 sequences to check) is looked at.
struct PlainTable {
    bool plain[256] = {};
    constexpr explicit PlainTable(bool hashToo) {
        for (int c = 0x20; c < 0x80; ++c) plain[c] = true;
        plain[static_cast<unsigned char>('"')] = false;
        plain[static_cast<unsigned char>('\\')] = false;
        if (hashToo) plain[static_cast<unsigned char>('#')] = false;
    }
};
constexpr PlainTable kPlain(false);
constexpr PlainTable kPlainNoHash(true);

// Whether any of the eight bytes of w is a control character, a quote, a backslash, a
// byte from 0x80 on, or (hash) "#": the bytes a plain run stops at. Each test is exact
// about whether such a byte exists, which is all the caller needs.
inline bool WordNeedsLook(uint64_t w, bool hash) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    auto hasZero = [](uint64_t x) { return (x - kOnes) & ~x & kHigh; };
    uint64_t m = w & kHigh;
    m |= (w - kOnes * 0x20) & ~w & kHigh;
    m |= hasZero(w ^ (kOnes * static_cast<unsigned char>('"')));
    m |= hasZero(w ^ (kOnes * static_cast<unsigned char>('\\')));
    if (hash) m |= hasZero(w ^ (kOnes * static_cast<unsigned char>('#')));
    return m != 0;
}

// Length of the run of bytes from i on that need no escape: plain bytes and valid UTF-8.
inline std::size_t PlainRun(std::string_view s, std::size_t i, const bool* plain) {
    const std::size_t n = s.size();
    const char* d = s.data();
    const bool hash = !plain[static_cast<unsigned char>('#')];
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(d[i]);
        if (plain[c]) {
            ++i;
            // A run of ASCII: eight bytes at a time.
            while (i + 8 <= n) {
                uint64_t w;
                std::memcpy(&w, d + i, 8);
                if (WordNeedsLook(w, hash)) break;
                i += 8;
            }
            continue;
        }
        // Three-byte sequences (Chinese text) whose lead byte allows any continuation:
        // neither overlong (E0) nor surrogates (ED) are possible.
        if (((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) && i + 2 < n &&
            (static_cast<unsigned char>(d[i + 1]) & 0xC0) == 0x80 &&
            (static_cast<unsigned char>(d[i + 2]) & 0xC0) == 0x80) {
            i += 3;
            continue;
        }
        if (c >= 0x80) {
            const std::size_t len = Utf8Length(s, i);
            if (len != 0) {
                i += len;
                continue;
            }
        }
        break;
    }
    return i;
}

// Writes the escape for the byte at s[i] (one that PlainRun stopped at) at p; returns
// the end of what was written (at most 6 bytes).
inline char* WriteEscape(char* p, unsigned char c) {
    static const char* const kHex = "0123456789abcdef";
    if (c >= 0x80) {  // an invalid UTF-8 byte: the reader refuses raw invalid UTF-8
        std::memcpy(p, "\xEF\xBF\xBD", 3);  // U+FFFD
        return p + 3;
    }
    if (const char e = core::JsonEscapeLetter(static_cast<char>(c)); e != 0) {
        p[0] = '\\';
        p[1] = e;
        return p + 2;
    }
    // Other control characters, and "#" where it separates records.
    std::memcpy(p, "\\u00", 4);
    p[4] = kHex[c >> 4];
    p[5] = kHex[c & 0xF];
    return p + 6;
}

// Writes text as a JSON string through the writer's cursor.
void WriteString(JsonWriter& w, std::string_view text, const bool* plain) {
    const std::size_t n = text.size();
    const char* s = text.data();
    // Room for the text as it is and both quotes; each escape asks for its own room.
    char* p = w.Reserve(n + 2);
    *p++ = '"';
    std::size_t i = 0;
    // A longer text is checked as UTF-8 at once, many bytes at a time; then only the
    // bytes JSON must escape stop the copy.
    const bool hash = !plain[static_cast<unsigned char>('#')];
    const bool wellFormed = n >= 16 && core::IsWellFormedUtf8(text);
    for (;;) {
        const std::size_t run =
            wellFormed ? core::FindJsonSpecial(text, i, hash) : PlainRun(text, i, plain);
        std::memcpy(p, s + i, run - i);
        p += run - i;
        i = run;
        if (i == n) break;
        w.Advance(p);
        // The escape (at most 6 bytes), the rest of the text and the closing quote.
        p = w.Reserve(6 + (n - i - 1) + 1);
        p = WriteEscape(p, static_cast<unsigned char>(s[i]));
        ++i;
    }
    *p++ = '"';
    w.Advance(p);
}

// Whole values are most of a save's numbers, and the general shortest-text conversion
// costs many times the digits. Below 2^24 (float) or 2^53 (double) every whole number is
// exact in the type and no shorter digits name it (fewer digits spell another whole
// number the type holds), so the shortest text is the number's digits without their
// trailing zeros: written in full, or with an exponent when that is shorter ("1e+06"),
// in full on a tie, as to_chars decides. The exponent form is left to to_chars; -0 keeps
// its sign through it. Null when the value is not such a number.
template <class F>
char* WriteWhole(char* p, F value) {
    constexpr F kLimit = std::is_same_v<F, float> ? F(16777216.0f) : F(9007199254740992.0);
    if (!(value > -kLimit && value < kLimit)) return nullptr;
    const auto whole = static_cast<int64_t>(value);
    if (static_cast<F>(whole) != value || (whole == 0 && std::signbit(value))) return nullptr;
    const uint64_t magnitude =
        whole < 0 ? 0 - static_cast<uint64_t>(whole) : static_cast<uint64_t>(whole);
    if (magnitude >= 100000) {
        std::size_t digits = 1;
        for (uint64_t x = magnitude; x >= 10; x /= 10) ++digits;
        std::size_t zeros = 0;
        for (uint64_t x = magnitude; x % 10 == 0; x /= 10) ++zeros;
        const std::size_t significant = digits - zeros;
        // "d.ddde+XX" against the digits in full; the exponent is below 100 here.
        if (digits > significant + (significant > 1 ? 1 : 0) + 4) return nullptr;
    }
    return std::to_chars(p, p + 32, whole).ptr;
}

template <class F>
char* WriteFloating(char* p, F value) {
    // JSON has no NaN or infinity: NaN is saved as 0, infinities as the extreme finite values.
    if (std::isnan(value)) value = 0;
    if (std::isinf(value))
        value = value > 0 ? std::numeric_limits<F>::max() : std::numeric_limits<F>::lowest();
    if (char* end = WriteWhole(p, value)) return end;
    return std::to_chars(p, p + 32, value).ptr;
}

}  // namespace

JsonWriter::JsonWriter(std::string& out, bool escapeHash) : out_(out), escapeHash_(escapeHash) {
    cursor_ = out_.data() + out_.size();
    end_ = cursor_;
}

void JsonWriter::Finish() {
    out_.resize(static_cast<std::size_t>(cursor_ - out_.data()));
    cursor_ = out_.data() + out_.size();
    end_ = cursor_;
}

void JsonWriter::Grow(std::size_t n) {
    const std::size_t used = static_cast<std::size_t>(cursor_ - out_.data());
    std::size_t size = out_.capacity();
    if (size < used + n) size = std::max(used + n, 2 * size);
    out_.resize(size);
    cursor_ = out_.data() + used;
    end_ = out_.data() + out_.size();
}

void JsonWriter::KeySlow(std::string_view key) {
    const bool* plain = escapeHash_ ? kPlainNoHash.plain : kPlain.plain;
    char* p = Reserve(key.size() + 4);
    if (!first_) *p++ = ',';
    first_ = false;
    bool simple = true;
    for (char c : key) simple = simple && plain[static_cast<unsigned char>(c)];
    if (simple) {
        *p++ = '"';
        std::memcpy(p, key.data(), key.size());
        p += key.size();
        *p++ = '"';
        *p++ = ':';
        Advance(p);
        return;
    }
    Advance(p);
    WriteString(*this, key, plain);
    Put(':');
}

void JsonWriter::String(std::string_view text) {
    WriteString(*this, text, escapeHash_ ? kPlainNoHash.plain : kPlain.plain);
}

void JsonWriter::FloatSlow(float value) {
    char* p = Reserve(32);
    Advance(WriteFloating(p, value));
}

void JsonWriter::DoubleSlow(double value) {
    char* p = Reserve(32);
    Advance(WriteFloating(p, value));
}

void AppendString(std::string& out, std::string_view text) {
    JsonWriter w(out);
    WriteString(w, text, kPlain.plain);
}

void AppendFloat(std::string& out, float value) {
    char buffer[32];
    out.append(buffer, WriteFloating(buffer, value));
}

void AppendDouble(std::string& out, double value) {
    char buffer[32];
    out.append(buffer, WriteFloating(buffer, value));
}

void AppendInt(std::string& out, int64_t value) {
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string Path::Text() const {
    std::vector<const Path*> chain;
    for (const Path* p = this; p != nullptr; p = p->parent) chain.push_back(p);
    std::string text;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Path* p = *it;
        if (p->key.empty()) {
            text += '[';
            text += std::to_string(p->index);
            text += ']';
        } else {
            if (!text.empty()) text += '.';
            text.append(p->key);
        }
    }
    return text;
}

bool JsonReader::Fail(std::string& error, const Path& path, std::string_view what) {
    error = path.Text();
    error += ": ";
    error.append(what);
    return false;
}

bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error) {
    try {
        out = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        // A number beyond double's range is an out_of_range error rather than a
        // parse_error; either way the text cannot be read.
        error = "not JSON: ";
        error += e.what();
        return false;
    }
    return true;
}

// ---- text reader ----

namespace {

constexpr std::size_t kMaxDepth = 512;

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hex digits at s[i..i+4), or -1.
int32_t Hex4(std::string_view s, std::size_t i) {
    if (i + 4 > s.size()) return -1;
    int32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        int h = HexValue(s[i + k]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

class Validator {
public:
    Validator(std::string_view text, std::string& error) : s_(text), error_(error) {}

    // The whole text as one value; or, with end, the one value at start (inside depth open
    // brackets), its end (after any space that follows) put in *end.
    bool Run(std::size_t start = 0, std::size_t depth = 0, std::size_t* end = nullptr) {
        // The open brackets; the depth limit keeps them on the stack.
        struct {
            char open[kMaxDepth];
            std::size_t n = 0;
            std::size_t size() const { return n; }
            bool empty() const { return n == 0; }
            char back() const { return open[n - 1]; }
            void push_back(char c) { open[n++] = c; }
            void pop_back() { --n; }
        } stack;
        std::size_t i = start;
        bool expectValue = true;
        for (;;) {
            i = Space(i);
            if (expectValue) {
                if (i >= s_.size()) return Fail(i, "unexpected end of text");
                char c = s_[i];
                if (c == '{' || c == '[') {
                    if (stack.size() + depth >= kMaxDepth) return Fail(i, "nested too deeply");
                    std::size_t j = Space(i + 1);
                    if (j < s_.size() && s_[j] == (c == '{' ? '}' : ']')) {
                        i = j + 1;
                        expectValue = false;
                        continue;
                    }
                    stack.push_back(c);
                    i = j;
                    if (c == '{' && !KeyAndColon(i)) return false;
                    continue;
                }
                if (c == '"') {
                    if (!String(i)) return false;
                } else if (c == 't') {
                    if (!Literal(i, "true")) return false;
                } else if (c == 'f') {
                    if (!Literal(i, "false")) return false;
                } else if (c == 'n') {
                    if (!Literal(i, "null")) return false;
                } else if (c == '-' || IsDigit(c)) {
                    if (!Number(i)) return false;
                } else {
                    return Fail(i, "unexpected character");
                }
                expectValue = false;
                continue;
            }
            if (stack.empty()) {
                if (end != nullptr) {
                    *end = i;
                    return true;
                }
                if (i != s_.size()) return Fail(i, "text after the end of the value");
                return true;
            }
            if (i >= s_.size()) return Fail(i, "unexpected end of text");
            char c = s_[i];
            char top = stack.back();
            if (c == ',') {
                i = Space(i + 1);
                if (top == '{' && !KeyAndColon(i)) return false;
                expectValue = true;
                continue;
            }
            if ((top == '{' && c == '}') || (top == '[' && c == ']')) {
                stack.pop_back();
                ++i;
                continue;
            }
            return Fail(i, top == '{' ? "expected , or }" : "expected , or ]");
        }
    }

private:
    std::size_t Space(std::size_t i) const {
        while (i < s_.size() && IsSpace(s_[i])) ++i;
        return i;
    }

    bool Fail(std::size_t at, const char* what) {
        error_ = "not JSON: at byte " + std::to_string(at) + ": " + what;
        return false;
    }

    bool KeyAndColon(std::size_t& i) {
        if (i >= s_.size() || s_[i] != '"') return Fail(i, "expected a key");
        if (!String(i)) return false;
        i = Space(i);
        if (i >= s_.size() || s_[i] != ':') return Fail(i, "expected :");
        ++i;
        return true;
    }

    bool Literal(std::size_t& i, std::string_view word) {
        if (s_.substr(i, word.size()) != word) return Fail(i, "unexpected character");
        i += word.size();
        return true;
    }

    bool Number(std::size_t& i) {
        std::size_t start = i;
        if (s_[i] == '-') ++i;
        if (i >= s_.size() || !IsDigit(s_[i])) return Fail(start, "invalid number");
        if (s_[i] == '0') {
            ++i;
        } else {
            while (i < s_.size() && IsDigit(s_[i])) ++i;
        }
        if (i < s_.size() && s_[i] == '.') {
            ++i;
            if (i >= s_.size() || !IsDigit(s_[i])) return Fail(start, "invalid number");
            while (i < s_.size() && IsDigit(s_[i])) ++i;
        }
        if (i < s_.size() && (s_[i] == 'e' || s_[i] == 'E')) {
            ++i;
            if (i < s_.size() && (s_[i] == '+' || s_[i] == '-')) ++i;
            if (i >= s_.size() || !IsDigit(s_[i])) return Fail(start, "invalid number");
            while (i < s_.size() && IsDigit(s_[i])) ++i;
        }
        if (i < s_.size() && (IsDigit(s_[i]) || s_[i] == '.' || s_[i] == 'e' || s_[i] == 'E' ||
                              s_[i] == '+' || s_[i] == '-'))
            return Fail(start, "invalid number");
        return true;
    }

    bool String(std::size_t& i) {
        std::size_t start = i++;
        for (;;) {
            i = PlainRun(s_, i, kPlain.plain);
            if (i >= s_.size()) return Fail(start, "unterminated text");
            unsigned char c = static_cast<unsigned char>(s_[i]);
            if (c == '"') {
                ++i;
                return true;
            }
            if (c == '\\') {
                if (i + 1 >= s_.size()) return Fail(start, "unterminated text");
                char e = s_[i + 1];
                if (e == 'u') {
                    int32_t cp = Hex4(s_, i + 2);
                    if (cp < 0) return Fail(i, "invalid \\u escape");
                    i += 6;
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return Fail(i - 6, "lone surrogate");
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        int32_t low = -1;
                        if (i + 1 < s_.size() && s_[i] == '\\' && s_[i + 1] == 'u')
                            low = Hex4(s_, i + 2);
                        if (low < 0xDC00 || low > 0xDFFF) return Fail(i - 6, "lone surrogate");
                        i += 6;
                    }
                    continue;
                }
                if (core::JsonEscapedByte(e) == 0) return Fail(i, "invalid escape");
                i += 2;
                continue;
            }
            if (c < 0x20) return Fail(i, "control character in text");
            if (c >= 0x80) {
                std::size_t n = Utf8Length(s_, i);
                if (n == 0) return Fail(i, "invalid UTF-8");
                i += n;
                continue;
            }
            ++i;
        }
    }

    std::string_view s_;
    std::string& error_;
};

// Parses a number token as a double; false only when it overflows.
bool ParseDouble(std::string_view token, double& out) {
    auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
    (void)ptr;
    if (ec == std::errc()) return true;
    // Out of range: let strtod tell an underflow (to 0 or a subnormal) from an overflow.
    std::string copy(token);
    out = std::strtod(copy.c_str(), nullptr);
    return std::isfinite(out);
}

}  // namespace

bool TextInput::Validate(std::string& error) const { return Validator(text_, error).Run(); }

namespace {
// Offset of the first quote or backslash at or after pos, or npos. (memchr runs many
// bytes at a time; a text seldom holds a backslash before its closing quote.)
std::size_t FindQuoteOrBackslash(std::string_view s, std::size_t pos) {
    if (pos >= s.size()) return std::string_view::npos;
    const char* p = s.data() + pos;
    const char* end = s.data() + s.size();
    // Keys and most texts are short: look at their bytes before calling out.
    for (const char* near = std::min(end, p + 24); p < near; ++p) {
        if (*p == '"' || *p == '\\') return static_cast<std::size_t>(p - s.data());
    }
    if (p == end) return std::string_view::npos;
    const char* quote =
        static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
    const char* stop = quote != nullptr ? quote : end;
    const char* slash =
        static_cast<const char*>(std::memchr(p, '\\', static_cast<std::size_t>(stop - p)));
    if (slash != nullptr) stop = slash;
    return stop < end ? static_cast<std::size_t>(stop - s.data()) : std::string_view::npos;
}

std::size_t SkipStringAt(std::string_view s, std::size_t pos) {
    ++pos;
    for (;;) {
        std::size_t q = FindQuoteOrBackslash(s, pos);
        if (q == std::string_view::npos) return s.size();
        if (s[q] == '"') return q + 1;
        pos = q + 2;
    }
}
}  // namespace

std::size_t TextInput::SkipValue(std::size_t pos) const {
    char c = At(pos);
    if (c == '"') return SkipStringAt(text_, pos);
    if (c == '{' || c == '[') {
        std::size_t depth = 0;
        for (std::size_t i = pos; i < text_.size();) {
            char d = text_[i];
            if (d == '"') {
                i = SkipStringAt(text_, i);
                continue;
            }
            if (d == '{' || d == '[') {
                ++depth;
            } else if (d == '}' || d == ']') {
                if (--depth == 0) return i + 1;
            }
            ++i;
        }
        return text_.size();
    }
    while (pos < text_.size() && text_[pos] != ',' && text_[pos] != '}' && text_[pos] != ']' &&
           !IsSpace(text_[pos]))
        ++pos;
    return pos;
}

std::size_t TextInput::IndexObject(std::size_t pos, std::vector<Member>& members) {
    members.clear();
    std::size_t i = SkipSpace(pos + 1);
    if (At(i) == '}') return i + 1;
    for (;;) {
        // i is at the opening quote of a key.
        std::size_t end = FindQuoteOrBackslash(text_, i + 1);
        std::string_view key;
        if (end != std::string_view::npos && text_[end] == '"') {
            key = text_.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            auto decoded = std::make_unique<std::string>();
            i = ReadString(i, *decoded);
            key = *decoded;
            keys_.push_back(std::move(decoded));
        }
        i = SkipSpace(i);
        i = SkipSpace(i + 1);  // past ':'
        members.push_back({key, i, 0});
        i = SkipSpace(SkipValue(i));
        if (At(i) == ',') {
            i = SkipSpace(i + 1);
            continue;
        }
        ++i;  // past '}'
        break;
    }
    // Sorted by key hash, then by position, so that a lookup compares numbers and only
    // its candidates' texts; of repeated keys the last one is found.
    for (Member& m : members) m.hash = KeyHash(m.key);
    std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
        return a.hash < b.hash || (a.hash == b.hash && a.value < b.value);
    });
    return i;
}

uint64_t TextInput::KeyHash(std::string_view key) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

const Member* TextInput::Find(const std::vector<Member>& members, std::string_view key) {
    uint64_t h = KeyHash(key);
    auto it = std::upper_bound(members.begin(), members.end(), h,
                               [](uint64_t k, const Member& m) { return k < m.hash; });
    while (it != members.begin()) {
        --it;
        if (it->hash != h) return nullptr;
        if (it->key == key) return &*it;
    }
    return nullptr;
}

std::size_t TextInput::ReadString(std::size_t pos, std::string& out) const {
    ++pos;
    std::size_t q = FindQuoteOrBackslash(text_, pos);
    if (q != std::string_view::npos && text_[q] == '"') {
        out.assign(text_.data() + pos, q - pos);
        return q + 1;
    }
    out.clear();
    for (;;) {
        q = FindQuoteOrBackslash(text_, pos);
        if (q == std::string_view::npos) {  // cannot happen in validated text
            out.append(text_.substr(pos));
            return text_.size();
        }
        out.append(text_.data() + pos, q - pos);
        if (text_[q] == '"') return q + 1;
        char e = At(q + 1);
        pos = q + 2;
        if (e != 'u') {
            // " \ / and the letters; the text was checked, so no other letter comes.
            const char byte = core::JsonEscapedByte(e);
            out += byte != 0 ? byte : e;
            continue;
        }
        uint32_t cp = static_cast<uint32_t>(Hex4(text_, pos));
        pos += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low = static_cast<uint32_t>(Hex4(text_, pos + 2));
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            pos += 6;
        }
        core::AppendUtf8(out, cp);
    }
}

std::string_view TextInput::NumberToken(std::size_t pos) const {
    std::size_t i = pos;
    while (i < text_.size()) {
        char c = text_[i];
        if (!(IsDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) break;
        ++i;
    }
    return text_.substr(pos, i - pos);
}

std::size_t TextInput::MatchKeySlow(std::size_t& pos, const FieldTable& table, std::size_t next) {
    const char* s = text_.data();
    const std::size_t n = text_.size();
    if (At(pos) != '"') return FieldTable::kGiveUp;
    std::size_t k;
    std::size_t end;  // after the key's closing quote
    const FieldEntry* expected = next < table.entries.size() ? &table.entries[next] : nullptr;
    const std::size_t len = expected != nullptr ? expected->key.size() : 0;
    bool matched = false;
    if (expected != nullptr && expected->shortKey && pos + 17 <= n) {
        uint64_t w[2];
        std::memcpy(w, s + pos + 1, 16);
        matched = (w[0] & expected->quotedMask[0]) == expected->quoted[0] &&
                  (w[1] & expected->quotedMask[1]) == expected->quoted[1];
    } else if (expected != nullptr && expected->plainKey && pos + 1 + len < n) {
        matched =
            s[pos + 1 + len] == '"' && std::memcmp(s + pos + 1, expected->key.data(), len) == 0;
    }
    if (matched) {
        k = next;
        end = pos + 2 + len;
    } else {
        std::size_t i = pos + 1;
        while (i < n && kPlain.plain[static_cast<unsigned char>(s[i])]) ++i;
        if (i >= n || s[i] != '"') return FieldTable::kGiveUp;
        k = table.Match(text_.substr(pos + 1, i - pos - 1), next);
        if (k == FieldTable::kGiveUp) return k;
        end = i + 1;
    }
    end = SkipSpace(end);
    if (At(end) != ':') return FieldTable::kGiveUp;
    pos = SkipSpace(end + 1);
    return k;
}

bool TextInput::SkipCheckedString(std::size_t& pos, std::string& scratch) const {
    const std::size_t i = pos + 1;
    if (i < text_.size() && text_[i] == '"') {
        pos = i + 1;
        return true;
    }
    const std::size_t run = PlainRun(text_, i, kPlain.plain);
    if (run < text_.size() && text_[run] == '"') {
        pos = run + 1;
        return true;
    }
    return ReadCheckedString(pos, scratch);
}

bool TextInput::ReadCheckedString(std::size_t& pos, std::string& out) const {
    const char* s = text_.data();
    const std::size_t n = text_.size();
    std::size_t i = pos + 1;
    std::size_t run = PlainRun(text_, i, kPlain.plain);
    if (run < n && s[run] == '"') {
        out.assign(s + i, run - i);
        pos = run + 1;
        return true;
    }
    out.clear();
    for (;;) {
        out.append(s + i, run - i);
        // The run stopped at the closing quote, an escape, a control character, a byte
        // that is not UTF-8, or the end of the text.
        if (run >= n) return false;
        if (s[run] == '"') {
            pos = run + 1;
            return true;
        }
        if (s[run] != '\\' || run + 1 >= n) return false;
        i = run + 2;
        if (s[run + 1] != 'u') {
            const char byte = core::JsonEscapedByte(s[run + 1]);
            if (byte == 0) return false;
            out += byte;
        } else {
            const int32_t cp = Hex4(text_, i);
            if (cp < 0 || (cp >= 0xDC00 && cp <= 0xDFFF)) return false;
            i += 4;
            uint32_t code = static_cast<uint32_t>(cp);
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (i + 1 >= n || s[i] != '\\' || s[i + 1] != 'u') return false;
                const int32_t low = Hex4(text_, i + 2);
                if (low < 0xDC00 || low > 0xDFFF) return false;
                code = 0x10000 + ((code - 0xD800) << 10) + static_cast<uint32_t>(low - 0xDC00);
                i += 6;
            }
            core::AppendUtf8(out, code);
        }
        run = PlainRun(text_, i, kPlain.plain);
    }
}

bool TextInput::CheckedNumberSlow(std::size_t pos, Number& number) const {
    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, and no number character after it.
    std::size_t i = pos;
    number.negative = At(i) == '-';
    if (number.negative) ++i;
    if (!IsDigit(At(i))) return false;
    const std::size_t first = i;
    uint64_t value = 0;
    if (At(i) == '0') {
        ++i;
    } else {
        while (IsDigit(At(i))) {
            value = value * 10 + static_cast<uint64_t>(text_[i] - '0');  // wraps past 19 digits
            ++i;
        }
    }
    number.digits = i - first;
    number.whole = number.digits <= 18;
    if (At(i) == '.') {
        number.whole = false;
        ++i;
        if (!IsDigit(At(i))) return false;
        while (IsDigit(At(i))) ++i;
    }
    if (At(i) == 'e' || At(i) == 'E') {
        number.whole = false;
        ++i;
        if (At(i) == '+' || At(i) == '-') ++i;
        if (!IsDigit(At(i))) return false;
        while (IsDigit(At(i))) ++i;
    }
    const char c = At(i);
    if (IsDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') return false;
    number.token = text_.substr(pos, i - pos);
    // At most 18 digits: below 10^18, so the value and its negation fit.
    number.value = number.whole ? (number.negative ? -static_cast<int64_t>(value)
                                                   : static_cast<int64_t>(value))
                                : 0;
    return true;
}

bool TextInput::SkipCheckedValue(std::size_t& pos) const {
    std::string error;
    std::size_t end = 0;
    if (!Validator(text_, error).Run(pos, depth_, &end)) return false;
    pos = end;
    return true;
}

std::size_t FieldTable::Match(std::string_view key, std::size_t next) const {
    // A key the text skipped over (missing) moves the reading forward; one found before
    // next is out of order or repeated.
    for (std::size_t k = next; k < entries.size(); ++k) {
        if (entries[k].key == key) return k;
    }
    for (std::size_t k = 0; k < next && k < entries.size(); ++k) {
        if (entries[k].key == key) return kGiveUp;
    }
    return kUnknown;
}

void FieldTable::Finish() {
    for (FieldEntry& e : entries) {
        e.plainKey = true;
        bool hash = false;
        for (char c : e.key) {
            e.plainKey = e.plainKey && kPlain.plain[static_cast<unsigned char>(c)];
            hash = hash || c == '#';
        }
        const std::size_t len = e.key.size();
        e.shortKey = e.plainKey && len + 1 <= 16;
        if (e.shortKey) {
            unsigned char bytes[16] = {};
            unsigned char mask[16] = {};
            std::memcpy(bytes, e.key.data(), len);
            bytes[len] = '"';
            std::memset(mask, 0xFF, len + 1);
            std::memcpy(e.quoted, bytes, 16);
            std::memcpy(e.quotedMask, mask, 16);
        }
        // ,"key": in at most 32 bytes, so the writer's fixed-size copy holds it.
        e.written = e.plainKey && !hash && len + 4 <= 32;
        if (e.written) {
            char* p = e.writtenText;
            std::memset(p, 0, sizeof e.writtenText);
            *p++ = ',';
            *p++ = '"';
            std::memcpy(p, e.key.data(), len);
            p += len;
            *p++ = '"';
            *p++ = ':';
            e.writtenSize = static_cast<uint8_t>(p - e.writtenText);
        }
    }
    leads = usable;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        FieldEntry& e = entries[i];
        leads = leads && e.written;
        std::memset(e.lead, 0, sizeof e.lead);
        e.leadSize = e.written ? e.writtenSize : 0;
        std::memcpy(e.lead, e.writtenText, e.leadSize);
        if (i == 0) e.lead[0] = '{';
        e.leadMask = e.leadSize >= 32 ? ~uint32_t{0} : (uint32_t{1} << e.leadSize) - 1;
    }
    std::vector<std::string_view> keys;
    keys.reserve(entries.size());
    for (const FieldEntry& e : entries) keys.push_back(e.key);
    std::sort(keys.begin(), keys.end());
    if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) usable = leads = false;
}

void FieldTableBuilder::Add(std::string_view key) {
    FieldEntry entry{};
    entry.key = key;
    table_.entries.push_back(entry);
}

bool InOrderVisitor::NextMember(std::size_t me) {
    for (;;) {
        const std::size_t k = in_.MatchKey(pos_, table_, me);
        if (k == me) return true;
        if (k == FieldTable::kGiveUp) {
            state_ = kFailed;
            return false;
        }
        if (k != FieldTable::kUnknown) {  // a later field's member: the fields between are absent
            pending_ = k;
            state_ = kPending;
            return false;
        }
        if (!in_.SkipCheckedValue(pos_)) {
            state_ = kFailed;
            return false;
        }
        Separator();
        if (state_ != kKey) return false;
    }
}

void InOrderVisitor::Separator() {
    pos_ = in_.SkipSpace(pos_);
    const char c = in_.At(pos_);
    if (c == ',') {
        pos_ = in_.SkipSpace(pos_ + 1);
        state_ = kKey;
    } else if (c == '}') {
        ++pos_;
        state_ = kClosed;
    } else {
        state_ = kFailed;
    }
}

bool InOrderVisitor::Finish(std::size_t& pos) {
    // A walk shorter than the table, or a member left for a field never reached, means the
    // walk was not the table's.
    if (state_ == kFailed || state_ == kPending || index_ != table_.entries.size()) return false;
    while (state_ == kKey) {
        // Every field has been read: a known key now is a repeated or out-of-order one.
        if (in_.MatchKey(pos_, table_, index_) != FieldTable::kUnknown ||
            !in_.SkipCheckedValue(pos_))
            return false;
        Separator();
    }
    if (state_ != kClosed) return false;
    pos = pos_;
    return true;
}

bool IntegerFromText(std::string_view token, int64_t min, int64_t max, int64_t& out,
                     const char*& why) {
    why = nullptr;
    bool plain = true;
    for (char c : token) plain = plain && c != '.' && c != 'e' && c != 'E';
    if (plain) {
        int64_t v = 0;
        auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
        (void)ptr;
        if (ec != std::errc() || v < min || v > max) return false;
        out = v;
        return true;
    }
    double d = 0;
    if (!ParseDouble(token, d)) return false;
    if (d != std::trunc(d)) {
        why = "expected a whole number";
        return false;
    }
    // min is a negative power of two and max = -min - 1, so both comparisons are exact.
    if (d < static_cast<double>(min) || d >= -static_cast<double>(min)) return false;
    out = static_cast<int64_t>(d);
    return out <= max;
}

namespace {
// A token of at most `digits` decimal digits, with an optional minus, is a whole number
// that the type holds exactly, so converting the integer is the correctly rounded value.
template <class F>
bool WholeFromText(std::string_view token, std::size_t digits, F& out) {
    const bool negative = !token.empty() && token[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    const std::size_t n = token.size() - first;
    if (n == 0 || n > digits) return false;
    int64_t v = 0;
    for (std::size_t i = first; i < token.size(); ++i) {
        const char c = token[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = negative ? -static_cast<F>(v) : static_cast<F>(v);
    return true;
}
}  // namespace

bool FloatFromText(std::string_view token, float& out, const char*& why) {
    if (WholeFromText(token, 7, out)) return true;  // below 2^24
    auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
    (void)ptr;
    if (ec == std::errc()) return true;
    double d = 0;
    if (ParseDouble(token, d) && !std::isinf(static_cast<float>(d))) {
        out = static_cast<float>(d);  // an underflow: zero or a subnormal
        return true;
    }
    why = "number out of range of float";
    return false;
}

bool DoubleFromText(std::string_view token, double& out, const char*& why) {
    if (WholeFromText(token, 15, out)) return true;  // below 2^53
    if (ParseDouble(token, out)) return true;
    why = "number out of range of double";
    return false;
}

bool FailAt(std::string& error, const Path& path, std::string_view what) {
    error = path.Text();
    error += ": ";
    error.append(what);
    return false;
}

}  // namespace fields

}  // namespace core
