// The partner's enhancement steps under a scripted random source: the level-12 warning
// and the level loss by `equipReduce`, the sure and hopeless rates, the scrolls that set
// the level, the protecting blessings, which blessings are offered at which level (at
// most twelve), the view's texts and the top level; nothing is paid on a refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/random.hpp"
#include "partner/bag.hpp"
#include "partner/colors.hpp"
#include "partner/enhancement.hpp"
#include "partner/equipment_actions.hpp"

namespace {

using Kind = partner::Told::Kind;

// Thirty levels, every one at `rate` (in 1/10000).
std::vector<std::string> Rates(int rate) {
    std::vector<std::string> rows;
    // The rows run from level 0 to 29, so an attempt at 29 still finds its rate and level 30 has
    // none. The first field is the level and the second its rate.
    for (int a = 0; a < 30; ++a)
        rows.push_back(std::to_string(a) + "^" + std::to_string(rate) + "^1^1.1^0^0");
    return rows;
}

// The item counts as a blessing unless another `small` is given, as the stone "50101" does. A
// `useMax` above 0 makes it a scroll, and that number is the level it leads to.
core::Item2 Stack(const std::string& id, const std::string& nick, int64_t count, int32_t useMax = 0,
                  const std::string& small = partner::kBlessingType) {
    core::Item2 s;
    s.id = id;
    s.nick = nick;
    s.count = count;
    s.quality = 3;
    s.useMax = useMax;
    s.smallType = small;
    return s;
}

// One helm and one partner for an attempt. `draws` is the script the random source hands out in
// order, so its length also states how many rolls a test expects.
struct Bench {
    Bench(int32_t level, int rate, std::initializer_list<int> draws)
        : rows(Rates(rate)), random(draws) {
        // Level 100 is past the level-80 gate, so `StrongGate` in the top-level test answers about
        // the enhancement level and not about the partner.
        partner.level = 100;
        partner.strongList.assign(12, 0);
        // The enhancement level is kept by the partner's slot and not on the piece, which is why
        // `Level` reads this entry after an attempt.
        partner.strongList[1] = level;  // the helm's slot
        // Five stones, so that a held count of 4 afterwards proves that one was paid.
        bag.itemlist = {Stack("50101", "强化石", 5, 0, "强化材料")};
        helm.id = "W2";
        helm.area = "战盔";
        helm.nick = "精钢战盔";
        helm.quality = 3;
    }
    partner::Attempt Try(const std::string& blessing = "") {
        // The world works on the bench's own bag, partner and random source, so the tests can read
        // the outcome from the bench afterwards. The name function wraps the id in brackets, which
        // is where texts such as "[50101]" in the refusals come from.
        partner::EnhanceWorld world{bag, partner, rows,
                                    [](std::string_view id) { return "[" + std::string(id) + "]"; },
                                    random};
        return partner::Enhance(world, helm, blessing);
    }
    int32_t Level() const { return partner.strongList[1]; }
    int64_t Held(const std::string& id) {
        const core::Item2* s = partner::GetBagItem(bag, id);
        // A stack that is not in the bag reads as 0, so a used-up scroll and one never held look
        // the same here.
        return s ? s->count : 0;
    }
    services::PartnerBag bag;
    core::PlayerCopy partner;
    core::Equipment2 helm;
    std::vector<std::string> rows;
    engine::ScriptedRandom random;
};

TEST(PartnerEnhancement, FailuresBelowTwelveWarnAndKeepTheLevel) {
    // The draw equals the rate and still fails: success needs draw < rate, so 4999 would pass and
    // 5000 does not.
    Bench b(11, 5000, {5000});
    const partner::Attempt a = b.Try();
    EXPECT_TRUE(a.attempted);
    EXPECT_EQ(b.Level(), 11);
    EXPECT_EQ(a.told.Of(Kind::Toast).back(),
              "<color=blue>强化失败，强化等级>=12时会降低1级</color>");
    // The stone is spent although the attempt failed.
    EXPECT_EQ(b.Held("50101"), 4);
    // The one scripted draw was taken. Below level 12 no second roll for the loss of a level
    // follows.
    EXPECT_EQ(b.random.Remaining(), 0u);
}

TEST(PartnerEnhancement, TheLevelLossRollFromTwelve) {
    const struct {
        // `k` is the second draw, made after the failed first one. The level drops when k <
        // `equipReduce`: 49 < 50 takes 12 to 11, while 50 < 50 and 1 < 1 leave it at 12.
        int32_t equipReduce;
        int k;
        int32_t after;
        const char* toast;
    } kCases[] = {
        {1, 1, 12, "<color=blue>强化失败</color>"},  // k is at least 1: never below 1
        {50, 49, 11, "<color=blue>强化失败，等级降低至11</color>"},
        {50, 50, 12, "<color=blue>强化失败</color>"},
    };
    for (const auto& c : kCases) {
        // The order of the script matters: 5200 against the rate 5200 fails the attempt, and that
        // failure leads to the roll that takes `c.k`.
        Bench b(12, 5200, {5200, c.k});
        b.partner.log.equipReduce = c.equipReduce;
        const partner::Attempt a = b.Try();
        EXPECT_EQ(b.Level(), c.after) << c.equipReduce << " " << c.k;
        EXPECT_EQ(a.told.Of(Kind::Toast).back(), c.toast);
        // The last recorded call is the loss roll. The first one, with its own bounds, was the
        // draw for success.
        EXPECT_EQ(b.random.Calls().back().min, 1);
        EXPECT_EQ(b.random.Calls().back().max, 100);
    }
}

TEST(PartnerEnhancement, SureAndHopelessRates) {
    // The highest draw against the full rate: 9999 < 10000 still succeeds. The other bench takes
    // the lowest draw against rate 0, and 0 < 0 fails.
    Bench sure(5, 10000, {9999});
    sure.Try();
    EXPECT_EQ(sure.Level(), 6);
    Bench hopeless(5, 0, {0});
    hopeless.Try();
    EXPECT_EQ(hopeless.Level(), 5);
    // The draw is from 0 to 9999.
    EXPECT_EQ(hopeless.random.Calls()[0].min, 0);
    // The upper bound is exclusive, which is what makes a rate of 10000 certain.
    EXPECT_EQ(hopeless.random.Calls()[0].max, 10000);
}

TEST(PartnerEnhancement, AScrollSetsTheLevelInOneAttempt) {
    // The script is empty and the rate is 1 percent, so reaching 20 shows that a scroll goes by
    // its `useMax` and not by luck.
    Bench b(9, 100, {});
    b.bag.itemlist.push_back(Stack("50116", "强化卷轴+20", 1, 20));
    const partner::Attempt a = b.Try("50116");
    EXPECT_EQ(b.Level(), 20);
    EXPECT_TRUE(a.hide);
    EXPECT_EQ(a.told.LastTip(), "<color=red>恭喜你！当前强化等级从 9 提升至 20 </color>");
    EXPECT_EQ(b.Held("50116"), 0);
    // A scroll does not replace the material: one stone is paid along with it.
    EXPECT_EQ(b.Held("50101"), 4);
    EXPECT_TRUE(b.random.Calls().empty());
}

TEST(PartnerEnhancement, BlessingsAtTheirLevels) {
    // "50117" (useMax 0) makes the attempt sure at 25; it is not offered at 24.
    Bench b(25, 500, {9999});
    b.bag.itemlist.push_back(Stack("50117", "鸿运神石", 2));
    // At the table's rate of 500 the scripted 9999 would fail, so the step to 26 can come only
    // from the blessing.
    partner::Attempt a = b.Try("50117");
    EXPECT_EQ(b.Level(), 26);
    // Success alone does not close the view. The scroll above, a success with "50108" and reaching
    // level 30 do.
    EXPECT_FALSE(a.hide);
    EXPECT_FALSE(partner::MayChoose(Stack("50117", "鸿运神石", 1), 24));
    EXPECT_TRUE(partner::MayChoose(Stack("50117", "鸿运神石", 1), 25));

    // Both ends of a window are inclusive. For the two scrolls the window stops one level below
    // `useMax`, 9 for 10 and 19 for 20, since a scroll must raise the level to be of use.
    const struct {
        const char* id;
        int32_t from, to;  // the levels it is offered at, within 0 to 29
    } kWindows[] = {{"50108", 15, 19}, {"50109", 20, 24}, {"50110", 25, 29}, {"50118", 20, 29},
                    {"50102", 8, 29},  {"50107", 8, 29},  {"50111", 8, 9},   {"50116", 8, 19}};
    for (const auto& w : kWindows) {
        // Comparing with a `std::string` compares the text of the ids. Two `const char*` would
        // compare addresses.
        const int32_t useMax = w.id == std::string("50111")   ? 10
                               : w.id == std::string("50116") ? 20
                                                              : 0;
        for (int32_t a = 0; a < 30; ++a) {
            EXPECT_EQ(partner::MayChoose(Stack(w.id, "x", 1, useMax), a), a >= w.from && a <= w.to)
                << w.id << " at " << a;
        }
    }
    const core::Item2 scroll = Stack("50112", "强化卷轴+12", 1, 12);
    EXPECT_EQ(partner::ChooseRefusal(scroll, 13, "[卷轴]"),
              "当前装备的强化等级已经超过[卷轴]道具的效果");
    // For this stone the refusal is the shown name followed by the item's own `introduce`, so the
    // text must be set here for the expected message to appear.
    core::Item2 earth = Stack("50108", "地煞石", 1);
    earth.introduce = "强化等级15至19时使用，失败不降级";
    EXPECT_EQ(partner::ChooseRefusal(earth, 20, "[地煞石]"),
              "[地煞石]强化等级15至19时使用，失败不降级");
    // Level 19 is one short of this stone's window. Its refusal has a text of its own and needs no
    // `introduce`.
    EXPECT_EQ(partner::ChooseRefusal(Stack("50118", "x", 1), 19, "[薛]"),
              "[薛]十分稀有，建议在强化等级>=20使用");
    // An empty refusal means the blessing may be chosen.
    EXPECT_EQ(partner::ChooseRefusal(earth, 17, "[地煞石]"), "");
}

TEST(PartnerEnhancement, ProtectingBlessingsAndRates) {
    // The stacks are all named "x", yet the toasts carry proper names, so the protecting text goes
    // by the id and not by the `nick`. "50118" also protects at 17, below the level it is offered
    // from: `Enhance` itself does not apply the window of `MayChoose`.
    const struct {
        const char* id;
        int32_t useMax;
        const char* toast;
    } kCases[] = {
        {"50102", 0, "<color=blue>强化失败，<color=red>祝福石</color>生效，此次强化不降级</color>"},
        {"50118", 0,
         "<color=blue>强化失败，<color=red>薛定谔之石</color>生效，此次强化不降级</color>"},
        {"50108", 0, "<color=blue>强化失败，<color=red>地煞石</color>生效，此次强化不降级</color>"},
    };
    for (const auto& c : kCases) {
        // The draw fails and no loss roll follows.
        Bench b(17, 2000, {9999});
        b.bag.itemlist.push_back(Stack(c.id, "x", 1, c.useMax));
        const partner::Attempt a = b.Try(c.id);
        EXPECT_EQ(b.Level(), 17) << c.id;
        EXPECT_EQ(a.told.Of(Kind::Toast).back(), c.toast);
        EXPECT_EQ(b.random.Remaining(), 0u);
    }
    const std::vector<std::string> rows = Rates(5200);
    EXPECT_EQ(partner::GetPerson("", 12, rows), 5200);
    // Starting from 5200, "50107" adds 1500, "50108" and "50118" put their own rate in place of
    // the table's, "50113" makes it certain, and "50102" protects without changing the chance.
    EXPECT_EQ(partner::GetPerson("50107", 12, rows), 6700);
    EXPECT_EQ(partner::GetPerson("50108", 12, rows), 300);
    EXPECT_EQ(partner::GetPerson("50113", 12, rows), 10000);
    EXPECT_EQ(partner::GetPerson("50118", 12, rows), 5000);
    EXPECT_EQ(partner::GetPerson("50102", 12, rows), 5200);
    // "50108" draws at 300: a success hides the view.
    Bench earth(16, 5200, {299});
    earth.bag.itemlist.push_back(Stack("50108", "地煞石", 1));
    // 299 is the highest draw that passes at 300. At the table's 5200 it would pass too, but the
    // text test below shows the same 3.00% with a table rate of 4000.
    EXPECT_TRUE(earth.Try("50108").hide);
    EXPECT_EQ(earth.Level(), 17);
}

TEST(PartnerEnhancement, OnlyTwelveBlessingStacksAreOffered) {
    services::PartnerBag bag;
    // The stone stands first in the bag and must be left out because of its `smallType`; otherwise
    // it would take the front place.
    bag.itemlist.push_back(Stack("50101", "强化石", 5, 0, "强化材料"));
    for (int i = 0; i < 13; ++i)
        bag.itemlist.push_back(Stack("5" + std::to_string(9000 + i), "福" + std::to_string(i), 1));
    const std::vector<const core::Item2*> offered = partner::OfferedBlessings(bag, 8);
    // The offer follows the bag's order and stops at twelve, so the thirteenth stack, "福12", is
    // dropped.
    ASSERT_EQ(offered.size(), 12u);
    EXPECT_EQ(offered.front()->nick, "福0");
    EXPECT_EQ(offered.back()->nick, "福11");
    // An id without a window of its own is offered from level 8, as "50102" is.
    EXPECT_TRUE(partner::OfferedBlessings(bag, 7).empty());
}

TEST(PartnerEnhancement, TheViewsTexts) {
    Bench b(16, 4000, {});
    const core::Item2 earth = Stack("50108", "地煞石", 1);
    // The rate shown is the one the chosen blessing gives, 300 / 100 = 3.00%, and not the row's
    // 4000. The material reads as one needed of five held.
    std::string text = partner::EnhanceText(b.partner, b.bag, b.helm, &earth, b.rows);
    EXPECT_EQ(text, "<color=yellow>需要强化的装备:</color>" + partner::GetQualityColor(b.helm) +
                        "<color=yellow>\n装备目前强化等级:</color>16<color=yellow>\n强化必要材料:1/"
                        "</color>5<color=yellow>\n使用祝福道具:</color>" +
                        partner::GetQualityColor(earth) +
                        "<color=yellow>\n强化成功率:</color>3.00%");
    text = partner::EnhanceText(b.partner, b.bag, b.helm, nullptr, b.rows);
    EXPECT_NE(text.find("使用祝福道具:</color>无"), std::string::npos);
    EXPECT_NE(text.find("强化成功率:</color>40.00%"), std::string::npos);
    b.bag.itemlist.clear();
    // With an empty bag the text still builds and shows 0 held.
    EXPECT_NE(partner::EnhanceText(b.partner, b.bag, b.helm, nullptr, b.rows).find("1/</color>0"),
              std::string::npos);
    // The warning changes at level 12, the same level from which a failure can cost one.
    EXPECT_EQ(partner::WarningText(b.partner, 11),
              "角色80级以上可以强化装备\n使装备的基础属性增加");
    EXPECT_EQ(partner::WarningText(b.partner, 12),
              "<color=red>强化等级>=12时\n失败有50%概率会掉1级</color>");
}

TEST(PartnerEnhancement, ReachingThirtyHidesTheViewAndTheGateRefuses) {
    Bench b(29, 10000, {0});
    const partner::Attempt a = b.Try();
    EXPECT_EQ(b.Level(), 30);
    EXPECT_TRUE(a.hide);
    // Comparing the whole list fixes the order too: the payment, then the new level, then the
    // notice that the top is reached.
    EXPECT_EQ(
        a.told.Of(Kind::Toast),
        (std::vector<std::string>{"消耗了 1 个 <color=#A100A1>强化石</color>",
                                  "<color=red>恭喜你！强化等级提升至<color=red>30</color></color>",
                                  "<color=red>恭喜你！强化等级已达上限</color>"}));
    const partner::Gate gate = partner::StrongGate(b.partner, b.helm);
    EXPECT_EQ(gate.refusal, "<color=red>强化等级已达上限</color>");
}

TEST(PartnerEnhancement, NothingIsPaidOnARefusal) {
    Bench b(12, 5000, {});
    b.bag.itemlist.clear();
    partner::Attempt a = b.Try();
    EXPECT_FALSE(a.attempted);
    EXPECT_EQ(a.told.LastTip(), "缺少强化必要材料[50101]");

    b.bag.itemlist = {Stack("50101", "强化石", 3, 0, "强化材料")};
    // The stone is held but the blessing is not. Both are checked before either is taken, so the
    // three stones remain.
    a = b.Try("50102");
    EXPECT_FALSE(a.attempted);
    EXPECT_EQ(a.told.LastTip(), "道具不足:[50102]");
    EXPECT_EQ(b.Held("50101"), 3);
    EXPECT_EQ(b.Level(), 12);
    EXPECT_TRUE(b.partner.logreduce.empty());
    EXPECT_TRUE(b.random.Calls().empty());
}

}  // namespace
