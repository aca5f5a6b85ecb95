// UTF-8 checked many bytes at a time, for the codecs and the JSON walks over long texts.
#pragma once

#include <cstddef>
#include <string_view>

namespace core {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF, no cut sequence), checked many bytes at a time.
bool IsWellFormedUtf8(std::string_view bytes);

// The offset of the first byte from `from` on that a JSON text cannot carry as it is (a
// quote, a backslash, a control character below 0x20) or, with hash, a "#"; the size
// when there is none. Bytes from 0x80 on pass: this is for text already known to be
// well-formed UTF-8, where they only ever stand in whole sequences.
std::size_t FindJsonSpecial(std::string_view text, std::size_t from, bool hash = false);

}  // namespace core
