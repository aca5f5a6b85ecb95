#pragma once
// Files of the data folder: read, atomic replace, exists, delete, move. Writes go to a
// temporary file in the same folder, are flushed to disk and then renamed over the
// target, so a crash at any point leaves either the old file or the new one, never a
// torn mix. Short writes are errors.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Files {
public:
    virtual ~Files() = default;
    // The whole file; none when it is missing or unreadable (the reason in *error).
    virtual std::optional<std::string> Read(const std::string& path,
                                            std::string* error = nullptr) = 0;
    // Replaces the file with data, atomically. False, with the reason, on any failure;
    // the old file is then untouched.
    virtual bool WriteAtomic(const std::string& path, std::string_view data,
                             std::string* error = nullptr) = 0;
    virtual bool Exists(const std::string& path) = 0;
    // True when the file is gone afterwards (a missing file counts as deleted).
    virtual bool Delete(const std::string& path, std::string* error = nullptr) = 0;
    // Renames a file (replacing the target), as used to keep a corrupt file aside.
    virtual bool Move(const std::string& from, const std::string& to,
                      std::string* error = nullptr) = 0;
};

// The steps of an atomic write, in order.
enum class WriteStep { Open, Write, Sync, Close, Rename, SyncFolder };
const char* WriteStepName(WriteStep step);

// The temporary file an atomic write of `path` goes through. One fixed name per
// target, so a write that died half-way leaves one stray file that the next write
// replaces.
std::string TempPathFor(const std::string& path);

class DiskFiles : public Files {
public:
    std::optional<std::string> Read(const std::string& path, std::string* error = nullptr) override;
    bool WriteAtomic(const std::string& path, std::string_view data,
                     std::string* error = nullptr) override;
    bool Exists(const std::string& path) override;
    bool Delete(const std::string& path, std::string* error = nullptr) override;
    bool Move(const std::string& from, const std::string& to,
              std::string* error = nullptr) override;

    // Fault injection for tests, asked before each step of an atomic write.
    //  - Fail: the step fails as an I/O error would; the temporary file is removed and
    //    the write reports the failure (at Write: a short write).
    //  - Crash: the process "dies" before the step: nothing more is done, nothing is
    //    cleaned up (at Write: half of the data reaches the temporary file), as a kill
    //    would leave the disk; the write returns false.
    enum class Fault { None, Fail, Crash };
    using FaultHook = std::function<Fault(WriteStep step, const std::string& path)>;
    void SetFaultHook(FaultHook hook) { faultHook_ = std::move(hook); }
    // A hook that faults every write at the given step.
    static FaultHook FaultAt(WriteStep step, Fault fault);

private:
    Fault Ask(WriteStep step, const std::string& path) const;
    FaultHook faultHook_;
};

// The data folder of the app: the command-line value when given, else
// $XDG_DATA_HOME/xiuxian, else ~/.local/share/xiuxian. It is created when missing.
class DataFolder {
public:
    using Env = std::function<std::optional<std::string>(const std::string& name)>;
    // The process environment.
    static std::optional<std::string> ProcessEnv(const std::string& name);
    // The default folder for an environment; none when neither variable gives an
    // absolute path.
    static std::optional<std::string> PlatformDefault(const Env& env, std::string* error = nullptr);
    // The absolute folder, created and writable; none, with the reason, otherwise.
    static std::optional<std::string> Resolve(const std::string& commandLineValue,
                                              std::string* error = nullptr,
                                              const Env& env = ProcessEnv);
};

}  // namespace engine
