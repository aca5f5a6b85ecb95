// The per-key tables of the server's throttles (keyed by address or account) stay
// bounded the same way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace server {

// Drops the entries whose time has lapsed (`lapsed` of the entry), and while the table
// still holds `maxKeys` or more, the older half by `timeOf` of the entry, so a flood of
// fresh keys cannot grow the table without bound.
template <class Table, class TimeOf, class Lapsed>
void TrimKeyTable(Table& table, std::size_t maxKeys, TimeOf timeOf, Lapsed lapsed) {
    std::erase_if(table, [&](const auto& kv) { return lapsed(kv.second); });
    if (table.size() < maxKeys) return;
    std::vector<int64_t> times;
    times.reserve(table.size());
    for (const auto& kv : table) times.push_back(timeOf(kv.second));
    auto mid = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), mid, times.end());
    const int64_t cut = *mid;
    std::erase_if(table, [&](const auto& kv) { return timeOf(kv.second) <= cut; });
}

}  // namespace server
