#include "engine/services/settings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/services/device.hpp"
#include "engine/services/files.hpp"
#include "engine/services/log.hpp"
#include "tests/engine_services/temp_folder.hpp"

namespace engine {
namespace {

using testing::TempFolder;

// Both implementations must behave alike: the memory one stands in for the file one in
// every other test of the game.
template <class T>
class SettingsContract : public ::testing::Test {
protected:
    TempFolder dir;
    std::unique_ptr<Settings> Make() {
        if constexpr (std::is_same_v<T, FileSettings>) {
            return std::make_unique<FileSettings>(dir / "settings.json");
        } else {
            return std::make_unique<MemorySettings>();
        }
    }
};
using Implementations = ::testing::Types<MemorySettings, FileSettings>;
TYPED_TEST_SUITE(SettingsContract, Implementations);

TYPED_TEST(SettingsContract, GettersGiveTheDefaultForMissingKeysAndOtherTypes) {
    auto s = this->Make();
    EXPECT_EQ(s->GetInt("SERVER"), 0);
    EXPECT_EQ(s->GetInt("SERVER", 7), 7);
    EXPECT_EQ(s->GetString("Macc", "none"), "none");
    EXPECT_FALSE(s->HasKey("SERVER"));

    s->SetInt("SERVER", 12);
    EXPECT_TRUE(s->HasKey("SERVER"));
    EXPECT_EQ(s->GetInt("SERVER", 7), 12);
    EXPECT_EQ(s->GetFloat("SERVER", 1.5f), 1.5f) << "an int key read as a float";
    EXPECT_EQ(s->GetString("SERVER", "d"), "d") << "an int key read as a text";

    // A key holds one type: setting another type replaces the value.
    s->SetString("SERVER", "3");
    EXPECT_EQ(s->GetInt("SERVER", -1), -1);
    EXPECT_EQ(s->GetString("SERVER"), "3");
}

TYPED_TEST(SettingsContract, DeleteKeyAndDeleteAll) {
    auto s = this->Make();
    s->SetInt("a", 1);
    s->SetFloat("b", 2.5f);
    s->SetString("c", "三");
    s->DeleteKey("a");
    s->DeleteKey("missing");
    EXPECT_FALSE(s->HasKey("a"));
    EXPECT_EQ(s->GetFloat("b"), 2.5f);
    s->DeleteAll();
    EXPECT_FALSE(s->HasKey("b"));
    EXPECT_FALSE(s->HasKey("c"));
    EXPECT_TRUE(s->Save());
}

TEST(FileSettings, ValuesSurviveARestart) {
    TempFolder dir;
    const std::string path = dir / "settings.json";
    {
        FileSettings s(path);
        s.SetInt("SERVER", 57);
        s.SetInt("min", std::numeric_limits<std::int32_t>::min());
        s.SetFloat("volume", 0.1f);  // not exact in binary: must round-trip bit for bit
        s.SetFloat("inf", std::numeric_limits<float>::infinity());
        s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        s.SetString("deviceUniqueIdentifier", "ab\"c\\d\n\xE4\xBB\x99");
        s.SetString("empty", "");
        s.SetInt("gone", 1);
        s.DeleteKey("gone");
        EXPECT_TRUE(s.LoadError().empty());
        // No Save(): every change is written at once, so a quit without saving keeps it.
    }
    FileSettings again(path);
    EXPECT_TRUE(again.LoadError().empty()) << again.LoadError();
    EXPECT_EQ(again.GetInt("SERVER"), 57);
    EXPECT_EQ(again.GetInt("min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(again.GetFloat("volume"), 0.1f);
    EXPECT_EQ(again.GetFloat("inf"), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(again.GetFloat("nan")));
    EXPECT_EQ(again.GetString("deviceUniqueIdentifier"), "ab\"c\\d\n\xE4\xBB\x99");
    EXPECT_TRUE(again.HasKey("empty"));
    EXPECT_FALSE(again.HasKey("gone"));
    EXPECT_EQ(again.GetFloat("SERVER", -2.0f), -2.0f) << "types survive the restart too";
}

TEST(FileSettings, ACrashDuringAWriteLeavesTheOldFileReadable) {
    TempFolder dir;
    const std::string path = dir / "settings.json";
    DiskFiles files;
    {
        FileSettings s(path, &files);
        s.SetInt("SERVER", 3);
        s.SetString("Macc", "kept");
    }
    for (WriteStep step : {WriteStep::Open, WriteStep::Write, WriteStep::Sync, WriteStep::Rename}) {
        SCOPED_TRACE(WriteStepName(step));
        {
            FileSettings s(path, &files);
            files.SetFaultHook(DiskFiles::FaultAt(step, DiskFiles::Fault::Crash));
            LogCapture log;
            s.SetInt("SERVER", 99);  // the process "dies" while this is written
            EXPECT_TRUE(log.Contains(LogLevel::Error, "settings not stored"));
            EXPECT_TRUE(s.Dirty());
            // Drop the instance as a killed process would: no retry on the way out.
            files.SetFaultHook(
                [](WriteStep, const std::string&) { return DiskFiles::Fault::Crash; });
        }
        files.SetFaultHook(nullptr);
        FileSettings restarted(path, &files);
        EXPECT_TRUE(restarted.LoadError().empty()) << restarted.LoadError();
        EXPECT_EQ(restarted.GetInt("SERVER"), 3);
        EXPECT_EQ(restarted.GetString("Macc"), "kept");
    }
}

TEST(FileSettings, AFailedWriteIsRetriedBySave) {
    TempFolder dir;
    const std::string path = dir / "settings.json";
    DiskFiles files;
    FileSettings s(path, &files);
    files.SetFaultHook(DiskFiles::FaultAt(WriteStep::Write, DiskFiles::Fault::Fail));
    {
        LogCapture log;
        s.SetString("NoShowNotice", "1");
        EXPECT_TRUE(log.Contains(LogLevel::Error, "short write"));
    }
    EXPECT_EQ(s.GetString("NoShowNotice"), "1") << "the value stays in memory";
    std::string error;
    EXPECT_FALSE(s.Save(&error));
    EXPECT_NE(error.find("write failed"), std::string::npos) << error;
    files.SetFaultHook(nullptr);
    EXPECT_TRUE(s.Save(&error)) << error;
    EXPECT_FALSE(s.Dirty());
    EXPECT_EQ(FileSettings(path, &files).GetString("NoShowNotice"), "1");
}

TEST(FileSettings, UnchangedValuesAreNotRewritten) {
    TempFolder dir;
    DiskFiles files;
    int writes = 0;
    int copies = 0;  // of the last good write, one with each write
    files.SetFaultHook([&](WriteStep step, const std::string& path) {
        if (step == WriteStep::Open)
            ++(path.find(".last-good") == std::string::npos ? writes : copies);
        return DiskFiles::Fault::None;
    });
    FileSettings s(dir / "settings.json", &files);
    s.SetInt("AddALLCount", 5);
    s.SetInt("AddALLCount", 5);
    s.DeleteKey("absent");
    EXPECT_EQ(writes, 1);
    s.DeleteAll();
    s.DeleteAll();
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(copies, 2);
}

// A corrupt file is reported, kept for inspection under another name, and the game
// goes on with empty settings; the next write must not destroy the kept copy.
TEST(FileSettings, ACorruptFileIsReportedAndSetAside) {
    struct Case {
        const char* name;
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"torn JSON", "{\"format\":1,\"int\":{\"SERVER\":3", "parse error at line 1, column 30"},
        {"not an object", "[1,2]", "the top level is not an object"},
        {"empty file", "", "parse error"},
        {"int out of range", "{\"format\":1,\"int\":{\"SERVER\":4294967296}}",
         "\"int\".\"SERVER\": out of the 32-bit range: 4294967296"},
        {"text where an int belongs", "{\"format\":1,\"int\":{\"SERVER\":\"3\"}}",
         "\"int\".\"SERVER\": not an integer: \"3\""},
        {"key under two types", "{\"format\":1,\"int\":{\"k\":1},\"string\":{\"k\":\"1\"}}",
         "\"string\".\"k\": key is stored under two types"},
        {"unknown format", "{\"format\":7}", "field \"format\": unknown format 7"},
        {"unknown section", "{\"format\":1,\"long\":{}}", "unknown section \"long\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string path = dir / "settings.json";
        TempFolder::WriteFile(path, c.text);
        LogCapture log;
        FileSettings s(path);
        EXPECT_NE(s.LoadError().find("settings file " + path + " is corrupt"), std::string::npos)
            << s.LoadError();
        EXPECT_NE(s.LoadError().find(c.reason), std::string::npos) << s.LoadError();
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.reason)) << log.Text();
        EXPECT_EQ(s.SetAsidePath(), path + ".corrupt");
        EXPECT_EQ(TempFolder::ReadFile(path + ".corrupt"), c.text);
        EXPECT_FALSE(s.HasKey("SERVER"));

        s.SetInt("SERVER", 1);
        EXPECT_EQ(TempFolder::ReadFile(path + ".corrupt"), c.text);
        EXPECT_EQ(FileSettings(path).GetInt("SERVER"), 1);
    }
}

// A file damaged after good writes gives back what the last of them held: the area and
// the device's identity (as the app's platform computes it, from the machine and the
// data folder), so the game logs in to the same account. The damaged file is kept.
TEST(FileSettings, ADamagedFileIsReplacedByTheLastGoodCopy) {
    TempFolder dir;
    const std::string path = dir / "settings.json";
    std::string id;
    {
        FileSettings first(path);
        id = DeviceIdentifier(first, dir.Path());
        first.SetInt("SERVER", 2);
        first.SetString("UpdateGang5", "x");
    }
    TempFolder::WriteFile(path, "{\"format\":1,\"int\":{\"SERV");
    LogCapture log;
    FileSettings again(path);
    EXPECT_NE(again.LoadError().find("last good copy"), std::string::npos) << again.LoadError();
    EXPECT_EQ(TempFolder::ReadFile(path + ".corrupt"), "{\"format\":1,\"int\":{\"SERV");
    EXPECT_EQ(again.GetInt("SERVER"), 2);
    EXPECT_EQ(again.GetString("UpdateGang5"), "x");
    EXPECT_EQ(again.GetString(kDeviceIdSetting), id);
    EXPECT_EQ(DeviceIdentifier(again, dir.Path()), id);
    // The file itself is whole again.
    EXPECT_EQ(FileSettings(path).GetInt("SERVER"), 2);

    // Both damaged: the identity is computed again, the same for the same machine and
    // folder; only the area is lost.
    TempFolder::WriteFile(path, "garbage");
    TempFolder::WriteFile(path + ".last-good", "garbage too");
    FileSettings lost(path);
    EXPECT_NE(lost.LoadError().find("starting with empty settings"), std::string::npos)
        << lost.LoadError();
    EXPECT_EQ(DeviceIdentifier(lost, dir.Path()), id);
}

TEST(FileSettings, ASecondCorruptFileDoesNotReplaceTheFirst) {
    TempFolder dir;
    const std::string path = dir / "settings.json";
    LogCapture log;
    TempFolder::WriteFile(path, "first{");
    { FileSettings s(path); }
    TempFolder::WriteFile(path, "second{");
    FileSettings s(path);
    EXPECT_EQ(s.SetAsidePath(), path + ".corrupt.2");
    EXPECT_EQ(TempFolder::ReadFile(path + ".corrupt"), "first{");
    EXPECT_EQ(TempFolder::ReadFile(path + ".corrupt.2"), "second{");
}

TEST(FileSettings, AFileThatCannotBeKeptAsideIsNeverOverwritten) {
    TempFolder dir;
    const std::string path = dir / "settings.json";
    TempFolder::WriteFile(path, "garbage");
    // Files whose rename always fails: the corrupt file stays where it is.
    struct NoMove : DiskFiles {
        bool Move(const std::string&, const std::string&, std::string* error) override {
            if (error) *error = "read-only folder";
            return false;
        }
    } files;
    LogCapture log;
    FileSettings s(path, &files);
    EXPECT_NE(s.LoadError().find("could not be kept aside (read-only folder)"), std::string::npos)
        << s.LoadError();
    s.SetInt("SERVER", 2);
    EXPECT_EQ(TempFolder::ReadFile(path), "garbage");
    std::string error;
    EXPECT_FALSE(s.Save(&error));
    EXPECT_NE(error.find("not written"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
