/*
 * Runs the tool buttons under "Other/Fix": a gem window, repairs of the role's records and
 * buy-backs of scrolls and cards. SetUp binds the buttons once, through callbacks that find the
 * component again at click time. The gem window has a single "Sure" button whose meaning changes:
 * ViewGemAndHeart binds it to RemoveAll, while a preset picked in the dropdown goes through
 * RegisterTitle to Init, which binds it to PastGem. PastGem runs twice, first to ask and then,
 * once confirmed, to check again and rewrite the sockets. Recovery likewise only opens the input
 * window, and BuyBack does the trade.
 */
#include "domain/fixed.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "core/records/item.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "domain/gem_presets.hpp"
#include "domain/page_kit.hpp"
#include "engine/node.hpp"
#include "engine/widgets.hpp"
#include "ui/drag_ui.hpp"
#include "ui/panel_kit.hpp"
#include "ui/ui_manager.hpp"

namespace domain {

namespace {

services::GameServices& S() { return services::Services(); }

std::string Myriad(double v) { return S().screen().ConvertNum2(v); }

// Prints without decimals or an exponent. The callers pass float differences, whose longest form
// is about 40 characters, so 64 bytes hold them.
std::string Whole(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

// "宝石" shortened to "石", as the gem columns show names.
std::string Short(std::string text) {
    const std::string gem = "宝石", stone = "石";
    // The search resumes at the replaced spot. The replacement is shorter and does not contain the
    // search text, so the loop ends; "体力宝石" becomes "体力石".
    for (std::size_t at = text.find(gem); at != std::string::npos; at = text.find(gem, at))
        text.replace(at, gem.size(), stone);
    return text;
}

// The value of a record's 48 holes; empty holes count nothing.
float HoleValue(core::Player& p) {
    float sum = 0;
    for (int slot = 0; slot < gems::kSlots; ++slot) {
        const std::vector<core::Item>* holes = p.holelist(slot);
        // A slot without a hole list adds nothing to the value.
        if (!holes) continue;
        // Holes beyond kHoles are not counted, so the value matches what the window can show.
        for (std::size_t j = 0; j < holes->size() && j < gems::kHoles; ++j)
            if (!(*holes)[j].nickName.empty()) sum += (*holes)[j].yBprice;
    }
    return sum;
}

// Accepts the text only when all of it is one number that fits int32_t. "12a", " 12", "+5", an
// empty text and 3000000000 all give 0; "-3" gives -3, which BuyBack refuses together with 0.
int32_t ReadWhole(const std::string& text) {
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

// The differences between the two card buy-backs. Recovery and BuyBack pick one of the two
// constants by the same `boss` flag, so the window's title and the trade agree.
struct CardKind {
    const char* card;
    const char* title;
    // Bundles of kBundle paid for one card: 10 * 10000 gives the 100000 ingots that Recovery
    // announces for a boss card, 30 * 10000 the 300000 for a dungeon card. The tips hold these
    // totals as literals, so a new rate must be entered there too.
    int32_t bundles;
    int32_t spendSource, grantSource;
    // The message for a role without such cards; BuyBack puts the card's coloured name before it
    // when an empty stack exists.
    const char* none;
};
constexpr CardKind kBoss{"BOSS刷新卡", "回收BOSS刷新卡", 10, 165, 166, "按照单价10w元宝进行回收"};
constexpr CardKind kCopy{"副本重置卡", "回收副本重置卡", 30, 167, 168, "按照单价30w元宝进行回收"};
constexpr const char* kBundle = "10000元宝";

}  // namespace

void Fixed::SetUp() {
    // A second call would bind the same buttons again, so only the first one gets past here.
    if (set_) return;
    set_ = true;
    // The callbacks keep a handle to the node instead of `this`, so a click that comes after the
    // node or its component has gone does nothing.
    engine::NodeHandle self(node());
    auto call = [self](auto step) {
        return [self, step] {
            engine::Node* n = self.get();
            if (Fixed* f = n ? n->GetComponent<Fixed>() : nullptr) step(*f);
        };
    };
    const std::string root = kRoot;
    ui::kit::Bind(root + "/MyGem", call([](Fixed& f) {
                      if (core::Player* p = kit::Role()) f.ViewGemAndHeart(*p, 1);
                  }));
    ui::kit::Bind(root + "/Collection", call([](Fixed& f) { f.Collection(); }));
    ui::kit::Bind(root + "/SpeedClear", call([](Fixed& f) { f.SpeedClear(); }));
    ui::kit::Bind(root + "/ClearBag", call([](Fixed& f) { f.ClearBag(); }));
    ui::kit::Bind(root + "/DragUI", call([](Fixed& f) { f.DragUI(); }));
    ui::kit::Bind(root + "/CountGemPrice", call([](Fixed& f) { f.CountGemPrice(); }));
    ui::kit::Show(root + "/RecoveryBOSS", true);
    ui::kit::Show(root + "/RecoveryCOPY", true);
    ui::kit::Bind(root + "/RecoveryBOSS", call([](Fixed& f) { f.Recovery(true); }));
    ui::kit::Bind(root + "/RecoveryCOPY", call([](Fixed& f) { f.Recovery(false); }));
    ui::kit::Bind("ShowGem/Introduce", [] {
        S().hub().ShowTip(
            "当身上的宝石价值超过目标价值时，会<color=red>收取一定费用</"
            "color>，剩余部分会<color=red>"
            "转化</color>成9级体力宝石放在背包内。建议把包里的宝石回收/"
            "分解后得到宝石积分再进行一键镶"
            "嵌，不然会产生手续费\n<color=red>宝石积分不能超过20亿</color>");
    });
    // Needs no window to be open: the preset list is filled here, ahead of the first look at the
    // gems.
    OneKeyGem();
}

// Measures the own role, whichever record the window shows. The out parameter is overwritten in
// both cases, with 0 when there is no role.
void Fixed::CalculationPrice(float& myprice) const {
    core::Player* p = kit::Role();
    myprice = p ? HoleValue(*p) : 0.0f;
}

// Builds the window as parallel text columns: one for the slot types and one per hole index, with
// one line per slot. It also returns the window from the preset preview to the plain view.
void Fixed::ViewGemAndHeart(core::Player& pl, int32_t state) {
    if (ui::UIManager* ui = S().Live<ui::UIManager>()) ui->Showgem(state == 1);
    // Level 31 itself passes. The UI manager has already been told the state when a lower level is
    // turned away.
    if (pl.level < 31) {
        S().hub().ShowTip("大于31级才可以查看");
        return;
    }
    // The hole lists are prepared before holelist() and HoleValue read them below.
    pl.Setholelist();
    std::string kinds;
    std::string columns[gems::kHoles];
    for (int slot = 0; slot < gems::kSlots; ++slot) {
        const std::size_t s = static_cast<std::size_t>(slot);
        // A slot missing from the equipment list still adds its ":" line, otherwise the rows below
        // would no longer stand beside their gems.
        kinds += (s < pl.equipmentlist.size() ? pl.equipmentlist[s].type : std::string()) + ":\n";
        const std::vector<core::Item>* holes = pl.holelist(slot);
        for (int j = 0; j < gems::kHoles; ++j) {
            const std::size_t h = static_cast<std::size_t>(j);
            const bool has = holes && h < holes->size() && !(*holes)[h].nickName.empty();
            // An empty hole adds a bare line break for the same reason: row n of a column has to
            // be slot n.
            columns[j] += (has ? S().hub().GetQualityColor((*holes)[h]) : std::string()) + "\n";
        }
    }
    ui::kit::SetText("ShowGem/Text2 (5)", kinds);
    for (int j = 0; j < gems::kHoles; ++j)
        ui::kit::SetText("ShowGem/Text2 (" + std::to_string(j) + ")", Short(columns[j]));
    ui::kit::SetText("ShowGem/Text2 (6)", pl.nickName + "[" + pl.artstr + "]");
    std::string skills;
    // At most five skills are joined, with "+" between them and none before the first.
    for (std::size_t k = 0; k < pl.skill.size() && k < 5; ++k)
        skills += (k ? "+" : "") + pl.skill[k].nickName;
    ui::kit::SetText("ShowGem/Text2 (7)", skills);
    ui::kit::SetText("ShowGem/Price", "宝石价值:" + Myriad(HoleValue(pl)) + "元宝");
    ui::kit::Show("ShowGem", true);
    // These lines undo what Init switched over for a preview: the skills come back, the preset
    // columns go and the button gets its removal label again.
    ui::kit::Show("ShowGem/Text2 (7)", true);
    ui::kit::Show("ShowGem/Show", false);
    ui::kit::SetText("ShowGem/Sure", "一键摘除");
    engine::NodeHandle self(node());
    // Bound on each drawing, because Init gives the same button to PastGem. RemoveAll looks up the
    // own role by itself and does not use `pl`.
    ui::kit::Bind(
        "ShowGem/Sure",
        [self] {
            engine::Node* n = self.get();
            if (Fixed* f = n ? n->GetComponent<Fixed>() : nullptr) f->RemoveAll();
        },
        true);
    ui::kit::Changed();
}

void Fixed::RemoveAll() {
    core::Player* p = kit::Role();
    if (!p) return;
    for (int slot = 0; slot < gems::kSlots; ++slot) {
        std::vector<core::Item>* holes = p->holelist(slot);
        if (!holes) continue;
        // Taken by reference, since emptying `hole` has to change the role's own list. A gem the
        // bag refuses stays where it is, and the loop goes on with the next hole.
        for (core::Item& hole : *holes) {
            if (hole.nickName.empty()) continue;
            // A gem leaves its hole only once the bag has taken it.
            const core::Item gem = hole;
            if (S().bag().AddItem(&gem, true, 1, -1)) hole = core::Item{};
        }
    }
    S().hub().ShowTip("宝石已经全部放回至背包");
    // Draws the window again from the hole lists as they now are, so refused gems stay visible.
    ViewGemAndHeart(*p, 1);
}

void Fixed::OneKeyGem() {
    core::Player* p = kit::Role();
    // The role's `art` selects the presets, with 6 used when there is no role. The dropdown
    // options are added in the order of codes_, so an option's index is also the index into
    // codes_.
    codes_ = gems::GetCode(p ? static_cast<int32_t>(p->art) : 6);
    engine::Node* n = ui::kit::At("ShowGem/OneKeyGem");
    engine::Dropdown* list = n ? n->GetComponent<engine::Dropdown>() : nullptr;
    if (!list) return;
    list->ClearOptions();
    std::vector<std::string> names;
    for (const auto& [name, code] : codes_) names.push_back(name);
    list->AddOptions(names);
    // Set without notifying, so that filling the list does not count as a choice and start a
    // preview.
    list->SetValueWithoutNotify(0);
    // Old listeners go first; otherwise calling this again would run RegisterTitle several times
    // for one choice.
    list->onValueChanged.RemoveAllListeners();
    engine::NodeHandle self(node());
    list->onValueChanged.AddListener([self](int state) {
        engine::Node* owner = self.get();
        if (Fixed* f = owner ? owner->GetComponent<Fixed>() : nullptr) f->RegisterTitle(state);
    });
}

void Fixed::RegisterTitle(int32_t state) {
    // Entry 0 is never previewed, being what the list shows at the start. With five entries, the
    // states 1 to 4 pass.
    if (state <= 0 || static_cast<std::size_t>(state) >= codes_.size()) return;
    const std::string& code = codes_[static_cast<std::size_t>(state)].second;
    // Separator rows only divide the list and carry no preset.
    if (code == gems::kSeparator) return;
    Init(code);
    ui::kit::SetText("ShowGem/OneKeyGem/Label", "宝石预览");
    ui::kit::Changed();
}

// Previews a preset and compares its value with the worn gems. Nothing in the role changes until
// PastGem has been confirmed.
void Fixed::Init(const std::string& code) {
    const std::vector<std::string> ids = gems::PresetIds(code);
    float target = 0;
    std::string columns[gems::kHoles];
    for (std::size_t k = 0; k < ids.size() && k < gems::kSlots * gems::kHoles; ++k) {
        std::optional<core::Item> gem = S().catalogue().GetItem(ids[k], 1);
        // An unknown id adds neither a line nor any value here, whereas PastGem refuses the whole
        // preset for it.
        if (!gem) continue;
        target += gem->yBprice;
        // The ids run slot by slot, so the remainder is the hole: id 0 goes to column 0, and so
        // does id kHoles, the first hole of the second slot.
        columns[k % gems::kHoles] += S().hub().GetQualityColor(*gem) + "\n";
    }
    // The preview's text nodes are numbered from 1, those of the plain view from 0.
    for (int j = 0; j < gems::kHoles; ++j)
        ui::kit::SetText("ShowGem/Show/Text2 (" + std::to_string(j + 1) + ")", Short(columns[j]));
    ui::kit::Show("ShowGem/Text2 (7)", false);
    ui::kit::Show("ShowGem/Show", true);
    float current = 0;
    CalculationPrice(current);
    ui::kit::SetText("ShowGem/Price",
                     "已装备宝石价值" + Myriad(current) + "   目标宝石价值" + Myriad(target));
    ui::kit::SetText("ShowGem/Sure", "确定");
    engine::NodeHandle self(node());
    // Takes the shared button over from RemoveAll. The code is captured by value, because codes_
    // is replaced whenever OneKeyGem runs.
    ui::kit::Bind(
        "ShowGem/Sure",
        [self, code] {
            engine::Node* n = self.get();
            if (Fixed* f = n ? n->GetComponent<Fixed>() : nullptr) f->PastGem(code, true, false);
        },
        true);
    ui::kit::Changed();
}

// With `calculation` set it only shows the question and starts nothing by itself; the confirmation
// calls it again with `calculation` off and `score` telling whether points are to be paid. Both
// runs compute the values afresh.
void Fixed::PastGem(const std::string& json, bool calculation, bool score) {
    core::Player* p = kit::Role();
    if (!p) return;
    // Every gem of the preset is looked up before anything changes.
    const std::vector<std::string> ids = gems::PresetIds(json);
    // A preset has to name a gem for each hole, which keeps the index arithmetic of the socket
    // loop within `preset`. Any other length ends here without a message.
    if (ids.size() != static_cast<std::size_t>(gems::kSlots * gems::kHoles)) return;
    std::vector<core::Item> preset;
    float target = 0;
    for (const std::string& id : ids) {
        std::optional<core::Item> gem = S().catalogue().GetItem(id, 1);
        if (!gem) {
            S().hub().ShowTip("数据库中无此物品\n请联系GM或者群主");
            return;
        }
        gem->use = true;
        target += gem->yBprice;
        preset.push_back(std::move(*gem));
    }
    float current = 0;
    CalculationPrice(current);
    const float points = p->log.gemstoneScore;
    const gems::Check check =
        gems::ValueCheck(current, target, points, Myriad(current), Myriad(target));
    if (calculation) {
        engine::Node* dialog = S().hub().ShowTip(check.text);
        // Too dear a preset gets the text alone, with no confirmation attached.
        if (check.kind == gems::Check::TooDear) return;
        const bool pay = check.kind == gems::Check::PayPoints;
        engine::NodeHandle self(node());
        kit::Confirm(dialog, *this, [self, json, pay] {
            engine::Node* n = self.get();
            if (Fixed* f = n ? n->GetComponent<Fixed>() : nullptr) f->PastGem(json, false, pay);
        });
        return;
    }
    // The role may have changed since the question: the check is made again, and the
    // refund's range is tested before any gem moves.
    if (score ? check.kind != gems::Check::PayPoints : check.kind != gems::Check::Refund) {
        // Reached when the fresh check no longer gives the answer that was confirmed, for example
        // when points were to be paid but the worn gems now exceed the target. The new text is
        // shown and nothing changes.
        S().hub().ShowTip(check.text);
        return;
    }
    // Declared outside the block because the closing message names this gem.
    std::optional<core::Item> refundGem;
    gems::Refund refund;
    if (!score) {
        refundGem = S().catalogue().GetItem(gems::kRefundGem, 0);
        refund = gems::RefundOf(current - target, refundGem ? refundGem->yBprice : 0.0f);
        // Covers a refund gem the catalogue lacks as well as an amount outside the range; the
        // price of 0 passed above for a missing gem therefore never leads to a payout.
        if (!refundGem || !refund.inRange) {
            S().hub().ShowTip("不在服务范围内");
            return;
        }
        // The refund enters the bag before the sockets are rewritten, so a bag that refuses it
        // leaves the worn gems untouched. A refund of 0 gems skips the bag.
        if (refund.gems > 0 && !S().bag().AddItem(&*refundGem, true, refund.gems, -1)) return;
    }
    // Has to come before the loop, which dereferences holelist() without a null check and writes
    // kHoles entries in each slot.
    p->MakeFourHoles();
    for (int slot = 0; slot < gems::kSlots; ++slot) {
        std::vector<core::Item>& holes = *p->holelist(slot);
        for (int j = 0; j < gems::kHoles; ++j)
            holes[static_cast<std::size_t>(j)] =
                preset[static_cast<std::size_t>(slot * gems::kHoles + j)];
    }
    if (score) {
        // The old gems are overwritten, not returned, so only the difference is charged: worn gems
        // worth 300 and a preset worth 500 cost 200 points.
        p->log.gemstoneScore -= target - current;
        S().hub().ShowTip("宝石积分消耗" + Whole(target - current) + "\n积分转换时不收取转换费用");
    } else {
        const float excess = current - target;
        S().hub().ShowTip("溢出" + Whole(excess) + "宝石价值，其中" + Whole(refund.fee) +
                          "为转换费用，其余已经转化为" + S().hub().GetQualityColor(*refundGem) +
                          "*" + std::to_string(refund.gems));
    }
    // Also binds the "Sure" button to RemoveAll again, so another press does not repeat the
    // preset.
    ViewGemAndHeart(*p, 1);
    S().saves().SaveGame(false);
}

void Fixed::Collection() {
    core::Player* p = kit::Role();
    if (!p) return;
    p->logcollection.clear();
    S().hub().ShowRollTip("采集已经清空,请重新登陆后尝试");
    S().saves().SaveGame(false);
}

void Fixed::SpeedClear() {
    core::Player* p = kit::Role();
    if (!p) return;
    if (p->level < 210) {
        S().hub().ShowRollTip("210级可以回收多余的速度卷轴");
        return;
    }
    std::vector<core::Item>* list = S().bag().itemList();
    if (!list) return;
    // Names are collected first because the second loop changes the bag, which would upset a walk
    // over its list. Stacks of the same name yield one entry, and a locked stack yields none.
    std::vector<std::string> names;
    for (const core::Item& stack : *list)
        if (!stack.lockItem && stack.nickName.find("速度") != std::string::npos &&
            std::find(names.begin(), names.end(), stack.nickName) == names.end())
            names.push_back(stack.nickName);
    for (const std::string& name : names) {
        core::Item* stack = S().bag().GetBagItem(name);
        if (!stack || stack->count < 1) continue;
        // Ninety percent of the price, counted in bundles of 1000 ingots. Three scrolls priced
        // 2000 give 6000 * 0.9 * 0.001 = 5.4, paid as 5 bundles.
        const double worth = static_cast<double>(stack->yBprice) * stack->count * 0.9 * 0.001;
        // The cap comes before the cast, since converting a larger double to int32_t is undefined.
        // Worth less than one bundle is still paid as 1.
        const int32_t a = std::max<int32_t>(1, static_cast<int32_t>(std::min(worth, 2147483647.0)));
        const int32_t all = static_cast<int32_t>(std::min<double>(stack->count, 2147483647.0));
        // The stack goes only once its ingots were granted.
        if (!kit::Grant("1000元宝", a, 100)) continue;
        // Uses the amounts worked out before the grant; `stack` is not read again once the bag may
        // have changed.
        kit::Take(name, all, 98);
        S().hub().ShowRollTip("得到" + kit::Colored("1000元宝") + "*" + std::to_string(a));
    }
    S().saves().SaveGame(false);
}

void Fixed::ClearBag() {
    core::Player* p = kit::Role();
    if (!p) return;
    // Drops stacks holding less than one. The negated test also catches a NaN count, which `count
    // < 1` would keep.
    if (std::vector<core::Item>* list = S().bag().itemList())
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [](const core::Item& s) { return !(s.count >= 1); }),
                    list->end());
    // Keeps the first occurrence of each sign-in date in its old order: A, B, A becomes A, B.
    std::vector<std::string> dates;
    for (const std::string& d : p->log.signlist)
        if (std::find(dates.begin(), dates.end(), d) == dates.end()) dates.push_back(d);
    p->log.signlist = std::move(dates);
    S().hub().ShowRollTip("背包已经修复完毕");
    S().saves().SaveGame(false);
}

void Fixed::DragUI() {
    if (engine::Node* drag = ui::kit::At("DragUI")) {
        drag->localPosition = {0, 0, 0};
        if (ui::DragUI* button = drag->GetComponent<ui::DragUI>()) button->ResetLocal(false);
    }
    S().hub().ShowTip("悬浮图标已经恢复");
    S().saves().SaveGame(false);
}

void Fixed::CountGemPrice() {
    core::Player* p = kit::Role();
    if (!p) return;
    // Adds up the levels of the nine hearts; no gem is involved. The cast of the first term makes
    // the whole sum run in double.
    const double total = static_cast<double>(p->heart1.CurrentLevel()) + p->heart2.CurrentLevel() +
                         p->heart3.CurrentLevel() + p->heart4.CurrentLevel() +
                         p->heart5.CurrentLevel() + p->heart6.CurrentLevel() +
                         p->heart7.CurrentLevel() + p->heart8.CurrentLevel() +
                         p->heart9.CurrentLevel();
    S().hub().ShowTip("当前心法总等级<color=#00ff00>" + Myriad(total) + "级</color>");
    S().saves().SaveGame(false);
}

void Fixed::Recovery(bool boss) {
    core::Player* p = kit::Role();
    if (!p) return;
    const CardKind& kind = boss ? kBoss : kCopy;
    if (boss) {
        // The boss branch shows its terms to everyone and then stops below VIP 4; the dungeon
        // branch has a separate text for a refusal.
        S().hub().ShowTip("vip4以上开放回收BOSS刷新卡\n每张BOSS刷新卡100000元宝");
        if (p->Vip() < 4) return;
    } else if (p->Vip() < 4) {
        S().hub().ShowTip("vip4以上开放回收副本重置卡\n每张刷新卡300000元宝");
        return;
    } else {
        S().hub().ShowTip("vip4以上开放回收副本重置卡\n每张副本重置卡300000元宝");
    }
    const std::string window = kInput;
    ui::kit::SetText(window + "/Title", kind.title);
    ui::kit::SetText(window + "/Sure/Text", "确定");
    ui::kit::SetText(window + "/Return/Text", "返回");
    engine::NodeHandle self(node());
    // Both cards share this input window, so the button is bound again at each opening with the
    // kind it now stands for.
    ui::kit::Bind(
        window + "/Sure",
        [self, boss] {
            engine::Node* n = self.get();
            if (Fixed* f = n ? n->GetComponent<Fixed>() : nullptr) f->BuyBack(boss);
        },
        true);
    ui::kit::Show(window, true);
    ui::kit::Changed();
}

void Fixed::BuyBack(bool boss) {
    const CardKind& kind = boss ? kBoss : kCopy;
    const std::string window = kInput;
    engine::InputField* field = ui::kit::InputAt(window + "/InputField");
    // A missing field and unreadable text both become 0 and end in the same refusal.
    const int32_t n = field ? ReadWhole(field->text()) : 0;
    if (n <= 0) {
        S().hub().ShowRollTip("请输入大于0的整数");
        return;
    }
    core::Item* stack = S().bag().GetBagItem(kind.card);
    if (!stack || !(stack->count > 0)) {
        // Without a stack there is no item to colour, so the rate text stands alone.
        S().hub().ShowTip(stack ? S().hub().GetQualityColor(*stack) + kind.none
                                : std::string(kind.none));
        return;
    }
    if (stack->count < static_cast<float>(n)) {
        S().hub().ShowTip("数量不足");
        return;
    }
    // Multiplied in 64 bits, as the product can exceed the int32_t that Grant takes. At 30 bundles
    // a card the largest accepted count is 71582788, giving 2147483640.
    const int64_t bundles = static_cast<int64_t>(n) * kind.bundles;
    if (bundles > 2147483647) {
        S().hub().ShowTip("数量不足");
        return;
    }
    // The name is read before the cards are taken, because the stack may be gone afterwards.
    const std::string card = S().hub().GetQualityColor(*stack);
    if (!kit::Take(kind.card, n, kind.spendSource)) return;
    if (!kit::Grant(kBundle, static_cast<int32_t>(bundles), kind.grantSource)) {
        // The cards come back when the bag cannot take the ingots.
        kit::Grant(kind.card, n, kind.spendSource);
        return;
    }
    S().hub().ShowTip("失去" + card + "*" + std::to_string(n) + "\n得到" + kit::Colored(kBundle) +
                      "*" + std::to_string(bundles));
    // Closed only after a completed trade; after a refusal the window stays open for another
    // number.
    ui::kit::Show(window, false);
    S().saves().SaveGame(false);
    ui::kit::Changed();
}

}  // namespace domain
