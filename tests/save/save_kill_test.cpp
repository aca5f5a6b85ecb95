// The save survives a process killed at any moment: a child saves in a loop (the real
// save strings and "data2.xml" path) and is killed with SIGKILL at random points, many
// times over one data folder. Each next start must load a whole role, never older than
// the last save the child reported as successful.
//
// XIUXIAN_KILL_ROUNDS sets the number of kills (default 30), XIUXIAN_KILL_SEED the
// random source (the seed is printed on failure).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// A running child with its standard output on a pipe.
class Child {
public:
    explicit Child(const std::filesystem::path& folder) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execl(SAVE_LOOP_CHILD, SAVE_LOOP_CHILD, folder.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = ::fdopen(fds[0], "r");
    }
    ~Child() {
        if (out_) std::fclose(out_);
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool Started() const { return pid_ > 0 && out_; }

    // The next line, without its line break; false at the end of the output.
    bool Line(std::string& line) {
        line.clear();
        for (int c; (c = std::fgetc(out_)) != EOF;) {
            if (c == '\n') return true;
            line.push_back(static_cast<char>(c));
        }
        return !line.empty();
    }
    void Kill() { ::kill(pid_, SIGKILL); }
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        return status;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    bool reaped_ = false;
};

bool Number(const std::string& line, const std::string& word, std::int64_t& out) {
    if (line.rfind(word + " ", 0) != 0) return false;
    out = std::strtoll(line.c_str() + word.size() + 1, nullptr, 10);
    return true;
}

TEST(SaveKill, EveryStartLoadsTheLastReportedSaveOrNewer) {
    const std::uint64_t rounds = EnvNumber("XIUXIAN_KILL_ROUNDS", 30);
    const std::uint64_t seed = EnvNumber("XIUXIAN_KILL_SEED", 20261227);
    SCOPED_TRACE("XIUXIAN_KILL_SEED=" + std::to_string(seed));
    std::mt19937_64 random(seed);
    // How many reported saves to let through before the kill; 0 kills during the load
    // or the first save.
    std::uniform_int_distribution<int> savesBeforeKill(0, 8);

    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("xiuxian_save_kill_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    std::int64_t lastReported = 0;
    std::uint64_t landedUnreported = 0;
    std::uint64_t killedWhileStaging = 0;  // the kill left the temporary file behind
    for (std::uint64_t round = 0; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Child child(folder);
        ASSERT_TRUE(child.Started());
        std::string line;
        ASSERT_TRUE(child.Line(line)) << "the child ended before loading";
        std::int64_t loaded = -1;
        ASSERT_TRUE(Number(line, "loaded", loaded)) << line;
        // The save after the last report may have landed before the kill cut its report.
        ASSERT_GE(loaded, lastReported);
        ASSERT_LE(loaded, lastReported + 1);
        if (loaded == lastReported + 1) ++landedUnreported;
        lastReported = loaded;
        if (round == rounds) break;  // the last start only checks the load

        std::int64_t expected = loaded;
        const int letThrough = savesBeforeKill(random);
        for (int i = 0; i < letThrough; ++i) {
            ASSERT_TRUE(child.Line(line));
            std::int64_t saved = -1;
            ASSERT_TRUE(Number(line, "saved", saved)) << line;
            ASSERT_EQ(saved, ++expected);
            lastReported = saved;
        }
        child.Kill();
        // Reports already written before the kill still count as successful saves.
        while (child.Line(line)) {
            std::int64_t saved = -1;
            ASSERT_TRUE(Number(line, "saved", saved)) << line;
            ASSERT_EQ(saved, ++expected);
            lastReported = saved;
        }
        const int status = child.Wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        if (std::filesystem::exists(folder / "data2.xml.tmp")) ++killedWhileStaging;
    }
    // No kill ever left a file the save had to set aside as damaged.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos)
            << entry.path();
    RecordProperty("saves_landed_unreported", static_cast<int>(landedUnreported));
    RecordProperty("kills_while_staging", static_cast<int>(killedWhileStaging));
    std::filesystem::remove_all(folder);
}

}  // namespace
