/*
 * Keeps typed settings in a map, and stores that map as a JSON file with one section per type. A
 * setter or a deletion that alters the map calls Changed, and the file-backed settings then write
 * the whole map out, followed by a second, last-good copy. Loading happens once, in the
 * constructor: a damaged file is moved aside first, and the last-good copy is tried in its place.
 * A failed write leaves a dirty flag, so that Save or the destructor can try again.
 */
#include "engine/services/settings.hpp"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/services/files.hpp"
#include "engine/services/log.hpp"

namespace engine {

using json = nlohmann::json;

// ---- MemorySettings ----

std::int32_t MemorySettings::GetInt(const std::string& key, std::int32_t defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // A key holds one type at a time. get_if gives null for any other, so a value stored as a
    // float reads as the default here and is not converted.
    const std::int32_t* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float MemorySettings::GetFloat(const std::string& key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string MemorySettings::GetString(const std::string& key,
                                      const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

void MemorySettings::Put(const std::string& key, Value value) {
    auto it = values_.find(key);
    // Storing an equal value does not count as a change, so it causes no write. Equality covers
    // the type as well: the float 1 over the integer 1 is a change. NaN never equals itself, so
    // storing it again always counts.
    if (it != values_.end() && it->second == value) return;
    values_[key] = std::move(value);
    Changed();
}

void MemorySettings::SetInt(const std::string& key, std::int32_t value) { Put(key, value); }
void MemorySettings::SetFloat(const std::string& key, float value) { Put(key, value); }
void MemorySettings::SetString(const std::string& key, const std::string& value) {
    Put(key, value);
}

bool MemorySettings::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void MemorySettings::DeleteKey(const std::string& key) {
    // Deleting an absent key changes nothing and triggers no write.
    if (values_.erase(key) != 0) Changed();
}

void MemorySettings::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    Changed();
}

bool MemorySettings::Save(std::string*) { return true; }

// ---- FileSettings ----

namespace {

constexpr int kFormat = 1;

json FloatToJson(float v) {
    // JSON has no infinities or NaN; they are kept as these texts.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Widening a float to double is exact, so the cast back in Parse restores the same float.
    return static_cast<double>(v);
}

}  // namespace

// The section carries the type, so an integer 1 and a float 1 stay distinct when read back.
std::string FileSettings::Serialize(const std::map<std::string, Value>& values) {
    json ints = json::object(), floats = json::object(), strings = json::object();
    for (const auto& [key, value] : values) {
        if (const std::int32_t* i = std::get_if<std::int32_t>(&value)) {
            ints[key] = *i;
        } else if (const float* f = std::get_if<float>(&value)) {
            floats[key] = FloatToJson(*f);
        } else {
            strings[key] = std::get<std::string>(value);
        }
    }
    json root = json::object();
    root["format"] = kFormat;
    root["int"] = std::move(ints);
    root["float"] = std::move(floats);
    root["string"] = std::move(strings);
    // Bytes that are not UTF-8 (they should never reach a setting) are replaced rather
    // than making the whole file unwritable.
    return root.dump(1, '\t', false, json::error_handler_t::replace) + "\n";
}

// Values are gathered in a local map and moved to out only at the end, so a failure anywhere
// leaves out untouched. Sections may be absent, but an unknown one is refused.
bool FileSettings::Parse(const std::string& text, std::map<std::string, Value>& out,
                         std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        return fail(e.what());  // names the line and column
    }
    if (!root.is_object()) return fail("the top level is not an object");
    std::map<std::string, Value> values;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string& section = it.key();
        const json& body = it.value();
        if (section == "format") {
            if (!body.is_number_integer() || body.get<std::int64_t>() != kFormat) {
                return fail("field \"format\": unknown format " + body.dump());
            }
            continue;
        }
        if (section != "int" && section != "float" && section != "string") {
            return fail("unknown section \"" + section + "\"");
        }
        if (!body.is_object()) return fail("section \"" + section + "\" is not an object");
        for (auto e = body.begin(); e != body.end(); ++e) {
            const std::string& key = e.key();
            const json& v = e.value();
            const std::string where = "\"" + section + "\".\"" + key + "\": ";
            // Parsing leaves each name once within an object, so a hit here means that another
            // section already holds the key.
            if (values.count(key)) return fail(where + "key is stored under two types");
            if (section == "int") {
                if (!v.is_number_integer()) return fail(where + "not an integer: " + v.dump());
                // Unsigned values are compared as unsigned, because one above the 64-bit signed
                // maximum would turn negative in the other branch: 18446744073709551615 would
                // become -1 and seem to fit. As it is, 2147483647 passes and 2147483648 is
                // refused.
                const bool fits =
                    v.is_number_unsigned()
                        ? v.get<std::uint64_t>() <=
                              static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                        : v.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                              v.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
                if (!fits) return fail(where + "out of the 32-bit range: " + v.dump());
                values[key] = static_cast<std::int32_t>(v.get<std::int64_t>());
            } else if (section == "float") {
                if (v.is_string()) {
                    const std::string s = v.get<std::string>();
                    if (s == "NaN") {
                        values[key] = std::numeric_limits<float>::quiet_NaN();
                    } else if (s == "Infinity") {
                        values[key] = std::numeric_limits<float>::infinity();
                    } else if (s == "-Infinity") {
                        values[key] = -std::numeric_limits<float>::infinity();
                    } else {
                        return fail(where + "not a number: " + v.dump());
                    }
                } else if (v.is_number()) {
                    const double d = v.get<double>();
                    // Checked before the cast, since converting a double beyond the float range is
                    // undefined. Whole numbers such as 3 are accepted as floats too.
                    if (std::fabs(d) > std::numeric_limits<float>::max()) {
                        return fail(where + "out of the float range: " + v.dump());
                    }
                    values[key] = static_cast<float>(d);
                } else {
                    return fail(where + "not a number: " + v.dump());
                }
            } else {
                if (!v.is_string()) return fail(where + "not a text: " + v.dump());
                values[key] = v.get<std::string>();
            }
        }
    }
    out = std::move(values);
    return true;
}

// With no Files given, the object creates and owns a DiskFiles. One passed in is not owned and
// must outlive this object, because the destructor may still write through it.
FileSettings::FileSettings(std::string path, Files* files) : path_(std::move(path)) {
    if (files == nullptr) {
        ownFiles_ = std::make_unique<DiskFiles>();
        files = ownFiles_.get();
    }
    files_ = files;
    Load();
}

FileSettings::~FileSettings() {
    // A last attempt at changes whose write failed earlier. A destructor has no way to return the
    // reason, so it is logged.
    if (dirty_ && !Write()) {
        Log::Error("settings " + path_ + ": the last changes could not be stored: " + writeError_);
    }
}

void FileSettings::Load() {
    // No file is the normal first start: the settings stay empty and no error is recorded.
    if (!files_->Exists(path_)) return;
    std::string why;
    std::optional<std::string> text = files_->Read(path_, &why);
    if (text) {
        if (Parse(*text, values_, &why)) return;
        why = "settings file " + path_ + " is corrupt: " + why;
    } else {
        why = "settings file " + path_ + " cannot be read: " + why;
    }
    // Keep the bad file for inspection under a name no later save will reuse.
    std::string aside = path_ + ".corrupt";
    // Tries ".corrupt", then ".corrupt.2", ".corrupt.3" and so on until a name is free.
    for (int n = 2; files_->Exists(aside); ++n) aside = path_ + ".corrupt." + std::to_string(n);
    std::string moveError;
    // The move must come before the Write below, which would otherwise replace the damaged file.
    // setAside_ must also be set by then, as Write refuses while there is a load error and no name
    // set aside.
    if (files_->Move(path_, aside, &moveError)) {
        setAside_ = aside;
        loadError_ = why + "; kept as " + aside;
        // The copy of the last good write holds what the damaged file held before its
        // damage: the area and the device's identity among them, so the device reaches
        // its own account again rather than starting as a new one.
        std::map<std::string, Value> kept;
        std::string keptWhy;
        std::optional<std::string> copy =
            files_->Exists(LastGoodPath()) ? files_->Read(LastGoodPath(), &keptWhy) : std::nullopt;
        if (copy && Parse(*copy, kept, &keptWhy)) {
            values_ = std::move(kept);
            loadError_ += "; the last good copy " + LastGoodPath() + " was taken in its place";
            // Puts the recovered values back under the main path at once, rather than at the next
            // change. If this fails, the dirty flag stays set for a later attempt.
            Write();
        } else {
            loadError_ += "; starting with empty settings";
        }
    } else {
        // setAside_ stays empty on this path, and together with the load error that makes every
        // later Write refuse. Changes then live in memory only.
        loadError_ =
            why + "; it could not be kept aside (" + moveError + "), so it will not be overwritten";
    }
    Log::Error(loadError_);
}

std::string FileSettings::LastGoodPath() const { return path_ + ".last-good"; }

bool FileSettings::Write() {
    if (!loadError_.empty() && setAside_.empty()) {
        // The unreadable file is still in place; replacing it would lose it.
        writeError_ = "settings " + path_ + " not written: the old file could not be kept aside";
        dirty_ = true;
        return false;
    }
    std::string why;
    const std::string text = Serialize(values_);
    // On failure the map keeps the new values and the dirty flag is raised, so a later call can
    // store them.
    if (!files_->WriteAtomic(path_, text, &why)) {
        writeError_ = why;
        dirty_ = true;
        return false;
    }
    // A second copy, for a file damaged later (by the disk, or by hand).
    if (!files_->WriteAtomic(LastGoodPath(), text, &why))
        Log::Warn("settings: the copy " + LastGoodPath() + " not written: " + why);
    // Reached even when the second copy failed: the main file alone decides whether the settings
    // count as stored.
    writeError_.clear();
    dirty_ = false;
    return true;
}

void FileSettings::Changed() {
    // The setters return nothing, so a failed write is logged here, while the new value stays
    // readable in memory.
    if (!Write()) Log::Error("settings not stored: " + writeError_);
}

bool FileSettings::Save(std::string* error) {
    // A change is normally written as it is made, so there is work here only after a failed write.
    if (!dirty_) return true;
    if (Write()) return true;
    if (error) *error = writeError_;
    return false;
}

}  // namespace engine
