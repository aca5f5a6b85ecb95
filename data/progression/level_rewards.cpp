// What each level reached brings: the magic treasure rebuilt for the level, the fixed
// rewards of the level (starter gear, food, ingot vouchers, materials, the level-30 gem
// set, unlocks), five "神行の散" every fifth level, the level's texts and the guide text
// for the new player, a refresh and a save.
#include "data/progression/level_rewards.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/progression/number_text.hpp"
#include "data/services/game_services.hpp"
#include "core/records/player.hpp"
#include "engine/node.hpp"
#include "engine/services/log.hpp"
#include "engine/widgets.hpp"

namespace data {

namespace progression {

namespace {

// Both ends belong to the range.
bool Between(int a, int low, int high) { return a >= low && a <= high; }

}  // namespace

// The levels are spaced unevenly up to 299 and by 50 from there to 999, so they are listed instead
// of computed. RewardOf uses the answer only to choose the tip.
bool IsBottleneckLevel(int a) {
    static constexpr int kLevels[] = {59,  89,  119, 149, 179, 209, 239, 255, 299, 349, 399, 449,
                                      499, 549, 599, 649, 699, 749, 799, 849, 899, 949, 999};
    for (int level : kLevels) {
        if (a == level) return true;
    }
    return false;
}

// Describes the reward of a level without giving anything; Levelup carries the description out.
// The switch handles single levels, and the range checks after it can add further grants or
// replace the tip, so a level may be served by both. Whoever adds a grant to a case must check
// that no range below covers the same level, unless both grants are wanted.
LevelReward RewardOf(int a) {
    LevelReward r;
    // Appends to the list, so grants are handed out in the order they are written here. The count
    // is 1 when left out.
    auto grant = [&r](const char* name, float count = 1) { r.grants.push_back({name, count}); };
    switch (a) {
        case 1:
            r.starterSlots = {0};
            break;
        case 2:
            r.starterSlots = {6};
            break;
        case 4:
            r.starterSlots = {7};
            break;
        case 5:
            // Slots are made in this order, and slot 0 comes a second time after level 1.
            r.starterSlots = {1, 0};
            break;
        case 6:
            r.starterSlots = {4};
            break;
        case 8:
            r.starterSlots = {5, 3};
            break;
        case 10:
            // The same flag returns at 20, 30, 40 and 50. EnterArt does nothing for a role that
            // already has a sect, so the later levels serve only a role still without one.
            r.enterArt = true;
            r.armor = true;
            break;
        case 13:
        case 14:
        case 16:
        case 18:
            r.mounts = true;
            r.tip = "战力足够就可以扫荡了哦\n不过只有25级以上的地图才可以进行扫荡";
            break;
        case 15:
            r.learnAllHearts = true;
            grant("面包");
            grant("汉堡");
            grant("炒面");
            break;
        case 20:
            grant("面包");
            grant("汉堡");
            grant("炒面");
            r.enterArt = true;
            break;
        case 23:
            grant("5000元宝");
            break;
        case 25:
            grant("牛排");
            grant("烧鸡");
            grant("煎饼");
            break;
        case 26:
            grant("煎饼");
            break;
        case 27:
            grant("汉堡");
            break;
        case 28:
            grant("咖喱饭");
            break;
        case 29:
        case 31:
            grant("牛排");
            break;
        case 30:
            // This level has no grants, so the tip survives the grant loop in Levelup. EnterArt
            // can still replace it when the role has no sect.
            r.tip =
                "宝石镶嵌功能已经开启\n村长赠送给你一套五级宝石\n快点开洞府》修复》我的宝石查看吧";
            r.gemSet = true;
            r.enterArt = true;
            break;
        case 32:
            grant("牛排", 2);
            break;
        case 33:
            grant("牛排", 3);
            break;
        case 34:
            grant("牛排", 4);
            break;
        case 35:
            r.tip = "签到功能已经开启\n每天坚持签到可以获得额外奖励";
            break;
        case 36:
            grant("防爆符");
            break;
        case 37:
            grant("卷轴·强化10");
            break;
        case 38:
            grant("七级体力宝石");
            break;
        case 39:
            grant("10000元宝");
            break;
        case 40:
            grant("蛋炒饭", 3);
            r.enterArt = true;
            break;
        case 41:
            grant("卷轴·强化12");
            break;
        case 42:
            grant("10000元宝", 2);
            break;
        case 44:
            grant("青椒肉丝", 1);
            break;
        case 46:
            grant("青椒肉丝", 2);
            break;
        case 48:
            grant("青椒肉丝", 3);
            break;
        case 45:
            grant("10000元宝", 3);
            break;
        case 50:
            grant("青椒肉丝", 4);
            r.enterArt = true;
            break;
        case 55:
            grant("重铸石", 5);
            break;
        case 58:
            grant("10000元宝", 4);
            break;
        case 63:
            grant("空冥石");
            break;
        case 64:
            grant("绿松石", 20);
            break;
        case 65:
            grant("碎石头", 10000);
            // Each successful grant overwrites the role's tip, so an ordinary tip would be lost
            // behind the stones given here. This one is applied after the grants.
            r.tipAfterGrants = "秘境已经开放，快去挑战吧";
            break;
        case 66:
            grant("碎石头", 20000);
            break;
        case 67:
            grant("碎石头", 30000);
            break;
        case 68:
            grant("碎石头", 40000);
            break;
        case 71:
        case 73:
        case 75:
        case 77:
        case 79:
        case 81:
        case 83:
        case 84:
        case 85:
            grant("鱼香肉丝");
            break;
        case 80:
            grant("10000元宝", 5);
            break;
        case 86:
            grant("副本重置卡");
            break;
        case 87:
        case 88:
            grant("极冰石胆");
            break;
        case 90:
            grant("棉布3级", 300);
            break;
        case 95:
            grant("棉布4级", 400);
            break;
        case 100:
            grant("棉布5级", 500);
            break;
        case 105:
            grant("八级体力宝石", 3);
            break;
        case 110:
            grant("门派转换令");
            break;
        case 115:
            grant("九级体力宝石", 1);
            break;
        case 125:
            grant("九级体力宝石", 2);
            break;
        case 120:
            grant("10000元宝", 6);
            break;
        case 126:
            grant("碎石头", 100000);
            break;
        case 127:
            grant("碎石头", 110000);
            break;
        case 128:
            grant("碎石头", 120000);
            break;
        case 129:
            grant("碎石头", 130000);
            break;
        case 130:
            grant("碎石头", 140000);
            break;
        case 131:
            grant("九级体力宝石", 3);
            break;
        case 137:
            grant("九级体力宝石", 4);
            break;
        case 143:
            grant("九级体力宝石", 5);
            break;
        case 138:
            grant("碎石头", 150000);
            break;
        case 139:
            grant("碎石头", 160000);
            break;
        case 140:
            grant("碎石头", 170000);
            break;
        case 141:
            grant("碎石头", 180000);
            break;
        case 142:
            grant("碎石头", 190000);
            break;
        case 250:
            grant("技能·驾轻就熟");
            break;
        // A level without a case is not necessarily empty: the ranges below, the fifth-level gift
        // and the food band in Levelup still apply to it.
        default:
            break;
    }
    // Replaces a tip set in the switch. No level with starter slots has a grant, so this text
    // stays until the roll tip is shown.
    if (!r.starterSlots.empty()) r.tip = "获得新手装备";
    // Level 95 is left out because its case already grants cloth.
    if (Between(a, 91, 99) && a != 95) grant("10000元宝", 3);
    // The remainder test leaves out 105, 110 and 115, which have their own cases. The range stops
    // at 118 because 119 is a bottleneck level.
    if (Between(a, 101, 118) && a % 5 != 0) grant("10000元宝", 5);
    if (Between(a, 121, 124)) grant("10000元宝", 6);
    if (Between(a, 132, 136)) grant("10000元宝", 7);
    // Together the two tests cover 144 to 148. Level 143 has its own case and 149 is a bottleneck
    // level.
    if (a == 144 || Between(a, 145, 148)) grant("10000元宝", 9);
    // 179, 209 and 239 are bottleneck levels and 250 grants a skill in the switch. Level 255 falls
    // between this range and the next, so it gets no vouchers from either.
    if (Between(a, 150, 254) && a != 179 && a != 209 && a != 239 && a != 250)
        grant("10000元宝", 20);
    // The three gaps are bottleneck levels again. Level 400 is the last to receive a grant from
    // this function.
    if (Between(a, 256, 400) && a != 299 && a != 349 && a != 399) grant("10000元宝", 50);
    // No bottleneck level has a grant, in the switch or in the ranges. This matters because a
    // grant would overwrite the tip before it is shown; a new grant at such a level needs
    // tipAfterGrants instead.
    if (IsBottleneckLevel(a)) r.tip = "修炼已至瓶颈前往洞府可以突破";
    return r;
}

// Each text holds 48 ids, four for each of twelve equipment places, in the order in which Levelup
// fills them. Adjacent literals join with nothing between them, so each must end in '#' or two ids
// would fuse into one. Adding or removing an id in the middle shifts all later gems to other
// holes. Sects other than 0 to 4 share the default set.
const char* GemSetOf(int32_t art) {
    switch (art) {
        case 0:
            return "9006005#9018005#9018005#9023005#9006005#9008005#9008005#9024005#9006005#"
                   "9008005#9018005#9006005#"
                   "9006005#9008005#9008005#9004005#9007005#9003005#9025005#9016005#9007005#"
                   "9002005#9005005#9013005#"
                   "9007005#9002005#9005005#9015005#9002005#9001005#9003005#9017005#9006005#"
                   "9008005#9008005#9004005#"
                   "9006005#9018005#9008005#9002005#9006005#9018005#9004005#9006005#9006005#"
                   "9008005#9001005#9004005#";
        case 1:
            return "9019005#9023005#9023005#9024005#9019005#9023005#9023005#9024005#9019005#"
                   "9023005#9023005#9024005#"
                   "9019005#9023005#9023005#9024005#9015005#9003005#9003005#9002005#9013005#"
                   "9003005#9003005#9002005#"
                   "9016005#9003005#9003005#9002005#9017005#9003005#9003005#9002005#9019005#"
                   "9023005#9023005#9003005#"
                   "9024005#9023005#9023005#9003005#9019005#9023005#9023005#9003005#9024005#"
                   "9023005#9023005#9003005#";
        case 2:
            return "9020005#9020005#9024005#9023005#9020005#9020005#9023005#9024005#9020005#"
                   "9020005#9023005#9024005#"
                   "9020005#9020005#9024005#9023005#9003005#9003005#9025005#9002005#9003005#"
                   "9002005#9003005#9025005#"
                   "9002005#9002005#9003005#9025005#9025005#9002005#9003005#9003005#9003005#"
                   "9020005#9002005#9003005#"
                   "9003005#9020005#9002005#9003005#9020005#9003005#9002005#9003005#9020005#"
                   "9023005#9002005#9003005#";
        case 3:
            return "9021005#9021005#9023005#9024005#9021005#9021005#9023005#9024005#9021005#"
                   "9021005#9023005#9024005#"
                   "9002005#9002005#9003005#9021005#9002005#9002005#9003005#9014005#9002005#"
                   "9002005#9003005#9017005#"
                   "9002005#9002005#9003005#9013005#9002005#9002005#9003005#9015005#9002005#"
                   "9002005#9003005#9021005#"
                   "9002005#9002005#9003005#9021005#9002005#9003005#9024005#9021005#9002005#"
                   "9002005#9003005#9021005#";
        case 4:
            return "9006005#9012005#9012005#9023005#9012005#9012005#9023005#9006005#9012005#"
                   "9012005#9022005#9023005#"
                   "9022005#9002005#9024005#9003005#9002005#9002005#9007005#9014005#9013005#"
                   "9016005#9005005#9007005#"
                   "9005005#9005005#9015005#9003005#9025005#9002005#9025005#9007005#9024005#"
                   "9003005#9004005#9002005#"
                   "9012005#9012005#9024005#9023005#9024005#9006005#9024005#9004005#9012005#"
                   "9023005#9006005#9004005#";
        default:
            return "9010005#9020005#9020005#9024005#9011005#9021005#9018005#9024005#9008005#"
                   "9018005#9018005#9023005#"
                   "9009005#9019005#9019005#9024005#9015005#9002005#9003005#9003005#9014005#"
                   "9002005#9003005#9005005#"
                   "9013005#9002005#9003005#9002005#9016005#9002005#9003005#9002005#9017005#"
                   "9002005#9002005#9003005#"
                   "9012005#9022005#9022005#9024005#9021005#9020005#9003005#9002005#9022005#"
                   "9019005#9003005#9002005#";
    }
}

// An id counts only when a '#' closes it. "a#b#" gives two ids and no empty third one, while in
// "a#b" the unclosed b would be dropped.
std::vector<std::string> GemSetIds(int32_t art) {
    std::vector<std::string> ids;
    const std::string_view text = GemSetOf(art);
    std::size_t start = 0;
    // start always points just behind the last separator, so each search continues where the
    // previous id ended.
    for (std::size_t at = text.find('#'); at != std::string_view::npos;
         at = text.find('#', start)) {
        ids.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    return ids;
}

// Pure lookup: the texts used at several levels are named first, the rest stand in their cases.
// The last field is a mark for texts shown once per role; when it is empty the text appears each
// time the level is reached. NewPlayerTip applies the flags and the mark.
std::optional<GuideText> GuideTextOf(int level) {
    const char* sweep =
        "<color=red>少年，你骨骼轻奇，我想这些怪物对你来讲极其容易，哪怕，是一大批...</color>\n"
        "1.点击历练》关卡》45级东海渔村》扫荡》在输入框中输入1000-3000确保经验不会超过10000%就行\n"
        "2."
        "然后继续扫荡，精力不足时可以点物品吃烧鸡或者煎饼，其他的食物都不要动，最好上锁。精力恢复后"
        "继续扫45级关卡直到50级";
    const char* cap =
        "<color=red>注意经验上限，溢出可就不好了（初始经验上限为10000%）,超过100%"
        "之后，可以随便找个小怪打就可以升级了</color>";
    const char* food =
        "<color=red>"
        "蛋炒饭、咖喱饭、青椒肉丝和鱼香肉丝这几样物品是稀世珍宝，请锁上它，被浪费掉会使村民们哭泣，"
        "后期自会有他们发挥能量的地方~"
        "</color>";
    const char* group =
        "<color=red>点击艾特@图标可以加群，会有很多志同道合的小伙伴陪你一起修仙</color>";
    switch (level) {
        case 2:
            // Literals join before the text is used, so the closing colour tag split over two of
            // them arrives whole. Keep both halves when rewrapping. This is the only level with
            // both flags set.
            return GuideText{
                "<color=red>"
                "本游戏是挂机游戏，不需要一直在线打怪，首通之后都是扫荡，一键扫荡，等级达到60级后可"
                "以使用"
                "<color=green>神行散</"
                "color>，战斗速度提升100倍（这个道具每次节日都会免费发很多，用不完的）</color>",
                true, true, ""};
        case 12:
            return GuideText{
                "<color=red>"
                "居然打败了那些怪物，干得漂亮！你一定就是村里的希望！接下来去那边的英雄墓园历练一下"
                "吧。</color>\n\n"
                "1.在正下方点击物品》<color=#1e90ff> 村里最好的衣服</color>》穿戴\n"
                "2.点击<color=#1e90ff> "
                "村里最好的项链</color>》穿戴\n3.点击历练》副本》英雄墓园》战斗",
                true, false, ""};
        case 28:
            return GuideText{
                "<color=red>"
                "你的成长速度的确很惊人，但是，外面的世界对你来说还是很危险的，再去一躺英雄墓园吧，"
                "在最深处的地方会使你变得更加强大</color>\n1.点击历练》副本》英雄墓园》战斗",
                true, false, ""};
        case 30:
        case 35:
        case 40:
        case 45:
            return GuideText{sweep, true, false, ""};
        case 33:
        case 36:
        case 39:
            return GuideText{cap, true, false, ""};
        case 32:
        case 37:
        case 43:
            return GuideText{food, true, false, ""};
        case 50:
            return GuideText{
                "<color=red>恭喜你升到50级，刚刚扫荡了很久45关卡，应该有不少40+"
                "的装备了，但是只有戒指、护符、项链和武器，"
                "剩下的需要自己去打造或者其他途径获取。洞府已经开启，你前去打造一套40级的装备，我会"
                "送你一身5级宝石</color>\n"
                "1.点击物品，换上合适的装备\n"
                "2."
                "点击洞府》选择装备的等级、部位、和材料打造一套40级的装备，任意品质都可以。穿戴40级"
                "装备后，"
                "宝石的效果就会充分体现出来\n3.点击历练》副本》荒冢》战斗",
                true, false, ""};
        case 52:
        case 54:
        case 56:
            return GuideText{group, false, false, ""};
        case 59:
            // From here on the texts carry a mark, apart from the levels that fall to the default.
            // The mark equals the level number, but NewPlayerTip treats it as plain text.
            return GuideText{
                "<color=red>恭喜你升到59级，可以进行第一次转职</color>\n"
                "1.点击角色》活动》拯救萌新》59级》领取到一转丹\n"
                "2.点击洞府》奇遇》突破》如果经验够100%的话就可以继续升级了",
                true, false, "59"};
        case 60:
            return GuideText{
                "<color=red>"
                "恭喜你升到60级，作为村长，我能教你的就这么多了，外面的世界很广大，或许会有重重威胁"
                "，"
                "但同样的，也有更多机遇，不过，不要害怕，请记住，我们，时刻与你同在。\n\n记得常回村"
                "看看！</color>",
                true, false, "60"};
        case 130:
            return GuideText{
                "<color=red>"
                "恭喜你升到130级，帮派是一个很重要的地方，不过我知道你是异界人，穿越到这个新世界需"
                "要适应了7天"
                "才可以进入帮派。记得每天都要打帮派BOSS，为集体贡献自己的力量</color>",
                false, false, "130"};
        case 150:
            return GuideText{
                "<color=red>恭喜你升到150级，又可以参与公共BOSS活动了，每周二周六会在活动页面开放，"
                "周三和周日会按输出排名来发放奖励</color>",
                false, false, "150"};
        case 255:
            return GuideText{
                "<color=red>"
                "恭喜你升到255级，已经处于这个世界的巅峰，可以继续留在这个世界，也可以着手准备飞升"
                "，"
                "去到外域，去到更广阔的地方</color>",
                false, false, "255"};
        default:
            return std::nullopt;
    }
}

}  // namespace progression

}  // namespace data

namespace core {

namespace {

// Cuts the fraction off, so 29.9 counts as 29. NaN and values outside the int range give 0,
// because converting them would be undefined. The test is written as a negated condition so that
// NaN, which fails every comparison, is caught too.
int LevelNumber(float level) {
    if (!(level > -2147483648.0f && level < 2147483648.0f)) return 0;
    return static_cast<int>(level);
}

}  // namespace
// Looks the item up by name, puts it in the bag and, on success, writes the reward text into tip.
// Successive calls overwrite each other, so after several grants only the last successful one is
// named. Levelup relies on this when it orders its steps.
void Player::AddLibraryProp(const std::string& nick, float count) {
    const std::optional<Item> item = services::Services().catalogue().GetItem(nick, 0);
    // As a float the limit rounds up to 2147483648, so the test catches exactly the positive
    // counts that no longer fit; converting those would be undefined.
    const int32_t whole = count >= 2147483647.0f ? 2147483647 : static_cast<int32_t>(count);
    // A name the catalogue lacks goes to the bag as no item, which refuses it with its own
    // message; the reward text names only what was really granted.
    const bool granted =
        services::Services().bag().AddItem(item ? &*item : nullptr, true, whole, 97);
    // This comes after the bag call so that the bag's refusal is still shown. The return also
    // keeps the text below from reading a missing item.
    if (!item) {
        engine::Log::Error("level reward \"" + nick + "\" is not in the item catalogue");
        return;
    }
    // A full or refusing bag leaves the earlier tip standing.
    if (granted)
        tip = "获得升级奖励：" + services::Services().hub().GetQualityColor(*item) + "*" +
              progression::FloatText(count);
}

// Joins a sect only while the role has none, which makes repeated calls harmless. The tip is
// replaced only in that case, so it overrides a grant text just when a sect is really entered.
void Player::EnterArt() {
    if (art != Art::NONE) return;
    tip = "加入门派";
    services::Services().identity().ChangeArt(0);
}

// Shows the guide text of the present level, if there is one, and adjusts the dialog made for it.
// Levelup calls it near its end, after the rewards.
void Player::NewPlayerTip() {
    const std::optional<data::progression::GuideText> guide =
        data::progression::GuideTextOf(LevelNumber(level));
    if (!guide) return;
    // Marks are appended to t without a separator and found by substring search. A new mark must
    // therefore not appear across a join: "59" followed by "60" reads "5960", which would already
    // match a mark "96". The mark is stored before the dialog is made, so a text that could not be
    // shown is not tried again.
    if (!guide->once.empty()) {
        if (t.find(guide->once) != std::string::npos) return;
        t += guide->once;
    }
    // Only a dialog made for this text is touched; with tips muted there is none, and an
    // older dialog keeps its own button.
    engine::Node* dialog = services::Services().hub().ShowTipALL(guide->text);
    if (!dialog) return;
    if (auto* button = dialog->GetComponent<engine::Button>()) button->interactable = false;
    if (guide->alignUpperLeft) {
        // The label is found by its path inside the dialog; if the path or the text component is
        // absent, the alignment is left as it is.
        if (engine::Node* label = dialog->Find("Image/Text")) {
            if (auto* text = label->GetComponent<engine::Text>())
                text->alignment = engine::TextAlign::UpperLeft;
        }
    }
    if (guide->dragToFront) {
        if (engine::Node* drag = services::Services().screen().FindNode("DragUI"))
            drag->SetAsLastSibling();
    }
}

// Carries out everything a reached level brings, and the order decides which tip the player sees:
// reward tip, grants, late tip, sect entry. At level 65 the stone grant writes its text,
// tipAfterGrants replaces it, and that is what rolls by. The fifth-level gift shows its own
// message, and the food comes after the tip. Calling this twice for one level hands out the
// rewards twice, since only the guide marks are remembered.
void Player::Levelup() {
    const int a = LevelNumber(level);
    // Without this, a level that sets no tip would show the text left by an earlier one.
    tip.clear();
    services::Services().bag().BaseEquipmentInit(*this, false);

    const data::progression::LevelReward reward = data::progression::RewardOf(a);
    if (!reward.starterSlots.empty()) {
        services::Services().bag().BaseHiddenWeapon(*this, 10);
        for (int32_t slot : reward.starterSlots)
            services::Services().bag().Customized(slot, 260, -1, 0);
        if (std::vector<Equipment>* bag = services::Services().bag().equipmentList()) {
            for (Equipment& piece : *bag) {
                // Only the first piece whose name contains this text is put on; pieces already in
                // the bag count as well as those just made.
                if (piece.nickName.find("村里") == std::string::npos) continue;
                Equipment chosen = piece;  // the bag list changes while the piece is worn
                services::Services().bag().UseEquipment(chosen, true, true);
                // Leaving at once is required: wearing the piece changes the list, so the loop's
                // iterator can no longer be used.
                break;
            }
        }
    }
    if (reward.mounts) services::Services().bag().BaseMounts(*this, 10);
    if (reward.learnAllHearts) {
        // Sets the flags directly, past the level check and the messages of LearnHeart.
        for (Heart* heart :
             {&heart1, &heart2, &heart3, &heart4, &heart5, &heart6, &heart7, &heart8, &heart9})
            heart->use = true;
    }
    // Set before the grants, so a successful grant replaces it.
    if (!reward.tip.empty()) tip = reward.tip;
    if (reward.gemSet) {
        // A new role has no holes yet: they are made first, so the set has its places.
        MakeFourHoles();
        // The sect is read before EnterArt runs further down. A role still without one at this
        // level gets the set that belongs to its present value, not to the sect it is about to
        // join.
        const std::vector<std::string> ids =
            data::progression::GemSetIds(static_cast<int32_t>(art));
        // Four ids go to each equipment place: k = 13 is place 3, hole 1. The limit of 48 keeps
        // the place within 0 to 11 even if a set grows longer.
        for (std::size_t k = 0; k < ids.size() && k < 48; ++k) {
            std::optional<Item> gem = services::Services().catalogue().GetItem(ids[k], 1);
            // The hole of a missing gem stays as it was. The index still advances, so the
            // remaining gems keep their places.
            if (!gem) {
                engine::Log::Error("level-30 gem \"" + ids[k] + "\" is not in the item catalogue");
                continue;
            }
            // CalculateBaseAttribute skips gems whose use flag is off. The assignment below then
            // replaces whatever the hole held.
            gem->use = true;
            (*holelist(static_cast<int>(k / 4)))[k % 4] = std::move(*gem);
        }
    }
    // Runs after the reward tip and before the late one; moving it would change which text wins.
    for (const data::progression::LevelReward::Grant& g : reward.grants)
        AddLibraryProp(g.name, g.count);
    if (!reward.tipAfterGrants.empty()) tip = reward.tipAfterGrants;
    if (reward.enterArt) EnterArt();
    // Follows EnterArt, so at level 10 the role is passed on with its sect already handled.
    if (reward.armor) services::Services().bag().BaseArmor(*this, 10);

    // Every fifth level: five "神行の散".
    if (a % 5 == 0) {
        const std::optional<Item> speed = services::Services().catalogue().GetItem("神行の散", 0);
        if (!speed) engine::Log::Error("level reward \"神行の散\" is not in the item catalogue");
        // The bag is called even without a catalogue entry, as in AddLibraryProp, and refuses with
        // its own message. Testing speed afterwards protects the dereference in the message.
        if (services::Services().bag().AddItem(speed ? &*speed : nullptr, true, 5, -1) && speed) {
            services::Services().hub().ShowRollTip(
                "得到" + services::Services().hub().GetQualityColor(*speed) +
                "*5\n砚川浮舟六周年，59级送筑基丹，89级送昊元丹，助力直升119级！"
                "\n每升5级送神行散*5，光速打怪，"
                "悠闲收菜");
        }
    }
    // One message at most is shown here, whatever was written last. It has to stay ahead of the
    // food below, whose grant writes to tip again.
    if (!tip.empty()) services::Services().hub().ShowRollTip(tip);

    // Food of the level band (its grant text is not shown).
    if (a >= 22 && a <= 80) {
        // Comes on top of the level's own grants: level 28 already gives one of these, so the role
        // ends with two. Levels below 22 get no band food.
        AddLibraryProp("咖喱饭", 1);
    } else if (a > 80 && a <= 150) {
        // Level 80 still belongs to the band above and 81 is the first here; level 150 is the
        // last.
        AddLibraryProp("青椒肉丝", 1);
    } else if (a > 150 && a <= 999) {
        // Nothing is given above 999.
        AddLibraryProp("鱼香肉丝", 1);
    }

    NewPlayerTip();
    services::Services().screen().UpdateTopUI(true, true);
    // Saving comes last, so the grants, the worn piece and a newly stored guide mark are in place
    // by then. The test uses the float level, so 50.5 already passes although a is still 50.
    services::Services().saves().SaveGame(level > 50);
}
}  // namespace core
