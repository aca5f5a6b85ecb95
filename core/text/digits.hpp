// Decimal digits written two at a time from a table, back from where they end: the
// writers of numbers on hot paths (the fight's lines, the formatted numbers) share it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace core {

// "00" to "99", two characters each.
inline constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        t[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

// The decimal digits of v written so that they end just before `end`: where they start.
[[gnu::always_inline]] inline char* WriteDigitsBefore(char* end, std::uint64_t v) {
    char* p = end;
    while (v >= 100) {
        const auto pair = static_cast<std::size_t>(v % 100) * 2;
        v /= 100;
        *--p = kDigitPairs[pair + 1];
        *--p = kDigitPairs[pair];
    }
    if (v >= 10) {
        *--p = kDigitPairs[static_cast<std::size_t>(v) * 2 + 1];
        *--p = kDigitPairs[static_cast<std::size_t>(v) * 2];
    } else {
        *--p = static_cast<char>('0' + v);
    }
    return p;
}

}  // namespace core
