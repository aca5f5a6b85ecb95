// Using a partner item: the refusals of the use, the effect of every item kind in one
// table (what changes, what the player is told, whether the stack is charged), the skill
// books' slot rules, the use gate, and the speed items' factors and spans.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/records/player_copy.hpp"
#include "partner/bag.hpp"
#include "partner/item_use.hpp"

namespace {

// Fields not set here keep the defaults of Item2, so a test that needs a level, a lock or a stored
// price sets it on the stack itself.
core::Item2 Stack(const std::string& id, const std::string& nick, int64_t count = 1) {
    core::Item2 s;
    s.id = id;
    s.nick = nick;
    s.count = count;
    s.quality = 3;
    s.use = "1";
    return s;
}

// Holds everything a use can change. target() hands out access to these same members, which is why
// the tests can read the effects from the World after the call; it must outlive the target. held()
// counts a missing stack as 0, the same as an empty one.
struct World {
    services::PartnerBag bag;
    core::PlayerCopy partner;
    std::vector<std::string> signs;
    partner::UseTarget target() { return {bag, partner, signs}; }
    int64_t held(const std::string& id) {
        const core::Item2* s = partner::GetBagItem(bag, id);
        return s ? s->count : 0;
    }
};

// Builds the slots in the order given. The id "0" stands for an empty slot, whatever its level.
std::vector<core::SkillInfo> Slots(std::vector<std::pair<const char*, int>> slots) {
    std::vector<core::SkillInfo> out;
    for (auto [id, level] : slots) {
        core::SkillInfo s;
        s.id = id;
        s.level = level;
        out.push_back(s);
    }
    return out;
}

TEST(PartnerItemUse, RefusalsChangeNothing) {
    struct Case {
        const char* what;
        std::function<void(World&)> setup;
        const char* tip;
    };
    // Each setup breaks one condition on a World that could otherwise use the item: level 120
    // against the required 100, two held, not locked. Level 99 is the nearest value that fails.
    const Case cases[] = {
        {"no stack", [](World& w) { w.bag.itemlist.clear(); }, "无效物品"},
        {"empty stack", [](World& w) { w.bag.itemlist[0].count = 0; }, "无效物品"},
        {"level too low", [](World& w) { w.partner.level = 99; }, "物品等级过高无法使用"},
        {"locked", [](World& w) { w.bag.itemlist[0].lockItem = true; }, "请解锁物品再使用"},
    };
    for (const Case& c : cases) {
        World w;
        w.partner.level = 120;
        core::Item2 s = Stack("64107", "龙之证明", 2);
        s.useLevel = 100;
        w.bag.itemlist.push_back(s);
        // The setup changes the bag's stack after s was copied into it, so the s passed below
        // still says two held and unlocked. The refusal therefore has to come from what the bag
        // holds.
        c.setup(w);
        // Taken after the setup, so the comparison sees only what the use itself did. The list may
        // be empty here, hence the check before its first entry is read.
        const std::vector<core::Item2> before = w.bag.itemlist;
        const partner::UseResult r = partner::UseProp(w.target(), s, 1);
        EXPECT_FALSE(r.consumed) << c.what;
        EXPECT_EQ(r.tips, std::vector<std::string>{c.tip}) << c.what;
        // This item would set the job if it worked, so an empty job shows that the effect did not
        // run before the refusal.
        EXPECT_EQ(w.partner.jobs, "") << c.what;
        ASSERT_EQ(w.bag.itemlist.size(), before.size()) << c.what;
        if (!before.empty()) {
            EXPECT_EQ(w.bag.itemlist[0].count, before[0].count) << c.what;
        }
    }
}

TEST(PartnerItemUse, SkillBooksIgnoreTheLevel) {
    for (const char* nick : {"天罚", "越战越勇"}) {
        World w;
        // Level 1 against a required 500 would be refused for an ordinary item, as in the test
        // above; these books must still be used and charged.
        w.partner.level = 1;
        core::Item2 s = Stack(nick == std::string("天罚") ? "62102" : "62103", nick);
        s.useLevel = 500;
        w.bag.itemlist.push_back(s);
        EXPECT_TRUE(partner::UseProp(w.target(), s, 1).consumed) << nick;
    }
}

// Each item kind's effect: what it changes, what it says, whether it is charged.
TEST(PartnerItemUse, EffectsByName) {
    struct Case {
        const char* nick;
        std::function<void(World&)> setup;
        bool consumed;
        std::vector<std::string> tips;
        std::function<void(World&, const partner::UseResult&)> check;
    };
    const auto none = [](World&) {};
    const Case cases[] = {
        // The note grants its stored price, not the table's current one.
        {"10万VB",
         [](World& w) { w.bag.itemlist[0].LSprice = 123456; },
         true,
         {},
         [](World& w, const partner::UseResult& r) {
             // The amount is the price set on the stack by the setup, 123456, although the name of
             // the note says 100000.
             EXPECT_FLOAT_EQ(w.partner.lingshi, 123456);
             EXPECT_TRUE(r.topBar);
         }},
        {"黄金月卡",
         none,
         true,
         {"获得180万VB！\n黄金月卡天数增加30天"},
         [](World& w, const partner::UseResult&) {
             EXPECT_FLOAT_EQ(w.partner.lingshi, 1800000);
             EXPECT_EQ(w.partner.log.goldCard, 30);
         }},
        {"黄金月卡",
         [](World& w) { w.partner.log.goldCard = 1; },
         false,
         {"当前黄金月卡还有1天\n请到期之后再使用"},
         [](World& w, const partner::UseResult&) {
             EXPECT_FLOAT_EQ(w.partner.lingshi, 0);
             EXPECT_EQ(w.partner.log.goldCard, 1);
         }},
        {"钻石月卡",
         none,
         true,
         {"获得360万VB！\n钻石月卡天数增加30天"},
         [](World& w, const partner::UseResult&) {
             EXPECT_FLOAT_EQ(w.partner.lingshi, 3600000);
             EXPECT_EQ(w.partner.log.GemCard, 30);
         }},
        {"至尊月卡",
         none,
         true,
         {"获得760万VB！\n至尊月卡天数增加999天"},
         [](World& w, const partner::UseResult&) {
             EXPECT_FLOAT_EQ(w.partner.lingshi, 7600000);
             EXPECT_EQ(w.partner.log.MaxCard, 999);
         }},
        {"至尊月卡",
         [](World& w) { w.partner.log.MaxCard = 5; },
         false,
         {"当前至尊月卡还有5天\n请到期之后再使用"},
         nullptr},
        {"狂风剑法",
         [](World& w) {
             // The skill is already known in slot 0, yet the book is accepted because a slot is
             // free: it takes the first empty one, slot 1, at level 1, and slot 2 stays empty.
             w.partner.skilllist = Slots({{"62101", 3}, {"0", 1}, {"0", 1}, {"0", 1}, {"0", 1}});
         },
         true,
         {},
         [](World& w, const partner::UseResult&) {
             EXPECT_EQ(w.partner.skilllist[1].id, "62101");
             EXPECT_EQ(w.partner.skilllist[1].level, 1);
             EXPECT_EQ(w.partner.skilllist[2].id, "0");
         }},
        {"狂风剑法",
         [](World& w) {
             // With no empty slot left, a skill that is already among the five is refused and the
             // book is kept.
             w.partner.skilllist =
                 Slots({{"62101", 3}, {"62102", 1}, {"62103", 1}, {"62101", 1}, {"62101", 2}});
         },
         false,
         {"已经学会此技能"},
         nullptr},
        {"天罚",
         [](World& w) {
             // All slots are full but this skill is new, so it overwrites the slot with the lowest
             // level: slot 4, at level 1.
             w.partner.skilllist =
                 Slots({{"62101", 5}, {"62101", 3}, {"62101", 3}, {"62101", 7}, {"62101", 1}});
         },
         true,
         {},
         [](World& w, const partner::UseResult&) {
             EXPECT_EQ(w.partner.skilllist[4].id, "62102");
             EXPECT_EQ(w.partner.skilllist[4].level, 1);
         }},
        {"越战越勇",
         none,
         true,
         {},
         [](World& w, const partner::UseResult&) {
             EXPECT_EQ(w.partner.skilllist[0].id, "62103");
         }},
        {"转职凭证",
         none,
         false,
         {},
         [](World& w, const partner::UseResult& r) {
             // The use only asks for the panel to be shown and leaves the stack uncharged.
             EXPECT_EQ(r.showNode, "OtherPanel/SelectJob");
             EXPECT_EQ(w.partner.jobQuality, 1);
         }},
        {"龙之证明",
         [](World& w) { w.partner.jobQuality = 3; },
         true,
         {"恭喜你转职成为 龙语者"},
         [](World& w, const partner::UseResult&) {
             // The job changes but the quality of 3 set beforehand must survive.
             EXPECT_EQ(w.partner.jobs, "龙语者");
             EXPECT_EQ(w.partner.jobQuality, 3);
         }},
        {"转性丹",
         none,
         true,
         {},
         [](World&, const partner::UseResult& r) { EXPECT_EQ(r.sexChanges, 1); }},
        {"宝石转换符",
         none,
         false,
         {},
         [](World&, const partner::UseResult& r) {
             EXPECT_EQ(r.showNode, "OtherPanel/GemChange");
         }},
        {"改名卡",
         none,
         false,
         {},
         [](World&, const partner::UseResult& r) { EXPECT_EQ(r.showNode, "CreatRole"); }},
        // The third pill (two spent) needs level 100 and takes entry 7 / 3 = 2.
        {"藏天丹",
         [](World& w) {
             w.partner.level = 100;
             w.partner.logreduce.push_back({"藏天丹", -2});
             w.signs = {"d0", "d1", "d2", "d3", "d4", "d5", "d6"};
         },
         true,
         {"角色的签到天数成功减少一天，返回角色界面可查看"},
         [](World& w, const partner::UseResult&) {
             // Index 2 is removed, so d2 goes and the order of the rest holds. Spent pills are
             // stored as a negative count, which moves from -2 to -3.
             EXPECT_EQ(w.signs, (std::vector<std::string>{"d0", "d1", "d3", "d4", "d5", "d6"}));
             EXPECT_EQ(w.partner.logreduce[0].count, -3);
         }},
        {"藏天丹",
         [](World& w) {
             w.partner.level = 99;
             w.partner.logreduce.push_back({"藏天丹", -2});
             w.signs = {"d0"};
         },
         false,
         {"你已经吃了很多藏天丹了，下次需要伙伴等级达到100级"},
         [](World& w, const partner::UseResult&) { EXPECT_EQ(w.signs.size(), 1u); }},
        // No sign-in day to take: the pill is kept.
        {"藏天丹",
         [](World& w) { w.partner.level = 60; },
         false,
         {"角色的签到天数为0，无法减少"},
         nullptr},
        {"5倍界王拳",
         none,
         true,
         {},
         [](World&, const partner::UseResult& r) {
             // A failed ASSERT leaves only this lambda, but that is enough to keep the null
             // pointer from being read below.
             ASSERT_NE(r.speed, nullptr);
             EXPECT_EQ(r.speed->factor, 5);
             EXPECT_EQ(r.speed->gameSeconds, 150);
         }},
        {"剑意残卷", none, true, {}, nullptr},
    };
    for (const Case& c : cases) {
        World w;
        w.partner.level = 200;
        // Every case uses the same id, "77", so only the name can select the effect. Three are
        // held, so a charged use leaves 2 and a refused or uncharged one leaves 3.
        w.bag.itemlist.push_back(Stack("77", c.nick, 3));
        // Runs once the stack is in the bag, since some setups edit that stack, and after the
        // level of 200, so a case can lower it.
        c.setup(w);
        const partner::UseResult r = partner::UseProp(w.target(), w.bag.itemlist[0], 1);
        EXPECT_EQ(r.consumed, c.consumed) << c.nick;
        EXPECT_EQ(r.tips, c.tips) << c.nick;
        EXPECT_EQ(w.held("77"), c.consumed ? 2 : 3) << c.nick;
        if (c.consumed) {
            EXPECT_EQ(r.toasts.size(), 1u) << c.nick;
        }
        if (c.check) c.check(w, r);
    }
}

TEST(PartnerItemUse, ReplacementRule) {
    struct Case {
        std::vector<core::SkillInfo> slots;
        std::size_t replaced;
    };
    // The lowest level loses its slot and the first wins a tie, so 3, 3, 99, 99, 99 gives 0. Slots
    // with 62102 or 62103 are passed over: in the fourth row both have level 1, yet slot 3 with
    // level 20 is chosen. If nothing but those two is present, the answer is 0.
    const Case cases[] = {
        {Slots({{"1", 5}, {"1", 3}, {"1", 3}, {"1", 7}, {"1", 1}}), 4},
        {Slots({{"1", 3}, {"1", 3}, {"1", 99}, {"1", 99}, {"1", 99}}), 0},
        {Slots({{"62102", 1}, {"62103", 1}, {"62102", 1}, {"62103", 1}, {"62102", 1}}), 0},
        {Slots({{"62102", 1}, {"1", 50}, {"62103", 1}, {"1", 20}, {"1", 30}}), 3},
        {Slots({{"1", 99}, {"1", 99}, {"1", 99}, {"1", 99}, {"1", 99}}), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(partner::ReplacedSkillSlot(c.slots), c.replaced);
    }
}

TEST(PartnerItemUse, Gate) {
    core::Item2 speed = Stack("64301", "5倍界王拳");
    speed.smallType = "加速";
    const core::Item2 card = Stack("64201", "黄金月卡");
    // The first argument refuses by itself: this card is no speed item and the page is the fight,
    // yet it is turned down. An empty text means the use may go on.
    EXPECT_EQ(partner::UseGateRefusal(true, card, "Fight"),
              "同类道具正在生效中，请等待效果结束再尝试");
    EXPECT_EQ(partner::UseGateRefusal(false, speed, "Bag"), "该道具只能在战斗中使用");
    EXPECT_EQ(partner::UseGateRefusal(false, speed, "Fight"), "");
    EXPECT_EQ(partner::UseGateRefusal(false, card, "Bag"), "");
}

TEST(PartnerItemUse, SpeedItemsSpanTheirRealTime) {
    // Real span = game seconds / factor: 30 s, 5 min and 15 min for the three grades.
    const int spans[3] = {30, 300, 900};
    // Fifteen entries make five groups of three, and i % 3 below relies on the three grades
    // following each other in that order within each group.
    ASSERT_EQ(partner::kSpeedItems.size(), 15u);
    for (std::size_t i = 0; i < partner::kSpeedItems.size(); ++i) {
        const partner::SpeedItem& s = partner::kSpeedItems[i];
        EXPECT_EQ(s.gameSeconds / s.factor, spans[i % 3]) << s.nick;
        // The division above drops any remainder, so 151 / 5 would also pass as 30; this check
        // closes that gap.
        EXPECT_EQ(s.gameSeconds % s.factor, 0) << s.nick;
    }
    const partner::SpeedItem* s = partner::FindSpeedItem("50倍界王拳S");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->factor, 50);
    // 45000 game seconds at factor 50 last 900 real seconds, the third grade.
    EXPECT_EQ(s->gameSeconds, 45000);
    EXPECT_EQ(partner::FindSpeedItem("百倍界王拳R")->factor, 100);
    // The lookup needs the full name; the part shared by the names finds nothing and yields null.
    EXPECT_EQ(partner::FindSpeedItem("界王拳"), nullptr);
}

}  // namespace
