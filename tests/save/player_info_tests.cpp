/*
 * Drives the save object through real files in a folder and checks what ends up on disk, in its
 * three cached strings (role, equipment, bag) and in the ok, error and notice of each result. A
 * typical test sets a path, saves or writes a file by hand, then reads it back and compares
 * through ExpectCached. A save goes to a temporary file that is renamed over the old one, and a
 * fault hook on the file layer stops it at a chosen step to show what survives. Saving needs a
 * path first, from GetFilepath, SetPath or ReadGame(true).
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "data/save/player_info.hpp"
#include "engine/services/files.hpp"
#include "tests/save/save_test_support.hpp"
#include "tests/support/damaged_save_files.hpp"

namespace fs = std::filesystem;
using engine::DiskFiles;
using engine::TempPathFor;
using engine::WriteStep;
using savetest::ReadFile;
using savetest::WriteFile;

namespace {

// The tests reach the save object, its settings, its file layer and the folder through the base
// fixture; only the comparison of the cached strings is added here.
class PlayerInfoTest : public savetest::SaveFolderTest {
protected:
    // Compares all three strings at once, so a test that changes one also proves the other two did
    // not move. A failure does not stop the test.
    void ExpectCached(const std::string& pler, const std::string& equient, const std::string& bg) {
        EXPECT_EQ(save.player, pler);
        EXPECT_EQ(save.equipment, equient);
        EXPECT_EQ(save.bag, bg);
    }
};

TEST_F(PlayerInfoTest, FirstSaveCreatesTheFileWithItsTree) {
    // GetFilepath does more than return the path: it also makes it the target of the SaveGame
    // below.
    ASSERT_EQ(save.GetFilepath("data2.xml"), SavePath().string());
    ASSERT_FALSE(fs::exists(SavePath()));
    const data::SaveFileResult saved = save.SaveGame("ROLE", "EQUIP", "ITEMS");
    ASSERT_TRUE(saved.ok) << saved.error;

    // Parsed here directly and not through ReadGame, so a layout mistake shared by the writer and
    // the reader cannot hide.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(SavePath().c_str()));
    const pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "PLAYER");
    const pugi::xml_node messages = root.first_child();
    EXPECT_STREQ(messages.name(), "messages");
    EXPECT_STREQ(messages.attribute("id").value(), "1");
    // One save makes exactly one messages element.
    EXPECT_FALSE(messages.next_sibling());
    struct Holder {
        const char* element;
        const char* attribute;
        const char* value;
        const char* text;
    };
    // The order counts, because the loop below walks the siblings one by one: equipment comes
    // first, then the role, then the bag.
    const std::vector<Holder> expected = {
        {"contents", "Equipment", "2", "EQUIP"},
        {"mission", "Player", "1", "ROLE"},
        {"mission", "Bag", "3", "ITEMS"},
    };
    pugi::xml_node holder = messages.first_child();
    for (const Holder& row : expected) {
        ASSERT_TRUE(holder) << row.element;
        EXPECT_STREQ(holder.name(), row.element);
        EXPECT_STREQ(holder.attribute(row.attribute).value(), row.value) << row.element;
        EXPECT_STREQ(holder.child_value(), row.text) << row.element;
        holder = holder.next_sibling();
    }
    // After three steps the walk must have run out, which rules out a fourth holder.
    EXPECT_FALSE(holder);
    // Saving never touches the cached strings.
    ExpectCached("", "", "");
    // The rename moved the temporary file to the save's name, so nothing is left under the
    // temporary one.
    EXPECT_FALSE(fs::exists(TempPathFor(SavePath().string())));
}

TEST_F(PlayerInfoTest, ReadGameReadsBackWhatSaveGameWrote) {
    save.GetFilepath("data2.xml");
    ASSERT_TRUE(save.SaveGame("r1", "e1", "b1").ok);
    ASSERT_TRUE(save.SaveGame("r2", "e2", "b2").ok);  // rewrites the existing file
    // The argument true makes the read go back to data2.xml whatever path was set last; false
    // reads the current path.
    const data::SaveFileResult read = save.ReadGame(true);
    ASSERT_TRUE(read.ok) << read.error;
    ExpectCached("r2", "e2", "b2");
}

TEST_F(PlayerInfoTest, ReadGameWithoutAFileKeepsTheCachedStrings) {
    save.player = "cloud role";
    save.equipment = "cloud equipment";
    save.bag = "cloud bag";
    // A missing file is the normal state of a new player, so it gives ok with a notice, not an
    // error, and strings that came from elsewhere stay in place.
    const data::SaveFileResult read = save.ReadGame(true);
    EXPECT_TRUE(read.ok) << read.error;
    EXPECT_NE(read.notice.find("no save file"), std::string::npos) << read.notice;
    ExpectCached("cloud role", "cloud equipment", "cloud bag");
}

// The reader goes by attributes alone and lets a later holder win; the writer fills
// every holder it finds and keeps the rest of the document.
TEST_F(PlayerInfoTest, HoldersAreFoundByAttributeInEveryElementWithIdOne) {
    // Element names differ from those the writer creates, since only the attributes count.
    // Elements a and c have id 1 and are used, b has id 2 and is skipped. The role appears in both
    // a and c, so "second role" wins; the bag appears only in a, so "first bag" is read.
    WriteFile(SavePath(),
              "<?xml version=\"1.0\"?>\n<PLAYER>\n"
              "  <a id=\"1\"><x Player=\"1\">first role</x><y Bag=\"3\">first bag</y></a>\n"
              "  <b id=\"2\"><x Player=\"1\">not read</x></b>\n"
              "  <c id=\"1\"><note>kept</note><z Equipment=\"2\">equip</z><x Player=\"1\">second "
              "role</x></c>\n"
              "</PLAYER>\n");
    save.bag = "untouched?";
    ASSERT_TRUE(save.ReadGame(true).ok);
    ExpectCached("second role", "equip", "first bag");

    // The role goes into both holders with Player="1". If only one were filled, the later one
    // could still hold the old role and win at the next read.
    ASSERT_TRUE(save.SaveGame("R", "E", "B").ok);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(SavePath().c_str()));
    const pugi::xml_node root = doc.child("PLAYER");
    EXPECT_STREQ(root.child("a").child_value("x"), "R");
    EXPECT_STREQ(root.child("a").child_value("y"), "B");
    EXPECT_STREQ(root.child("b").child_value("x"), "not read");
    EXPECT_STREQ(root.child("c").child_value("x"), "R");
    EXPECT_STREQ(root.child("c").child_value("z"), "E");
    EXPECT_STREQ(root.child("c").child_value("note"), "kept");
}

TEST_F(PlayerInfoTest, AHolderMissingFromTheFileLeavesItsCachedString) {
    WriteFile(
        SavePath(),
        "<PLAYER><messages id=\"1\"><mission Player=\"1\">role</mission></messages></PLAYER>");
    // The bag is left at its initial empty string, while equipment gets a value that would show if
    // the read cleared it. The file does hold a role; without one the read would fail.
    save.equipment = "old equipment";
    ASSERT_TRUE(save.ReadGame(true).ok);
    ExpectCached("role", "old equipment", "");
}

TEST_F(PlayerInfoTest, AnOldCopyInTheSettingsIsDropped) {
    struct Row {
        const char* name;
        const char* stored;  // nullptr: key missing
        bool dropped;
    };
    // The limit is more than three characters, not bytes: "修仙者" takes nine bytes and is kept,
    // "abcd" takes four and is dropped. The marker "99" is itself short enough to count as already
    // emptied.
    const std::vector<Row> rows = {
        {"missing", nullptr, false},
        {"already emptied", "99", false},
        {"three characters", "abc", false},
        {"three Chinese characters (nine bytes)", "修仙者", false},
        {"four characters", "abcd", true},
        {"an old save", "H4sIAAAAAAAAA0sEAEO+t+gBAAAA", true},
    };
    for (const Row& row : rows) {
        // Rows share one settings object, so marks left by a dropped row must go before the next
        // one.
        settings.strings.clear();
        // The null check is needed because a std::string cannot be made from a null pointer.
        if (row.stored != nullptr) settings.strings["PlayerInformation"] = row.stored;
        save.player = "p";
        save.equipment = "e";
        save.bag = "b";
        ASSERT_TRUE(save.ReadGame(true).ok) << row.name;  // no file: only the settings step acts
        if (row.dropped) {
            ExpectCached("", "", "");
            // Dropping marks all three keys, although only PlayerInformation was stored.
            for (const char* key : {"PlayerInformation", "equipmentList", "itemList"}) {
                EXPECT_EQ(settings.strings[key], "99") << row.name << " " << key;
            }
        } else {
            ExpectCached("p", "e", "b");
            // Looked up with count because operator[] would create the key it is asking about.
            EXPECT_EQ(settings.strings.count("equipmentList"), 0u) << row.name;
        }
    }
}

TEST_F(PlayerInfoTest, ADamagedFileIsReportedAndLeftByteForByte) {
    struct Row {
        const char* name;
        std::string content;
        const char* reason;
    };
    // The first three rows fail in the parser. The last is well-formed and is refused only for the
    // name of its root, so both checks are reached.
    const std::vector<Row> rows = {
        {"empty file", "", "not well-formed XML"},
        {"cut off mid-write", "<PLAYER><messages id=\"1\"><mission Player=\"1\">H4sIAAAA",
         "not well-formed XML"},
        {"not XML", "\x1F\x8B\x08garbage", "not well-formed XML"},
        {"another root",
         "<SAVE><messages id=\"1\"><mission Player=\"1\">x</mission></messages></SAVE>",
         "no root element \"PLAYER\""},
    };
    for (const Row& row : rows) {
        WriteFile(SavePath(), row.content);
        // Set anew for each row, so a string lost in one row cannot be mistaken for a loss in the
        // next.
        save.player = "kept role";
        save.equipment = "kept equipment";
        save.bag = "kept bag";
        const data::SaveFileResult read = save.ReadGame(true);
        EXPECT_FALSE(read.ok) << row.name;
        EXPECT_NE(read.error.find(row.reason), std::string::npos) << row.name << ": " << read.error;
        // The message must also name the file, so that a player or maintainer can find it.
        EXPECT_NE(read.error.find(SavePath().string()), std::string::npos)
            << row.name << ": " << read.error;
        ExpectCached("kept role", "kept equipment", "kept bag");
        // A failed read must not repair or truncate anything; the damaged bytes may be all that is
        // left of the save.
        EXPECT_EQ(ReadFile(SavePath()), row.content) << row.name;
        EXPECT_EQ(fs::directory_iterator(folder)->path(), SavePath())
            << row.name << ": nothing else written";
    }
}

// A damaged file would otherwise swallow every later save of the session.
TEST_F(PlayerInfoTest, SavingOverADamagedFileKeepsItAside) {
    save.GetFilepath("data2.xml");
    const std::string first = "<PLAYER><messages id=\"1\"><mission Player=\"1\">cut";
    // This one parses and has the right root, but its only messages element has id 2, so there is
    // nowhere to put the strings. It is treated as damage just like the cut-off file.
    const std::string second = "<PLAYER><messages id=\"2\"/></PLAYER>";  // no holders
    WriteFile(SavePath(), first);
    const data::SaveFileResult saved = save.SaveGame("R", "E", "B");
    ASSERT_TRUE(saved.ok) << saved.error;
    // The save succeeds, so the moved file is reported in the notice and not in the error.
    EXPECT_NE(saved.notice.find("data2.xml.corrupt"), std::string::npos) << saved.notice;
    EXPECT_EQ(ReadFile(folder / "data2.xml.corrupt"), first);
    // After the damaged file was set aside, a fresh document took its place, and it must read back
    // normally.
    ASSERT_TRUE(save.ReadGame(false).ok);
    ExpectCached("R", "E", "B");

    WriteFile(SavePath(), second);
    const data::SaveFileResult again = save.SaveGame("R2", "E2", "B2");
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_NE(again.notice.find("no holder with Player=\"1\" Equipment=\"2\" Bag=\"3\""),
              std::string::npos)
        << again.notice;
    // The second damaged file takes the suffix .corrupt.1, because .corrupt already holds the
    // first one.
    EXPECT_EQ(ReadFile(folder / "data2.xml.corrupt"), first);
    EXPECT_EQ(ReadFile(folder / "data2.xml.corrupt.1"), second);
    ASSERT_TRUE(save.ReadGame(false).ok);
    ExpectCached("R2", "E2", "B2");
}

// Copies set aside earlier are never replaced, however many there are: the next free
// number is taken.
TEST_F(PlayerInfoTest, ASetAsideCopyNeverReplacesAnEarlierOne) {
    save.GetFilepath("data2.xml");
    const std::string base = SavePath().string() + ".corrupt";
    // The first copy has no number: 0 gives ".corrupt", 1 gives ".corrupt.1".
    const auto copyName = [&](int n) { return n == 0 ? base : base + "." + std::to_string(n); };
    constexpr int kTaken = 1000;  // ".corrupt" and ".corrupt.1" up to ".corrupt.999"
    for (int n = 0; n < kTaken; ++n) WriteFile(copyName(n), "copy " + std::to_string(n));
    const std::string damaged = "<PLAYER><messages id=\"1\"><mission Bag=\"3\">cut";
    WriteFile(SavePath(), damaged);

    const data::SaveFileResult saved = save.SaveGame("R", "E", "B");
    ASSERT_TRUE(saved.ok) << saved.error;
    // With 0 to 999 taken, the first free name is ".corrupt.1000"; a search that gave up at three
    // digits would fail here.
    EXPECT_NE(saved.notice.find(copyName(kTaken)), std::string::npos) << saved.notice;
    EXPECT_EQ(ReadFile(copyName(kTaken)), damaged);
    for (int n = 0; n < kTaken; ++n) {
        // Stops at the first copy that changed instead of reporting up to a thousand of them.
        ASSERT_EQ(ReadFile(copyName(n)), "copy " + std::to_string(n)) << copyName(n);
    }
    ASSERT_TRUE(save.ReadGame(false).ok);
    ExpectCached("R", "E", "B");
}

// Setting a damaged file aside takes two writes; whichever fails (or dies), the save's
// name still holds the damaged file, byte for byte, and the failure is reported.
TEST_F(PlayerInfoTest, AFailureWhileSettingADamagedFileAsideKeepsIt) {
    save.GetFilepath("data2.xml");
    const std::string aside = SavePath().string() + ".corrupt";
    struct Row {
        const char* name;
        std::string faultedPath;
        WriteStep step;
        DiskFiles::Fault fault;
        const char* reason;
        bool copyKept;
    };
    // The copy is written before the new save. A fault on the copy therefore leaves no copy, while
    // a fault on the new save comes when the copy is complete, so it stays beside the damaged
    // file.
    const std::vector<Row> rows = {
        {"the copy cannot be written", aside, WriteStep::Write, DiskFiles::Fault::Fail,
         "cannot set it aside", false},
        {"the new save cannot be written", SavePath().string(), WriteStep::Write,
         DiskFiles::Fault::Fail, "keeps the damaged file", true},
        {"a crash before the new save is renamed", SavePath().string(), WriteStep::Rename,
         DiskFiles::Fault::Crash, "simulated crash before rename", true},
    };
    const std::string damaged = "<PLAYER><messages id=\"1\"><mission Player=\"1\">cut";
    for (const Row& row : rows) {
        // The later rows leave a copy behind. It must go, or the next row would find the name
        // taken and its copy would land under another number.
        fs::remove(aside);
        WriteFile(SavePath(), damaged);
        // Both the path and the step must match, so a fault meant for the new save lets the copy's
        // own write and rename pass. The hook is given the final name, not that of the temporary
        // file.
        files.SetFaultHook([&row](WriteStep step, const std::string& path) {
            return path == row.faultedPath && step == row.step ? row.fault : DiskFiles::Fault::None;
        });
        const data::SaveFileResult saved = save.SaveGame("R", "E", "B");
        // Cleared within the iteration because the hook refers to row, which ends with it.
        files.SetFaultHook(nullptr);
        EXPECT_FALSE(saved.ok) << row.name;
        // The error carries two reasons: why the old file was unusable, checked here, and which
        // step failed, checked next.
        EXPECT_NE(saved.error.find("not well-formed XML"), std::string::npos)
            << row.name << ": " << saved.error;
        EXPECT_NE(saved.error.find(row.reason), std::string::npos)
            << row.name << ": " << saved.error;
        EXPECT_EQ(ReadFile(SavePath()), damaged) << row.name;
        EXPECT_EQ(fs::exists(aside), row.copyKept) << row.name;
        if (row.copyKept) {
            EXPECT_EQ(ReadFile(aside), damaged) << row.name;
        }
    }
}

// The process dies after the new save reached the temporary file and before the
// rename: the previous save must still be what the next start reads.
TEST_F(PlayerInfoTest, ACrashBeforeTheRenameLeavesThePreviousSave) {
    save.GetFilepath("data2.xml");
    ASSERT_TRUE(save.SaveGame("old role", "old equipment", "old bag").ok);
    // Kept as raw bytes, since the old save must survive unchanged and not merely hold the same
    // strings.
    const std::string before = ReadFile(SavePath());

    // A dead process cleans nothing up: the temporary file stays.
    files.SetFaultHook(DiskFiles::FaultAt(WriteStep::Rename, DiskFiles::Fault::Crash));
    const data::SaveFileResult saved = save.SaveGame("new role", "new equipment", "new bag");
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find("keeps the previous save"), std::string::npos) << saved.error;
    EXPECT_NE(saved.error.find("simulated crash before rename"), std::string::npos) << saved.error;
    EXPECT_EQ(ReadFile(SavePath()), before);
    // The new text did reach the temporary file, which proves the crash came after the write and
    // just before the rename.
    const fs::path temp = TempPathFor(SavePath().string());
    ASSERT_TRUE(fs::exists(temp));
    EXPECT_NE(ReadFile(temp).find("new role"), std::string::npos);

    // Next start: the stale temporary file is ignored, and the next save replaces it.
    files.SetFaultHook(nullptr);
    ASSERT_TRUE(save.ReadGame(true).ok);
    ExpectCached("old role", "old equipment", "old bag");
    // The new save reuses the same temporary name and its rename takes the file away, so a
    // leftover never needs separate cleaning.
    ASSERT_TRUE(save.SaveGame("newer role", "e", "b").ok);
    EXPECT_FALSE(fs::exists(temp));
    ASSERT_TRUE(save.ReadGame(true).ok);
    ExpectCached("newer role", "e", "b");
}

TEST_F(PlayerInfoTest, AFullDiskIsReportedAndLeavesThePreviousSave) {
    save.GetFilepath("data2.xml");
    ASSERT_TRUE(save.SaveGame("old role", "old equipment", "old bag").ok);
    const std::string before = ReadFile(SavePath());
    // The disk fills up half-way: part of the new save reached the temporary file
    // before the write failed.
    std::vector<WriteStep> steps;
    // Records each step the file layer reports, lets those before the write pass, and at the write
    // puts the partial text in place itself before failing. Without that text there would be no
    // partial file to show the cleanup.
    files.SetFaultHook([&steps](WriteStep step, const std::string& path) {
        steps.push_back(step);
        if (step != WriteStep::Write) return DiskFiles::Fault::None;
        savetest::WriteFile(TempPathFor(path), "<PLAYER><messages id=\"1\"><mission Pl");
        return DiskFiles::Fault::Fail;
    });
    const data::SaveFileResult saved = save.SaveGame("new role", "new equipment", "new bag");
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find("keeps the previous save"), std::string::npos) << saved.error;
    EXPECT_NE(saved.error.find("write failed: short write"), std::string::npos) << saved.error;
    // The list ends at Write. A Rename after it would have put the half-written file over the good
    // save.
    EXPECT_EQ(steps, (std::vector<WriteStep>{WriteStep::Open, WriteStep::Write}))
        << "nothing is renamed after a failed write";
    EXPECT_EQ(ReadFile(SavePath()), before);
    // Unlike after a crash, the process is still running here and removes its own temporary file.
    EXPECT_FALSE(fs::exists(TempPathFor(SavePath().string()))) << "the partial file is cleaned up";
}

TEST_F(PlayerInfoTest, AFolderThatCannotBeWrittenIsReported) {
    // SetPath takes the path as it is, and saving does not create the missing folder, so opening
    // the file fails and the system's own text is passed on.
    save.SetPath((folder / "missing-folder" / "data2.xml").string());
    const data::SaveFileResult saved = save.SaveGame("r", "e", "b");
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find("open failed"), std::string::npos) << saved.error;
    EXPECT_NE(saved.error.find("No such file or directory"), std::string::npos) << saved.error;
}

TEST_F(PlayerInfoTest, NothingIsWrittenBeforeAPathIsSet) {
    const data::SaveFileResult saved = save.SaveGame("r", "e", "b");
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find("no save path"), std::string::npos) << saved.error;
    // Refused before any file is opened: not even a temporary one appears in the folder.
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(PlayerInfoTest, NoDataFolderMeansNoPathNotTheRootFolder) {
    // With an empty folder, joining it to the file name could give "/data2.xml", a file in the
    // root of the disk. An empty path must come back instead, and the error differs from the one
    // for a path never set.
    save.Configure("", &settings, &files);
    EXPECT_EQ(save.GetFilepath("data2.xml"), "");
    const data::SaveFileResult saved = save.SaveGame("r", "e", "b");
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find("no data folder"), std::string::npos) << saved.error;
    // Having no data folder is an error even for reading, whereas a missing file inside a known
    // folder is not.
    EXPECT_FALSE(save.ReadGame(true).ok);
}

// Files of the older build carry a byte-order mark, a declaration and CRLF line ends.
TEST_F(PlayerInfoTest, ReadsAFileWithMarkAndDeclaration) {
    WriteFile(
        SavePath(),
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<PLAYER>\r\n  <messages "
        "id=\"1\">\r\n"
        "    <contents Equipment=\"2\">E</contents>\r\n    <mission Player=\"1\">R</mission>\r\n"
        "    <mission Bag=\"3\">B</mission>\r\n  </messages>\r\n</PLAYER>");
    // No GetFilepath comes before this: ReadGame(true) sets the path itself, and the SaveGame
    // below relies on it.
    ASSERT_TRUE(save.ReadGame(true).ok);
    ExpectCached("R", "E", "B");
    // Saves into the parsed older file, so the mark and the line ends must not get in the way of
    // the rewrite either.
    ASSERT_TRUE(save.SaveGame("R2", "E2", "B2").ok);
    ASSERT_TRUE(save.ReadGame(true).ok);
    ExpectCached("R2", "E2", "B2");
}

TEST_F(PlayerInfoTest, DeleteEmptiesTheSaveAndTheArea) {
    save.GetFilepath("data2.xml");
    ASSERT_TRUE(save.SaveGame("role", "equipment", "bag").ok);
    // Any number but 0 will do, so that the reset shows.
    settings.ints["SERVER"] = 12;
    ASSERT_TRUE(save.Delete().ok);
    // The emptied strings are a single space each, not empty strings.
    ExpectCached(" ", " ", " ");
    EXPECT_EQ(settings.ints["SERVER"], 0);
    // An emptied save is no file: the next start is a new player's, not a damaged save.
    EXPECT_FALSE(fs::exists(SavePath()));
    // Clears the cached state first, so the read below starts as a newly started game would.
    save.Reset();
    const data::SaveFileResult read = save.ReadGame(true);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_NE(read.notice.find("no save file"), std::string::npos) << read.notice;
}

// A file that exists but yields no role is damage, whatever the level it is found at:
// the read fails naming the file, the cached strings stay, nothing is written.
TEST_F(PlayerInfoTest, EveryFileWithoutARoleIsAnErrorAndKeepsTheStrings) {
    save.GetFilepath("data2.xml");
    ASSERT_TRUE(save.SaveGame("H4sIAArole", "H4sIAAequipment", "H4sIAAbag").ok);
    const std::string good = ReadFile(SavePath());
    // Each variant is derived from a good save, so the damage is the only difference from a file
    // that reads well.
    for (const testsupport::DamagedSaveFile& row : testsupport::DamagedSaveFiles(good)) {
        WriteFile(SavePath(), row.content);
        save.player = "kept role";
        save.equipment = "kept equipment";
        save.bag = "kept bag";
        const data::SaveFileResult read = save.ReadGame(true);
        EXPECT_FALSE(read.ok) << row.name;
        EXPECT_NE(read.error.find(SavePath().string()), std::string::npos)
            << row.name << ": " << read.error;
        ExpectCached("kept role", "kept equipment", "kept bag");
        EXPECT_EQ(ReadFile(SavePath()), row.content) << row.name;
        EXPECT_EQ(fs::directory_iterator(folder)->path(), SavePath())
            << row.name << ": nothing else written";
        // The outcome is this start's: asking again answers the same without a read.
        fs::remove(SavePath());
        // The file is gone now, and a fresh read would succeed with a notice. That ReadOnce still
        // fails proves it repeats the remembered outcome of the ReadGame above.
        EXPECT_FALSE(save.ReadOnce().ok) << row.name;
        // BeginStart forgets that outcome, so the same call now looks at the disk, finds no file
        // and succeeds.
        save.BeginStart();
        EXPECT_TRUE(save.ReadOnce().ok) << row.name << ": a new start reads again";
        save.BeginStart();
    }
}

TEST_F(PlayerInfoTest, StringsFromTheCloudStandInForADamagedFile) {
    save.GetFilepath("data2.xml");
    WriteFile(SavePath(), "<PLAYER><messages id=\"1\" /></PLAYER>");
    ASSERT_FALSE(save.ReadOnce().ok);
    // Adopt replaces the strings and also the remembered failure, so ReadOnce now succeeds without
    // another read. The damaged file stays as it was until a save deals with it.
    save.Adopt("cloud role", "cloud equipment", "cloud bag");
    EXPECT_TRUE(save.ReadOnce().ok);
    ExpectCached("cloud role", "cloud equipment", "cloud bag");
    EXPECT_EQ(ReadFile(SavePath()), "<PLAYER><messages id=\"1\" /></PLAYER>");
}

TEST_F(PlayerInfoTest, GetFilepathRedirectsLaterReadsAndSaves) {
    save.GetFilepath("data2.xml");
    ASSERT_TRUE(save.SaveGame("main", "main", "main").ok);
    const std::string main = ReadFile(SavePath());
    // The second call moves the target for reads and saves alike; the comparison below shows that
    // data2.xml is no longer written.
    EXPECT_EQ(save.GetFilepath("other.xml"), (folder / "other.xml").string());
    ASSERT_TRUE(save.SaveGame("other", "other", "other").ok);
    EXPECT_EQ(ReadFile(SavePath()), main);
    // With false the read stays on other.xml.
    ASSERT_TRUE(save.ReadGame(false).ok);
    ExpectCached("other", "other", "other");
    ASSERT_TRUE(save.ReadGame(true).ok);  // back to data2.xml
    ExpectCached("main", "main", "main");
}

TEST_F(PlayerInfoTest, DeletePathRemovesTheFile) {
    save.GetFilepath("data2.xml");
    ASSERT_TRUE(save.SaveGame("r", "e", "b").ok);
    ASSERT_TRUE(save.DeletePath().ok);
    EXPECT_FALSE(fs::exists(SavePath()));
    // Calling it twice is allowed, so callers need not check whether the file exists.
    EXPECT_TRUE(save.DeletePath().ok) << "a missing file counts as deleted";
}

}  // namespace
