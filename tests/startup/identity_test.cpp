// The character's identity on the real game screen: the rename dialog and its rules,
// the portrait rules and the portrait picker's pages, head frames, and the sect choice
// with its effects per sect; at the end a script renames, picks a portrait and chooses
// a sect through the composed game.
#include <gtest/gtest.h>

#include <source_location>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "cloud/identity/icon_list.hpp"
#include "cloud/identity/character_identity.hpp"
#include "data/services/game_services.hpp"
#include "engine/script.hpp"
#include "tests/startup/startup_test_support.hpp"
#include "ui/load_config_panel.hpp"

namespace startuptest {
namespace {

// Tests a character's name, portrait, head frame and sect by acting on the opened game screen and
// then comparing three places: the live role, the nodes on screen and the stored save. OpenRole
// prepares and loads the role and has to come before anything that touches the screen. Changes
// then go through the identity service, or through Click and Type, which get past open messages.
// Small rules such as name length, paging and gem ids are also checked directly on static
// functions. The lookup helpers return a marker value for a missing node, so a wrong path fails a
// comparison instead of crashing.
class IdentityTest : public GameScreenTest {
protected:
    // The edit runs after the defaults are set and before the save is written, so a test can
    // override anything and the game loads it as stored data. The last check makes sure the role
    // was loaded and the game did not start as a new one.
    void OpenRole(float level = 120, const std::function<void(core::Player&)>& edit = {}) {
        core::Player p = StoredRole(level);
        p.log.signlist = {"2024-01-01 08:00"};
        if (edit) edit(p);
        WriteSave(p, {}, {});
        Open();
        ASSERT_FALSE(ui().newgame);
    }
    // The default argument is evaluated at the call, so the failure names the line of the test
    // that pressed and not this helper. A fatal assertion here leaves only the helper; the test
    // itself goes on.
    void Click(const std::string& path, std::source_location at = std::source_location::current()) {
        std::string error;
        ASSERT_TRUE(PressPastMessages(path, &error)) << error << " (line " << at.line() << ")";
    }
    void Type(const std::string& path, const std::string& text) {
        std::string error;
        ASSERT_TRUE(TypePastMessages(path, text, &error)) << error;
    }
    // Returns the sprite's name for comparison. A missing node and a node without an image both
    // give "(no image)", which matches no expected path.
    std::string Sprite(const std::string& path) {
        engine::Node* n = driver->Resolve(path);
        auto* image = n ? n->GetComponent<engine::Image>() : nullptr;
        return image ? image->sprite : "(no image)";
    }
    // A missing image gives -1, below the 0 that callers compare with, so an absent bar fails the
    // check for a filled one.
    float Fill(const std::string& path) {
        engine::Node* n = driver->Resolve(path);
        auto* image = n ? n->GetComponent<engine::Image>() : nullptr;
        return image ? image->fillAmount : -1;
    }
    // Every dialog made so far, oldest first.
    std::vector<std::string> Dialogs() {
        std::vector<std::string> texts;
        // Handles whose node is gone, or that have no label with text, are skipped, so the size of
        // the result counts readable dialogs and not all handles.
        for (const engine::NodeHandle& h : hub().lg) {
            engine::Node* label = h.get() ? h.get()->Find("Image/Text") : nullptr;
            auto* t = label ? label->GetComponent<engine::Text>() : nullptr;
            if (t) texts.push_back(t->text);
        }
        return texts;
    }
    // Looks through all the dialogs. It is needed when one action opens several and the message
    // wanted is not the one Dialog() returns.
    bool Said(const std::string& text) {
        const std::vector<std::string> d = Dialogs();
        return std::find(d.begin(), d.end(), text) != d.end();
    }
    std::string InputText(const std::string& path) {
        engine::Node* n = driver->Resolve(path);
        auto* field = n ? n->GetComponent<engine::InputField>() : nullptr;
        return field ? field->text() : "(no field)";
    }
    // Walks the path a player takes: role tab, its fourth button, then the portrait view. Open
    // messages are dismissed first so that they do not lie over the buttons.
    void OpenPicker() {
        Dismiss();
        Click("DownFunction/Role");
        Click("UpFunction/FunctionBar_Role/Button (3)");
        Click("Role/Blessing/ViewIcon");
        ASSERT_TRUE(Active("Role/Blessing/IconList"));
    }
    // Builds an owned list as the save keeps it, with a plus after every id including the last:
    // Owned(100, 3) gives "100+101+102+".
    std::string Owned(int first, int count) {
        std::string list;
        for (int k = 0; k < count; ++k) list += std::to_string(first + k) + "+";
        return list;
    }
    // Counts the active buttons among the 30 of the grid. It does not check that they are the
    // first ones, so tests also read the labels at the ends.
    int ShownButtons() {
        int n = 0;
        for (int k = 0; k < 30; ++k)
            if (Active("Role/Blessing/IconList/Grid/Button (" + std::to_string(k) + ")")) ++n;
        return n;
    }
    std::string ButtonLabel(int k) {
        return Text("Role/Blessing/IconList/Grid/Button (" + std::to_string(k) + ")/Text");
    }
};

// --- Rename -------------------------------------------------------------------------------

TEST_F(IdentityTest, TheRenameDialogOffersADefaultName) {
    OpenRole();
    services::Services().identity().ChangenickName();
    EXPECT_TRUE(Active("TopPanel/BGClick"));
    EXPECT_TRUE(Active("TopPanel/BGClick/Rand"));
    EXPECT_EQ(Text("TopPanel/BGClick/Title"), "更名换姓");
    EXPECT_EQ(Text("TopPanel/BGClick/Sure"), "确认修改");
    const std::string offered = InputText("TopPanel/BGClick/InputField");
    EXPECT_FALSE(offered.empty());
    // The offered name is not fixed in advance, so the test asks whether it belongs to the default
    // names instead of comparing it with one of them. The same holds after the random button.
    EXPECT_TRUE(cloud::CharacterIdentity().ContainDefaultName(offered)) << offered;
    Click("TopPanel/BGClick/Rand");
    EXPECT_TRUE(
        cloud::CharacterIdentity().ContainDefaultName(InputText("TopPanel/BGClick/InputField")));
    // The settings' dialog that shares the panel has no random button.
    Click("TopPanel/BGClick/Close");
    Click("Top/SettingPanel");
    Click("TopPanel/SettingPanel/ClearAll");
    EXPECT_TRUE(Active("TopPanel/BGClick"));
    EXPECT_FALSE(Active("TopPanel/BGClick/Rand"));
}

TEST_F(IdentityTest, RenameRules) {
    // A row says whether the name is accepted and, if it is not, how the refusal is told.
    struct Case {
        const char* label;
        const char* text;
        bool taken;
        const char* dialog;  // the refusal's dialog, or "" for a rolling tip
    };
    // The first four rows sit on both sides of the limits: one and seven characters are accepted,
    // none and eight refused. The remaining rows have a permitted length, so they can fail only on
    // their content.
    const Case cases[] = {
        {"one character", "一", true, ""},
        {"seven characters", "七个字的名字啊", true, ""},
        {"eight characters", "八个字的名字啊啊", false, ""},
        {"empty", "", false, ""},
        {"a banned word inside", "大管理员们", false, "包含敏感词汇，请重新输入"},
        // Within the length limit, so the tag is what refuses it.
        {"a rich-text tag", "<b>粗", false, "包含敏感词汇，请重新输入"},
        {"a bare angle bracket", "a>b", false, "包含敏感词汇，请重新输入"},
    };
    // One session serves all rows, so accepted names pile up in the history and each row must
    // leave the rename dialog closed for the next one.
    OpenRole();
    std::string names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // For the refused rows this is the last accepted name, 七个字的名字啊, and it has to survive
        // every refusal.
        const std::string before = Role().nickName;
        // Taken before the attempt, because a rolling tip must leave the number of dialogs as it
        // was.
        const std::size_t dialogs = Dialogs().size();
        services::Services().identity().ChangenickName();
        Type("TopPanel/BGClick/InputField", c.text);
        Click("TopPanel/BGClick/Sure");
        if (c.taken) {
            // Builds the expected history next to the game's own: a caret after each accepted
            // name.
            names += std::string(c.text) + "^";
            EXPECT_EQ(Role().nickName, c.text);
            EXPECT_FALSE(Active("TopPanel/BGClick"));
            EXPECT_NE(Text("Top/nickname").find(c.text), std::string::npos) << Text("Top/nickname");
            EXPECT_NE(BigLog().rfind("修改成功"), std::string::npos);
            // The new name must already be in the save at this point; nothing in the test asks for
            // saving.
            auto stored = StoredNow();
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->nickName, c.text);
        } else {
            EXPECT_EQ(Role().nickName, before);
            EXPECT_TRUE(Active("TopPanel/BGClick")) << "a refused name leaves the dialog open";
            if (*c.dialog) {
                EXPECT_EQ(Dialog(), c.dialog);
            } else {
                // The length refusal goes to the log only. Comparing the count shows that no
                // dialog came with it.
                EXPECT_EQ(Dialogs().size(), dialogs);
                const std::string log = BigLog();
                EXPECT_NE(log.rfind("昵称长度最少一个字符最多七个"), std::string::npos);
            }
            // The refusal's message goes first, then the rename dialog that stayed open beneath
            // it, so that the next row opens a fresh one.
            Dismiss();
            Click("TopPanel/BGClick/Close");
        }
    }
    // Refused names leave no entry: after all rows the history is 一^七个字的名字啊^.
    EXPECT_EQ(Role().mo.nickList, names);
}

TEST_F(IdentityTest, TheNamingScreenRefusesTagsToo) {
    EXPECT_TRUE(ui::LoadConfigPanel::HasMarkup("<color=red>"));
    // A single bracket is enough; the text need not form a whole tag.
    EXPECT_TRUE(ui::LoadConfigPanel::HasMarkup("x>"));
    EXPECT_FALSE(ui::LoadConfigPanel::HasMarkup("云中客"));
    // Length is measured in UTF-16 units and not in bytes: these seven characters take 21 bytes in
    // UTF-8 but count as 7.
    EXPECT_EQ(cloud::CharacterIdentity::Utf16Length("七个字的名字啊"), 7u);
    // The letter counts one and the four-byte character two, a surrogate pair, which makes 3.
    EXPECT_EQ(cloud::CharacterIdentity::Utf16Length("a\xF0\x9F\x98\x80"), 3u)
        << "beyond the basic plane: two units";
}

// --- Portraits ------------------------------------------------------------------------------

TEST_F(IdentityTest, PortraitRules) {
    // The list mixes ids from both ranges, 100 and up for boys and 200 and up for girls. The 210
    // has no use for this role until the sex change near the end of the test.
    OpenRole(120, [](core::Player& p) {
        p.iconpath = 100;
        p.log.iconlist = "100+105+210+";
    });
    EXPECT_EQ(Sprite("Top/Icon"), "icon/Boy/100");
    core::Item pill;
    // The item passes the portrait id in smalltype; no other field of it is set in this test.
    pill.smalltype = 205;
    // The role is a boy, so an id from the girls' range is turned down, with a message in the log
    // and the old portrait kept.
    EXPECT_FALSE(services::Services().identity().ChangeIcon(Role(), &pill, true));
    EXPECT_EQ(Role().iconpath, 100);
    EXPECT_NE(BigLog().rfind("无法使用异性头像。。。"), std::string::npos);
    pill.smalltype = 105;
    EXPECT_TRUE(services::Services().identity().ChangeIcon(Role(), &pill, true));
    EXPECT_EQ(Role().iconpath, 105);
    EXPECT_EQ(Sprite("Top/Icon"), "icon/Boy/105");
    // A portrait without a sprite changes nothing.
    pill.smalltype = 199;
    // 199 lies in the boys' range, so the refusal of the other sex cannot be the reason here.
    EXPECT_FALSE(services::Services().identity().ChangeIcon(Role(), &pill, true));
    EXPECT_EQ(Role().iconpath, 105);

    // Another role's portrait at a node of its own leaves the top bar alone.
    core::Player other;
    // The sex is read from the role passed in. Left as a boy, this other role would be refused
    // portrait 210.
    other.sex = false;
    pill.smalltype = 210;
    EXPECT_TRUE(cloud::CharacterIdentity().ChangeIcon(
        &pill, false, "Role/Blessing/IconList/Grid/Button (0)", &other));
    EXPECT_EQ(Sprite("Role/Blessing/IconList/Grid/Button (0)"), "icon/Girl/210");
    EXPECT_EQ(Sprite("Top/Icon"), "icon/Boy/105");
    EXPECT_EQ(Role().iconpath, 105);

    // The sex change: the default portrait of the new sex, the owned list kept.
    services::Services().identity().ChangeSex();
    // The boy's portrait 105 cannot stay after the change, so the role falls back to 200, the
    // first id of the girls' range.
    EXPECT_FALSE(Role().sex);
    EXPECT_EQ(Role().iconpath, 200);
    EXPECT_EQ(Sprite("Top/Icon"), "icon/Girl/200");
    // The list is compared as raw text: ids of the former sex are kept in it and merely not
    // offered.
    EXPECT_EQ(Role().log.iconlist, "100+105+210+");
    EXPECT_EQ(Dialog(), "更换性别成功");
    auto stored = StoredNow();
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->sex);
    // Her picker offers the owned ids of 200 and more.
    OpenPicker();
    EXPECT_EQ(Text("Role/Blessing/IconList/Bar/Sex"), "Girl");
    // Of 100, 105 and 210 the picker leaves out the first two, and the one that remains moves up
    // to button 0.
    EXPECT_EQ(ShownButtons(), 1);
    EXPECT_EQ(ButtonLabel(0), "ID:210");
}

TEST_F(IdentityTest, HeadFramesUseTwoSlots) {
    OpenRole();
    struct Case {
        int32_t frame;
        bool first;
        bool second;
    };
    // 800299 and 800300 are neighbours that land in different slots. The order matters as well:
    // the second row must hide the slot the first one showed, and 0 must hide both.
    for (const Case& c :
         {Case{800299, true, false}, Case{800300, false, true}, Case{0, false, false}}) {
        SCOPED_TRACE(c.frame);
        Role().iconside = c.frame;
        // The call takes no arguments and works from the live role, so iconside has to be set
        // before it.
        cloud::CharacterIdentity().ChangeIconSide();
        EXPECT_EQ(Active("Top/iconSide"), c.first);
        EXPECT_EQ(Active("Top/iconSide2"), c.second);
        if (c.first) {
            EXPECT_EQ(Sprite("Top/iconSide"), "icon/Head Frames/800299");
        }
        if (c.second) {
            EXPECT_EQ(Sprite("Top/iconSide2"), "icon/Head Frames/800300");
        }
    }
}

TEST_F(IdentityTest, ThePickerShowsThirtyAPageOnTwoPages) {
    // 45 ids from 100 to 144 fill one page and half of the next. The 250 belongs to the other sex,
    // and the x is no number and must be passed over without upsetting the rest.
    OpenRole(120, [this](core::Player& p) { p.log.iconlist = Owned(100, 45) + "250+x+"; });
    OpenPicker();
    EXPECT_EQ(Text("Role/Blessing/IconList/Bar/Sex"), "Boy");
    EXPECT_EQ(ShownButtons(), 30);
    EXPECT_EQ(ButtonLabel(0), "ID:100");
    // Button 29 is the last of the first page: 100 + 29 = 129.
    EXPECT_EQ(Sprite("Role/Blessing/IconList/Grid/Button (29)"), "icon/Boy/129");
    Click("Role/Blessing/IconList/Bar/Up");
    EXPECT_EQ(ButtonLabel(0), "ID:100") << "no page before the first";
    Click("Role/Blessing/IconList/Bar/Down");
    // The second page holds what the first left over, 45 - 30 = 15, and starts at 100 + 30 = 130.
    EXPECT_EQ(ShownButtons(), 15);
    EXPECT_EQ(ButtonLabel(0), "ID:130");
    EXPECT_EQ(ButtonLabel(14), "ID:144");
    Click("Role/Blessing/IconList/Bar/Down");
    EXPECT_EQ(ButtonLabel(0), "ID:130") << "no page after the second";

    // A tap previews; "Sure" keeps the previewed one.
    Click("Role/Blessing/IconList/Grid/Button (3)");
    // Button 3 on the second page is 100 + 30 + 3 = 133. The top bar already shows it while the
    // role still has 100, so the preview lives on the screen alone until it is confirmed.
    EXPECT_EQ(Sprite("Top/Icon"), "icon/Boy/133");
    EXPECT_EQ(Role().iconpath, 100);
    Click("Role/Blessing/IconList/Bar/Sure");
    EXPECT_EQ(Role().iconpath, 133);
    EXPECT_NE(BigLog().rfind("更换成功,id为：133"), std::string::npos);
    auto stored = StoredNow();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->iconpath, 133);

    // The other sex is offered but cannot be taken.
    Click("Role/Blessing/IconList/Bar/Sex");
    EXPECT_EQ(Text("Role/Blessing/IconList/Bar/Sex"), "Girl");
    // The picker was on its second page before the switch. One id would leave that page empty, so
    // showing 250 at button 0 also proves that the switch goes back to the first page.
    EXPECT_EQ(ShownButtons(), 1);
    EXPECT_EQ(ButtonLabel(0), "ID:250");
    Click("Role/Blessing/IconList/Grid/Button (0)");
    // The sex is checked on confirming, not on tapping: the tap goes through, and the confirmation
    // leaves 133 in place.
    Click("Role/Blessing/IconList/Bar/Sure");
    EXPECT_EQ(Role().iconpath, 133);
    EXPECT_NE(BigLog().rfind("无法使用异性头像"), std::string::npos);
    Click("Role/Blessing/IconList/Bar/Return");
    EXPECT_FALSE(Active("Role/Blessing/IconList"));
}

TEST_F(IdentityTest, OnlyTheFirstSixtyOwnedPortraitsCanBeReached) {
    // Parsing the list keeps all 70 ids. The limit comes from the paging, which has two pages of
    // 30.
    EXPECT_EQ(cloud::IconList::Owned(Owned(100, 70), true).size(), 70u);
    EXPECT_EQ(cloud::IconList::Shown(0, 70), 30);
    EXPECT_EQ(cloud::IconList::Shown(1, 70), 30);
    // What a page shows is the total less 30 for each page before it, held between 0 and 30: 45 -
    // 30 gives 15, while 20 - 30 would be negative and gives 0.
    EXPECT_EQ(cloud::IconList::Shown(1, 45), 15);
    EXPECT_EQ(cloud::IconList::Shown(1, 20), 0);
    // The result is sorted, so 101 comes before 130 whatever the order in the save. The word is
    // dropped, 99 is below the boys' range and 250 is above it.
    EXPECT_EQ(cloud::IconList::Owned("130+101+abc+250+99+", true),
              (std::vector<int32_t>{101, 130}));
    EXPECT_EQ(cloud::IconList::Owned("130+101+abc+250+99+", false), (std::vector<int32_t>{250}));
    OpenRole(120, [this](core::Player& p) { p.log.iconlist = Owned(100, 70); });
    OpenPicker();
    Click("Role/Blessing/IconList/Bar/Down");
    EXPECT_EQ(ShownButtons(), 30);
    // The last reachable id is 100 + 59 = 159; the ten from 160 to 169 have no page.
    EXPECT_EQ(ButtonLabel(29), "ID:159");
}

// --- Sect -------------------------------------------------------------------------------------

TEST_F(IdentityTest, AFirstChoiceJoinsEachSect) {
    struct Case {
        const char* button;
        core::Art art;
        const char* name;
        const char* description;
    };
    const Case cases[] = {
        {"Gold", core::Art::ShaoLin, "少林", "主属性-金\n命中、暴击成长较高\n「少林」"},
        {"Wood", core::Art::XingXiu, "星宿", "主属性-木\n攻击、防御、生命成长较高\n「星宿」"},
        {"Water", core::Art::TianShan, "天山", "主属性-水\n攻击、暴击成长较高\n「天山」"},
        {"Fire", core::Art::MingJiao, "明教", "主属性-火\n防御、生命成长较高\n「明教」"},
        {"Soil", core::Art::MuRong, "慕容", "主属性-土\n命中、闪避、暴击成长较高\n「慕容」"},
        {"All", core::Art::GaiBang, "丐帮", "主属性-金木水火土\n各项成长都一般\n「丐帮」"},
    };
    // Level 10 is the highest at which joining does not report a skill reset, so the dialog
    // checked below is the welcome message alone.
    OpenRole(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Player& p = Role();
        // Clearing the sect makes the next choice a first one again, although the same role has
        // just joined another in the previous round.
        p.art = core::Art::NONE;
        p.heart1.use = false;
        p.heart1.skill1.use = p.heart1.skill2.use = false;
        // Skill flags are set opposite to what joining must leave, so the checks further down see
        // a real change and not a leftover of the previous round.
        p.heart9.skill1.use = true;
        services::Services().identity().ChangeArt(0);
        ASSERT_TRUE(Active("SelectArt"));
        // The welcome message of the previous round may still be open.
        Dismiss();
        // Choosing a sect is a preview: it fills in the description and the growth bars and asks
        // for confirmation. The sect itself changes on the Sure button.
        Click(std::string("SelectArt/SelectArt/") + c.button);
        EXPECT_EQ(Text("SelectArt/SureJoin/Tip&Introduce"),
                  std::string(c.description) + "\n\n<color=red>你确定要加入么</color>");
        // The growth bars are numbered from 1. For most sects the test asks only that none is
        // empty.
        for (int k = 1; k <= 7; ++k)
            EXPECT_GT(Fill("SelectArt/GameObject/MapProgress (" + std::to_string(k) + ")/Image"),
                      0.0f)
                << k;
        if (c.art == core::Art::ShaoLin) {
            // The packaged growth of the first sect: attack 20 of 30, crit 0.085 of 0.1.
            EXPECT_FLOAT_EQ(Fill("SelectArt/GameObject/MapProgress (1)/Image"), 20.0f / 30.0f);
            // Each bar has its own full scale, so a small number can fill more of its bar than a
            // large one: crit reaches 0.85, attack about 0.67.
            EXPECT_FLOAT_EQ(Fill("SelectArt/GameObject/MapProgress (6)/Image"), 0.085f / 0.1f);
        }
        Click("SelectArt/SureJoin/Sure");
        EXPECT_FALSE(Active("SelectArt"));
        EXPECT_EQ(p.art, c.art);
        EXPECT_EQ(p.artstr, c.name);
        EXPECT_EQ(Text("Top/art"), std::string("门派:") + c.name);
        EXPECT_EQ(Dialog(), std::string("恭喜你加入 ") + c.name) << "level 10 sees no skill reset";
        EXPECT_TRUE(p.heart1.use);
        EXPECT_TRUE(p.heart1.skill1.use);
        EXPECT_TRUE(p.heart1.skill2.use);
        // A first choice sets a fixed pattern of skills and does not simply switch everything on:
        // the first two skills of heart1 are on, the third is off.
        EXPECT_FALSE(p.heart1.skill3.use);
        EXPECT_TRUE(p.heart8.skill4.use);
        EXPECT_FALSE(p.heart9.skill1.use) << "the first choice's skill pattern";
        // All five skill places are filled with the same first skill, so none of them is left
        // empty after joining.
        ASSERT_EQ(p.skill.size(), 5u);
        for (const core::Skill& s : p.skill) EXPECT_EQ(s.nickName, p.heart1.skill1.nickName);
        auto stored = StoredNow();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->art, c.art);
    }
}

TEST_F(IdentityTest, ACancelledPreviewChangesNothing) {
    // These flags would not survive a join: a first choice leaves heart1.skill3 off. Finding them
    // still set shows that the skill pattern was not applied during the preview.
    OpenRole(10, [](core::Player& p) {
        p.art = core::Art::NONE;
        p.heart9.skill2.use = true;
        p.heart1.skill3.use = true;
    });
    const std::string before = services::Services().localSave().player;
    services::Services().identity().ChangeArt(0);
    Click("SelectArt/SelectArt/Wood");
    // Two previews in a row, so that the second replaces the first and neither is kept when the
    // panel is closed.
    Click("SelectArt/SelectArt/Fire");
    Click("SelectArt/SureJoin/Close");
    EXPECT_FALSE(Active("SelectArt"));
    EXPECT_EQ(Role().art, core::Art::NONE);
    EXPECT_TRUE(Role().heart9.skill2.use);
    EXPECT_TRUE(Role().heart1.skill3.use);
    // The stored role is read as well, since a preview that had been saved could go unnoticed on
    // the live one.
    auto stored = StoredNow();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->art, core::Art::NONE);
    EXPECT_TRUE(stored->heart9.skill2.use);
}

TEST_F(IdentityTest, AChangeByItemConvertsTheSocketedElementGems) {
    // The gems go in through the save, so the conversion works on loaded data. One element gem of
    // each family and one item that is no gem are placed over two slots, which shows that all
    // sockets are visited and foreign items passed over.
    OpenRole(120, [](core::Player& p) {
        p.art = core::Art::ShaoLin;
        p.InitArt();
        p.MakeFourHoles();
        // Socketed as an inlay leaves them: one gem each, in use.
        for (auto [slot, hole, id, name] :
             {std::tuple{2, 0, "9008005", "金宝石"}, std::tuple{5, 1, "9018003", "金晶石"},
              std::tuple{5, 2, "6000101", "面包"}}) {
            core::Item& gem = (*p.holelist(slot))[static_cast<std::size_t>(hole)];
            gem.id = id;
            gem.nickName = name;
            gem.count = 1;
            gem.use = true;
        }
        // The piece in slot 2 is marked as worn because its text is read later, and the holes are
        // listed for worn gear.
        p.equipmentlist[2].level = 40;
        p.equipmentlist[2].use = true;
    });
    // The expected gems are looked up beforehand, so the name after the change is compared with
    // the catalogue and not with a copied literal. The ids keep their last three digits: 9008005
    // becomes 9010005.
    std::optional<core::Item> water = services::Services().catalogue().GetItem("9010005", 1);
    std::optional<core::Item> water2 = services::Services().catalogue().GetItem("9020003", 1);
    ASSERT_TRUE(water && water2) << "the catalogue holds the element gems";
    ASSERT_TRUE(services::Services().catalogue().GetItem("门派转换令", 0));
    std::optional<core::Item> order = services::Services().catalogue().GetItem("门派转换令", 0);
    // Two orders are needed, one for each change of sect in this test.
    services::Services().Live<items::Knapsack>()->AddItem(*order, true, 2, 0);
    services::Services().Live<items::Knapsack>()->UseItem(
        true, *services::Services().Live<items::Knapsack>()->FindItem("门派转换令"), 1);
    ASSERT_TRUE(Active("SelectArt"));
    // The order is spent when the panel opens, before a sect is chosen.
    EXPECT_EQ(services::Services().Live<items::Knapsack>()->FindItem("门派转换令")->count, 1)
        << "one order for each opening";
    Click("SelectArt/SelectArt/Water");
    Click("SelectArt/SureJoin/Sure");
    EXPECT_EQ(Role().art, core::Art::TianShan);
    // The gem is changed inside its socket. Id and name are replaced, while count and the use flag
    // must survive, or the socket would count as empty.
    const core::Item& socketed = (*Role().holelist(2))[0];
    EXPECT_EQ(socketed.id, "9010005");
    EXPECT_EQ(socketed.nickName, water->nickName);
    EXPECT_TRUE(socketed.use) << "the socket holds a gem, not an empty place";
    EXPECT_EQ(socketed.count, 1);
    EXPECT_TRUE((*Role().holelist(5))[1].use);
    // The worn piece's text names the converted gem in its first socket.
    core::Equipment worn = Role().equipmentlist[2];
    const std::vector<std::string> lines =
        services::Services().Live<items::Knapsack>()->EquipmentText(worn, items::ItemState::OnBody,
                                                                    false, false);
    // The first socket is index 0 in the hole list and 孔1 in the text. The whole line is compared,
    // so the colour must belong to the new gem as well.
    const std::string hole1 = "孔1:" + services::Services().hub().GetQualityColor(*water);
    EXPECT_NE(std::find(lines.begin(), lines.end(), hole1), lines.end()) << hole1;
    EXPECT_EQ((*Role().holelist(5))[1].id, "9020003");
    EXPECT_EQ((*Role().holelist(5))[2].id, "6000101") << "other items stay";
    // A change above level 10 opens two dialogs. The reset message is the later one, so this one
    // has to be searched for.
    EXPECT_TRUE(Said("更换门派成功，当前门派为:天山"));
    EXPECT_EQ(Dialog(), "技能已经重置") << "above level 10 the reset is told";
    EXPECT_NE(BigLog().rfind("属性宝石已经自动转换为门派主属性"), std::string::npos);

    // To the beggars: no element, no conversion.
    services::Services().Live<items::Knapsack>()->UseItem(
        true, *services::Services().Live<items::Knapsack>()->FindItem("门派转换令"), 1);
    Dismiss();
    Click("SelectArt/SelectArt/All");
    Click("SelectArt/SureJoin/Sure");
    EXPECT_EQ(Role().art, core::Art::GaiBang);
    // The gem keeps the id it got from the first change, as this sect has all five elements and so
    // no single one to convert to.
    EXPECT_EQ((*Role().holelist(2))[0].id, "9010005");
    EXPECT_TRUE(Said("更换门派成功，当前门派为:丐帮"));
}

TEST_F(IdentityTest, ConvertedGemIds) {
    // The first four digits name family and element, the last three are kept. Elements count from
    // 1 inside a family, so in the one that starts at 9008 element 3 is 9008 + 3 - 1 = 9010.
    EXPECT_EQ(cloud::CharacterIdentity::ConvertedGemId("9008001", 3), "9010001");
    EXPECT_EQ(cloud::CharacterIdentity::ConvertedGemId("9012014", 1), "9008014");
    // A gem that already has the wanted element comes back unchanged, which is different from
    // being rejected.
    EXPECT_EQ(cloud::CharacterIdentity::ConvertedGemId("9022014", 5), "9022014");
    // The second family starts at 9018 and a gem stays inside it: element 2 is 9019 and not 9009.
    EXPECT_EQ(cloud::CharacterIdentity::ConvertedGemId("9018001", 2), "9019001");
    // The accepted endings stop at 014, as the case above with 9012014 shows, so 015 is no
    // convertible gem. The cases below fail on a prefix between the two families, on a letter
    // among the digits and on missing text.
    EXPECT_EQ(cloud::CharacterIdentity::ConvertedGemId("9012015", 2), "");
    EXPECT_EQ(cloud::CharacterIdentity::ConvertedGemId("9013001", 2), "");
    EXPECT_EQ(cloud::CharacterIdentity::ConvertedGemId("90080a1", 2), "");
    EXPECT_EQ(cloud::CharacterIdentity::ConvertedGemId("", 2), "");
}

// --- Played through a script --------------------------------------------------------------------

TEST_F(IdentityTest, AScriptRenamesPicksAPortraitAndChoosesASect) {
    // The role starts in a sect, so the order used later is a change and not a first choice.
    OpenRole(120, [](core::Player& p) {
        p.art = core::Art::ShaoLin;
        p.InitArt();
        p.log.iconlist = "100+101+102+";
    });
    // The rename card and the sect order open their panels as the item use does.
    services::Services().identity().ChangenickName();
    // Paths that contain spaces are quoted, because a script line is split at spaces. With three
    // portraits owned, buttons 0 to 2 are shown; button 1 holds 101 and button 3 must be hidden.
    const char* rename = R"script(# rename, then pick portrait 101 in the role tab's picker
type TopPanel/BGClick/InputField 云中客
click TopPanel/BGClick/Sure
expect-inactive TopPanel/BGClick
expect-contains Top/nickname 云中客
click DownFunction/Role
click "UpFunction/FunctionBar_Role/Button (3)"
click Role/Blessing/ViewIcon
expect-active Role/Blessing/IconList
expect-text "Role/Blessing/IconList/Grid/Button (1)/Text" ID:101
expect-inactive "Role/Blessing/IconList/Grid/Button (3)"
click "Role/Blessing/IconList/Grid/Button (1)"
click Role/Blessing/IconList/Bar/Sure
click Role/Blessing/IconList/Bar/Return
expect-inactive Role/Blessing/IconList
)script";
    engine::ScriptResult result = engine::RunScript(*driver, rename, "rename.script");
    // The script stops the test here on failure; the steps after it build on the closed picker and
    // the new name.
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(Role().iconpath, 101);

    std::optional<core::Item> order = services::Services().catalogue().GetItem("门派转换令", 0);
    ASSERT_TRUE(order);
    services::Services().Live<items::Knapsack>()->AddItem(*order, true, 1, 0);
    services::Services().Live<items::Knapsack>()->UseItem(
        true, *services::Services().Live<items::Knapsack>()->FindItem("门派转换令"), 1);
    // The panel is already open when this script starts, since using the order opened it. Of the
    // two previews the later one counts, so the role joins 天山 and not 明教.
    const char* sect = R"script(# the sect order's panel: preview two sects, join the second
expect-active SelectArt
click SelectArt/SelectArt/Fire
expect-contains SelectArt/SureJoin/Tip&Introduce 「明教」
click SelectArt/SelectArt/Water
expect-contains SelectArt/SureJoin/Tip&Introduce 「天山」
click SelectArt/SureJoin/Sure
expect-inactive SelectArt
expect-text Top/art 门派:天山
)script";
    result = engine::RunScript(*driver, sect, "sect.script");
    ASSERT_TRUE(result.ok) << result.message;

    // One read of the save covers both scripts: name, portrait and sect must all be there, so no
    // later step may have written back an older state.
    auto stored = StoredNow();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->nickName, "云中客");
    EXPECT_EQ(stored->iconpath, 101);
    EXPECT_EQ(stored->art, core::Art::TianShan);
    EXPECT_EQ(stored->mo.nickList, "云中客^");
}

}  // namespace
}  // namespace startuptest
