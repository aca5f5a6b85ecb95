/*
 * Writes values as JSON text and reads JSON text back by byte offset, without building a tree
 * except in the one function that hands the text to nlohmann::json. The writing side appends to a
 * caller's string and replaces what JSON cannot carry, so that the reading side accepts the
 * result. Reading has two stages: a validator walks the whole text once, then the TextInput
 * methods move through it, taking an offset and mostly returning the one just past what they
 * consumed. Those methods check very little themselves, so validation must succeed first. Objects
 * become member lists sorted by key hash, which lookups search, and number tokens are converted
 * separately with range checks. Failures come back as false, usually with a message that gives a
 * byte position or the path of the value.
 */
#include "data/json/fields.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace fields {

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not valid.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    std::size_t n;
    uint32_t cp;
    if (c < 0x80) return 1;
    // C0 and C1 are left out because they could only begin overlong forms, and bytes above F4
    // because they would pass U+10FFFF. A continuation byte (80 to BF) cannot start a sequence
    // either, so these all end in the 0 below.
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
    // A sequence cut off by the end of the text is invalid; this check also keeps the loop below
    // from reading past s.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        unsigned char t = byte(i + k);
        if ((t & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts with cp = 3 and becomes (3 << 6) |
        // 0x29 = 0xE9.
        cp = (cp << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not valid UTF-8.
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

}  // namespace

// Appends text as a quoted JSON string. Valid multi-byte characters go out as they are; quotes,
// backslashes and control characters are escaped.
void AppendString(std::string& out, std::string_view text) {
    static const char* const kHex = "0123456789abcdef";
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Copy a run of characters that need nothing done in one go.
        std::size_t run = i;
        while (run < text.size()) {
            unsigned char r = static_cast<unsigned char>(text[run]);
            if (r < 0x20 || r == '"' || r == '\\' || r >= 0x80) break;
            ++run;
        }
        if (run > i) {
            out.append(text.data() + i, run - i);
            i = run;
            // The run may have reached the end of the text, and text[i] below must not be read
            // there.
            if (i == text.size()) break;
        }
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            std::size_t n = Utf8Length(text, i);
            if (n == 0) {
                out += "\xEF\xBF\xBD";  // U+FFFD: the reader refuses raw invalid UTF-8
                // Only the one bad byte is replaced, so a good character after a broken lead byte
                // survives: E2 followed by "A" gives U+FFFD and then "A".
                ++i;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

// Shared by the float and double writers. F must stay the caller's own type: to_chars picks the
// shortest text that reads back to the same F, so 0.1f is written as 0.1, while the same value
// widened to double would need many more digits.
template <class F>
static void AppendFloating(std::string& out, F value) {
    // JSON has no NaN or infinity: NaN is saved as 0, infinities as the extreme finite values.
    if (std::isnan(value)) value = 0;
    if (std::isinf(value))
        value = value > 0 ? std::numeric_limits<F>::max() : std::numeric_limits<F>::lowest();
    // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of
    // room and its error code is not examined.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendFloat(std::string& out, float value) { AppendFloating(out, value); }
void AppendDouble(std::string& out, double value) { AppendFloating(out, value); }

void AppendInt(std::string& out, int64_t value) {
    // The longest int64_t, the minimum, takes 20 characters with its sign.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Builds the readable position of a value. The links run from the innermost step outwards, so they
// are collected first and then written in reverse: key "a", index 3, key "b" gives a[3].b. A step
// with an empty key is written as an index.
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

// Replaces error with "path: what" and returns false, so that a caller can report and leave in one
// return statement.
bool JsonReader::Fail(std::string& error, const Path& path, std::string_view what) {
    error = path.Text();
    error += ": ";
    error.append(what);
    return false;
}

bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error) {
    try {
        // The assignment happens only after the parse has finished, so out keeps its earlier value
        // on a syntax error.
        out = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        error = "not JSON: ";
        error += e.what();
        return false;
    }
    return true;
}

// ---- text reader ----

namespace {

// The most containers that may be open at once in validated text. The limit is tested before a
// container is known to be empty, so a 513th level is refused even as [].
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
    // Too few characters give -1 like a bad digit does; a real result lies in 0 to 0xFFFF, so the
    // two cannot be confused.
    if (i + 4 > s.size()) return -1;
    int32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        int h = HexValue(s[i + k]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

// Encodes one code point in one to four bytes, for example 0xE9 as C3 A9. Nothing is checked here:
// a surrogate pair must already be joined into one code point.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Checks that a text is exactly one JSON value, decoding and storing nothing. Nesting is kept in
// an explicit stack and not by recursion, so deep input does not use up the call stack. It holds a
// view and a reference, so the text and the error string must outlive it.
class Validator {
public:
    Validator(std::string_view text, std::string& error) : s_(text), error_(error) {}

    // A loop with two states: expectValue means that a value must start at i, otherwise one has
    // just ended and a comma, a closing bracket or the end must follow. For {"a":[1]} it pushes {,
    // passes the key and colon, pushes [, reads 1, then pops twice and finds the stack empty at
    // the end of the text.
    bool Run() {
        std::vector<char> stack;
        std::size_t i = 0;
        bool expectValue = true;
        for (;;) {
            i = Space(i);
            if (expectValue) {
                if (i >= s_.size()) return Fail(i, "unexpected end of text");
                char c = s_[i];
                if (c == '{' || c == '[') {
                    if (stack.size() >= kMaxDepth) return Fail(i, "nested too deeply");
                    std::size_t j = Space(i + 1);
                    // An empty container is taken whole here, as a finished value. This is the
                    // only place where a closing bracket may follow an opening one, which is why
                    // [1,] fails: after the comma a value is required.
                    if (j < s_.size() && s_[j] == (c == '{' ? '}' : ']')) {
                        i = j + 1;
                        expectValue = false;
                        continue;
                    }
                    stack.push_back(c);
                    i = j;
                    // In an object the key and colon are consumed at once, so the next turn of the
                    // loop sees a plain value, just as in an array.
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
            // The outermost value is complete; only white space, already skipped, may follow it.
            if (stack.empty()) {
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
                // expectValue stays false because the container just closed is itself a finished
                // value of the one around it.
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

    // Expects i at a key's opening quote and leaves it just past the colon; white space before the
    // value is left to Run.
    bool KeyAndColon(std::size_t& i) {
        if (i >= s_.size() || s_[i] != '"') return Fail(i, "expected a key");
        if (!String(i)) return false;
        i = Space(i);
        if (i >= s_.size() || s_[i] != ':') return Fail(i, "expected :");
        ++i;
        return true;
    }

    // Only the word itself is compared. For truex the match succeeds and Run then refuses the x,
    // since no comma, bracket or end follows.
    bool Literal(std::size_t& i, std::string_view word) {
        if (s_.substr(i, word.size()) != word) return Fail(i, "unexpected character");
        i += word.size();
        return true;
    }

    bool Number(std::size_t& i) {
        std::size_t start = i;
        if (s_[i] == '-') ++i;
        if (i >= s_.size() || !IsDigit(s_[i])) return Fail(start, "invalid number");
        // A leading zero must stand alone in the integer part; the digit in 01 is left over for
        // the last check to refuse.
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
        // Catches a token that goes on after a complete number, such as 01, 1.2.3 or 1-2, so that
        // the error names a bad number and its start instead of a missing comma.
        if (i < s_.size() && (IsDigit(s_[i]) || s_[i] == '.' || s_[i] == 'e' || s_[i] == 'E' ||
                              s_[i] == '+' || s_[i] == '-'))
            return Fail(start, "invalid number");
        return true;
    }

    // Enters with i at the opening quote and, on success, leaves it just past the closing one.
    bool String(std::size_t& i) {
        std::size_t start = i++;
        for (;;) {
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
                    // Moves past the backslash, the u and four digits; the errors below subtract 6
                    // again to point at the escape itself.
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
                if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' &&
                    e != 'r' && e != 't')
                    return Fail(i, "invalid escape");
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
    // When the value is out of range from_chars leaves out untouched, so the fallback below has to
    // set it.
    auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
    (void)ptr;
    if (ec == std::errc()) return true;
    // Out of range: let strtod tell an underflow (to 0 or a subnormal) from an overflow.
    std::string copy(token);
    // strtod needs a terminated string, hence the copy. 1e-400 becomes 0 and is accepted; 1e400
    // becomes infinity and is refused.
    out = std::strtod(copy.c_str(), nullptr);
    return std::isfinite(out);
}

}  // namespace

// Must return true before the methods below are used on the text: they rely on matched brackets,
// closed strings and complete escapes.
bool TextInput::Validate(std::string& error) const { return Validator(text_, error).Run(); }

std::size_t TextInput::SkipSpace(std::size_t pos) const {
    while (pos < text_.size() && IsSpace(text_[pos])) ++pos;
    return pos;
}

namespace {
// Offset of the first quote or backslash at or after pos, or npos. (A plain loop: the
// library's find_first_of calls memchr once per byte.)
std::size_t FindQuoteOrBackslash(std::string_view s, std::size_t pos) {
    const char* p = s.data() + pos;
    const char* end = s.data() + s.size();
    while (p < end && *p != '"' && *p != '\\') ++p;
    return p < end ? static_cast<std::size_t>(p - s.data()) : std::string_view::npos;
}

// Returns the offset past the closing quote of the string that opens at pos, without decoding it.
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

// Returns the offset just past the value at pos. One depth counter serves both kinds of bracket,
// since validation has already matched them.
std::size_t TextInput::SkipValue(std::size_t pos) const {
    char c = At(pos);
    if (c == '"') return SkipStringAt(text_, pos);
    if (c == '{' || c == '[') {
        std::size_t depth = 0;
        for (std::size_t i = pos; i < text_.size();) {
            char d = text_[i];
            if (d == '"') {
                // Strings are jumped over whole so that brackets inside them are not counted.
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
    // A number or word has no closing mark, so it ends at a separator, a closing bracket or white
    // space.
    while (pos < text_.size() && text_[pos] != ',' && text_[pos] != '}' && text_[pos] != ']' &&
           !IsSpace(text_[pos]))
        ++pos;
    return pos;
}

// Lists the members of the object whose { is at pos and returns the offset past its }. Values are
// only skipped, and each member keeps the offset at which its value starts, so a nested object is
// indexed only when asked for by its own offset.
std::size_t TextInput::IndexObject(std::size_t pos, std::vector<Member>& members) {
    members.clear();
    std::size_t i = SkipSpace(pos + 1);
    if (At(i) == '}') return i + 1;
    for (;;) {
        // i is at the opening quote of a key.
        std::size_t end = FindQuoteOrBackslash(text_, i + 1);
        std::string_view key;
        if (end != std::string_view::npos && text_[end] == '"') {
            // A key without escapes is a view straight into the text, with no copy made.
            key = text_.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            // A key with escapes has no matching bytes in the text, so its decoded form needs
            // storage. keys_ owns it through a pointer, which keeps the string, and so the view in
            // the member, in place while keys_ grows.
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
        // The cast keeps bytes from 0x80 up from being sign-extended into the upper bits of h.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Needs the order that IndexObject leaves. The search starts just past the last entry with this
// hash and walks back, so for {"a":1,"b":2,"a":3} the key a finds 3. Keys that merely share the
// hash are told apart by their text. The result points into members and is null when the key is
// absent.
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

// Decodes the string whose opening quote is at pos into out, replacing its content, and returns
// the offset past the closing quote. A string without escapes is copied in one piece; otherwise
// the stretches between backslashes are copied and each escape is decoded in turn.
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
        switch (e) {
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                uint32_t cp = static_cast<uint32_t>(Hex4(text_, pos));
                pos += 4;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    // pos is now at the backslash of the second escape, so its digits start two
                    // characters on. Validation has made sure that a low surrogate stands there.
                    uint32_t low = static_cast<uint32_t>(Hex4(text_, pos + 2));
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    pos += 6;
                }
                AppendUtf8(out, cp);
                break;
            }
            default:
                out += e;
                break;  // " \ /
        }
    }
}

// Takes the longest run of characters that can occur in a number. In validated text that is
// exactly the number; the view is empty when the value at pos is of another kind.
std::string_view TextInput::NumberToken(std::size_t pos) const {
    std::size_t i = pos;
    while (i < text_.size()) {
        char c = text_[i];
        if (!(IsDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) break;
        ++i;
    }
    return text_.substr(pos, i - pos);
}

// Converts a number token to a whole number within min to max. On failure why is set only for a
// fraction; it stays null when the number does not fit, which leaves that message to the caller.
bool IntegerFromText(std::string_view token, int64_t min, int64_t max, int64_t& out,
                     const char*& why) {
    why = nullptr;
    bool plain = true;
    for (char c : token) plain = plain && c != '.' && c != 'e' && c != 'E';
    if (plain) {
        // Tokens without a point or exponent never pass through double, which would lose digits
        // beyond 2^53: 9007199254740993 stays exact.
        int64_t v = 0;
        auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
        (void)ptr;
        if (ec != std::errc() || v < min || v > max) return false;
        out = v;
        return true;
    }
    double d = 0;
    if (!ParseDouble(token, d)) return false;
    // A fraction or exponent is fine as long as the value is whole: 1.5e1 gives 15, while 1.5 is
    // refused.
    if (d != std::trunc(d)) {
        why = "expected a whole number";
        return false;
    }
    // min is a negative power of two and max = -min - 1, so both comparisons are exact.
    if (d < static_cast<double>(min) || d >= -static_cast<double>(min)) return false;
    out = static_cast<int64_t>(d);
    return out <= max;
}

bool FloatFromText(std::string_view token, float& out, const char*& why) {
    // Parsing straight to float rounds the decimal text once; going through double first could
    // round it twice.
    auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
    (void)ptr;
    if (ec == std::errc()) return true;
    double d = 0;
    // Reached when the value does not fit float's range: 1e-50 narrows to 0 and is accepted, while
    // 1e39 is finite as a double but infinite as a float and is refused.
    if (ParseDouble(token, d) && !std::isinf(static_cast<float>(d))) {
        out = static_cast<float>(d);  // an underflow: zero or a subnormal
        return true;
    }
    why = "number out of range of float";
    return false;
}

// An underflow counts as success here too; only a value too large for double sets why.
bool DoubleFromText(std::string_view token, double& out, const char*& why) {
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
