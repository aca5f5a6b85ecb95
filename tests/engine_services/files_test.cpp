/*
 * Checks that DiskFiles replaces files atomically and that DataFolder finds and creates the folder
 * for the game's data. WriteAtomic writes to the path given by TempPathFor, then renames it over
 * the target, so a reader sees the old or the new contents whole. A fault hook, asked at each step
 * of a write, lets the tests stop it at a chosen point and look at what is left on disk. The
 * DataFolder tests pass in a lookup function in place of the real environment.
 */
#include "engine/services/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "tests/engine_services/temp_folder.hpp"

namespace engine {
namespace {

using testing::TempFolder;

TEST(DiskFiles, WriteReadDeleteRoundTrip) {
    TempFolder dir;
    DiskFiles files;
    const std::string path = dir / "data2.xml";
    std::string error;
    EXPECT_FALSE(files.Exists(path));
    EXPECT_FALSE(files.Read(path, &error).has_value());
    EXPECT_EQ(error, path + ": no such file");

    // The length is given because the zero byte would end a plain C string after "binary"; 6 + 1 +
    // 5 + 1 makes 13.
    std::string data("binary\0bytes\n", 13);
    ASSERT_TRUE(files.WriteAtomic(path, data, &error)) << error;
    EXPECT_TRUE(files.Exists(path));
    EXPECT_EQ(files.Read(path), data);
    EXPECT_FALSE(files.Exists(TempPathFor(path))) << "the temporary file is renamed away";

    ASSERT_TRUE(files.WriteAtomic(path, "second", &error)) << error;
    EXPECT_EQ(files.Read(path), "second");

    EXPECT_TRUE(files.Delete(path));
    EXPECT_FALSE(files.Exists(path));
    EXPECT_TRUE(files.Delete(path)) << "deleting a missing file leaves it missing: success";
}

TEST(DiskFiles, WriteIntoAMissingFolderFailsWithTheReason) {
    TempFolder dir;
    DiskFiles files;
    std::string error;
    // WriteAtomic does not create parent folders, so the very first step, opening the temporary
    // file, fails.
    EXPECT_FALSE(files.WriteAtomic(dir / "no/such/folder/f.txt", "x", &error));
    EXPECT_NE(error.find("open failed"), std::string::npos) << error;
}

TEST(DiskFiles, ReadingAFolderIsAnError) {
    TempFolder dir;
    DiskFiles files;
    std::string error;
    // A folder exists but has no contents to return, so it gets its own message instead of "no
    // such file".
    EXPECT_FALSE(files.Read(dir.Path(), &error).has_value());
    EXPECT_EQ(error, dir.Path() + ": is a folder");
}

// Whatever step of a write fails or is cut by a crash, the old file must still read
// back whole: this is what keeps a save alive through a kill or a full disk.
TEST(DiskFiles, AFaultAtAnyStepBeforeTheRenameKeepsTheOldFile) {
    // SyncFolder is left out because it comes after the rename, when the new contents are already
    // in place; a separate test covers it.
    const WriteStep steps[] = {WriteStep::Open, WriteStep::Write, WriteStep::Sync, WriteStep::Close,
                               WriteStep::Rename};
    // Fail stands for a step that returns an error, after which the code can still tidy up. Crash
    // stands for a process that stops there, so no cleanup may be expected.
    for (DiskFiles::Fault fault : {DiskFiles::Fault::Fail, DiskFiles::Fault::Crash}) {
        for (WriteStep step : steps) {
            const bool crash = fault == DiskFiles::Fault::Crash;
            SCOPED_TRACE(std::string(crash ? "crash before " : "failure at ") +
                         WriteStepName(step));
            // A new folder for each combination keeps a temporary file left by one crash from
            // affecting the next case.
            TempFolder dir;
            DiskFiles files;
            const std::string path = dir / "save.xml";
            ASSERT_TRUE(files.WriteAtomic(path, "old contents"));

            // Installed after the first write, so that "old contents" lands undisturbed.
            files.SetFaultHook(DiskFiles::FaultAt(step, fault));
            std::string error;
            EXPECT_FALSE(files.WriteAtomic(path, "new contents that never land", &error));
            // The message has to name both the file and the step that failed.
            EXPECT_NE(error.find(path), std::string::npos) << error;
            EXPECT_NE(error.find(WriteStepName(step)), std::string::npos) << error;
            EXPECT_EQ(files.Read(path), "old contents");
            if (!crash) {
                EXPECT_FALSE(files.Exists(TempPathFor(path))) << "a failed write cleans up";
            }

            // The next write after the fault goes through and replaces a stray temp.
            files.SetFaultHook(nullptr);
            // After a crash the temporary file may still be there, so opening it must not depend
            // on its absence.
            ASSERT_TRUE(files.WriteAtomic(path, "after", &error)) << error;
            EXPECT_EQ(files.Read(path), "after");
            EXPECT_FALSE(files.Exists(TempPathFor(path)));
        }
    }
}

TEST(DiskFiles, CrashDuringTheWriteLeavesATornTemporaryFileOnly) {
    TempFolder dir;
    DiskFiles files;
    const std::string path = dir / "save.xml";
    ASSERT_TRUE(files.WriteAtomic(path, "old"));
    files.SetFaultHook(DiskFiles::FaultAt(WriteStep::Write, DiskFiles::Fault::Crash));
    EXPECT_FALSE(files.WriteAtomic(path, "0123456789"));
    // A crash at the write step puts down half of the ten bytes, and the target is untouched
    // because the rename was never reached.
    EXPECT_EQ(TempFolder::ReadFile(TempPathFor(path)), "01234") << "half the data, as a kill";
    EXPECT_EQ(files.Read(path), "old");
}

TEST(DiskFiles, FailureAfterTheRenameStillReportsSuccess) {
    // The new file is in place once renamed; only the folder sync is left, and its
    // failure does not make the written data wrong.
    TempFolder dir;
    DiskFiles files;
    const std::string path = dir / "s.json";
    files.SetFaultHook(DiskFiles::FaultAt(WriteStep::SyncFolder, DiskFiles::Fault::Fail));
    EXPECT_TRUE(files.WriteAtomic(path, "new"));
    EXPECT_EQ(files.Read(path), "new");
}

TEST(DiskFiles, FaultHookSeesTheStepsInOrder) {
    TempFolder dir;
    DiskFiles files;
    std::vector<std::string> seen;
    // Returning None lets the write go on, so the hook here is a pure observer.
    files.SetFaultHook([&](WriteStep s, const std::string&) {
        seen.push_back(WriteStepName(s));
        return DiskFiles::Fault::None;
    });
    ASSERT_TRUE(files.WriteAtomic(dir / "f", "x"));
    // Sync has to come before rename: otherwise a power cut could leave the final name pointing at
    // data that never reached the disk. The folder sync comes last because it makes the rename
    // itself durable.
    EXPECT_EQ(seen, (std::vector<std::string>{"open", "write", "sync", "close", "rename",
                                              "folder sync"}));
}

TEST(DiskFiles, MoveReplacesTheTarget) {
    TempFolder dir;
    DiskFiles files;
    ASSERT_TRUE(files.WriteAtomic(dir / "a", "A"));
    ASSERT_TRUE(files.WriteAtomic(dir / "b", "B"));
    ASSERT_TRUE(files.Move(dir / "a", dir / "b"));
    EXPECT_FALSE(files.Exists(dir / "a"));
    EXPECT_EQ(files.Read(dir / "b"), "A");
    std::string error;
    // "a" was moved away above, so this move has no source.
    EXPECT_FALSE(files.Move(dir / "a", dir / "c", &error));
    EXPECT_NE(error.find("move to"), std::string::npos) << error;
}

// ---- DataFolder ----

DataFolder::Env EnvOf(std::map<std::string, std::string> vars) {
    // The map is captured by value, so the lookup stays valid after the argument is gone. A
    // missing name gives nullopt while an empty value is returned as empty, which lets the cases
    // tell unset from empty.
    return [vars](const std::string& name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(DataFolder, PlatformDefaultFollowsTheBaseDirectoryRules) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        const char* expected;  // null: none
    };
    // A variable counts when it holds an absolute path. "xiuxian" is added directly to
    // XDG_DATA_HOME, but HOME gets ".local/share" in between; with neither usable there is an
    // error and no guess at a folder.
    const Case cases[] = {
        {"XDG_DATA_HOME wins",
         {{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/p"}},
         "/x/data/xiuxian"},
        {"HOME when XDG_DATA_HOME is unset", {{"HOME", "/home/p"}}, "/home/p/.local/share/xiuxian"},
        {"empty XDG_DATA_HOME is ignored",
         {{"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}},
         "/home/p/.local/share/xiuxian"},
        {"relative XDG_DATA_HOME is ignored",
         {{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/p"}},
         "/home/p/.local/share/xiuxian"},
        {"nothing usable", {{"HOME", "relative"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        std::optional<std::string> got = DataFolder::PlatformDefault(EnvOf(c.env), &error);
        if (c.expected == nullptr) {
            EXPECT_FALSE(got.has_value());
            EXPECT_NE(error.find("no data folder"), std::string::npos) << error;
        } else {
            EXPECT_EQ(got, c.expected);
        }
    }
}

TEST(DataFolder, ResolveCreatesTheFolder) {
    TempFolder dir;
    std::string error;
    // The command-line value wins over the environment.
    std::optional<std::string> got =
        DataFolder::Resolve(dir / "given/deeper/", &error, EnvOf({{"HOME", dir / "home"}}));
    ASSERT_TRUE(got.has_value()) << error;
    // The trailing slash is dropped, so paths built from the result do not get a double one.
    EXPECT_EQ(*got, dir / "given/deeper");
    EXPECT_TRUE(std::filesystem::is_directory(*got));
    // The candidate that lost must not be created as a side effect.
    EXPECT_FALSE(std::filesystem::exists(dir / "home"));

    // An empty command-line value counts as not given, so the environment decides.
    got = DataFolder::Resolve("", &error, EnvOf({{"HOME", dir / "home"}}));
    ASSERT_TRUE(got.has_value()) << error;
    EXPECT_EQ(*got, dir / "home/.local/share/xiuxian");
    EXPECT_TRUE(std::filesystem::is_directory(*got));
}

TEST(DataFolder, ResolveRefusesAFileInTheWay) {
    TempFolder dir;
    TempFolder::WriteFile(dir / "occupied", "a file, not a folder");
    std::string error;
    // The environment is empty too, so there is nothing to fall back on, and the error must name
    // the path in the way.
    EXPECT_FALSE(DataFolder::Resolve(dir / "occupied", &error, EnvOf({})).has_value());
    EXPECT_NE(error.find(dir / "occupied"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
