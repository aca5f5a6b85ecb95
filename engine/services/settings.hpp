#pragma once
// Stored key-value settings (the player's preferences and a few markers). A key holds
// one value of one type; reading it with the getter of another type gives the default.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace engine {

class Files;

class Settings {
public:
    virtual ~Settings() = default;
    virtual std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const = 0;
    virtual void SetInt(const std::string& key, std::int32_t value) = 0;
    virtual float GetFloat(const std::string& key, float defaultValue = 0.0f) const = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual std::string GetString(const std::string& key,
                                  const std::string& defaultValue = "") const = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    // Makes sure every change is stored; false, with the reason, when it cannot be.
    virtual bool Save(std::string* error = nullptr) = 0;
};

// Settings held in memory only: the fake for tests, and the base of FileSettings.
class MemorySettings : public Settings {
public:
    using Value = std::variant<std::int32_t, float, std::string>;

    std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const override;
    void SetInt(const std::string& key, std::int32_t value) override;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override;
    void SetFloat(const std::string& key, float value) override;
    std::string GetString(const std::string& key,
                          const std::string& defaultValue = "") const override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) const override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    bool Save(std::string* error = nullptr) override;

    const std::map<std::string, Value>& Values() const { return values_; }

protected:
    // Called after every change that altered a value.
    virtual void Changed() {}
    std::map<std::string, Value> values_;

private:
    void Put(const std::string& key, Value value);
};

// Settings kept in a JSON file in the data folder. Every change that alters a value is
// written at once, atomically (temporary file, sync, rename), so a crash loses at most
// the change being written and never the file. A write that fails is logged, the value
// stays in memory and the next change or Save() tries again.
//
// On load, a file that is not valid settings JSON is reported (LoadError(), and the
// log) and moved aside to "<file>.corrupt" (".corrupt.2" and so on when that exists),
// never overwritten; the settings then start empty.
class FileSettings : public MemorySettings {
public:
    // `files` defaults to the disk; tests pass one with a fault hook.
    explicit FileSettings(std::string path, Files* files = nullptr);
    ~FileSettings() override;

    bool Save(std::string* error = nullptr) override;
    const std::string& Path() const { return path_; }
    // Empty when the file loaded cleanly or did not exist yet.
    const std::string& LoadError() const { return loadError_; }
    // Where a corrupt file was moved; empty when none was.
    const std::string& SetAsidePath() const { return setAside_; }
    // The reason of the last failed write; empty after a good one.
    const std::string& WriteError() const { return writeError_; }
    bool Dirty() const { return dirty_; }

    // The file text for a set of values, and the values of a file text (none, with
    // the reason, when it is not settings JSON).
    static std::string Serialize(const std::map<std::string, Value>& values);
    static bool Parse(const std::string& text, std::map<std::string, Value>& out,
                      std::string* error);

protected:
    void Changed() override;

private:
    void Load();
    bool Write();
    // Every good write is copied here too; a damaged file is replaced by this copy.
    std::string LastGoodPath() const;

    std::string path_;
    std::unique_ptr<Files> ownFiles_;
    Files* files_;
    std::string loadError_;
    std::string setAside_;
    std::string writeError_;
    bool dirty_ = false;
};

}  // namespace engine
