/*
 * Shared text routines: cutting and trimming work on views without changing the source, AppendUtf8
 * encodes one code point onto a string, and two byte scans serve UTF-8 and JSON work. The four
 * split forms all go through Cut, where the piece type decides whether a result borrows the
 * caller's text or owns a copy. FindJsonSpecial uses SSE2 blocks where available and finishes byte
 * by byte, with the same answer either way.
 */
#include "core/text/text.hpp"
#include "core/text/utf8.hpp"

#include <simdjson.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace core {

namespace {

// width must be the separator's length, 1 for a char, because find reports only where a match
// starts.
template <class Piece, class Separator>
std::vector<Piece> Cut(std::string_view text, Separator separator, std::size_t width) {
    std::vector<Piece> parts;
    // Searching for an empty separator matches at 0 and would remove nothing, so the loop would
    // never end.
    if (width == 0) {
        parts.emplace_back(text);
        return parts;
    }
    for (;;) {
        const std::size_t at = text.find(separator);
        if (at == std::string_view::npos) {
            parts.emplace_back(text);
            return parts;
        }
        parts.emplace_back(text.substr(0, at));
        // A match lies wholly inside text, so this never removes too much. After a trailing
        // separator text is empty, and the next round adds the last empty piece.
        text.remove_prefix(at + width);
    }
}

}  // namespace

std::vector<std::string_view> Split(std::string_view text, char separator) {
    return Cut<std::string_view>(text, separator, 1);
}

std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
    return Cut<std::string_view>(text, separator, separator.size());
}

std::vector<std::string> SplitCopies(std::string_view text, char separator) {
    return Cut<std::string>(text, separator, 1);
}

std::vector<std::string> SplitCopies(std::string_view text, std::string_view separator) {
    return Cut<std::string>(text, separator, separator.size());
}

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    // Past this check a non-white byte exists, so the search from the end must succeed: "  ab "
    // gives first 2, last 3, length 2.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

// The lead byte carries the top bits and each following byte six more: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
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

bool IsWellFormedUtf8(std::string_view bytes) {
    return simdjson::validate_utf8(bytes.data(), bytes.size());
}

std::size_t FindJsonSpecial(std::string_view text, std::size_t from, bool hash) {
    const char* d = text.data();
    const std::size_t n = text.size();
    std::size_t i = from;
#if defined(__SSE2__)
    // Sixteen bytes at a time while they lie inside the text.
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    // Without hash this repeats the quote test, so the loop needs no branch for it.
    const __m128i hashes = _mm_set1_epi8(hash ? '#' : '"');
    const __m128i control = _mm_set1_epi8(0x1F);
    while (i + 16 <= n) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // x <= 0x1F unsigned: the larger of x and 0x1F is 0x1F.
        const __m128i low = _mm_cmpeq_epi8(_mm_max_epu8(x, control), control);
        const __m128i m =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)),
                         _mm_or_si128(_mm_cmpeq_epi8(x, hashes), low));
        // Bit k stands for byte k of the block, so the lowest set bit is the earliest hit.
        const int bits = _mm_movemask_epi8(m);
        if (bits != 0)
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(bits)));
        i += 16;
    }
#endif
    // Takes the tail shorter than 16 bytes, or the whole text without SSE2.
    for (; i < n; ++i) {
        // As a signed char, a byte from 0x80 on would be negative and pass for a control
        // character.
        const auto c = static_cast<unsigned char>(d[i]);
        if (c == '"' || c == '\\' || c < 0x20 || (hash && c == '#')) return i;
    }
    return n;
}

}  // namespace core
