// A stored role through start-up: both bags and the attributes come back, an
// unreadable save is never overwritten without the player's consent, and the repairs of
// old saves.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/codec/encryption_code.hpp"
#include "data/config/load_config.hpp"
#include "tests/startup/startup_test_support.hpp"
#include "tests/support/damaged_save_files.hpp"

namespace startuptest {
namespace {

using StoredSaveTest = GameScreenTest;

// The expected attributes are no fixed numbers: the same calculation runs on a copy of the record
// that was written, so a field lost on the way through the save strings shows up as a difference
// after loading.
TEST_F(StoredSaveTest, StoredRoleLoadsWithBothBagsAndTheSameAttributes) {
    core::Player original = StoredRole(120);
    original.art = core::Art::TianShan;
    WriteSave(original, SomePieces(), SomeStacks());

    Open();
    // The attributes the game computes from the record as it was before saving.
    {
        // CalculateBaseAttribute is called on the live role, so a deep copy of the record takes
        // that place for this block, and the result is cloned back into original before the scope
        // ends. The role loaded by Open is read again after the block.
        core::LiveRole::Scope scope(std::make_shared<core::Player>(core::DepthClone(original)));
        core::LiveRole::Get().CalculateBaseAttribute();
        original = core::DepthClone(core::LiveRole::Get());
    }
    // If the calculation left zeros, the comparisons below could pass with nothing computed on
    // either side, so the expected attack has to be positive first.
    ASSERT_GT(original.attack4, 0);
    ASSERT_FALSE(ui().newgame);
    EXPECT_FALSE(Active("StartGame"));
    EXPECT_TRUE(Active("Fight"));
    driver->Seconds(2.5);  // the top bar refresh recomputes the attributes

    const core::Player& p = core::LiveRole::Get();
    EXPECT_EQ(p.nickName, "老玩家");
    EXPECT_EQ(p.level, 120);
    EXPECT_EQ(p.Gold(), 12345);
    EXPECT_EQ(p.yB(), 6789);
    EXPECT_EQ(p.attack4, original.attack4);
    EXPECT_EQ(p.defence4, original.defence4);
    EXPECT_EQ(p.maxHp4, original.maxHp4);
    EXPECT_EQ(p.ce2, original.ce2);
    EXPECT_EQ(p.equipmentlist[2].nickName, "青锋剑");

    ASSERT_NE(services::Services().Live<items::Knapsack>(), nullptr);
    // Both sizes are asserted, not just expected, because the loop below indexes two entries of
    // each list.
    ASSERT_EQ(services::Services().Live<items::Knapsack>()->equipmentList.size(), 2u);
    ASSERT_EQ(services::Services().Live<items::Knapsack>()->itemList.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // Comparing the JSON text covers all the serialised fields of a piece at once, and a
        // failure prints both records. The expected vectors are built afresh on each call, which
        // works because the helpers return fixed data in a fixed order.
        EXPECT_EQ(core::ToJson(services::Services().Live<items::Knapsack>()->equipmentList[i]),
                  core::ToJson(SomePieces()[i]))
            << "piece " << i;
        EXPECT_EQ(core::ToJson(services::Services().Live<items::Knapsack>()->itemList[i]),
                  core::ToJson(SomeStacks()[i]))
            << "stack " << i;
    }
    // The label may hold more than this text, hence find instead of equality. The level is a float
    // in the record but must be shown as 120, without decimals.
    EXPECT_NE(Text("Top/nickname").find("Lv.120 老玩家"), std::string::npos)
        << Text("Top/nickname");
}

// Two pieces and two stacks are written beside the marked role on purpose: with empty bags in the
// file, the checks at the end could not tell a dropped bag from one that never held anything.
TEST_F(StoredSaveTest, RoleMarkedForResetStartsANewGameWithEmptyBags) {
    core::Player role = StoredRole(200);
    role.reset = true;
    WriteSave(role, SomePieces(), SomeStacks());
    Open();
    EXPECT_TRUE(ui().newgame);
    EXPECT_TRUE(Active("StartGame/SureNickname"));
    NameAndEnter("重来一次");
    EXPECT_EQ(core::LiveRole::Get().level, 1);
    // Only the starter sword passed through the bag, and it is worn; the stacks are the
    // offline reward's one-time update gift of a start before 2025-05-01, nothing of the
    // old role.
    EXPECT_TRUE(services::Services().Live<items::Knapsack>()->equipmentList.empty());
    std::vector<std::string> stacks;
    for (const core::Item& it : services::Services().Live<items::Knapsack>()->itemList)
        stacks.push_back(it.nickName);
    // The comparison takes order into account, so a leftover 面包 or 汉堡 from the old bag fails it at
    // any position.
    EXPECT_EQ(stacks, (std::vector<std::string>{"签到重置卡", "攻击秘术"}));
}

// --- Unreadable saves --------------------------------------------------------------

struct BrokenRole {
    // Serves twice: as the text printed with a failure and, with its punctuation replaced, as the
    // name of the test case.
    const char* why;
    std::string text;
};

// GoogleTest calls this while it registers the cases, before a fixture is set up, so the rows may
// use only helpers that work without a running game.
std::vector<BrokenRole> BrokenRoles() {
    const std::string good = core::BuildRoleString(StoredRole());
    return {
        {"bad Base64 after the prefix", "H4sIAAAAAAAA!!!!"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"gzip of text that is not JSON", core::EncryptionCode::CompressString("not json {")},
        {"JSON of the wrong kind", core::EncryptionCode::CompressString("{\"level\":\"high\"}")},
        {"not a save string at all", "legacy-text-of-another-format"},
    };
}

// GameScreenTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class BrokenRoleTest : public GameScreenTest, public ::testing::WithParamInterface<BrokenRole> {};

TEST_P(BrokenRoleTest, LeavesTheSaveFileByteForByteAndStartsNothing) {
    const BrokenRole& row = GetParam();
    const core::SaveStrings bags = core::BuildSaveStrings(StoredRole(), SomePieces(), SomeStacks());
    // The bag strings are valid, so the role string alone has to cause the block, and the message
    // is expected to name 角色.
    WriteSave(row.text, bags.equipment, bags.bag);
    const std::string before = ReadFile(SavePath());
    // ReadFile gives an empty string for a missing file. Without this check, a save that was never
    // written would equal itself below and the test would prove nothing.
    ASSERT_FALSE(before.empty());

    Open();
    hub().saveeditor = true;  // cloud saves on, as on a device
    EXPECT_TRUE(ui().storedSaveBlocked) << row.why;
    EXPECT_TRUE(Active("LoadError")) << row.why;
    EXPECT_NE(Text("LoadError/Text").find("存档读取失败"), std::string::npos) << row.why;
    EXPECT_NE(Text("LoadError/Text").find("角色"), std::string::npos)
        << row.why << ": " << Text("LoadError/Text");
    EXPECT_FALSE(Active("StartGame")) << row.why << ": no new game without consent";
    // Find is used because it can answer with a null pointer, while Get returns a reference and so
    // has no way to say that there is no role.
    EXPECT_EQ(core::LiveRole::Find(), nullptr) << row.why;

    // The periodic cloud save (50 s, then every 300 s) and the minute saves pass.
    driver->Seconds(400);
    EXPECT_EQ(ReadFile(SavePath()), before) << row.why;
    EXPECT_TRUE(uploads.empty()) << row.why;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "data2.xml.tmp")) << row.why;
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenRoleTest, ::testing::ValuesIn(BrokenRoles()),
                         [](const ::testing::TestParamInfo<BrokenRole>& info) {
                             std::string name;
                             // GoogleTest accepts letters, digits and underscores in case names,
                             // so "bad Base64 after the prefix" becomes
                             // bad_Base64_after_the_prefix. Names must also be unique: two
                             // descriptions that differ only in punctuation would clash.
                             for (char c : std::string(info.param.why))
                                 name += std::isalnum(c) ? c : '_';
                             return name;
                         });

TEST_F(StoredSaveTest, QuitOnAnUnreadableSaveKeepsIt) {
    WriteSave("H4sIAAAAAAAA!!!!", "", "");
    const std::string before = ReadFile(SavePath());
    Open();
    std::string error;
    ASSERT_TRUE(driver->Click("LoadError/Quit", &error)) << error;
    // The fake service merely records the request and the process goes on, which lets the test run
    // the game further and look for late writes.
    EXPECT_TRUE(quit.Requested());
    // One second more than a minute, so that a minute save falls due within the wait.
    driver->Seconds(61);
    EXPECT_EQ(ReadFile(SavePath()), before);
}

TEST_F(StoredSaveTest, ConsentCopiesTheUnreadableSaveAsideThenStartsANewGame) {
    WriteSave("H4sIAAAAAAAA!!!!", "", "");
    const std::string before = ReadFile(SavePath());
    Open();
    // The label depends on what was lost: with the role unreadable the button offers a fresh
    // start, while a lost bag alone gives 继续游戏.
    EXPECT_EQ(Text("LoadError/NewGame/Text"), "重新开始");
    std::string error;
    ASSERT_TRUE(driver->Click("LoadError/NewGame", &error)) << error;
    EXPECT_FALSE(ui().storedSaveBlocked);
    EXPECT_FALSE(Active("LoadError"));
    // Checked before the new character is named, because entering the game writes data2.xml and
    // from then on the old bytes exist only in this copy.
    EXPECT_EQ(ReadFile(folder.path() / "data2.xml.unreadable"), before);
    EXPECT_TRUE(Active("StartGame/SureNickname"));
    // Start-up ran again; the tables did not load a second time into the same loader.
    EXPECT_EQ(Dialog().find("配置表读取失败"), std::string::npos) << Dialog();
    EXPECT_FALSE(ui().Loadconfig->monster.empty());

    NameAndEnter("新的开始");
    // StoredNow reads the role back from disk and then restores the cached strings, so this look
    // at the file leaves the running game's state as it was.
    auto saved = StoredNow();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->nickName, "新的开始");
    // The copy set aside stays as it was.
    EXPECT_EQ(ReadFile(folder.path() / "data2.xml.unreadable"), before);
}

TEST_F(StoredSaveTest, UnreadableSaveFileItselfIsKeptToo) {
    std::filesystem::create_directories(folder.path());
    {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before they are read back. The XML stops inside open elements, which makes the file
        // itself unreadable, not one string within it.
        std::ofstream(SavePath(), std::ios::binary)
            << "<PLAYER><messages id=\"1\"><mission Player=\"1\">";
    }
    const std::string before = ReadFile(SavePath());
    // The game screen opened without a login in front reads the file itself.
    Open(/*readLikeTheLogin=*/false);
    EXPECT_TRUE(ui().storedSaveBlocked);
    EXPECT_NE(Text("LoadError/Text").find("存档文件"), std::string::npos) << Text("LoadError/Text");
    driver->Seconds(61);
    EXPECT_EQ(ReadFile(SavePath()), before);
}

TEST_F(StoredSaveTest, UnreadableBagKeepsTheSaveUntilConsentThenGoesOnWithTheRole) {
    const core::SaveStrings good =
        core::BuildSaveStrings(StoredRole(150), SomePieces(), SomeStacks());
    // Role and equipment are good. The item text has a complete JSON object before the # and an
    // unclosed one after it.
    WriteSave(good.player, good.equipment,
              core::EncryptionCode::CompressString("{\"id\":1}#{broken"));
    const std::string before = ReadFile(SavePath());
    Open();
    EXPECT_TRUE(ui().storedSaveBlocked);
    EXPECT_NE(Text("LoadError/Text").find("物品背包"), std::string::npos) << Text("LoadError/Text");
    EXPECT_EQ(Text("LoadError/NewGame/Text"), "继续游戏");
    driver->Seconds(61);
    EXPECT_EQ(ReadFile(SavePath()), before);

    std::string error;
    ASSERT_TRUE(driver->Click("LoadError/NewGame", &error)) << error;
    // Consent here means going on, not starting over: the role and both pieces of equipment
    // survive. The item bag comes back empty, so the complete object at the front of the broken
    // text is not salvaged either.
    EXPECT_FALSE(ui().newgame);
    EXPECT_EQ(core::LiveRole::Get().nickName, "老玩家");
    EXPECT_EQ(services::Services().Live<items::Knapsack>()->equipmentList.size(), 2u);
    EXPECT_TRUE(services::Services().Live<items::Knapsack>()->itemList.empty());
    EXPECT_EQ(ReadFile(folder.path() / "data2.xml.unreadable"), before);
    auto saved = StoredNow();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->nickName, "老玩家");
}

// Every kind of damage to the file itself, the game screen opened directly (the offline
// road): it reads the file, finds no role and asks the player; the file stays byte for
// byte and nothing is saved or uploaded until the player starts anew, and then the file
// is set aside before the first save. The login road runs the same rows
// (tests/cloud/damaged_save_test.cpp).
class DamagedFileTest : public GameScreenTest, public ::testing::WithParamInterface<std::size_t> {
protected:
    // The texts of the hub's dialogs still open.
    std::vector<std::string> Dialogs() {
        std::vector<std::string> out;
        // An entry can be a null handle or a node already waiting for destruction; neither counts
        // as open. Dialogs without a text label are passed over too.
        for (const engine::NodeHandle& h : hub().lg) {
            engine::Node* d = h.get();
            if (!d || d->IsDestroyPending()) continue;
            engine::Node* label = d->Find("Image/Text");
            if (auto* text = label ? label->GetComponent<engine::Text>() : nullptr)
                out.push_back(text->text);
        }
        return out;
    }
};

TEST_P(DamagedFileTest, OfflineGameScreenAsksBeforeAnythingReplacesTheFile) {
    // The damaged variants are derived from the bytes of a real save, so a sound one is written
    // first. That is also why the test parameter is an index and not the row itself: the rows need
    // a file that does not exist when the cases are registered.
    WriteSave(StoredRole(), SomePieces(), SomeStacks());
    const std::vector<testsupport::DamagedSaveFile> rows =
        testsupport::DamagedSaveFiles(ReadFile(SavePath()));
    // The index range and the case names come from DamagedSaveFileNames, the contents from
    // DamagedSaveFiles. Both lists must keep the same length and order, or an index would run past
    // the rows or a case would carry the wrong name.
    ASSERT_EQ(rows.size(), testsupport::DamagedSaveFileNames().size());
    const testsupport::DamagedSaveFile& row = rows[GetParam()];
    { std::ofstream(SavePath(), std::ios::binary | std::ios::trunc) << row.content; }
    ASSERT_EQ(ReadFile(SavePath()), row.content);

    // With the default argument Open would read the file first and assert success, and so fail on
    // a damaged file before the screen was even loaded.
    Open(/*readLikeTheLogin=*/false);
    hub().saveeditor = true;  // cloud saves on, as on a device
    EXPECT_TRUE(ui().storedSaveBlocked);
    ASSERT_TRUE(Active("LoadError"));
    const std::string shown = Text("LoadError/Text");
    EXPECT_NE(shown.find("存档读取失败"), std::string::npos) << shown;
    EXPECT_NE(shown.find("存档文件：\"" + SavePath().string()), std::string::npos) << shown;
    EXPECT_EQ(Text("LoadError/NewGame/Text"), "重新开始");
    EXPECT_FALSE(Active("StartGame")) << "no new character without the player's choice";
    EXPECT_EQ(core::LiveRole::Find(), nullptr);

    // The periodic cloud save (50 s, then every 300 s) and the minute saves pass.
    driver->Seconds(400);
    EXPECT_EQ(ReadFile(SavePath()), row.content);
    EXPECT_TRUE(uploads.empty());
    // Exactly one entry means the save file alone: no temporary file from a started write, and no
    // .unreadable copy before the player has agreed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1)
        << "nothing beside the file";

    std::string error;
    ASSERT_TRUE(driver->Click("LoadError/NewGame", &error)) << error;
    EXPECT_EQ(ReadFile(folder.path() / "data2.xml.unreadable"), row.content) << "set aside first";
    EXPECT_TRUE(Active("StartGame/SureNickname"));
    // Looks through all the open dialogs, since Dialog() would show just the newest and a table
    // error could lie beneath it.
    for (const std::string& dialog : Dialogs())
        EXPECT_EQ(dialog.find("配置表读取失败"), std::string::npos)
            << "the tables load once: " << dialog;

    NameAndEnter("新的开始");
    auto saved = StoredNow();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->nickName, "新的开始");
    EXPECT_EQ(ReadFile(folder.path() / "data2.xml.unreadable"), row.content);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedFileTest,
                         ::testing::Range<std::size_t>(0,
                                                       testsupport::DamagedSaveFileNames().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return testsupport::DamagedSaveFileNames()[info.param];
                         });

// --- Repairs of old saves ----------------------------------------------------------

struct IngotRow {
    const char* why;
    // Amounts are compared with exact equality. That works because the values in the rows, such as
    // 2100000000 and 100000000, can be represented exactly as floats.
    float ingots;
    bool silenced;
    float left;
    float tickets;
};

class IngotCapTest : public GameScreenTest, public ::testing::WithParamInterface<IngotRow> {};

TEST_P(IngotCapTest, IngotsAboveTheCapTurnIntoTicketsAndTipsStayAsTheyWere) {
    const IngotRow& row = GetParam();
    core::Player role = StoredRole(100);
    role.yB(row.ingots);
    WriteSave(role, {}, {});
    // Start-up runs in the first frame; the hub exists as soon as the screen is loaded.
    Open(true, [&] { services::Services().Live<ui::ScreenHub>()->noshowtip = row.silenced; });

    EXPECT_EQ(core::LiveRole::Get().yB(), row.left) << row.why;
    core::Item* tickets = ui::UIManager::GetBagItem("6001339", 1);
    // GetBagItem gives null when the bag has no such stack, which counts as zero tickets. The
    // second argument picks the lookup: 1 goes with an id here, 0 with a name in the pill test.
    EXPECT_EQ(tickets ? tickets->count : 0.0f, row.tickets) << row.why;
    EXPECT_EQ(hub().noshowtip, row.silenced)
        << row.why << ": the repair must leave the switch as it was";
    // The silenced row expects this line as well, so the message must reach the log although tips
    // are off before and after the repair.
    if (row.tickets > 0) {
        EXPECT_NE(BigLog().find("元宝超过20亿"), std::string::npos) << row.why;
    }
}

// In the first row 2000000000 ingots go in eight steps, 250000000 each for 25000 tickets. Seven
// steps leave 350000000, and the eighth still runs at that amount, leaving 100000000. Starting
// takes more than 2000000000, as the third row shows.
INSTANTIATE_TEST_SUITE_P(Cases, IngotCapTest,
                         ::testing::Values(IngotRow{"eight steps, the last at exactly 350000000",
                                                    2100000000.0f, false, 100000000.0f, 200000.0f},
                                           IngotRow{"same with tips silenced", 2100000000.0f, true,
                                                    100000000.0f, 200000.0f},
                                           IngotRow{"exactly the cap is not touched", 2000000000.0f,
                                                    false, 2000000000.0f, 0.0f},
                                           IngotRow{"silenced and not touched", 2000000000.0f, true,
                                                    2000000000.0f, 0.0f}));

struct RepairRow {
    const char* why;
    // Plain function pointers, so the lambdas in the rows must not capture anything.
    void (*prepare)(core::Player&);
    // Runs twice, on the live role and on the one read back from the file, so it may rely only on
    // fields that are saved.
    void (*check)(const core::Player&);
};

class RepairTest : public GameScreenTest, public ::testing::WithParamInterface<RepairRow> {};

TEST_P(RepairTest, StoredRoleIsRepairedBeforeTheFirstSave) {
    const RepairRow& row = GetParam();
    core::Player role = StoredRole(100);
    // The base role has version 2.2.80 and each row changes just what its repair looks at. A new
    // row that depends on the version has to set it here.
    row.prepare(role);
    WriteSave(role, {}, {});
    Open();
    // The checks print no description of their own; the trace adds the row's text to their
    // failures, for the live and the stored role alike.
    SCOPED_TRACE(row.why);
    row.check(core::LiveRole::Get());
    // The first save already carries the repair.
    auto saved = StoredNow();
    ASSERT_TRUE(saved);
    row.check(*saved);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepairTest,
    ::testing::Values(
        RepairRow{"301 claim keys keep the last 101",
                  [](core::Player& p) {
                      // Keys run from k0 to k300. Keeping the last 101 drops the first 200, so the
                      // list must begin with k200.
                      for (int i = 0; i < 301; ++i) p.active.push_back("k" + std::to_string(i));
                  },
                  [](const core::Player& p) {
                      ASSERT_EQ(p.active.size(), 101u);
                      EXPECT_EQ(p.active.front(), "k200");
                  }},
        RepairRow{"300 claim keys are kept",
                  [](core::Player& p) {
                      // The neighbouring case: 300 is the largest count left alone, and one more
                      // key triggers the cut to 101.
                      for (int i = 0; i < 300; ++i) p.active.push_back("k" + std::to_string(i));
                  },
                  [](const core::Player& p) { EXPECT_EQ(p.active.size(), 300u); }},
        RepairRow{"version 2.2.77 above level 255 loses a level and takes rebirth seven",
                  [](core::Player& p) {
                      p.log.version = "2.2.77";
                      p.level = 300;
                      p.lxc = 0.995f;
                      p.log.sidelist = {1, 2};
                  },
                  [](const core::Player& p) {
                      EXPECT_EQ(p.level, 299);
                      EXPECT_EQ(p.rb, core::Rebirth::Seven);
                      // The same rise from 0.995 to 0.999 is expected in the 2.2.78 row, so this
                      // repair does not hang on the version, unlike the lost level and the cleared
                      // side list.
                      EXPECT_EQ(p.lxc, 0.999f);
                      EXPECT_TRUE(p.log.sidelist.empty());
                  }},
        RepairRow{"version 2.2.78 keeps its level and side list",
                  [](core::Player& p) {
                      p.log.version = "2.2.78";
                      p.level = 300;
                      p.lxc = 0.995f;
                      p.log.sidelist = {1, 2};
                  },
                  [](const core::Player& p) {
                      EXPECT_EQ(p.level, 300);
                      EXPECT_EQ(p.lxc, 0.999f);
                      EXPECT_EQ(p.log.sidelist.size(), 2u);
                  }},
        RepairRow{"no starter skill gets the basic sword art in all five slots",
                  [](core::Player& p) { p.mo.skillList.clear(); },
                  [](const core::Player& p) {
                      ASSERT_EQ(p.mo.skillList.size(), 1u);
                      EXPECT_EQ(p.mo.skillList[0].nickName, "基本剑术");
                      ASSERT_EQ(p.mo.alreadySkill.size(), 5u);
                      for (const core::Skill& s : p.mo.alreadySkill) EXPECT_TRUE(s.use);
                  }},
        RepairRow{"an empty vvn list is filled 50 to 995",
                  [](core::Player& p) { p.mo.vvn.clear(); },
                  [](const core::Player& p) {
                      // 190 values from 50 to 995 fit a step of 5, since 50 + 189 * 5 = 995. The
                      // check covers the size and both ends, not the values between.
                      ASSERT_EQ(p.mo.vvn.size(), 190u);
                      EXPECT_EQ(p.mo.vvn.front(), 50);
                      EXPECT_EQ(p.mo.vvn.back(), 995);
                  }},
        RepairRow{"an exit time of 1970 becomes now",
                  [](core::Player& p) { p.log.exittime = "1970-01-01 08:00"; },
                  [](const core::Player& p) { EXPECT_EQ(p.log.exittime, "2024-03-15 10:00"); }}),
    [](const ::testing::TestParamInfo<RepairRow>& info) {
        // Named by position, counted from 0, so inserting a row renames those after it; the
        // description appears through the trace instead.
        return "row" + std::to_string(info.index);
    });

TEST_F(StoredSaveTest, PillsMadeUselessByTheLevelAreTakenBack) {
    core::Player role = StoredRole(100);  // above 59 and 89: 筑基丹 and 昊元丹 are useless
    core::Item zhuji;
    zhuji.id = "6000601";
    zhuji.nickName = "筑基丹";
    zhuji.count = 3;
    // The counterpart that must survive: a pill still of use at level 100 keeps its full count of
    // 4, which shows that the repair picks by pill and does not empty the bag.
    core::Item peiying;
    peiying.id = "6000603";
    peiying.nickName = "培婴丹";
    peiying.count = 4;
    WriteSave(role, {}, {zhuji, peiying});
    Open();
    EXPECT_EQ(ui::UIManager::GetBagItem("筑基丹", 0), nullptr);
    ASSERT_NE(ui::UIManager::GetBagItem("培婴丹", 0), nullptr);
    EXPECT_EQ(ui::UIManager::GetBagItem("培婴丹", 0)->count, 4);
}

TEST_F(StoredSaveTest, MonthlyResetRunsOncePerMonthKey) {
    // The monthly reset zeroes the month's counters: each start sees them set, so a
    // start that ran the reset leaves them at 0 and one that did not leaves them as
    // they were.
    int resets = 0;
    // The role is taken by value, so setting the counters does not touch the caller's copy. They
    // must be nonzero, or a reset could not be told from no reset.
    auto start = [&](core::Player stored) {
        stored.mo.AGWL1 = 7;
        stored.mo.YB3 = 2;
        // Several starts share one test, so the previous game is taken down as in TearDown: the
        // driver first, because it was built on the runtime, then the runtime, then the live role.
        driver.reset();
        rt.reset();
        core::LiveRole::Set(nullptr);
        WriteSave(stored, {}, {});
        Open();
        const core::Player& live = core::LiveRole::Get();
        if (live.mo.AGWL1 == 0 && live.mo.YB3 == 0)
            ++resets;
        else
            EXPECT_TRUE(live.mo.AGWL1 == 7 && live.mo.YB3 == 2) << "a partial reset";
    };
    gameNow = std::chrono::local_days{std::chrono::year{2022} / 7 / 10} + std::chrono::hours(9);
    start(StoredRole());
    EXPECT_EQ(resets, 1);
    // July 2022 is recorded as key 1. The key is stored with the role, and that is how a later
    // start knows the month has been dealt with.
    EXPECT_EQ(core::LiveRole::Get().xo.oldAcTime, std::vector<int32_t>{1});

    // A later start in the same month: no reset; in August: again.
    auto stored = StoredNow();
    ASSERT_TRUE(stored);
    start(*stored);
    EXPECT_EQ(resets, 1);
    stored = StoredNow();
    ASSERT_TRUE(stored);
    // The game's time function reads gameNow on each call, so assigning it before the start is
    // enough. August adds key 2 behind key 1, and the earlier key stays in the list.
    gameNow = std::chrono::local_days{std::chrono::year{2022} / 8 / 1} + std::chrono::hours(9);
    start(*stored);
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(core::LiveRole::Get().xo.oldAcTime, (std::vector<int32_t>{1, 2}));
}

TEST_F(StoredSaveTest, SavesAreRefusedUntilStartUpEnds) {
    WriteSave(StoredRole(), {}, {});
    // No further time is run after this single frame, so a minute save cannot add to the count
    // checked next.
    Open();
    // The repairs asked for saves; only the one at the end of start-up was accepted.
    EXPECT_EQ(ui().saveA, 1);
    EXPECT_TRUE(ui().save);
}

}  // namespace
}  // namespace startuptest
