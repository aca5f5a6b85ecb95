// Test visitors over any record: one flattens a record into (path, value) leaves, one
// sets every field to a distinct value away from its default, one collects the keys of
// each record level. They walk the same field lists as the JSON code but share none of
// its code, so a fault in the writer or the reader shows up as a differing leaf.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/json/fields.hpp"

namespace test_records {

using core::fields::IsVector;
using core::fields::PadTo;
using core::fields::Record;

inline std::string Join(const std::string& prefix, std::string_view key) {
    return prefix.empty() ? std::string(key) : prefix + "." + std::string(key);
}

// A record as an ordered list of leaves; floats are kept by their bits as well as
// their value so that a round trip must be exact.
struct Flattener {
    std::vector<std::pair<std::string, std::string>> leaves;
    std::string prefix;

    template <class T>
    void operator()(std::string_view key, T& value) {
        Leaf(Join(prefix, key), value);
    }
    template <class T>
    void operator()(std::string_view key, std::vector<T>& value, PadTo) {
        Leaf(Join(prefix, key), value);
    }

    template <class T>
    void Leaf(const std::string& path, T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            leaves.emplace_back(path, value ? "true" : "false");
        } else if constexpr (std::is_enum_v<T>) {
            leaves.emplace_back(path, std::to_string(static_cast<int64_t>(value)));
        } else if constexpr (std::is_integral_v<T>) {
            leaves.emplace_back(path, std::to_string(value));
        } else if constexpr (std::is_floating_point_v<T>) {
            char buffer[64];
            auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
            std::string text(buffer, end);
            using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
            Bits bits;
            std::memcpy(&bits, &value, sizeof bits);
            leaves.emplace_back(path, text + " #" + std::to_string(bits));
        } else if constexpr (std::is_same_v<T, std::string>) {
            leaves.emplace_back(path, "\"" + value + "\"");
        } else if constexpr (IsVector<T>::value) {
            leaves.emplace_back(path + "#size", std::to_string(value.size()));
            for (std::size_t i = 0; i < value.size(); ++i) {
                typename T::value_type element = value[i];
                Leaf(path + "[" + std::to_string(i) + "]", element);
            }
        } else if constexpr (Record<T>) {
            std::string saved = std::move(prefix);
            prefix = path;
            value.Fields(*this);
            prefix = std::move(saved);
        } else {
            static_assert(sizeof(T) == 0, "unsupported field type");
        }
    }
};

template <class T>
std::vector<std::pair<std::string, std::string>> Flatten(const T& record) {
    Flattener f;
    const_cast<T&>(record).Fields(f);
    return f.leaves;
}

template <class T>
std::map<std::string, std::string> FlattenMap(const T& record) {
    auto leaves = Flatten(record);
    return {leaves.begin(), leaves.end()};
}

// Sets every field to a value that differs from the one it holds, each leaf distinct:
// int64 beyond 2^53, floats that are not short decimals, texts with characters that
// need escaping, lists one longer than their fixed length.
struct Scrambler {
    int counter = 0;

    template <class T>
    void operator()(std::string_view, T& value) {
        Set(value, 0);
    }
    template <class T>
    void operator()(std::string_view, std::vector<T>& value, PadTo pad) {
        Set(value, pad.n);
    }

    template <class T>
    void Set(T& value, std::size_t pad) {
        ++counter;
        if constexpr (std::is_same_v<T, bool>) {
            value = !value;
        } else if constexpr (std::is_enum_v<T>) {
            value = static_cast<T>(counter % 30 + 1);
        } else if constexpr (std::is_same_v<T, int32_t>) {
            int32_t next = 1000000 + counter;
            value = next == value ? next + 1 : next;
        } else if constexpr (std::is_same_v<T, int64_t>) {
            value = (int64_t{1} << 53) + 2 * counter + 1;  // not representable as a double
        } else if constexpr (std::is_same_v<T, float>) {
            switch (counter % 3) {
                case 0:
                    value = static_cast<float>(counter) + 0.1f;
                    break;
                case 1:
                    value = static_cast<float>(counter) * 1.0e30f;
                    break;
                default:
                    value = 1.0f / static_cast<float>(counter + 3);
                    break;
            }
        } else if constexpr (std::is_same_v<T, double>) {
            switch (counter % 3) {
                case 0:
                    value = counter + 0.1;
                    break;
                case 1:
                    value = counter * 1.0e200;
                    break;
                default:
                    value = 1.0 / (counter + 3);
                    break;
            }
        } else if constexpr (std::is_same_v<T, std::string>) {
            value = "值" + std::to_string(counter) + "\"\\/\n\t<color=red>";
        } else if constexpr (IsVector<T>::value) {
            std::size_t n = pad > 0 ? pad + 1 : 2;
            T list;
            for (std::size_t i = 0; i < n; ++i) {
                typename T::value_type element{};
                Set(element, 0);
                list.push_back(std::move(element));
            }
            value = std::move(list);
        } else if constexpr (Record<T>) {
            value.Fields(*this);
        } else {
            static_assert(sizeof(T) == 0, "unsupported field type");
        }
    }
};

template <class T>
void Scramble(T& record) {
    Scrambler s;
    record.Fields(s);
}

// Collects the keys of every record level (one entry per record path) and reports
// keys that appear twice within one record.
struct KeyCollector {
    std::map<std::string, std::vector<std::string>> keysByRecord;
    std::vector<std::string> duplicates;
    std::string prefix;

    template <class T>
    void operator()(std::string_view key, T& value) {
        Add(key, value);
    }
    template <class T>
    void operator()(std::string_view key, std::vector<T>& value, PadTo) {
        Add(key, value);
    }

    template <class T>
    void Add(std::string_view key, T& value) {
        auto& keys = keysByRecord[prefix];
        for (const auto& k : keys)
            if (k == key) duplicates.push_back(Join(prefix, key));
        keys.emplace_back(key);
        Descend(Join(prefix, key), value);
    }

    template <class T>
    void Descend(const std::string& path, T& value) {
        if constexpr (IsVector<T>::value) {
            using E = typename T::value_type;
            if constexpr (Record<E> || IsVector<E>::value) {
                E element{};
                Descend(path + "[]", element);
            }
        } else if constexpr (Record<T>) {
            std::string saved = std::move(prefix);
            prefix = path;
            keysByRecord[prefix];
            value.Fields(*this);
            prefix = std::move(saved);
        }
    }
};

}  // namespace test_records
