// The partner bag page on the game screen, pressed as a player presses it: the bag tab's
// door (collected stacks first), the pages at their edges, the four sort modes kept in
// the partner record, the power comparison marker, the item and piece views, and items
// used from the item view (a card, a speed item with its timed end, a panel not built).
#include <gtest/gtest.h>

#include <source_location>
#include <string>
#include <vector>

#include "core/save/save_strings.hpp"
#include "data/services/game_services.hpp"
#include "engine/runtime.hpp"
#include "partner/services.hpp"
#include "partner/shell.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

// Sets the stored fields of a stack directly, without a table lookup, so a test can make them
// disagree with the item table and see which of the two a view reads. The default kind puts the
// stack on the Material tab; "道具" puts it on the Prop tab.
core::Item2 Stack(const std::string& id, const std::string& nick, int64_t count,
                  const std::string& kind = "材料", int quality = 2, int useLevel = 1) {
    core::Item2 s;
    s.id = id;
    s.nick = nick;
    s.count = count;
    s.quality = quality;
    s.bigType = kind;
    s.useLevel = useLevel;
    return s;
}

// The nick is area plus id ("戒指" and "E2" give "戒指E2"), so a search in a slot's text finds one
// exact piece even when two share an area. The area also decides which worn piece it is compared
// with.
core::Equipment2 Piece(const std::string& id, const std::string& area, float ce, int level,
                       int quality) {
    core::Equipment2 e;
    e.id = id;
    e.area = area;
    e.nick = area + id;
    e.ce = ce;
    e.level = level;
    e.quality = quality;
    e.baseAttack = ce;
    return e;
}

// Each test writes a save, starts the game from it and presses nodes by path. Results are read
// from three places: the scene (Active, Text), the live objects (Bag, Pc) and the save file
// (SavedStacks). They are checked separately because a change can reach one of them without the
// others.
class PartnerBagPanelTest : public GameScreenTest {
protected:
    PartnerBagPanelTest() { framesAfterPress = 1; }
    // The base set-up runs first, then the partner services go into the same global services
    // object that Bag, Pc and SavedStacks read from.
    void SetUp() override {
        GameScreenTest::SetUp();
        partner::InstallPartnerServices(services::Services());
    }
    // A stored role of level 80 whose partner (of `level`) holds `stacks` and `pieces`,
    // and wears a sword of power 100.
    void OpenWith(const std::vector<core::Item2>& stacks,
                  const std::vector<core::Equipment2>& pieces = {}, int level = 150) {
        // The role stays at level 80 whatever the partner's level is. The use-level tests need the
        // two apart: an item of level 100 gets past a partner of 150 although the role is only 80.
        core::Player p = StoredRole(80);
        p.log.signlist = {"2024-01-01 08:00"};
        p.pc.nick = "伙伴甲";
        p.pc.level = level;
        p.pc.created = true;
        // Both lists get their 12 entries before slot 0 is written; indexing an empty vector would
        // be undefined behaviour.
        p.pc.equipList.resize(12);
        p.pc.gemList.resize(12);
        // Slot 0 is the one that Equipment_00 on the role page opens, and its power of 100 is what
        // the swords in the bag are compared with.
        p.pc.equipList[0] = Piece("W0", "长剑", 100, 10, 3);
        // Pieces and stacks go in as save strings, so the game parses them while loading. Both
        // must be set before WriteSave, and the save must be written before Open.
        p.equipmentLoad = core::BuildPartnerEquipmentString(pieces, {});
        p.bagLoad = core::BuildPartnerItemString(stacks, {});
        WriteSave(p);
        Open();
        // Proves that the written save was taken up, as a new game would not hold this partner or
        // its bag. A fatal assertion also needs a void function, so this helper cannot return a
        // value.
        ASSERT_FALSE(ui().newgame);
        driver->Seconds(3);
        Press("DownFunction/Partner");
    }
    // The panel must be live, so call this only after OpenWith. It is looked up again on each call
    // instead of being kept between presses.
    partner::PartnerBagPanel& Bag() {
        return *services::Services().Live<partner::PartnerBagPanel>();
    }
    // The record in memory. To prove that something was saved, read the file back instead, as
    // SavedStacks does.
    core::PlayerCopy& Pc() { return *services::Services().partner().livePartner(); }
    // Gives an empty string when the hub, its active node or its "Content" text is missing, so a
    // text left in a hidden dialog does not count as shown. Tests press Partner/ShowTip after
    // reading it, before they go on.
    std::string PartnerDialog() {
        auto* hub = services::Services().Live<partner::PartnerHub>();
        engine::Node* go = hub ? hub->go.get() : nullptr;
        if (!go || !go->activeInHierarchy()) return "";
        engine::Node* label = go->Find("Content");
        auto* t = label ? label->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "";
    }
    // Only the newest line counts, so read it right after the press that should have written it.
    // Without a chat or any lines the result is empty; a search in it then finds nothing and the
    // check fails instead of crashing.
    std::string LastChat() {
        engine::Node* chat = driver->Resolve("Partner/Fight/Chat");
        auto* c = chat ? chat->GetComponent<partner::PartnerChat>() : nullptr;
        return c && c->Lines() ? c->Texts().back() : "";
    }
    std::string Slot(int i) { return "Partner/Bag/PropGroup/Image_" + std::to_string(i); }
    // Counts the slots drawn on the current page, not the stacks in the bag: 43 stacks show 42
    // here, then 1.
    int ShownSlots() {
        int n = 0;
        for (int i = 0; i < 42; ++i) n += Active(Slot(i)) ? 1 : 0;
        return n;
    }
    // The saved role's partner bag, as the file holds it.
    std::vector<core::Item2> SavedStacks() {
        // ReadGame has to come first: the player string parsed below is taken from localSave after
        // that read. The bag is a string inside the role's string, so there are two parses.
        const data::SaveFileResult read = services::Services().localSave().ReadGame(false);
        EXPECT_TRUE(read.ok) << read.error;
        auto role = core::ReadRoleString(services::Services().localSave().player);
        // An unreadable role gives an empty list, which is why callers assert the size before they
        // index.
        if (!role.ok || !role.value) return {};
        return core::ReadPartnerItemString(role.value->bagLoad).list;
    }
};

// Ids and counts rise with the index: stack 0 is "81000" with count 1, stack 1 is "81001" with
// count 2. A test can therefore tell which stack a slot or list entry holds.
std::vector<core::Item2> Materials(int n) {
    std::vector<core::Item2> out;
    for (int i = 0; i < n; ++i) out.push_back(Stack("8" + std::to_string(1000 + i), "材料", 1 + i));
    return out;
}

TEST_F(PartnerBagPanelTest, TheBagTabOpensCollectedStacksFirst) {
    std::vector<core::Item2> stacks = Materials(2);
    OpenWith(stacks, {Piece("E1", "战靴", 50, 5, 2)});
    Press("Partner/DownFunction/Bag");
    EXPECT_TRUE(Active("Partner/Bag"));
    // Nothing is collected yet, so the door falls back to the equipment tab.
    EXPECT_EQ(Bag().curSelect, "Equipment");
    EXPECT_EQ(ShownSlots(), 1);
    // The size text follows the open tab: 1 for the single piece here, 2 for the stacks below.
    EXPECT_EQ(Text("Partner/Bag/BagSize/Text"), "背包：1/100");

    // Collect a stack from its view: the next visit opens the collection.
    Press("Partner/Bag/TopFunction/Material");
    EXPECT_EQ(ShownSlots(), 2);
    EXPECT_EQ(Text("Partner/Bag/BagSize/Text"), "背包：2/100");
    // Slot 1 is the second stack, "81001"; choosing one that is not first shows later that
    // collecting did not move it.
    Press(Slot(1) + "/Icon");
    EXPECT_TRUE(Active("Partner/ShowItem"));
    Press("Partner/ShowItem/Collection");
    EXPECT_NE(LastChat().find("成功"), std::string::npos) << LastChat();
    EXPECT_TRUE(Bag().bag.itemlist[1].collcetion);
    Press("Partner/ShowItem/Close");
    // The door chooses its tab when the bag button is pressed, so the page has to be left and
    // entered again to see the new choice.
    Press("Partner/DownFunction/Fight");
    Press("Partner/DownFunction/Bag");
    EXPECT_EQ(Bag().curSelect, "Collection");
    EXPECT_EQ(ShownSlots(), 1);
    // The stack keeps index 1 in the bag; the collection tab filters the list and does not reorder
    // it.
    EXPECT_EQ(Bag().bag.itemlist[1].id, "81001");
}

// One page of 42 slots: 43 stacks make a second page of one, 42 stacks none.
TEST_F(PartnerBagPanelTest, FortyThreeStacksMakeASecondPageOfOne) {
    OpenWith(Materials(43));
    Press("Partner/DownFunction/Bag");
    Press("Partner/Bag/TopFunction/Material");
    EXPECT_EQ(ShownSlots(), 42);
    // A press at either edge changes nothing but the chat line.
    Press("Partner/Bag/UpPage");
    EXPECT_NE(LastChat().find("已经是第一页了"), std::string::npos) << LastChat();
    Press("Partner/Bag/DownPage");
    // istarti is the bag index of the first slot shown, so page 1 starts at 0 and page 2 at 42.
    EXPECT_EQ(Bag().istarti, 42);
    EXPECT_EQ(ShownSlots(), 1);
    // Slot 0 is reused for the 43rd stack, so it must have been filled again and not just left
    // active.
    EXPECT_NE(Text(Slot(0) + "/Count"), "");
    Press("Partner/Bag/DownPage");
    EXPECT_NE(LastChat().find("已经是最后一页了"), std::string::npos) << LastChat();
    EXPECT_EQ(Bag().istarti, 42);
    // The item page is one for every item tab: another tab shows its page 2 (empty).
    Press("Partner/Bag/TopFunction/Book");
    EXPECT_EQ(ShownSlots(), 0);
    Press("Partner/Bag/TopFunction/Material");
    // The start index is still 42 after the visit to the other tab, so one press up brings back
    // the full first page.
    Press("Partner/Bag/UpPage");
    EXPECT_EQ(ShownSlots(), 42);
}

TEST_F(PartnerBagPanelTest, FortyTwoStacksHaveNoSecondPage) {
    // The exact edge: entries 0 to 41 fill the page and index 42 does not exist, so a page
    // starting there would be empty.
    OpenWith(Materials(42));
    Press("Partner/DownFunction/Bag");
    Press("Partner/Bag/TopFunction/Material");
    EXPECT_EQ(ShownSlots(), 42);
    Press("Partner/Bag/DownPage");
    EXPECT_NE(LastChat().find("已经是最后一页了"), std::string::npos) << LastChat();
    EXPECT_EQ(Bag().istarti, 0);
    EXPECT_EQ(ShownSlots(), 42);
    // No pieces at all: the equipment tab has no page to go to either.
    Press("Partner/Bag/TopFunction/Equipment");
    EXPECT_EQ(ShownSlots(), 0);
    Press("Partner/Bag/DownPage");
    EXPECT_NE(LastChat().find("已经是最后一页了"), std::string::npos) << LastChat();
}

TEST_F(PartnerBagPanelTest, SortModesAreKeptAndRedraw) {
    // Bag order, level and quality each give a different pair of first and last stack. Levels are
    // 30, 10, 20 and qualities 1, 5, 3, so falling level gives 甲 to 乙, falling quality 乙 to 甲, and
    // bag order 甲 to 丙.
    OpenWith({Stack("1", "甲", 1, "材料", 1, 30), Stack("2", "乙", 1, "材料", 5, 10),
              Stack("3", "丙", 1, "材料", 3, 20)},
             {Piece("E1", "战靴", 50, 30, 5), Piece("E2", "戒指", 500, 10, 1),
              Piece("E3", "坐骑", 5, 20, 3)});
    Press("Partner/DownFunction/Bag");
    // Mode 1: pieces by power, stacks in bag order.
    auto nick = [&](int i) { return Text(Slot(i) + "/Nick"); };
    // Powers are 50, 500 and 5, so E2 leads and E3 comes last.
    EXPECT_NE(nick(0).find("戒指E2"), std::string::npos) << nick(0);
    EXPECT_NE(nick(2).find("坐骑E3"), std::string::npos) << nick(2);
    Press("Partner/Bag/TopFunction/Material");
    EXPECT_NE(nick(0).find("甲"), std::string::npos) << nick(0);

    struct Case {
        const char* button;
        int mode;
        const char* label;
        const char* first;
        const char* last;
    };
    // The default mode comes last because the bag starts in it; only after another mode does
    // choosing it change anything.
    const Case cases[] = {{"Level", 2, "等级(当前)", "甲", "乙"},
                          {"Quality", 3, "品质(当前)", "乙", "甲"},
                          {"Defalut", 1, "默认(当前)", "甲", "丙"}};
    for (const Case& c : cases) {
        Press("Partner/Bag/Sort");
        EXPECT_TRUE(Active("Partner/Bag/Sort/SortPanel"));
        Press(std::string("Partner/Bag/Sort/SortPanel/") + c.button);
        // Choosing a mode closes the panel by itself.
        EXPECT_FALSE(Active("Partner/Bag/Sort/SortPanel"));
        EXPECT_EQ(Pc().log.sort, c.mode);
        EXPECT_NE(nick(0).find(c.first), std::string::npos) << c.button << nick(0);
        EXPECT_NE(nick(2).find(c.last), std::string::npos) << c.button << nick(2);
        // The panel is opened again to read its label, then the same button closes it, so the
        // first press of the next round opens it.
        Press("Partner/Bag/Sort");
        EXPECT_EQ(Text(std::string("Partner/Bag/Sort/SortPanel/") + c.button + "/Text"), c.label);
        Press("Partner/Bag/Sort");
    }
    // The mode was saved with the partner.
    Press("Partner/Bag/Sort");
    // The loop ended in mode 1, so a 3 in the file can only come from this press.
    Press("Partner/Bag/Sort/SortPanel/Quality");
    const data::SaveFileResult read = services::Services().localSave().ReadGame(false);
    ASSERT_TRUE(read.ok);
    auto role = core::ReadRoleString(services::Services().localSave().player);
    ASSERT_TRUE(role.ok && role.value);
    EXPECT_EQ(role.value->pc.log.sort, 3);
    // Mode 3 on the equipment tab: quality.
    Press("Partner/Bag/TopFunction/Equipment");
    EXPECT_NE(nick(0).find("战靴E1"), std::string::npos) << nick(0);
}

TEST_F(PartnerBagPanelTest, TheComparisonMarkerTurnsOffEverywhere) {
    // By power the slots hold E1 (150), E2 (80) and E3 (10). 150 beats the worn 100 and 80 does
    // not; 10 is marked because no boots are worn, so it is compared with 0.
    OpenWith(Materials(1), {Piece("E1", "长剑", 150, 5, 2), Piece("E2", "长剑", 80, 5, 2),
                            Piece("E3", "战靴", 10, 5, 2)});
    Press("Partner/DownFunction/Bag");
    // Only the sword above the worn one (100) is marked; an empty slot counts 0.
    EXPECT_TRUE(Active(Slot(0) + "/Icon_01"));
    EXPECT_FALSE(Active(Slot(1) + "/Icon_01"));
    EXPECT_TRUE(Active(Slot(2) + "/Icon_01"));
    Press("Partner/Bag/SetBag");
    EXPECT_TRUE(Active("Partner/Bag/SetBagPanel"));
    // The label names what a press will do, not the present state: "关闭" while the comparison is
    // on.
    EXPECT_EQ(Text("Partner/Bag/SetBagPanel/Clear100/Text"), "点击关闭战力对比");
    Press("Partner/Bag/SetBagPanel/Clear100");
    EXPECT_FALSE(Pc().log.contrast);
    EXPECT_EQ(Text("Partner/Bag/SetBagPanel/Clear100/Text"), "点击开启战力对比");
    // Covers all 42 slots, also those without a piece, since a marker left on an empty slot would
    // be wrong too.
    for (int i = 0; i < 42; ++i) EXPECT_FALSE(Active(Slot(i) + "/Icon_01")) << i;
    Press("Partner/Bag/SetBagPanel/Clear999");
    EXPECT_EQ(PartnerDialog(), "暂未开放");
    Press("Partner/ShowTip");
    // The marker returns at once, with the settings panel still open and no change of tab.
    Press("Partner/Bag/SetBagPanel/Clear100");
    EXPECT_TRUE(Active(Slot(0) + "/Icon_01"));
    Press("Partner/Bag/SetBagPanel/Close");
    EXPECT_FALSE(Active("Partner/Bag/SetBagPanel"));
}

TEST_F(PartnerBagPanelTest, PieceViewsShowTheButtonsOfTheirKind) {
    OpenWith(Materials(1), {Piece("E1", "战靴", 50, 5, 2)});
    Press("Partner/DownFunction/Bag");
    Press(Slot(0) + "/Icon");
    EXPECT_TRUE(Active("Partner/ShowEquipment"));
    // curE holds the piece last opened, whether from the bag or from the role page; the same view
    // serves both.
    EXPECT_EQ(Bag().curE.id, "E1");
    for (const char* b : {"Use", "Sell", "ResetLV", "UpStar", "Lock"})
        EXPECT_TRUE(Active(std::string("Partner/ShowEquipment/Buttons/") + b)) << b;
    for (const char* b : {"Strong", "Gem"})
        EXPECT_FALSE(Active(std::string("Partner/ShowEquipment/Buttons/") + b)) << b;
    EXPECT_EQ(Text("Partner/ShowEquipment/Buttons/Lock/Text"), "上锁");
    Press("Partner/ShowEquipment/Close");
    // A worn piece: the enhancement and gem buttons instead.
    Press("Partner/DownFunction/Role");
    Press("Partner/Role/RolePanle/Equipment/Equipment_00/ButtonNoText");
    EXPECT_EQ(Bag().curE.id, "W0");
    // UpStar and Lock belong to both kinds. The rest swap, so a view reused from a bag piece must
    // also hide Use, Sell and ResetLV.
    for (const char* b : {"Strong", "Gem", "UpStar", "Lock"})
        EXPECT_TRUE(Active(std::string("Partner/ShowEquipment/Buttons/") + b)) << b;
    for (const char* b : {"Use", "Sell", "ResetLV"})
        EXPECT_FALSE(Active(std::string("Partner/ShowEquipment/Buttons/") + b)) << b;
}

TEST_F(PartnerBagPanelTest, AnItemUsedFromItsViewIsChargedAndSaved) {
    core::Item2 card = Stack("64201", "黄金月卡", 2, "道具", 4);
    card.use = "1";
    // The stored level of 500 is made to disagree with the table's 1; a view reading the stored
    // field would show 500.
    core::Item2 stone = Stack("70202", "重铸石", 3, "材料", 3, 500);
    OpenWith({card, stone});
    Press("Partner/DownFunction/Bag");
    Press("Partner/Bag/TopFunction/Material");
    // Slot 0 here is the stone, although it is second in the bag: slots count within the tab's
    // kind, while itemlist[0] is still the card.
    Press(Slot(0) + "/Icon");
    // The view reads the table's row (use level 1, not usable), not the stored fields.
    EXPECT_EQ(Text("Partner/ShowItem/Title_01"), "使用等级：1");
    EXPECT_EQ(Text("Partner/ShowItem/Content"), "重铸装备所需的材料");
    EXPECT_FALSE(Active("Partner/ShowItem/Use"));
    Press("Partner/ShowItem/Close");

    Press("Partner/Bag/TopFunction/Prop");
    Press(Slot(0) + "/Icon");
    EXPECT_NE(Text("Partner/ShowItem/Title").find("*2"), std::string::npos);
    Press("Partner/ShowItem/Use");
    EXPECT_EQ(PartnerDialog(), "获得180万VB！\n黄金月卡天数增加30天");
    // 180万 is 180 x 10,000 = 1,800,000.
    EXPECT_FLOAT_EQ(Pc().lingshi, 1800000);
    // The view stays open after a use and redraws its count from 2 to 1.
    EXPECT_NE(Text("Partner/ShowItem/Title").find("*1"), std::string::npos);
    std::vector<core::Item2> saved = SavedStacks();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved[0].count, 1);
    Press("Partner/ShowTip");
    // The second card while the first runs: kept.
    Press("Partner/ShowItem/Use");
    EXPECT_EQ(PartnerDialog(), "当前黄金月卡还有30天\n请到期之后再使用");
    // A refused use costs nothing: the count stays at 1.
    EXPECT_EQ(Bag().bag.itemlist[0].count, 1);
}

TEST_F(PartnerBagPanelTest, ASpeedItemRunsItsSpanAndSavesAtOnce) {
    // Two of them, so that one refused and one accepted use can be told apart: the file must hold
    // 1 afterwards.
    core::Item2 speed = Stack("64301", "5倍界王拳", 2, "道具", 1);
    speed.use = "1";
    speed.smallType = "加速";
    OpenWith({speed});
    // From the bag tab it is refused.
    Press("Partner/DownFunction/Bag");
    Press("Partner/Bag/TopFunction/Prop");
    Press(Slot(0) + "/Icon");
    Press("Partner/ShowItem/Use");
    EXPECT_EQ(PartnerDialog(), "该道具只能在战斗中使用");
    Press("Partner/ShowTip");
    Press("Partner/ShowItem/Close");
    // From the fight's own bag button it runs.
    Press("Partner/DownFunction/Fight");
    Press("Partner/Fight/TopFunction/Normal");
    Press("Partner/Fight/NormalPanel/NormalItem0");
    Press("Partner/Fight/SelectNormalMonster/SelectMonster0/Battle");
    // Everything below needs a running fight, so the test stops here if none was started.
    ASSERT_TRUE(Active("Partner/Fight/Fighting"));
    Press("Partner/Fight/Fighting/Bag");
    EXPECT_TRUE(Active("Partner/Bag"));
    Press("Partner/Bag/TopFunction/Prop");
    Press(Slot(0) + "/Icon");
    Press("Partner/ShowItem/Use");
    EXPECT_DOUBLE_EQ(rt->time().timeScale, 5);
    EXPECT_TRUE(Bag().bag.speedIn);
    // ors starts at 150 and is back at 0 when the span ends.
    EXPECT_EQ(Bag().ors, 150);
    // The bag page closes on use, but the item view is a node beside it and not under it, so its
    // Use button can still be pressed below.
    EXPECT_FALSE(Active("Partner/Bag"));
    // The use is in the file at once, and saves go on while it runs.
    std::vector<core::Item2> saved = SavedStacks();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].count, 1);
    EXPECT_TRUE(Bag().bag.save);
    // A second use waits for the end.
    Press("Partner/ShowItem/Use");
    EXPECT_EQ(PartnerDialog(), "同类道具正在生效中，请等待效果结束再尝试");
    Press("Partner/ShowTip");
    // 150 game seconds at five times: 30 real seconds.
    driver->Seconds(29);
    // 29 real seconds are 145 game seconds, short of 150; two more make 155 and pass the end.
    EXPECT_TRUE(Bag().bag.speedIn);
    driver->Seconds(2);
    EXPECT_FALSE(Bag().bag.speedIn);
    // The clock must return to 1, or the whole game would go on at five times.
    EXPECT_DOUBLE_EQ(rt->time().timeScale, 1);
    EXPECT_EQ(Bag().ors, 0);
    EXPECT_NE(LastChat().find("释放完毕"), std::string::npos) << LastChat();
}

TEST_F(PartnerBagPanelTest, AVoucherForAPanelNotBuiltStaysInTheBag) {
    // Level 100 is below the partner's default 150, so the use gets past the level check and
    // reaches the panel.
    core::Item2 voucher = Stack("64106", "转职凭证", 1, "道具", 5, 100);
    voucher.use = "1";
    OpenWith({voucher});
    Press("Partner/DownFunction/Bag");
    Press("Partner/Bag/TopFunction/Prop");
    Press(Slot(0) + "/Icon");
    Press("Partner/ShowItem/Use");
    // The expected answer depends on whether the scene has the job panel: a dialog without it, the
    // open panel with it. The voucher is kept either way, since opening the panel does not spend
    // it.
    if (!driver->Resolve("Partner/OtherPanel/SelectJob")) {
        EXPECT_EQ(PartnerDialog(), "尚未开放");
    } else {
        EXPECT_TRUE(Active("Partner/OtherPanel/SelectJob"));
    }
    EXPECT_EQ(Bag().bag.itemlist[0].count, 1);
}

TEST_F(PartnerBagPanelTest, AUseLevelAboveThePartnersIsRedAndRefused) {
    core::Item2 voucher = Stack("64106", "转职凭证", 1, "道具", 5, 100);
    voucher.use = "1";
    // Partner level 90 against use level 100: ten levels short.
    OpenWith({voucher}, {}, 90);
    Press("Partner/DownFunction/Bag");
    Press("Partner/Bag/TopFunction/Prop");
    Press(Slot(0) + "/Icon");
    EXPECT_EQ(Text("Partner/ShowItem/Title_01"), "<color=red>使用等级：100</color>");
    // The button stays visible for an item of too high a level; the refusal comes on the press.
    EXPECT_TRUE(Active("Partner/ShowItem/Use"));
    Press("Partner/ShowItem/Use");
    EXPECT_EQ(PartnerDialog(), "物品等级过高无法使用");
    EXPECT_EQ(Bag().bag.itemlist[0].count, 1);
}

}  // namespace
}  // namespace startuptest
