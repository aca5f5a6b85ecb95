#include "core/text/text.hpp"

namespace core {

namespace {

template <class Piece, class Separator>
std::vector<Piece> Cut(std::string_view text, Separator separator, std::size_t width) {
    std::vector<Piece> parts;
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
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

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

}  // namespace core
