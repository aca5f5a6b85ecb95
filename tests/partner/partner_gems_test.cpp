// The partner's gem sockets and gem conversion over the packaged partner item table and
// a partner face that keeps a bag: the sockets opened by level, the candidate lists, set,
// change and remove, the one-key batches (their single save, and the bag's save flag
// given back as found so a running speed item keeps its hold), the conversion ids, the
// charm running out, the list of thirty and a target the table lacks.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/config/load_config.hpp"
#include "data/services/game_services.hpp"
#include "partner/bag.hpp"
#include "partner/gem_change.hpp"
#include "partner/gem_sockets.hpp"

namespace {

std::optional<std::string> Packaged(std::string_view path) {
    std::ifstream in(std::string(XIUXIAN_RESOURCE_DIR) + "/" + std::string(path) + ".txt");
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The partner face over a bag of the test's own: grants and spends through the bag's
// path, every call recorded ("+90101", "-90102", "save", "top"); a save counts only
// while the bag's flag lets it through, as the partner save does.
class BagFace : public services::Partner {
public:
    core::PlayerCopy partner;
    services::PartnerBag held;
    std::vector<std::string> calls;
    int saves = 0;

    core::PlayerCopy* livePartner() override { return &partner; }
    services::PartnerBag* bag() override { return &held; }
    void SaveGame(bool) override {
        calls.push_back("save");
        if (held.save) ++saves;
    }
    void PackBag(core::Player&) override {}
    engine::Node* ShowTip(const std::string&, bool) override { return nullptr; }
    void AddChat(const std::string&, bool) override {}
    bool AddItem(const core::Item2& item, int64_t count) override {
        calls.push_back((count > 0 ? "+" : "-") + item.id);
        return partner::AddItem(held, partner, item, count, item.nick).done;
    }
    void UpdateTopUI() override { calls.push_back("top"); }
    void UpdateALLUI() override {}
    void ShowNode(std::string_view) override {}
    void CreatArtifact(core::Equipment2&) override {}
};

class PartnerGems : public ::testing::Test {
protected:
    data::LoadConfig table{Packaged};
    BagFace face;
    core::GemStone2 sockets;

    void SetUp() override {
        const data::ConfigResult r = table.LoadProp();
        ASSERT_TRUE(r.ok) << r.error;
    }
    // `count` of the table's item `id` in the bag.
    void Give(const std::string& id, int64_t count) {
        std::optional<core::Item2> row = table.GetItem(id);
        ASSERT_TRUE(row) << id;
        row->count = count;
        face.held.itemlist.push_back(*row);
    }
    int64_t Held(const std::string& id) {
        const core::Item2* s = partner::GetBagItem(face.held, id);
        return s ? s->count : 0;
    }
    void Fill(int k, const std::string& id) {
        sockets.GemId(k) = id;
        sockets.GemAtt(k) = table.GetItem(id)->att;
    }
    std::vector<std::string> Socketed() {
        std::vector<std::string> out;
        for (int k = 1; k <= 9; ++k) out.push_back(sockets.GemId(k));
        return out;
    }
};

using Ids = std::vector<std::string>;

// --- Sockets -------------------------------------------------------------------------------

TEST_F(PartnerGems, SocketsOpenWithThePartnersLevel) {
    struct Case {
        int32_t level;
        int open;
    } cases[] = {{14, 0},  {15, 1},  {29, 1},  {30, 2},  {89, 5},  {90, 6},
                 {149, 6}, {150, 7}, {200, 8}, {254, 8}, {255, 9}, {999, 9}};
    for (const Case& c : cases) EXPECT_EQ(partner::OpenGemSockets(c.level), c.open) << c.level;

    // Level 15: only socket 1 offers "Set"; the others name their level.
    const char* locked[] = {"30级开放", "45级开放",  "60级开放",  "75级开放",
                            "90级开放", "150级开放", "200级开放", "255级开放"};
    partner::GemSocketRow row = partner::DescribeGemSocket(sockets, 1, 15, &table);
    EXPECT_TRUE(row.set);
    EXPECT_FALSE(row.remove || row.change);
    EXPECT_EQ(row.label, "点击镶嵌宝石");
    for (int k = 2; k <= 9; ++k) {
        row = partner::DescribeGemSocket(sockets, k, 15, &table);
        EXPECT_FALSE(row.set || row.remove || row.change) << k;
        EXPECT_EQ(row.label, locked[k - 2]) << k;
    }
    // Level 150: sockets 1 to 7 open, 8 and 9 still closed.
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(partner::DescribeGemSocket(sockets, k, 150, &table).set, k <= 7) << k;

    // A filled socket: "Remove" and "Change", and the gem's coloured name.
    Fill(2, "90203");
    row = partner::DescribeGemSocket(sockets, 2, 150, &table);
    EXPECT_TRUE(row.remove && row.change);
    EXPECT_FALSE(row.set);
    EXPECT_NE(row.label.find("三级防御宝石"), std::string::npos) << row.label;
    EXPECT_EQ(row.label.rfind("<color=", 0), 0u) << row.label;
    // An id the table lacks shows the id itself.
    sockets.GemId(3) = "99999";
    EXPECT_EQ(partner::DescribeGemSocket(sockets, 3, 150, &table).label, "99999");
}

TEST_F(PartnerGems, CandidatesAreTheDearestGemsOfTheSocketsKind) {
    // Ten gems of three kinds and levels, an evil gem among them, and a charm.
    for (const char* id :
         {"90101", "90202", "90303", "90104", "90205", "90306", "90107", "90208", "90309"})
        Give(id, 1);
    Give("90701", 2);
    Give("70201", 5);

    std::vector<core::Item2*> list = partner::GemCandidates(face.held, 1);
    ASSERT_EQ(list.size(), 10u);  // the charm is no gem
    // Dearest first: levels 9 down to 3 are the seven the list's buttons offer.
    Ids top;
    for (std::size_t i = 0; i < 7; ++i) top.push_back(list[i]->id);
    EXPECT_EQ(top, (Ids{"90309", "90208", "90107", "90306", "90205", "90104", "90303"}));
    for (std::size_t i = 1; i < list.size(); ++i) EXPECT_GE(list[i - 1]->LSprice, list[i]->LSprice);
    // The list holds the bag's own records.
    EXPECT_EQ(list[0], partner::GetBagItem(face.held, "90309"));

    // Sockets 7 to 9 take evil gems only.
    for (int k = 7; k <= 9; ++k) {
        list = partner::GemCandidates(face.held, k);
        ASSERT_EQ(list.size(), 1u) << k;
        EXPECT_EQ(list[0]->smallType, "邪魔宝石");
    }
}

TEST_F(PartnerGems, SetChangeAndRemoveMoveOneGemThroughTheBag) {
    face.partner.level = 60;
    Give("90103", 2);
    Give("90105", 1);

    // Set: one gem from the bag into socket 1, its value kept in the socket.
    ASSERT_TRUE(
        partner::SetGem(face, &table, sockets, *partner::GetBagItem(face.held, "90103"), false, 1));
    EXPECT_EQ(sockets.gem1id, "90103");
    EXPECT_EQ(sockets.gem1att, table.GetItem("90103")->att);
    EXPECT_EQ(Held("90103"), 1);
    EXPECT_EQ(face.calls, (Ids{"-90103", "save", "top"}));

    // Change: the old gem goes back before the new one is taken.
    face.calls.clear();
    ASSERT_TRUE(
        partner::SetGem(face, &table, sockets, *partner::GetBagItem(face.held, "90105"), true, 1));
    EXPECT_EQ(face.calls, (Ids{"+90103", "-90105", "save", "top"}));
    EXPECT_EQ(sockets.gem1id, "90105");
    EXPECT_EQ(sockets.gem1att, table.GetItem("90105")->att);
    EXPECT_EQ(Held("90103"), 2);
    EXPECT_EQ(Held("90105"), 0);
    EXPECT_EQ(partner::GetBagItem(face.held, "90105"), nullptr);

    // A gem the bag no longer holds (a list shown before): nothing returned or spent.
    face.calls.clear();
    core::Item2 gone = *table.GetItem("90105");
    EXPECT_FALSE(partner::SetGem(face, &table, sockets, gone, true, 1));
    EXPECT_TRUE(face.calls.empty());
    EXPECT_EQ(sockets.gem1id, "90105");
    EXPECT_EQ(Held("90103"), 2);

    // Remove: the socket emptied and its gem back in the bag.
    face.calls.clear();
    partner::RemoveGem(face, &table, sockets, 1);
    EXPECT_EQ(sockets.gem1id, "0");
    EXPECT_EQ(sockets.gem1att, 0);
    EXPECT_EQ(Held("90105"), 1);
    EXPECT_EQ(face.calls, (Ids{"+90105", "top", "save"}));
    // An empty socket returns nothing.
    face.calls.clear();
    partner::RemoveGem(face, &table, sockets, 1);
    EXPECT_EQ(Held("90105"), 1);
    EXPECT_EQ(face.calls, (Ids{"top", "save"}));
}

TEST_F(PartnerGems, OneKeySetFillsTheOpenSocketsFromTheLiveBag) {
    // Level 45: sockets 1 to 3 open; one stack of three of the dearest gem and cheaper ones.
    face.partner.level = 45;
    Give("90101", 5);
    Give("90306", 3);
    Give("90202", 4);
    EXPECT_EQ(partner::OneKeySet(face, &table, sockets), 3);
    EXPECT_EQ(Socketed(), (Ids{"90306", "90306", "90306", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(partner::GetBagItem(face.held, "90306"), nullptr);
    EXPECT_EQ(Held("90101"), 5);
    EXPECT_EQ(Held("90202"), 4);
    // One save for the batch.
    EXPECT_EQ(face.saves, 1);
    EXPECT_TRUE(face.held.save);

    // A second press with sockets full changes nothing but still saves once.
    EXPECT_EQ(partner::OneKeySet(face, &table, sockets), 0);
    EXPECT_EQ(face.saves, 2);

    // Level 100 never reaches sockets 7 to 9, even with evil gems left in the bag (evil
    // gems are gems: the open sockets below 7 take them when they are the dearest).
    face.partner.level = 100;
    face.held.itemlist.clear();
    sockets = {};
    Give("90709", 9);
    Give("90104", 6);
    EXPECT_EQ(partner::OneKeySet(face, &table, sockets), 6);
    EXPECT_EQ(Socketed(),
              (Ids{"90709", "90709", "90709", "90709", "90709", "90709", "0", "0", "0"}));
    EXPECT_EQ(Held("90709"), 3);
    EXPECT_EQ(Held("90104"), 6);

    // Below level 15 nothing is touched.
    face.partner.level = 14;
    sockets = {};
    EXPECT_EQ(partner::OneKeySet(face, &table, sockets), 0);
    EXPECT_EQ(sockets.gem1id, "0");
}

TEST_F(PartnerGems, OneKeyRemoveEmptiesOnlyTheOpenSockets) {
    face.partner.level = 60;
    for (int k = 1; k <= 9; ++k) Fill(k, k >= 7 ? "90701" : "90102");
    EXPECT_EQ(partner::OneKeyRemove(face, &table, sockets), 4);
    EXPECT_EQ(Socketed(), (Ids{"0", "0", "0", "0", "90102", "90102", "90701", "90701", "90701"}));
    EXPECT_EQ(Held("90102"), 4);
    EXPECT_EQ(face.saves, 1);

    // Below level 15 nothing happens at all.
    face.partner.level = 14;
    face.calls.clear();
    EXPECT_EQ(partner::OneKeyRemove(face, &table, sockets), 0);
    EXPECT_EQ(sockets.gem5id, "90102");
    EXPECT_TRUE(face.calls.empty());
}

TEST_F(PartnerGems, TheOneKeyBatchesGiveTheSaveFlagBackAsFound) {
    // A running speed item holds the saves off: the batch must not end that hold, and
    // its closing save stays held too. Without a hold the batch saves once.
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "speed item running" : "no hold");
        face.partner.level = 30;
        face.held.itemlist.clear();
        sockets = {};
        face.saves = 0;
        face.held.save = !held;
        face.held.speedIn = held;
        Give("90104", 2);
        EXPECT_EQ(partner::OneKeySet(face, &table, sockets), 2);
        EXPECT_EQ(face.held.save, !held);
        EXPECT_EQ(partner::OneKeyRemove(face, &table, sockets), 2);
        EXPECT_EQ(face.held.save, !held);
        EXPECT_EQ(face.saves, held ? 0 : 2);
        EXPECT_EQ(Held("90104"), 2);
    }
}

TEST_F(PartnerGems, OlderRecordsGetTheirTwelveSocketRecords) {
    core::PlayerCopy p;
    EXPECT_EQ(partner::SlotSockets(p, 0), nullptr);
    EXPECT_EQ(partner::SlotSockets(p, 13), nullptr);
    core::GemStone2* s = partner::SlotSockets(p, 12);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(p.gemList.size(), 12u);
    EXPECT_EQ(s, &p.gemList[11]);
}

// --- Conversion ----------------------------------------------------------------------------

TEST_F(PartnerGems, ConversionIdsKeepTheLevelAndChangeTheKind) {
    using K = partner::GemKind;
    struct Case {
        const char* id;
        K to;
        std::optional<std::string> target;
    } cases[] = {
        {"90205", K::Attack, "90105"},  {"90205", K::HP, "90305"},      {"90205", K::Defence, {}},
        {"90101", K::Defence, "90201"}, {"90101", K::HP, "90301"},      {"90101", K::Attack, {}},
        {"90309", K::Attack, "90109"},  {"90309", K::Defence, "90209"}, {"90309", K::HP, {}},
        {"90705", K::Attack, {}},  // evil gems do not convert
    };
    for (const Case& c : cases) {
        const core::Item2 gem = *table.GetItem(c.id);
        EXPECT_EQ(partner::ConversionTarget(gem, c.to), c.target) << c.id;
    }
    // A convertible kind with an id that is no number converts into nothing.
    core::Item2 odd = *table.GetItem("90205");
    odd.id = "9o205";
    EXPECT_EQ(partner::ConversionTarget(odd, K::Attack), std::nullopt);
    EXPECT_EQ(partner::ConversionLabel(K::Defence, K::Attack), "防御宝石转换为攻击宝石");
    EXPECT_EQ(partner::ConversionLabel(K::HP, K::Defence), "生命宝石转换为防御宝石");
}

TEST_F(PartnerGems, EachConversionSpendsOneGemAndOneCharm) {
    Give("90205", 5);
    Give("70201", 2);
    const core::Item2 gem = *partner::GetBagItem(face.held, "90205");
    const partner::ConversionOffer offer =
        partner::OfferConversion(&table, gem, partner::GemKind::Attack);
    ASSERT_TRUE(offer.target);
    EXPECT_EQ(offer.target->id, "90105");
    EXPECT_EQ(offer.tip.rfind("是否将", 0), 0u);
    EXPECT_NE(offer.tip.find("五级防御宝石"), std::string::npos) << offer.tip;
    EXPECT_NE(offer.tip.find("转换为"), std::string::npos);
    EXPECT_NE(offer.tip.find("五级攻击宝石"), std::string::npos) << offer.tip;

    for (int i = 0; i < 2; ++i) {
        const partner::Conversion c = partner::ConvertGem(face, gem, *offer.target);
        EXPECT_TRUE(c.done);
        EXPECT_EQ(c.toast, "转换成功");
    }
    EXPECT_EQ(Held("90205"), 3);
    EXPECT_EQ(Held("90105"), 2);
    EXPECT_EQ(partner::GetBagItem(face.held, "70201"), nullptr);
    EXPECT_EQ(face.saves, 2);

    // The third: the charm message, and the bag unchanged.
    face.calls.clear();
    partner::Conversion c = partner::ConvertGem(face, gem, *offer.target);
    EXPECT_FALSE(c.done);
    EXPECT_EQ(c.tip, "转换宝石需要消耗一张<color=red>宝石转换符</color>");
    EXPECT_TRUE(face.calls.empty());
    EXPECT_EQ(Held("90205"), 3);

    // A stack used up: its own message first.
    Give("70201", 1);
    face.held.itemlist.erase(face.held.itemlist.begin());  // the 90205 stack
    c = partner::ConvertGem(face, gem, *offer.target);
    EXPECT_FALSE(c.done);
    EXPECT_EQ(c.tip, "背包中已经没有此宝石");
    EXPECT_EQ(Held("70201"), 1);
}

TEST_F(PartnerGems, TheListOffersTheFirstThirtyConvertibleGemsInBagOrder) {
    // An evil gem and a charm first, then forty convertible stacks. The table has 27
    // convertible gems: the stacks past them repeat ids, as a save made elsewhere can.
    Give("90701", 1);
    Give("70201", 1);
    Ids order;
    for (int i = 0; i < 40; ++i) {
        const std::string id = std::to_string(90101 + 100 * (i % 27 / 9) + i % 9);
        std::optional<core::Item2> row = table.GetItem(id);
        ASSERT_TRUE(row) << id;
        row->count = 1;
        face.held.itemlist.push_back(*row);
        order.push_back(id);
    }
    const std::vector<core::Item2*> list = partner::ConvertibleGems(face.held, 30);
    ASSERT_EQ(list.size(), 30u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->id, order[i]) << i;
        EXPECT_EQ(list[i], &face.held.itemlist[i + 2]);
    }
    for (const core::Item2* g : partner::ConvertibleGems(face.held, 100))
        EXPECT_NE(g->smallType, "邪魔宝石");
    EXPECT_EQ(partner::ConvertibleGems(face.held, 100).size(), 40u);
}

TEST_F(PartnerGems, ATargetTheTableLacksIsRefusedBeforeAnythingIsSpent) {
    // The packaged table without the level-5 hit-point gem.
    data::LoadConfig partial{[](std::string_view path) -> std::optional<std::string> {
        std::optional<std::string> text = Packaged(path);
        if (!text || path != "A_New_Config/Prop") return text;
        const std::size_t at = text->find("90305^");
        const std::size_t end = text->find('&', at);
        text->erase(at, end - at + 1);
        return text;
    }};
    ASSERT_TRUE(partial.LoadProp().ok);
    ASSERT_FALSE(partial.GetItem("90305"));
    Give("90205", 1);
    Give("70201", 1);
    const core::Item2 gem = *partner::GetBagItem(face.held, "90205");
    const partner::ConversionOffer offer =
        partner::OfferConversion(&partial, gem, partner::GemKind::HP);
    EXPECT_FALSE(offer.target);
    EXPECT_EQ(offer.tip, "没有找到目标宝石（编号90305），无法转换");
    EXPECT_TRUE(face.calls.empty());
    EXPECT_EQ(Held("90205"), 1);
    EXPECT_EQ(Held("70201"), 1);
    // The other kind still converts.
    EXPECT_TRUE(partner::OfferConversion(&partial, gem, partner::GemKind::Attack).target);
    // The gem's own kind offers nothing.
    EXPECT_TRUE(partner::OfferConversion(&partial, gem, partner::GemKind::Defence).tip.empty());
}

}  // namespace
