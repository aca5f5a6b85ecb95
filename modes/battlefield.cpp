/*
 * Runs a battlefield activity in which food is turned into kills and merit is traded for goods.
 * The first half holds the rules as free functions; BattleOfXY connects them to the panel. A sweep
 * goes from MoppingUp, which sets the target and lists the foods, through StartMoppingup, which
 * reads the budget, to RunSweep, which eats, pays out and saves. A purchase goes from FightShop
 * through PressOffer to NewMethod, which redraws the shop. Handlers keep a node handle and look
 * the component up again when they run, so a press after the panel is gone does nothing.
 */
#include "modes/battlefield.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "combat/player_cultivation.hpp"
#include "core/records/item.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/config/load_config.hpp"
#include "engine/node.hpp"
#include "engine/widgets.hpp"
#include "modes/realm_kit.hpp"

namespace modes::battlefield {

// Six foods have a fixed energy, three scale with excessenergy and one gives half of maxenergy. An
// excessenergy of 1.5 makes the first scaled dish worth 21601, the half being cut. Any other name
// gives 0, which makes Run pass over the food.
float FoodEnergy(std::string_view name, float excessenergy, float maxenergy) {
    struct Fixed {
        std::string_view name;
        float energy;
    };
    static constexpr Fixed kFixed[] = {{"面包", 1800.f},  {"汉堡", 3600.f},  {"炒面", 7200.f},
                                       {"煎饼", 14400.f}, {"烧鸡", 28800.f}, {"牛排", 57600.f}};
    for (const Fixed& f : kFixed)
        if (f.name == name) return f.energy;
    if (name == "蛋炒饭") return std::trunc(excessenergy * 14401.f);
    if (name == "咖喱饭") return std::trunc(excessenergy * 28801.f);
    if (name == "青椒肉丝") return std::trunc(excessenergy * 43201.f);
    if (name == "鱼香肉丝") return std::trunc(maxenergy * 0.5f);
    return 0;
}

// The whole text must be one number: an empty field, trailing characters or a value too large for
// a float count as 0 and are then raised to kMinBudget.
float ReadBudget(std::string_view text) {
    float e = 0;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, e);
    // The parser accepts "inf" and "nan" as numbers, and a NaN would pass through the clamp
    // unchanged, so both are turned into 0 here.
    if (ec != std::errc() || at != end || !std::isfinite(e)) e = 0;
    return std::clamp(e, kMinBudget, kMaxBudget);
}

// The energy one kill costs. A value of 20 gives 40, 35 to 52 give 25, and anything above 52 gives
// 50. The result does not fall below 25, so Run can divide by it without a check.
int32_t BattleCryDivisor(int32_t speBattleCry) {
    int32_t c = speBattleCry;
    if (c > 52) {
        c = 10;
    } else if (c >= 36) {
        c = 35;
    }
    return 60 - c;
}

// Spends the budget on the foods in the order given, in whole portions. With 10000 to spend on two
// foods of 3600 and five of 1800, both of the first and one of the second are eaten. That makes
// 9000 energy, and at a divisor of 60 it yields 150 kills. What a large food leaves over is tried
// on the ones after it.
Sweep Run(float budget, const std::vector<FoodPick>& foods, int32_t speBattleCry) {
    Sweep out;
    float remaining = budget;
    for (const FoodPick& food : foods) {
        const float v = food.energy;
        // Written as a negation so that a NaN energy is skipped along with zero and negative ones.
        // The check on n below works the same way.
        if (!(v > 0)) continue;
        const float whole = std::trunc(remaining / v);
        float n = std::min(whole, std::trunc(food.count));
        if (!(n > 0)) n = 0;
        remaining -= v * n;
        // A rounded product can come out slightly above what was left; such a portion is not
        // recorded as eaten.
        if (n > 0 && remaining >= 0) {
            out.eaten.push_back({food.name, static_cast<int32_t>(std::min(n, 2147483647.f))});
            out.energy += v * n;
        }
    }
    out.kills =
        static_cast<int64_t>(out.energy / static_cast<float>(BattleCryDivisor(speBattleCry)));
    return out;
}

// Three targets share one set of rates per kill. Other ids get the defaults of Rates, and RunSweep
// pays out a rate when it is above 0.
Rates RatesOf(std::string_view targetId) {
    if (targetId == "5070230" || targetId == "5070231" || targetId == "5070232")
        return {5400.f, 420.f, 70.f};
    return {};
}

namespace {

constexpr const char* kEssences[] = {"力量の本质", "生命の本质", "身法の本质", "耐力の本质"};
// Names and prices are matched by position, with stage 1 at index 0. IsHerb and HerbNumber repeat
// the same names in the same order, so a change here has to be made there as well.
constexpr const char* kHerbs[] = {"落葵", "佩兰", "风藤", "蝉衣", "莲心"};
constexpr float kHerbPrices[] = {1.4945e10f, 4.4835e10f, 7.4725e10f, 1.04615e11f, 1.2e11f};

}  // namespace

// The shop lists health before agility while the cultivation counts agility first, so essence 2
// reads kind 2 and essence 3 reads kind 1. A number outside 1 to 4 counts as none used.
int32_t EssenceUsed(const core::Player& role, int essence) {
    // The cultivation's origin kinds: 0 strength, 1 agility, 2 health, 3 endurance.
    constexpr int32_t kKind[] = {0, 2, 1, 3};
    if (essence < 1 || essence > 4) return 0;
    return combat::PlayerCultivation::OriginCount(role, kKind[essence - 1]);
}

// Returns a pointer into the role so that the purchase can lower the counter in place. It is null
// outside 1 to 5, and valid no longer than the role itself.
int32_t* HerbAllowance(core::Player& role, int herb) {
    switch (herb) {
        case 1:
            return &role.mo.lv1;
        case 2:
            return &role.mo.lv2;
        case 3:
            return &role.mo.lv3;
        case 4:
            return &role.mo.lv4;
        case 5:
            return &role.mo.lv5;
        default:
            return nullptr;
    }
}

// Builds the offers in the order in which the shop's slots will show them. The callback reports
// how many of a named item the bag holds.
std::vector<Offer> Offers(const core::Player& role,
                          const std::function<float(std::string_view)>& inBag) {
    std::vector<Offer> offers;
    offers.push_back({"技能·复活青炎", 1.8888e8f});
    for (int k = 1; k <= 4; ++k) {
        // Essences still in the bag count like used ones, so buying without using also raises the
        // price. Three used and two held give 5 x 15.6 million + 52 million = 130 million.
        const float used = static_cast<float>(EssenceUsed(role, k)) + inBag(kEssences[k - 1]);
        offers.push_back({kEssences[k - 1], used * 1.56e7f + 5.2e7f, 1, 0, k});
    }
    // At stage 0 the three pill offers appear; at stages 1 to 5 a single herb, in lots of 49 and
    // numbered like the stage. Any other stage adds nothing here.
    const int32_t stage = role.mo.jinmai;
    if (stage == 0) {
        offers.push_back({"10颗阴阳玄龙丹", 2.499e7f});
        offers.push_back({"50颗阴阳玄龙丹", 1.224e8f});
        offers.push_back({"阴阳玄龙丹", 2.55e6f});
    } else if (stage >= 1 && stage <= 5) {
        offers.push_back({kHerbs[stage - 1], kHerbPrices[stage - 1], 49, stage});
    }
    offers.push_back({"神行の散", 2.888e7f});
    offers.push_back({"七星龙珠", 1.008611e9f});
    return offers;
}

int32_t EssenceCap(float level) {
    if (level >= 470) return 160;
    if (level >= 370) return 130;
    return 100;
}

// Takes the name out of a coloured caption: "<color=red>面包</color>" gives "面包". Without a '>' the
// result is empty, and without a later '<' the rest of the text is taken.
std::string FoodNameOf(std::string_view slotText) {
    const std::size_t open = slotText.find('>');
    if (open == std::string_view::npos) return {};
    const std::size_t close = slotText.find('<', open + 1);
    if (close == std::string_view::npos) return std::string(slotText.substr(open + 1));
    return std::string(slotText.substr(open + 1, close - open - 1));
}

}  // namespace modes::battlefield

namespace modes {

using kit::S;
namespace bf = battlefield;

namespace {

std::string Myriad(double v) { return S().screen().ConvertNum2(v); }

// Accepts a null node, so handlers can pass in the result of a handle whose node may be gone.
engine::Node* Child(engine::Node* n, const std::string& path) {
    return n ? n->Find(path) : nullptr;
}

std::string TextOf(engine::Node* n) {
    if (!n) return {};
    auto* label = n->GetComponent<engine::Text>();
    if (!label) {
        engine::Node* c = n->Find("Text");
        label = c ? c->GetComponent<engine::Text>() : nullptr;
    }
    return label ? label->text : std::string();
}

bool IsHerb(std::string_view name) {
    for (std::string_view h : {"落葵", "佩兰", "风藤", "蝉衣", "莲心"})
        if (h == name) return true;
    return false;
}

// Numbers the herbs from 1, as HerbAllowance expects; 0 means the name is not a herb.
int HerbNumber(std::string_view name) {
    int k = 0;
    for (std::string_view h : {"落葵", "佩兰", "风藤", "蝉衣", "莲心"}) {
        ++k;
        if (h == name) return k;
    }
    return 0;
}

}  // namespace

// Wires the panel's buttons and shows the current merit. The helper stores a member function
// pointer and finds the component again at each press, so no handler holds a raw pointer to this
// object.
void BattleOfXY::Init() {
    engine::NodeHandle self(node());
    auto bind = [self](const char* path, void (BattleOfXY::*action)()) {
        engine::Node* n = self.get();
        kit::Rebind(Child(n, path), [self, action] {
            engine::Node* at = self.get();
            if (BattleOfXY* b = at ? at->GetComponent<BattleOfXY>() : nullptr) (b->*action)();
        });
    };
    bind("EnterFight", &BattleOfXY::EnterFight);
    bind("MoppingUp", &BattleOfXY::MoppingUp);
    bind("FightShop", &BattleOfXY::FightShop);
    bind("Dialog/StartMoppingup", &BattleOfXY::StartMoppingup);
    // The panel's ways back: the food list and the shop close themselves.
    kit::Rebind(Child(node(), "Dialog/Close"), [self] {
        kit::SetActive(Child(self.get(), "Dialog"), false);
        kit::Redraw();
    });
    kit::Rebind(Child(node(), "FightShop/Shop/Return"), [self] {
        kit::SetActive(Child(self.get(), "FightShop/Shop"), false);
        kit::Redraw();
    });
    if (auto* all = Child(node(), "Dialog/Foodlist/Toggle (10)")) {
        if (auto* t = all->GetComponent<engine::Toggle>()) {
            t->onValueChanged.AddListener([self](bool on) {
                engine::Node* at = self.get();
                if (BattleOfXY* b = at ? at->GetComponent<BattleOfXY>() : nullptr)
                    b->SelectAllToggle(on);
            });
        }
    }
    UpdateScore();
}

void BattleOfXY::UpdateScore() {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    const std::string line = "当前战功值：" + Myriad(p->activity.FFF());
    kit::SetText(Child(node(), "Value"), line);
    kit::SetText(Child(node(), "FightShop/Shop/Value"), line);
    kit::Redraw();
}

// Also refuses when there is no live role, and does so without a tip. Callers that get false may
// therefore dereference the role without checking it again.
bool BattleOfXY::Refused() {
    core::Player* p = core::LiveRole::Find();
    if (!p) return true;
    if (p->level < bf::kOpenLevel) {
        S().hub().ShowRollTip("105级才可以参与此活动");
        return true;
    }
    return false;
}

void BattleOfXY::EnterFight() {
    if (Refused()) return;
    if (S().fight().hangup()) {
        S().hub().ShowRollTip("当前正处于在线挂机状态");
        return;
    }
    // This changes the loaded table itself, so the rows keep type 4 after the call and a later
    // entry finds none left to change.
    if (data::LoadConfig* tables = S().catalogue().tables()) {
        for (core::Map& row : tables->map)
            if (row.maptype == 5) row.maptype = 4;
    }
    S().fight().WaitSelect("BOSS");
    S().screen().SelectDownFuction("Fight");
}

// Prepares a sweep without running it: picks the target, fills the food list and asks whether to
// go on. The old target is cleared first, so a failed search cannot leave an earlier one to be
// swept.
void BattleOfXY::MoppingUp() {
    if (Refused()) return;
    core::Player& p = *core::LiveRole::Find();
    target.reset();
    targetName_.clear();
    if (data::LoadConfig* tables = S().catalogue().tables()) {
        // A target needs a map row whose plant is "5" and a log of the role with the same id and
        // an addcount above 0. The search does not stop at a match, so the last one found wins.
        for (const core::Map& row : tables->map) {
            if (row.plant != "5") continue;
            for (const core::LogCopy& log : p.logCopy) {
                if (log.id == row.id && log.addcount > 0) {
                    target = log;
                    targetName_ = row.nickName;
                }
            }
        }
    }
    if (!target) {
        S().hub().ShowRollTip("需要先进入战场击杀目标");
        return;
    }
    std::vector<const core::Item*> foods;
    if (std::vector<core::Item>* items = S().bag().itemList()) {
        for (const core::Item& it : *items)
            if (it.madeType == 26) foods.push_back(&it);
    }
    // Slot order becomes eating order, so selected foods of low quality are used up first. The
    // stable sort keeps foods of equal quality in bag order.
    std::stable_sort(foods.begin(), foods.end(), [](const core::Item* a, const core::Item* b) {
        return a->quality < b->quality;
    });
    if (engine::Node* list = Child(node(), "Dialog/Foodlist")) {
        const auto& slots = list->children();
        // The last child of the list is left out here and in the two other loops over the slots.
        for (std::size_t k = 0; k + 1 < slots.size(); ++k) {
            engine::Node* slot = slots[k].get();
            if (k < foods.size()) {
                const core::Item& food = *foods[k];
                // A locked food, or one of these two names, still occupies its slot but is hidden.
                // SelectedFoods checks for that, so a toggle left on in a hidden slot selects
                // nothing.
                const bool shown =
                    food.nickName != "粽子" && food.nickName != "饺子" && !food.lockItem;
                slot->SetActive(shown);
                kit::SetText(slot, S().hub().GetQualityColor(food));
            } else {
                slot->SetActive(false);
                kit::SetText(slot, "");
            }
        }
    }
    engine::NodeHandle self(node());
    kit::Confirm(
        S().hub().ShowTip("是否扫荡 " + targetName_ +
                          "\n\n默认一次消耗10亿<小于10亿算10亿>精力的食物，可以在输入框中调整"
                          "\n单次最高800亿"),
        [self] {
            kit::SetActive(Child(self.get(), "Dialog"), true);
            kit::Redraw();
        });
    kit::Redraw();
}

void BattleOfXY::SelectAllToggle(bool state) {
    engine::Node* list = Child(node(), "Dialog/Foodlist");
    if (!list) return;
    const auto& slots = list->children();
    for (std::size_t k = 0; k + 1 < slots.size(); ++k)
        if (auto* t = slots[k]->GetComponent<engine::Toggle>()) t->SetIsOn(state);
    kit::Redraw();
}

// Reads the choice back from the panel, since the slots hold just a caption and a toggle. Each
// name is looked up in the bag again, because its stack may have been used up or locked after the
// list was drawn.
std::vector<std::string> BattleOfXY::SelectedFoods() {
    std::vector<std::string> names;
    engine::Node* list = Child(node(), "Dialog/Foodlist");
    if (!list) return names;
    const auto& slots = list->children();
    for (std::size_t k = 0; k + 1 < slots.size(); ++k) {
        engine::Node* slot = slots[k].get();
        auto* t = slot->GetComponent<engine::Toggle>();
        const std::string text = TextOf(slot);
        if (!t || !t->isOn() || !slot->activeSelf() || text.empty()) continue;
        const std::string name = bf::FoodNameOf(text);
        core::Item* stack = S().bag().GetBagItem(name);
        if (stack && !stack->lockItem) names.push_back(name);
    }
    return names;
}

void BattleOfXY::StartMoppingup() {
    std::string typed;
    if (engine::Node* in = Child(node(), "Dialog/InputField"))
        if (auto* f = in->GetComponent<engine::InputField>()) typed = f->text();
    const float budget = bf::ReadBudget(typed);
    if (SelectedFoods().empty()) {
        S().hub().ShowTip("你还没有选择食物\n吃饱喝足才有精力战斗嘛");
        return;
    }
    engine::NodeHandle self(node());
    // The budget is captured by value, so the sweep runs with the amount named in the question
    // even if the input field is edited meanwhile.
    kit::Confirm(
        S().hub().ShowTip("选中的物品将全部消耗\n直到食物消耗完毕\n或者\n达成预期\n<color=green>"
                          "当前设定为消耗" +
                          Myriad(budget) + "精力的食物</color>"),
        [self, budget] {
            engine::Node* at = self.get();
            if (BattleOfXY* b = at ? at->GetComponent<BattleOfXY>() : nullptr) b->RunSweep(budget);
        });
}

// Works out the sweep in full before it changes anything, then removes the food, credits the
// rewards and saves last, so the save holds both sides of the exchange.
void BattleOfXY::RunSweep(float budget) {
    core::Player* p = core::LiveRole::Find();
    if (!p || !target) return;
    // The selection is read again at the confirmation: what the player sees is eaten.
    std::vector<bf::FoodPick> picks;
    // The count is read without a null check because SelectedFoods has just found each of these
    // stacks in the bag.
    for (const std::string& name : SelectedFoods())
        picks.push_back({name, bf::FoodEnergy(name, p->Excessenergy(), p->Maxenergy()),
                         S().bag().GetBagItem(name)->count});
    const bf::Sweep run = bf::Run(budget, picks, p->speBattleCry);
    for (const bf::Eaten& e : run.eaten) {
        if (core::Item* stack = S().bag().GetBagItem(e.name)) {
            // A copy is handed over, so the argument stays intact while the call changes the
            // stack. The false asks for the units to be taken out, where a purchase passes true.
            const core::Item copy = *stack;
            S().bag().AddItem(&copy, false, e.units, 195);
        }
    }
    const int64_t k = run.kills;
    const bf::Rates rate = bf::RatesOf(target->id);
    const float kills = static_cast<float>(k);
    p->AddKillCount(k, false);
    if (rate.exp > 0) p->AddExp(rate.exp * kills, 197);
    if (rate.gold > 0) p->AddGold(rate.gold * kills, 198);
    if (rate.merit > 0) p->activity.AddFS(rate.merit * kills);
    // The tip multiplies experience and gold by the role's speExp and speGold, whereas the calls
    // above receive the plain amounts.
    S().hub().ShowTip("此次战斗击杀目标" + Myriad(kills) + "\n共获得魂魄" + Myriad(kills) +
                      "\n共获得战功" + Myriad(rate.merit * kills) + "\n共获得经验" +
                      Myriad(rate.exp * kills * p->speExp) + "\n共获得金币" +
                      Myriad(rate.gold * kills * p->speGold));
    UpdateScore();
    S().saves().SaveGame(false);
}

// Opens the shop and also refreshes it: NewMethod calls it after a purchase so that prices, used
// counts and button states are worked out again.
void BattleOfXY::FightShop() {
    if (Refused()) return;
    UpdateScore();
    core::Player& p = *core::LiveRole::Find();
    auto inBag = [](std::string_view name) {
        core::Item* it = S().bag().GetBagItem(name);
        return it ? it->count : 0.f;
    };
    const std::vector<bf::Offer> offers = bf::Offers(p, inBag);
    engine::Node* shop = Child(node(), "FightShop/Shop");
    if (!shop) return;
    std::size_t next = 0;
    const int32_t cap = bf::EssenceCap(p.level);
    const float merit = p.activity.FFF();
    engine::NodeHandle self(node());
    for (const auto& child : shop->children()) {
        engine::Node* slot = child.get();
        // Offers go to the children with this name, in child order. Everything else is hidden,
        // including slots left over once the offers run out.
        if (slot->name.find("NormalLevelItem") == std::string::npos || next >= offers.size()) {
            slot->SetActive(false);
            continue;
        }
        // A copy, because the handler outlives the list of offers.
        const bf::Offer offer = offers[next++];
        slot->SetActive(true);
        std::optional<core::Item> item = S().catalogue().GetItem(offer.name, 0);
        std::string text;
        if (item) {
            text = "兑换" + S().hub().GetQualityColor(*item) + (offer.herb ? "*49" : "") + "需要" +
                   Myriad(offer.price) + "战功";
        } else {
            text = "兑换" + offer.name + "需要" + Myriad(offer.price) + "战功";
        }
        if (offer.essence)
            text += "<color=#66ccff>已使用</color>" +
                    std::to_string(bf::EssenceUsed(p, offer.essence)) + "/" + std::to_string(cap);
        kit::SetText(slot, text);
        kit::Rebind(slot, [self, offer] {
            engine::Node* at = self.get();
            if (BattleOfXY* b = at ? at->GetComponent<BattleOfXY>() : nullptr) b->PressOffer(offer);
        });
        // The merit must exceed the price; an equal amount leaves the button disabled. NewMethod
        // applies the same test.
        kit::SetInteractable(slot, merit > offer.price);
    }
    // The loop above hid these four along with everything else that is not an offer slot, so they
    // have to be shown again.
    for (const char* part : {"BG", "Return", "Value", "Toggle"})
        kit::SetActive(shop->Find(part), true);
    shop->SetActive(true);
    S().hub().ShowRollTip("战功商店已经打开");
    kit::Redraw();
}

// Decides whether a press buys at once or asks first. An offer without a catalogue entry stops
// here, and so does an item with "潜能" in its name below level 240. With the shop's toggle on, the
// question is skipped.
void BattleOfXY::PressOffer(const bf::Offer& offer) {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    std::optional<core::Item> item = S().catalogue().GetItem(offer.name, 0);
    if (!item) {
        S().hub().ShowRollTip("???");
        return;
    }
    if (p->level < 240 && item->nickName.find("潜能") != std::string::npos) {
        S().hub().ShowTip("大乘及以上境界[240级]才可兑换此物");
        return;
    }
    bool quick = false;
    if (engine::Node* t = Child(node(), "FightShop/Shop/Toggle"))
        if (auto* toggle = t->GetComponent<engine::Toggle>()) quick = toggle->isOn();
    if (quick) {
        NewMethod(offer.price, offer.name);
        return;
    }
    std::string intro = item->introduce;
    // The introduction stores line breaks as a backslash followed by the letter n. Each pair
    // becomes one real line break, and the search goes on just behind it.
    for (std::size_t at = intro.find("\\n"); at != std::string::npos;
         at = intro.find("\\n", at + 1))
        intro.replace(at, 2, "\n");
    engine::NodeHandle self(node());
    const float price = offer.price;
    const std::string name = offer.name;
    kit::Confirm(
        S().hub().ShowTip("是否要兑换" + S().hub().GetQualityColor(*item) + "\n等级需求:" +
                          std::to_string(static_cast<int64_t>(item->level)) + "\n" + intro),
        [self, price, name] {
            engine::Node* at = self.get();
            if (BattleOfXY* b = at ? at->GetComponent<BattleOfXY>() : nullptr)
                b->NewMethod(price, name);
        });
}

// Every check comes before the payment: herb allowance, merit, catalogue and bag, in that order.
// They are made here, not just at the press, because merit and allowance may have changed while
// the question was open.
void BattleOfXY::NewMethod(float price, const std::string& name) {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    const int herb = HerbNumber(name);
    // Stays null for anything that is not a herb, which skips both the check and the deduction at
    // the end.
    int32_t* allowance = herb ? bf::HerbAllowance(*p, herb) : nullptr;
    if (allowance && *allowance < 1) {
        S().hub().ShowTip("当前购买数量已经足够突破,请先突破后再来");
        return;
    }
    if (!(p->activity.FFF() > price)) {
        S().hub().ShowTip("战功不足");
        return;
    }
    std::optional<core::Item> item = S().catalogue().GetItem(name, 0);
    if (!item) {
        S().hub().ShowRollTip("数据库中无此物品\n请联系GM或者群主");
        return;
    }
    // Nothing is spent when the bag refuses the goods.
    if (!S().bag().AddItem(&*item, true, IsHerb(name) ? 49 : 1, 196)) return;
    p->activity.AddFS(-price);
    // The lock falls on the whole stack of that name, including units held before the purchase.
    if (core::Item* stack = S().bag().GetBagItem(name)) stack->lockItem = true;
    bool quick = false;
    if (engine::Node* t = Child(node(), "FightShop/Shop/Toggle"))
        if (auto* toggle = t->GetComponent<engine::Toggle>()) quick = toggle->isOn();
    if (!quick) S().hub().ShowTip("兑换成功，得到" + S().hub().GetQualityColor(*item));
    // Redrawn after the goods are in the bag, so the next essence already shows its higher price.
    FightShop();
    // One purchase uses up one allowance, although it delivers 49 herbs. This comes before the
    // save so that the lowered count is stored with it.
    if (allowance) *allowance -= 1;
    S().saves().SaveGame(false);
}

}  // namespace modes
