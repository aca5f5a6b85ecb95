// The local save file "data2.xml": any content on disk is read into the cached strings
// or refused with an error, and a save over it always succeeds and reads back, whatever
// was there before. Runs on an in-memory file system.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "data/save/player_info.hpp"
#include "engine/services/files.hpp"

namespace {

// Keeps each file as a map entry from full path to bytes, with no folders. Writes and deletes
// report success in every case, even deleting a path that is absent, so a save that fails in this
// test cannot be blamed on the storage. Only Read and Move can fail, when the source path is
// missing.
class MemoryFiles final : public engine::Files {
public:
    std::map<std::string, std::string> files;

    std::optional<std::string> Read(const std::string& path, std::string* error) override {
        auto it = files.find(path);
        if (it == files.end()) {
            // The caller may pass no error slot, so the text is written only when there is one.
            if (error) *error = path + ": missing";
            return std::nullopt;
        }
        return it->second;
    }
    bool WriteAtomic(const std::string& path, std::string_view data, std::string*) override {
        files[path] = std::string(data);
        return true;
    }
    bool Exists(const std::string& path) override { return files.count(path) != 0; }
    bool Delete(const std::string& path, std::string*) override {
        files.erase(path);
        return true;
    }
    bool Move(const std::string& from, const std::string& to, std::string* error) override {
        auto it = files.find(from);
        if (it == files.end()) {
            if (error) *error = from + ": missing";
            return false;
        }
        // Replaces whatever the target held. Inserting a new key into a std::map leaves other
        // iterators valid, so the source entry can still be read here before it is erased.
        files[to] = std::move(it->second);
        files.erase(from);
        return true;
    }
};

class MemorySettings final : public data::SaveSettings {
public:
    std::map<std::string, std::string> strings;
    std::string GetString(const std::string& key, const std::string& fallback) override {
        auto it = strings.find(key);
        return it == strings.end() ? fallback : it->second;
    }
    void SetString(const std::string& key, const std::string& value) override {
        strings[key] = value;
    }
    // Numbers share the text map as decimal digits, so GetString on the same key returns 7 as "7".
    void SetInt(const std::string& key, std::int32_t value) override {
        strings[key] = std::to_string(value);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Both stores are declared before the object that is given their addresses, so they are
    // destroyed after it.
    MemoryFiles files;
    MemorySettings settings;
    data::PlayerInfo save;
    save.Configure("/save", &settings, &files);
    const std::string path = save.GetFilepath("data2.xml");
    files.files[path] = std::string(reinterpret_cast<const char*>(data), size);

    // A marker that a refused read must leave in place. Only this string is compared after a
    // refusal; the equipment and bag strings are not.
    save.player = "before";
    data::SaveFileResult read = save.ReadGame(false);
    if (!read.ok && (read.error.empty() || save.player != "before")) std::abort();

    // A save over whatever is there must land and read back exactly.
    const std::string role = "H4sIAAAA role", equipment = "H4sIAAAA equipment",
                      bag = "H4sIAAAA bag";
    data::SaveFileResult saved = save.SaveGame(role, equipment, bag);
    if (!saved.ok) std::abort();
    // Emptied so that the comparison below sees what the second read took from the file, not text
    // left in memory by the save.
    save.player.clear();
    save.equipment.clear();
    save.bag.clear();
    if (!save.ReadGame(false).ok) std::abort();
    if (save.player != role || save.equipment != equipment || save.bag != bag) std::abort();
    return 0;
}
