// Test helpers that walk a record's one field list: a visitor that moves every saved
// field away from its value, and a flattener that lists every saved leaf as
// "path = value", so two records can be compared field by field and a difference
// names the key.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "data/json/fields.hpp"

namespace probe {

// Sets every saved field to a value that differs from the one it holds and from every
// other field's: numbers and texts from a running counter, bools flipped, lists grown
// by two elements beyond their current length (so a fixed-length list stays long
// enough to keep all its values), nested records field by field.
class Scrambler {
public:
    template <class T>
    void operator()(std::string_view, T& field) {
        Set(field);
    }
    template <class T>
    void operator()(std::string_view, std::vector<T>& field, fields::PadTo) {
        Set(field);
    }

    template <class T>
    void Set(T& field) {
        if constexpr (std::is_same_v<T, bool>) {
            field = !field;
        } else if constexpr (std::is_enum_v<T>) {
            using U = std::underlying_type_t<T>;
            U value = static_cast<U>(Next());
            if (value == static_cast<U>(field)) ++value;
            field = static_cast<T>(value);
        } else if constexpr (std::is_integral_v<T>) {
            T value = static_cast<T>(Next());
            if (value == field) ++value;
            field = value;
        } else if constexpr (std::is_floating_point_v<T>) {
            // A quarter keeps the value exact in float and distinct from whole defaults.
            T value = static_cast<T>(Next()) + static_cast<T>(0.25);
            if (value == field) value += 1;
            field = value;
        } else if constexpr (std::is_same_v<T, std::string>) {
            field = "值" + std::to_string(Next());
        } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
            std::size_t old = field.size();
            field.resize(old + 2);
            for (std::size_t i = 0; i < field.size(); ++i)
                field[i] = i < old ? !field[i] : (i % 2 == 0);
        } else if constexpr (fields::IsVector<T>::value) {
            std::size_t n = field.size() + 2;
            field.clear();
            field.resize(n);
            for (auto& element : field) Set(element);
        } else if constexpr (fields::Record<T>) {
            field.Fields(*this);
        } else {
            static_assert(sizeof(T) == 0, "field type not known to the scrambler");
        }
    }

    int count() const { return counter_; }

private:
    int Next() { return ++counter_; }
    int counter_ = 0;
};

// One saved leaf of a record: its path ("log.clearlist[2]") and its value as text.
struct Leaf {
    std::string path;
    std::string value;
};

class Flattener {
public:
    explicit Flattener(std::vector<Leaf>& out, std::string prefix = {})
        : out_(out), prefix_(std::move(prefix)) {}

    template <class T>
    void operator()(std::string_view key, T& field) {
        Add(Join(key), field);
    }
    template <class T>
    void operator()(std::string_view key, std::vector<T>& field, fields::PadTo) {
        Add(Join(key), field);
    }

    template <class T>
    void Add(const std::string& path, const T& field) {
        if constexpr (std::is_same_v<T, bool>) {
            out_.push_back({path, field ? "true" : "false"});
        } else if constexpr (std::is_enum_v<T>) {
            out_.push_back({path, std::to_string(static_cast<int64_t>(field))});
        } else if constexpr (std::is_integral_v<T>) {
            out_.push_back({path, std::to_string(field)});
        } else if constexpr (std::is_floating_point_v<T>) {
            char buffer[64];
            auto result = std::to_chars(buffer, buffer + sizeof buffer, field);
            out_.push_back({path, std::string(buffer, result.ptr)});
        } else if constexpr (std::is_same_v<T, std::string>) {
            out_.push_back({path, "\"" + field + "\""});
        } else if constexpr (fields::IsVector<T>::value) {
            out_.push_back({path + ".size", std::to_string(field.size())});
            for (std::size_t i = 0; i < field.size(); ++i) {
                if constexpr (std::is_same_v<T, std::vector<bool>>) {
                    bool element = field[i];
                    Add(path + "[" + std::to_string(i) + "]", element);
                } else {
                    Add(path + "[" + std::to_string(i) + "]", field[i]);
                }
            }
        } else if constexpr (fields::Record<T>) {
            Flattener inner(out_, path);
            const_cast<T&>(field).Fields(inner);
        } else {
            static_assert(sizeof(T) == 0, "field type not known to the flattener");
        }
    }

private:
    std::string Join(std::string_view key) const {
        return prefix_.empty() ? std::string(key) : prefix_ + "." + std::string(key);
    }
    std::vector<Leaf>& out_;
    std::string prefix_;
};

template <class T>
std::vector<Leaf> Flatten(const T& record) {
    std::vector<Leaf> out;
    Flattener flattener(out);
    const_cast<T&>(record).Fields(flattener);
    return out;
}

template <class T>
void Scramble(T& record) {
    Scrambler scrambler;
    record.Fields(scrambler);
}

// The first difference between two flattened records, or the empty text when equal.
inline std::string FirstDifference(const std::vector<Leaf>& a, const std::vector<Leaf>& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i].path != b[i].path) return "field list differs at " + a[i].path + " / " + b[i].path;
        if (a[i].value != b[i].value)
            return a[i].path + ": " + a[i].value + " != " + b[i].value;
    }
    if (a.size() != b.size())
        return "one record has more fields, from " +
               (a.size() > n ? a[n].path : b[n].path);
    return {};
}

}  // namespace probe
