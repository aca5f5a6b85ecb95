/*
 * Runs a draw on nine numbered cells in which each new cell pays and a repeated one ends the turn.
 * Init shuffles the colours and prepares the role's reward row, LuckNine checks and charges one
 * draw, and StartGame opens random cells until one repeats or all nine are open. The row is stored
 * with the role, while the open cells sit in `already` and outlast a losing draw, so later draws
 * climb on along the same row until ResetGame clears them. `needticket` tells ResetGame whether to
 * charge, and `all` lets StartGame end the loop in Luck100.
 */
#include "activities/nine_cell_draw.hpp"

#include <algorithm>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "engine/widgets.hpp"
#include "ui/panel_kit.hpp"

namespace activities {

namespace {

// Luck100 reports its spending as 3 * n in units of ten thousand, so that message has to change
// together with this price.
constexpr int32_t kDrawCost = 30000;
constexpr int32_t kResetCost = 70000;

services::Hub& Hub() { return services::Services().hub(); }

// The upper bound is left out: Draw(0, size) serves as an index and Draw(1, 10) picks a cell from
// 1 to 9. Without a generator the result is `from`, which still ends StartGame's loop, as cell 1
// repeats by the second pick.
int Draw(int from, int to) {
    engine::Runtime* rt = engine::Runtime::Current();
    engine::Random* rng = rt ? rt->services().random : nullptr;
    return rng ? rng->Range(from, to) : from;
}

const std::vector<std::string> kPoolA = {"10000元宝",  "龙鳞",     "卷轴·三级速度", "龙血石",
                                         "属性转换符", "空冥石",   "重铸石",        "白虎宝珠",
                                         "刻铭符",     "青龙宝珠", "牛排",          "烧鸡",
                                         "朱雀宝珠",   "棉布3级",  "玄武宝珠"};
const std::vector<std::string> kPoolB = {
    "蛋炒饭",   "棉布4级",       "卷轴·四级速度", "咖喱饭",        "卷轴·五级速度",
    "六级原石", "蛋炒饭",        "棉布4级",       "卷轴·四级速度", "易容丹",
    "咖喱饭",   "卷轴·五级速度", "六级原石",      "卷轴·六级速度", "七级原石"};
// A name listed several times is likelier to come up: six of these fourteen entries are the same
// dish, so one pick yields it 6 times in 14.
const std::vector<std::string> kPoolC = {
    "更名卡",      "青椒肉丝", "青椒肉丝", "卷轴·七级速度", "卷轴·强化13",
    "青椒肉丝",    "七级原石", "青椒肉丝", "卷轴·七级速度", "青椒肉丝",
    "卷轴·强化13", "青椒肉丝", "七级原石", "发光的石头"};
const std::vector<std::string> kPoolD = {"鱼香肉丝",    "卷轴·九级速度", "棉布5级",
                                         "鱼香肉丝",    "卷轴·强化14",   "卷轴·强化14",
                                         "卷轴·强化15", "卷轴·八级速度", "八级原石"};

// The cell colours the shuffle orders.
const std::array<engine::Color, 9> kColours = {
    engine::Color::Rgba8(231, 76, 60),  engine::Color::Rgba8(230, 126, 34),
    engine::Color::Rgba8(241, 196, 15), engine::Color::Rgba8(46, 204, 113),
    engine::Color::Rgba8(26, 188, 156), engine::Color::Rgba8(52, 152, 219),
    engine::Color::Rgba8(155, 89, 182), engine::Color::Rgba8(236, 64, 122),
    engine::Color::Rgba8(149, 165, 166)};

std::string Coloured(const std::string& name) {
    std::optional<core::Item> item = services::Services().catalogue().GetItem(name, 0);
    return item ? Hub().GetQualityColor(*item) : name;
}

void Grant(const std::string& name, int32_t source) {
    std::optional<core::Item> item = services::Services().catalogue().GetItem(name, 0);
    services::Services().bag().AddItem(item ? &*item : nullptr, true, 1, source);
}

void Save() { services::Services().saves().SaveGame(false); }

}  // namespace

std::vector<std::string> DrawRewards() {
    std::vector<std::string> row;
    // The order fixes the stars: 1 to 3 come from kPoolA, 4 to 6 from kPoolB, 7 and 8 from kPoolC,
    // 9 from kPoolD. The counts must add up to nine, because StartGame reads the row up to index
    // 8.
    const std::pair<const std::vector<std::string>*, int> pools[] = {
        {&kPoolA, 3}, {&kPoolB, 3}, {&kPoolC, 2}, {&kPoolD, 1}};
    for (const auto& [pool, n] : pools)
        for (int k = 0; k < n; ++k) row.push_back((*pool)[Draw(0, static_cast<int>(pool->size()))]);
    return row;
}

void NineCellDraw::SetPressable(const char* child, bool pressable) {
    engine::Node* n = node()->Find(child);
    if (auto* b = n ? n->GetComponent<engine::Button>() : nullptr) b->interactable = pressable;
}

void NineCellDraw::ShowButton(bool pressable) {
    SetPressable("Luck100", pressable);
    SetPressable("Luck", pressable);
    SetPressable("Reset", pressable);
}

void NineCellDraw::Init() {
    // Distinct random positions, one per colour: a random order of the nine colours.
    std::vector<int> free = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < 9; ++i) {
        const int at = Draw(0, static_cast<int>(free.size()));
        colorlist[static_cast<std::size_t>(i)] =
            kColours[static_cast<std::size_t>(free[static_cast<std::size_t>(at)])];
        // If the first pick is 2, cell 1 gets the third colour and the next pick is made among the
        // eight positions left.
        free.erase(free.begin() + at);
    }
    needticket = false;
    core::Player* role = core::LiveRole::Find();
    // While `start` is unset the board is prepared free of charge, since needticket is false here.
    // Otherwise the stored row stays and only its labels are written again.
    if (role && !role->activity.start) {
        ResetGame(false);
    } else if (role && !role->activity.ninereward.empty()) {
        Label();
    }
    ui::kit::Bind(
        node()->Find("Luck"), [this] { LuckNine(); }, true);
    ui::kit::Bind(
        node()->Find("Luck100"), [this] { Luck100(); }, true);
    ui::kit::Bind(
        node()->Find("Reset"), [this] { ResetButton(); }, true);
}

bool NineCellDraw::LuckNine() {
    core::Player* role = core::LiveRole::Find();
    if (!role) return false;
    if (role->yB() < static_cast<float>(kDrawCost)) {
        Hub().ShowTip("元宝不足");
        return false;
    }
    // A draw refused for the day's limit is not charged.
    if (role->activity.maxnineCount < 0) {
        Hub().ShowTip("该活动次数已达到上限\n明天再来吧01");
        return false;
    }
    // StartGame runs to its end without pausing, so the charge and the one save after it cover
    // every cell this draw opened.
    StartGame(*role);
    role->AddYB(-static_cast<float>(kDrawCost), 175);
    Save();
    return true;
}

void NineCellDraw::StartGame(core::Player& role) {
    std::vector<std::string>& reward = role.activity.ninereward;
    // A row shorter than nine is replaced as a whole, not topped up.
    if (reward.size() < 9) reward = DrawRewards();
    for (;;) {
        ShowButton(false);
        const int32_t c = Draw(1, 10);
        star += 1;
        // The risk grows with the open cells: with none open the pick cannot lose, with four open
        // it loses 4 times in 9. A loss pays the first star's reward and leaves the open cells as
        // they are.
        if (already.count(c)) {
            ShowButton(true);
            Grant(reward[0], 177);
            Hub().ShowRollTip("攻略失败\n获得安慰奖" + Coloured(reward[0]) + "*1");
            return;
        }
        already.insert(c);
        role.activity.start = true;
        // The star depends on how many cells are open, not on which one was hit: with four open
        // before, k is 5 and reward[4] is paid.
        const int32_t k = static_cast<int32_t>(already.size());
        const std::string& name = reward[static_cast<std::size_t>(k - 1)];
        Grant(name, 178);
        Hub().ShowRollTip("获得" + std::to_string(k) + "星奖励");
        Hub().ShowRollTip("攻略成功自动进入下一轮");
        Hub().ShowRollTip("得到" + Coloured(name) + "*1");
        if (engine::Node* cube = node()->Find("NineFront/Cube" + std::to_string(c)))
            if (auto* image = cube->GetComponent<engine::Image>())
                image->color = colorlist[static_cast<std::size_t>(c - 1)];
        if (k == 9) {
            all = false;
            Hub().ShowTip("恭喜你破阵成功");
            needticket = false;
            // With all nine open a further draw could only repeat a cell, so just the reset stays
            // pressable.
            SetPressable("Luck", false);
            SetPressable("Luck100", false);
            SetPressable("Reset", true);
            return;
        }
    }
}

void NineCellDraw::Luck100() {
    all = true;
    int32_t n = 0;
    for (int i = 0; i < 100 && all; ++i) {
        // A refused draw ends the run: the next ninety would be refused alike.
        if (!LuckNine()) {
            all = false;
            return;
        }
        ++n;
        // Tested after the count is raised, so the winning draw is included: seven draws report 7
        // and 21w ingots.
        if (already.size() == 9) {
            Hub().ShowTip("本次破阵共" + std::to_string(n) + "次，消耗元宝" +
                          std::to_string(3 * n) + "w元宝");
            return;
        }
    }
    all = false;
}

void NineCellDraw::ResetButton() {
    needticket = true;
    ResetGame(true);
}

// Charges if needed, then clears the board. A refused charge returns before the row, the open
// cells or the counters change.
void NineCellDraw::ResetGame(bool reset) {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    // A free reset is tried first and needs no ingots. For a paid one, maxnineCount 1 gives `left`
    // 0 and passes, while 0 gives -1 and is refused.
    if (needticket) {
        // The day's reset is used up only by a reset that goes through.
        const int32_t left = role->activity.maxnineCount - 1;
        if (role->activity.ninefrontfreencount > 0) {
            role->activity.ninefrontfreencount -= 1;
            Hub().ShowTip("剩余免费重置次数:" + std::to_string(role->activity.ninefrontfreencount));
        } else if (role->yB() < static_cast<float>(kResetCost)) {
            Hub().ShowTip("元宝不足");
            return;
        } else if (left < 0) {
            Hub().ShowTip("该活动次数已达到上限\n明天再来吧02");
            return;
        } else {
            role->AddYB(-static_cast<float>(kResetCost), 176);
        }
        role->activity.maxnineCount = left;
    } else {
        needticket = true;
    }
    // Init passes false, so a row already stored for the role is kept; the button passes true and
    // always gets a new one.
    if (reset || role->activity.ninereward.empty()) role->activity.ninereward = DrawRewards();
    Label();
    for (int c = 1; c <= 9; ++c)
        if (engine::Node* cube = node()->Find("NineFront/Cube" + std::to_string(c)))
            if (auto* image = cube->GetComponent<engine::Image>())
                image->color = engine::Color::White();
    star = 0;
    ShowButton(true);
    already.clear();
    ui::kit::SetText(node()->Find("Reset/Limit"),
                     "剩余重置次数:" + std::to_string(role->activity.maxnineCount));
    Save();
}

void NineCellDraw::Label() {
    const core::Player* role = core::LiveRole::Find();
    if (!role) return;
    const std::vector<std::string>& reward = role->activity.ninereward;
    for (std::size_t k = 0; k < 9 && k < reward.size(); ++k)
        if (engine::Node* label = node()->Find("NineFrontReward/Text" + std::to_string(k + 1)))
            ui::kit::SetText(label, std::to_string(k + 1) + "星\n" + Coloured(reward[k]));
}

}  // namespace activities
