// A new game through the headless driver: the naming panel, its rules, the starter
// sword and the saves around naming.
#include <gtest/gtest.h>

#include "tests/startup/startup_test_support.hpp"
#include "ui/load_config_panel.hpp"

namespace startuptest {
namespace {

using NewGameTest = GameScreenTest;

// Follows one character from the proposed name to the stored save, checking the live role, the
// panels and the save in turn, since each could be right while another is stale.
TEST_F(NewGameTest, ScriptedNewGameWearsTheStarterSwordAndSavesTheName) {
    Open();
    ASSERT_TRUE(ui().newgame);
    EXPECT_TRUE(Active("StartGame/SureNickname"));
    EXPECT_TRUE(Active("StartGame/Enter"));
    EXPECT_TRUE(Active("BlackBG"));
    EXPECT_FALSE(Active("Fight"));
    // A random name is proposed.
    EXPECT_FALSE(driver->ReadText("StartGame/SureNickname/InputFieldName").value_or("").empty());

    // Before naming, the first save already holds the placeholder and the treasure, so
    // a restart during naming does not lose the character.
    auto early = StoredNow();
    // Must be an ASSERT: the result is dereferenced in the next lines.
    ASSERT_TRUE(early) << "no role saved before naming";
    EXPECT_EQ(early->nickName, "村里的希望");
    // Slot 10 holds the treasure worn from the start; the starter sword checked after naming goes
    // to slot 2.
    EXPECT_TRUE(early->equipmentlist[10].use);

    // Choosing female gives sex false and portrait 200; MaleToggleGivesPortrait100 covers the
    // other choice.
    NameAndEnter("青云子", /*male=*/false);

    core::Player& p = core::LiveRole::Get();
    EXPECT_EQ(p.nickName, "青云子");
    EXPECT_FALSE(p.sex);
    EXPECT_EQ(p.iconpath, 200);
    ASSERT_TRUE(p.equipmentlist[2].use) << "the starter sword is not worn";
    EXPECT_NE(p.equipmentlist[2].nickName.find("宝剑"), std::string::npos)
        << p.equipmentlist[2].nickName;
    // The empty bag shows that the sword was moved into its slot and not merely copied there.
    EXPECT_TRUE(services::Services().Live<items::Knapsack>()->equipmentList.empty())
        << "the sword stayed in the bag";
    EXPECT_FALSE(Active("StartGame"));
    EXPECT_FALSE(Active("BlackBG"));
    EXPECT_TRUE(Active("Fight"));
    EXPECT_TRUE(Active("UpFunction/FunctionBar_Fight"));

    auto saved = StoredNow();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->nickName, "青云子");
    EXPECT_FALSE(saved->sex);
    EXPECT_EQ(saved->iconpath, 200);
    EXPECT_TRUE(saved->equipmentlist[2].use);
    // Equal ids tie the saved sword to the one worn now, so a save made before the sword was put
    // on would not pass.
    EXPECT_EQ(saved->equipmentlist[2].id, p.equipmentlist[2].id);
    // The stamps of a new character.
    EXPECT_EQ(saved->log.birthtime, "2024-03-15 10:00");
    // front() on an empty list is undefined, so the list is checked first.
    ASSERT_FALSE(saved->log.signlist.empty());
    EXPECT_EQ(saved->log.signlist.front(), "2024-03-15 10:00");
}

TEST_F(NewGameTest, EnterIsLockedForTheFirstSecondAndAHalf) {
    Open();
    std::string error;
    // No time has passed since opening, so the press is refused, and the error must name the lock
    // and not a missing button.
    EXPECT_FALSE(PressPastMessages("StartGame/Enter", &error));
    EXPECT_NE(error.find("not interactable"), std::string::npos) << error;
    // The two waits bracket the limit: at 1.4 s the button is still locked, at 1.6 s it is open.
    driver->Seconds(1.4);
    EXPECT_FALSE(driver->Click("StartGame/Enter"));
    driver->Seconds(0.2);
    EXPECT_TRUE(PressPastMessages("StartGame/Enter", &error)) << error;
}

TEST_F(NewGameTest, MaleToggleGivesPortrait100) {
    Open();
    NameAndEnter("李逍遥", /*male=*/true);
    EXPECT_TRUE(core::LiveRole::Get().sex);
    EXPECT_EQ(core::LiveRole::Get().iconpath, 100);
}

TEST_F(NewGameTest, RandomNameButtonProposesAnotherName) {
    Open();
    std::string error;
    // Empties the proposed name first, so whatever stands in the field afterwards was put there by
    // the button.
    ASSERT_TRUE(TypePastMessages("StartGame/SureNickname/InputFieldName", "", &error)) << error;
    ASSERT_TRUE(PressPastMessages("StartGame/SureNickname/RandomSelectName", &error)) << error;
    const std::string name = driver->ReadText("StartGame/SureNickname/InputFieldName").value_or("");
    EXPECT_FALSE(name.empty());
    // A proposal has to pass the length rule itself, or entering it unchanged would be refused.
    EXPECT_TRUE(ui::LoadConfigPanel::NameLengthOk(name)) << name;
}

// Each row fills either toast or dialog: a bad length is reported in the big log, a banned word in
// a dialog.
struct RefusedName {
    const char* why;
    const char* name;
    const char* toast;   // in the big log, "" for none
    const char* dialog;  // "" for none
};

class RefusedNameTest : public GameScreenTest, public ::testing::WithParamInterface<RefusedName> {};

// A refusal must leave the placeholder name in place and the panel usable, so each row ends by
// entering a good name in the same panel.
TEST_P(RefusedNameTest, KeepsThePanelOpenWithoutTheRandomButton) {
    const RefusedName& row = GetParam();
    Open();
    NameAndEnter(row.name);
    EXPECT_TRUE(Active("StartGame")) << row.why;
    EXPECT_TRUE(Active("StartGame/SureNickname")) << row.why;
    // The random button disappears after a refusal, while the input panel stays.
    EXPECT_FALSE(Active("StartGame/SureNickname/RandomSelectName")) << row.why;
    EXPECT_EQ(core::LiveRole::Get().nickName, "村里的希望") << row.why;
    // Looks at the first character: an empty text starts with its terminator, so the check is
    // skipped.
    if (*row.toast) {
        EXPECT_NE(BigLog().find(row.toast), std::string::npos) << row.why << ": " << BigLog();
    }
    if (*row.dialog) {
        EXPECT_EQ(Dialog(), row.dialog) << row.why;
    }
    // A second try with a good name goes through.
    std::string error;
    ASSERT_TRUE(TypePastMessages("StartGame/SureNickname/InputFieldName", "张无忌", &error))
        << error;
    ASSERT_TRUE(PressPastMessages("StartGame/Enter", &error)) << error;
    EXPECT_EQ(core::LiveRole::Get().nickName, "张无忌") << row.why;
    EXPECT_FALSE(Active("StartGame")) << row.why;
}

// No name generator is given, so gtest numbers the cases; the why texts contain spaces and could
// not be test names. They appear in the failure messages.
INSTANTIATE_TEST_SUITE_P(
    Rules, RefusedNameTest,
    ::testing::Values(
        RefusedName{"empty", "", "昵称长度最少一个字符最多七个", ""},
        RefusedName{"eight characters", "一二三四五六七八", "昵称长度最少一个字符最多七个", ""},
        RefusedName{"only spaces", "   ", "昵称长度最少一个字符最多七个", ""},
        RefusedName{"only ideographic spaces", "\u3000\u3000", "昵称长度最少一个字符最多七个", ""},
        RefusedName{"banned word inside", "我是管理员哦", "", "包含敏感词汇，请重新输入"},
        RefusedName{"banned latin word", "myadmin", "", "包含敏感词汇，请重新输入"},
        RefusedName{"a rich-text tag", "<b>李", "", "包含敏感词汇，请重新输入"}));

// Seven Chinese characters take 21 bytes in UTF-8 and still pass, while eight Latin letters in 8
// bytes fail, so a count of bytes cannot satisfy the table.
TEST(NameRules, LengthCountsCharactersNotBytes) {
    struct Row {
        const char* name;
        bool ok;
    } rows[] = {
        {"", false},
        {"a", true},
        {"abcdefg", true},
        {"abcdefgh", false},
        {"一二三四五六七", true},
        {"一二三四五六七八", false},
        {"李", true},
        // White space alone counts as no name; inside a name it is a character.
        {" ", false},
        {"\t \u00A0\u2003\u3000", false},
        {"李 白", true},
        {" 李", true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ui::LoadConfigPanel::NameLengthOk(r.name), r.ok) << '"' << r.name << '"';
}

// An empty result means that no word matched. The empty word needs its own rule because every
// string contains it: one blank entry in the list would refuse every name.
TEST(NameRules, BannedWordMatchesAnywhereAndEmptyWordsNeverMatch) {
    const std::vector<std::string> words = {"GM", "外挂"};
    EXPECT_EQ(ui::LoadConfigPanel::FindBannedWord("大GM小", words), "GM");
    EXPECT_EQ(ui::LoadConfigPanel::FindBannedWord("开外挂", words), "外挂");
    EXPECT_EQ(ui::LoadConfigPanel::FindBannedWord("逍遥", words), "");
    EXPECT_EQ(ui::LoadConfigPanel::FindBannedWord("逍遥", {""}), "");
}

TEST_F(NewGameTest, PackagedBannedListReadsAndHoldsNoEmptyWord) {
    Open();
    std::string error;
    const std::vector<std::string> words = ui::LoadConfigPanel::BannedWords(&error);
    EXPECT_TRUE(error.empty()) << error;
    // The loop below would pass without checking anything if the list were empty.
    ASSERT_FALSE(words.empty());
    for (const std::string& w : words) EXPECT_FALSE(w.empty());
}

}  // namespace
}  // namespace startuptest
