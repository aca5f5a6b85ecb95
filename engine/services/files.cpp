/*
 * Reads and replaces files through POSIX calls, and finds the app's data folder. An atomic write
 * takes a temporary file through open, write, sync, close and rename, then syncs the folder;
 * before each step it asks the fault hook, which can fail the step or stop there as a killed
 * process would. Reasons for failure go to an error string the caller may leave out. The data
 * folder comes from the command line or the environment and is created and probed before its path
 * is returned.
 */
#include "engine/services/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/services/log.hpp"

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string Errno(int err) { return std::strerror(err); }

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// A bare file name has no parent path; "." stands in so that the folder can still be opened.
std::string FolderOf(const std::string& path) {
    fs::path p(path);
    fs::path parent = p.parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// Writes all of data, retrying partial writes and interruptions; a write that makes no
// progress is an error rather than an endless loop.
bool WriteAll(int fd, const char* data, std::size_t size, std::string& why) {
    std::size_t done = 0;
    while (done < size) {
        // Continues where the last write stopped: after 4096 of 10000 bytes it asks for the other
        // 5904.
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            // An interrupted call wrote nothing, so the same range is tried again.
            if (errno == EINTR) continue;
            why = Errno(errno);
            return false;
        }
        if (n == 0) {
            why =
                "short write (" + std::to_string(done) + " of " + std::to_string(size) + " bytes)";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

const char* WriteStepName(WriteStep step) {
    switch (step) {
        case WriteStep::Open:
            return "open";
        case WriteStep::Write:
            return "write";
        case WriteStep::Sync:
            return "sync";
        case WriteStep::Close:
            return "close";
        case WriteStep::Rename:
            return "rename";
        case WriteStep::SyncFolder:
            return "folder sync";
    }
    // Reached only by a value outside the enum.
    return "?";
}

std::string TempPathFor(const std::string& path) { return path + ".tmp"; }

std::optional<std::string> DiskFiles::Read(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Copied at once, since building the message may change errno.
        const int err = errno;
        SetError(error, path + ": " + (err == ENOENT ? std::string("no such file") : Errno(err)));
        return std::nullopt;
    }
    struct stat st {};
    // Opening a folder read-only succeeds, so it is caught here with a clear reason instead of a
    // read error. If fstat itself fails, the read below decides.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        SetError(error, path + ": is a folder");
        return std::nullopt;
    }
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved before close, which may overwrite errno.
            const int err = errno;
            ::close(fd);
            SetError(error, path + ": read failed: " + Errno(err));
            return std::nullopt;
        }
        // Zero bytes means the end of the file; an empty file therefore gives an empty string, not
        // none.
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

DiskFiles::Fault DiskFiles::Ask(WriteStep step, const std::string& path) const {
    // Calling an empty std::function would throw, so no hook means no fault.
    return faultHook_ ? faultHook_(step, path) : Fault::None;
}

DiskFiles::FaultHook DiskFiles::FaultAt(WriteStep step, Fault fault) {
    // Captures by value, as the hook outlives this call.
    return
        [step, fault](WriteStep s, const std::string&) { return s == step ? fault : Fault::None; };
}

// The target is touched only by the rename, so each earlier failure leaves the old file in place.
// Real errors and Fail remove the temporary file, while Crash leaves it as it stands.
bool DiskFiles::WriteAtomic(const std::string& path, std::string_view data, std::string* error) {
    const std::string temp = TempPathFor(path);
    auto fail = [&](WriteStep step, const std::string& why) {
        SetError(error, path + ": " + WriteStepName(step) + " failed: " + why);
        return false;
    };
    // Removes nothing, but a caller holding the descriptor closes it first, because the test
    // process lives on.
    auto crashed = [&](WriteStep step) {
        SetError(error, path + ": simulated crash before " + WriteStepName(step));
        return false;
    };

    Fault f = Ask(WriteStep::Open, path);
    if (f == Fault::Crash) return crashed(WriteStep::Open);
    if (f == Fault::Fail) return fail(WriteStep::Open, "injected fault");
    // O_TRUNC clears whatever an earlier interrupted write left under this name. The target takes
    // on this new file's mode, 0644 less the umask, and not the mode it had before.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(WriteStep::Open, temp + ": " + Errno(errno));

    // For failures while fd is still open. The reason arrives as finished text, so close and
    // unlink cannot disturb the errno it came from.
    auto abandon = [&](WriteStep step, const std::string& why) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(step, why);
    };

    f = Ask(WriteStep::Write, path);
    if (f == Fault::Crash) {
        std::string ignored;
        // Leaves a torn temporary file on purpose: 7 bytes of data put 3 on disk.
        WriteAll(fd, data.data(), data.size() / 2, ignored);
        ::close(fd);
        return crashed(WriteStep::Write);
    }
    if (f == Fault::Fail) {
        return abandon(WriteStep::Write, "short write (injected fault)");
    }
    std::string why;
    if (!WriteAll(fd, data.data(), data.size(), why)) return abandon(WriteStep::Write, why);

    f = Ask(WriteStep::Sync, path);
    if (f == Fault::Crash) {
        ::close(fd);
        return crashed(WriteStep::Sync);
    }
    if (f == Fault::Fail) return abandon(WriteStep::Sync, "injected fault");
    // Has to come before the rename; otherwise a power cut could leave the new name pointing at
    // data that never reached the disk.
    if (::fsync(fd) != 0) return abandon(WriteStep::Sync, Errno(errno));

    f = Ask(WriteStep::Close, path);
    if (f == Fault::Crash) {
        ::close(fd);
        return crashed(WriteStep::Close);
    }
    if (f == Fault::Fail) return abandon(WriteStep::Close, "injected fault");
    // close can report a delayed write error (network file systems).
    if (::close(fd) != 0) {
        // Does not go through abandon, which would close fd a second time; by then the number
        // could belong to another file.
        const int err = errno;
        ::unlink(temp.c_str());
        return fail(WriteStep::Close, Errno(err));
    }

    f = Ask(WriteStep::Rename, path);
    // Leaves a complete temporary file beside the old target.
    if (f == Fault::Crash) return crashed(WriteStep::Rename);
    if (f == Fault::Fail) {
        ::unlink(temp.c_str());
        return fail(WriteStep::Rename, "injected fault");
    }
    // Replaces the target in one step, so a reader opening the path finds the old file or the new
    // one.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return fail(WriteStep::Rename, Errno(err));
    }

    // The new file is in place and readable from here on; syncing the folder only makes
    // the rename itself durable across a power cut, so a failure is a warning.
    f = Ask(WriteStep::SyncFolder, path);
    // The new data already stands under path here, so this false comes with the target replaced.
    if (f == Fault::Crash) return crashed(WriteStep::SyncFolder);
    const std::string folder = FolderOf(path);
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // An injected Fail skips the fsync but not the open, hence the separate close below. Either
    // way the write still counts as done.
    if (f == Fault::Fail || dfd < 0 || ::fsync(dfd) != 0) {
        Log::Warn(path + ": written, but syncing the folder " + folder + " failed");
    }
    if (dfd >= 0) ::close(dfd);
    return true;
}

bool DiskFiles::Exists(const std::string& path) {
    struct stat st {};
    // Follows links: a link to nothing counts as missing, and a folder counts as existing.
    return ::stat(path.c_str(), &st) == 0;
}

bool DiskFiles::Delete(const std::string& path, std::string* error) {
    // errno is looked at only after unlink has failed, so a stale value cannot matter.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    SetError(error, path + ": delete failed: " + Errno(errno));
    return false;
}

bool DiskFiles::Move(const std::string& from, const std::string& to, std::string* error) {
    // Works within one file system only; across two, rename fails and nothing is copied instead.
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    SetError(error, from + ": move to " + to + " failed: " + Errno(errno));
    return false;
}

std::optional<std::string> DataFolder::ProcessEnv(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    // An unset variable gives none, a set but empty one an empty string; PlatformDefault passes
    // over both.
    if (v == nullptr) return std::nullopt;
    return std::string(v);
}

std::optional<std::string> DataFolder::PlatformDefault(const Env& env, std::string* error) {
    // Relative values are to be ignored, as the base-directory convention says.
    if (std::optional<std::string> xdg = env("XDG_DATA_HOME");
        xdg && !xdg->empty() && fs::path(*xdg).is_absolute()) {
        // "/data" gives "/data/xiuxian"; an empty or relative value moves on to HOME.
        return (fs::path(*xdg) / "xiuxian").lexically_normal().string();
    }
    if (std::optional<std::string> home = env("HOME");
        home && !home->empty() && fs::path(*home).is_absolute()) {
        return (fs::path(*home) / ".local" / "share" / "xiuxian").lexically_normal().string();
    }
    SetError(error, "no data folder: neither XDG_DATA_HOME nor HOME is an absolute path");
    return std::nullopt;
}

// Consults the environment only when the command line gives no value. A relative command-line
// value is taken from the current directory.
std::optional<std::string> DataFolder::Resolve(const std::string& commandLineValue,
                                               std::string* error, const Env& env) {
    fs::path folder;
    if (!commandLineValue.empty()) {
        std::error_code ec;
        folder = fs::absolute(commandLineValue, ec);
        if (ec) {
            SetError(error, "data folder " + commandLineValue + ": " + ec.message());
            return std::nullopt;
        }
    } else {
        std::optional<std::string> def = PlatformDefault(env, error);
        if (!def) return std::nullopt;
        folder = *def;
    }
    // Resolves dots by text alone, without following links: "/srv/app/../data/" becomes
    // "/srv/data/", and the loop below drops the last slash but keeps a bare "/".
    folder = folder.lexically_normal();
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();

    std::error_code ec;
    // Makes missing parents as well, and reports no error when the folder already exists.
    fs::create_directories(text, ec);
    if (ec) {
        SetError(error, "data folder " + text + ": cannot create it: " + ec.message());
        return std::nullopt;
    }
    if (!fs::is_directory(text, ec)) {
        SetError(error, "data folder " + text + ": not a folder");
        return std::nullopt;
    }
    // Creating a file in a folder takes both write and search permission, and atomic writes put
    // their temporary file there.
    if (::access(text.c_str(), W_OK | X_OK) != 0) {
        SetError(error, "data folder " + text + ": not writable: " + Errno(errno));
        return std::nullopt;
    }
    return text;
}

}  // namespace engine
