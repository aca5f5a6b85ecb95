// The quick menu's item tools: eating food for energy, the event calculator, the gem
// element change and god-gear recycling. Every grant and cost goes through the bag.
#include <algorithm>
#include <cmath>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/widgets.hpp"
#include "ui/drag_ui.hpp"
#include "ui/screen_hub.hpp"
#include "ui/panel_kit.hpp"
#include "ui/ui_manager.hpp"

namespace ui {

using namespace ui::kit;

namespace {

// Source codes passed along with the AddItem calls below; the recycling one also goes with the
// fee.
constexpr int32_t kSourceEat = 95;
constexpr int32_t kSourceGem = 92;
constexpr int32_t kSourceConverter = 93;
constexpr int32_t kSourceConverted = 94;
constexpr int32_t kSourceRecycle = -1;
// Used as a look-up key in both the bag and the catalogue, so it must match the item's name there
// exactly.
constexpr const char* kConverter = "属性转换符";

services::Bag& Bag() { return services::Services().bag(); }

// Stacks of the bag that `accept` takes, ordered by quality (lowest first unless
// `highest`), equal qualities in bag order.
std::vector<core::Item*> Stacks(bool (*accept)(const core::Item&), bool highest) {
    // The pointers lead into the bag's own list and hold only until that list changes, so callers
    // use them at once and keep ids or names for later.
    std::vector<core::Item*> out;
    if (std::vector<core::Item>* list = Bag().itemList())
        for (core::Item& i : *list)
            if (accept(i)) out.push_back(&i);
    std::stable_sort(out.begin(), out.end(), [highest](const core::Item* a, const core::Item* b) {
        return highest ? a->quality > b->quality : a->quality < b->quality;
    });
    return out;
}

// Returns the first stack with the id, or null when the bag has no list or no such stack.
core::Item* StackById(const std::string& id) {
    if (std::vector<core::Item>* list = Bag().itemList())
        for (core::Item& i : *list)
            if (i.id == id) return &i;
    return nullptr;
}

int32_t Pieces(float count) {
    // Written as a negation so that NaN also counts as zero pieces.
    if (!(count > 0)) return 0;
    // The float constant rounds to 2^31, one above INT32_MAX, so the test catches values whose
    // cast would be undefined. Below that the fraction is dropped: 12.9 gives 12.
    return count >= 2147483647.0f ? INT32_MAX : static_cast<int32_t>(count);
}

// Finds a dialog's confirm button; a missing dialog or button gives null, and the callers then
// attach nothing.
engine::Button* ReturnOf(engine::Node* dialog) {
    engine::Node* r = dialog ? dialog->Find("Return") : nullptr;
    return r ? r->GetComponent<engine::Button>() : nullptr;
}

}  // namespace

// --- Eating for energy ----------------------------------------------------------------

float DragUI::QuickEatSure1(bool sure) {
    core::Player* role = core::LiveRole::Find();
    if (!role) return 0;
    const float M = role->Maxenergy(), E = role->Energy();
    // Too little missing energy ends the call before any food is looked at, with `sure` or
    // without.
    if (M - E < quick::kEnoughMissing) {
        Roll("精力马上就回复满了再等等吧");
        return 0;
    }
    std::vector<quick::FoodStack> foods;
    // Stacks come lowest quality first, and that order is passed on to PlanEating. Locked stacks
    // are listed too, with their flag.
    for (core::Item* i :
         Stacks([](const core::Item& i) { return i.madeType == 26 && i.level == 20; }, false))
        foods.push_back({i->id, i->nickName, Pieces(i->count), i->lockItem,
                         quick::FoodEnergy(i->nickName, role->Excessenergy(), M)});
    const quick::EatPlan plan = quick::PlanEating(M, E, foods);
    // Without the question the food is eaten at once, and the return value is still the planned
    // sum, which can exceed what QuickEatSure managed to take.
    if (!sure) {
        QuickEatSure(*role, plan);
        return plan.sum;
    }
    const std::string text = quick::PlanText(plan, [](const quick::PlanEntry& e) {
        core::Item shown;
        // Colours the name by the stack in the bag; if that is gone, a blank item with just the
        // planned name stands in.
        if (core::Item* stack = StackById(e.id))
            shown = *stack;
        else
            shown.nickName = e.name;
        return ScreenHub::GetQualityColor(shown);
    });
    if (plan.sum <= 0) {
        // Nothing to eat: the dialog says so and its confirm button only closes it.
        services::Services().hub().ShowTip("没有食物或者食物已经上锁", 0);
        return 0;
    }
    engine::Node* dialog = services::Services().hub().ShowTip(text, 0);
    if (engine::Button* confirm = ReturnOf(dialog)) {
        // The dialog can stay open longer than this button exists, so the listener holds a handle
        // and its own copy of the plan.
        const engine::NodeHandle self(node());
        confirm->onClick.AddListener([self, plan] {
            core::Player* p = core::LiveRole::Find();
            if (!self || !p) return;
            if (auto* ui = self->GetComponent<DragUI>()) ui->QuickEatSure(*p, plan);
        });
    }
    return plan.sum;
}

void DragUI::QuickEatSure(core::Player& player, const quick::EatPlan& plan) {
    // The plan may be old: the bag changed meanwhile, or the dialog was confirmed twice.
    // Each stack gives what it still has and is not locked; only those pieces count.
    float eaten = 0;
    for (const quick::PlanEntry& e : plan.entries) {
        core::Item* stack = StackById(e.id);
        if (!stack || stack->lockItem) continue;
        // Takes the smaller of the planned and the present amount: 10 planned with 4 left gives 4.
        const int32_t take = std::min(e.count, Pieces(stack->count));
        if (take <= 0) continue;
        // A copy is passed because removing pieces may change or erase the stack itself.
        const core::Item copy = *stack;
        // If the bag refuses, the stack adds no energy; otherwise 4 pieces of 50 add 200.
        if (!Bag().AddItem(&copy, false, take, kSourceEat)) continue;
        eaten += static_cast<float>(take) * static_cast<float>(e.energy);
    }
    if (eaten <= 0) {
        services::Services().hub().ShowTip("没有食物或者食物已经上锁", 0);
        return;
    }
    // Energy is granted once, after the loop, for the pieces really removed.
    player.Energy(player.Energy() + eaten);
    if (UIManager* ui = services::Services().Live<UIManager>()) {
        // Saved after the grant, so the file gets the eaten food and the energy together.
        ui->SaveGame(false);
        ui->UpdateTopUI(true, true);
    }
    services::Services().hub().ShowTip("自动恢复精力完成", 0);
}

// --- Event calculator -------------------------------------------------------------------

void DragUI::FightScore() {
    Bind(
        "DragPanel/FightScore",
        [] {
            core::Player* role = core::LiveRole::Find();
            if (!role) return;
            Show("DragPanel/FsPanle", true);
            std::vector<quick::CalcFood> foods;
            // This first pass goes by the description text, unlike the type and level test used
            // for eating, so the two tools can list different foods.
            for (core::Item* i : Stacks(
                     [](const core::Item& i) {
                         return i.introduce.find("恢复精力") != std::string::npos;
                     },
                     false)) {
                // Only the foods of the food table count (they are the drop list's food group).
                if (quick::DropLabel(i->nickName) != "食物") continue;
                // Locked food is kept with its flag, and the count goes in as the raw float and
                // not through Pieces.
                foods.push_back(
                    {ScreenHub::GetQualityColor(*i), i->count,
                     quick::FoodEnergy(i->nickName, role->Excessenergy(), role->Maxenergy()),
                     i->lockItem});
            }
            SetText("DragPanel/FsPanle/Text",
                    quick::FightScoreText(foods, role->Maxenergy(), role->Excessenergy(),
                                          role->speBattleCry,
                                          [](double v) { return UIManager::ConvertNum2(v); }));
            Changed();
        },
        true);
}

// --- Gem element change -------------------------------------------------------------------

void DragUI::ChangeStone() {
    Bind(
        "DragPanel/ChangeStone",
        [this] {
            engine::Node* list = At("DragPanel2/ShopMan");
            if (!list) return;
            // Locked gems alone are offered, best quality first, so the twelve places go to the
            // highest ones.
            const std::vector<core::Item*> gems = Stacks(
                [](const core::Item& i) {
                    return i.smalltype <= 2 && i.bigtype == 3 && i.lockItem;
                },
                true);
            // Children 2 to 13 are the gem places. They are hidden first so that a shorter list
            // does not leave entries from an earlier opening.
            for (int k = 2; k <= 13 && k < list->ChildCount(); ++k)
                list->GetChild(k)->SetActive(false);
            for (std::size_t g = 0; g < gems.size() && g < 12; ++g) {
                // The first gem goes to child 2 and the twelfth to child 13.
                const int k = static_cast<int>(g) + 2;
                if (k >= list->ChildCount()) break;
                engine::Node* child = list->GetChild(k);
                // The handler keeps the name and not the stack pointer, because the bag may change
                // before the click.
                const std::string name = gems[g]->nickName;
                SetText(child, name);
                Bind(
                    child,
                    [this, name] {
                        Show("DragPanel2/ShopMan", false);
                        ChangeStone(name);
                    },
                    true);
                child->SetActive(true);
            }
            list->SetActive(true);
            Tip("属性转换界面只显示上锁的并且等级最高的12个宝石\n");
            Changed();
        },
        true);
}

void DragUI::ChangeStone(const std::string& stone) {
    core::Item* stack = UIManager::GetBagItem(stone, 0);
    if (!stack || !(stack->count > 0)) return;
    engine::Node* choice = At("DragPanel2/ChangeStone");
    if (!choice) return;
    choice->SetActive(true);
    for (int k = 1; k <= 5 && k < choice->ChildCount(); ++k) {
        // Child k gets label k - 1, so child 1 shows the first element and passes index 1 to
        // NewMethod.
        engine::Node* child = choice->GetChild(k);
        SetText(child, quick::kElementLabels[k - 1]);
        // The stack is looked up again at the click; if it has gone, NewMethod receives null and
        // reports too few.
        Bind(
            child, [stone, k] { NewMethod(UIManager::GetBagItem(stone, 0), k, false); }, true);
    }
    Changed();
}

// Works in a fixed order: check the stock, find the result, take the gem, take the converter,
// grant the new gem. The paid path returns nullopt even on success, so callers cannot read the
// outcome from it.
std::optional<core::Item> DragUI::NewMethod(core::Item* item, int index, bool use) {
    services::Hub& hub = services::Services().hub();
    if (!item || !(item->count > 0)) {
        hub.ShowTip("数量不足", 0);
        return std::nullopt;
    }
    // A converter is demanded just for the real conversion, as the `use` path takes nothing from
    // the bag.
    if (!use) {
        core::Item* converter = UIManager::GetBagItem(kConverter, 0);
        if (!converter || !(converter->count >= 1)) {
            hub.ShowRollTip("需要消耗属性转换符一张");
            return std::nullopt;
        }
    }
    // The converted gem is looked up before anything is taken: a gem without a twin of
    // that element keeps its stack and the converter.
    const std::optional<std::string> id = quick::ConvertedGemId(item->id, item->nickName, index);
    std::optional<core::Item> converted =
        id ? services::Services().catalogue().GetItem(*id, 1) : std::nullopt;
    if (!converted) {
        hub.QuestionLog(27, "不存在的物品");
        return std::nullopt;
    }
    // Leaves before the bag is touched: the caller gets a marked item and the original stack keeps
    // its count.
    if (use) {
        converted->use = true;
        return converted;
    }
    // Copied before the removal, after which item may no longer point to a valid stack. The same
    // copy serves to give the gem back.
    const core::Item gem = *item;
    if (!Bag().AddItem(&gem, false, 1, kSourceGem)) return std::nullopt;
    const std::optional<core::Item> converter =
        services::Services().catalogue().GetItem(kConverter, 0);
    // Looked up anew, since taking the gem may have moved the list's elements and made the pointer
    // from the earlier check stale.
    core::Item* own = UIManager::GetBagItem(kConverter, 0);
    // Uses the bag's own stack if present, else the catalogue's entry, else an empty item, so
    // there is a value to pass in each case.
    const core::Item spent = own ? *own : converter.value_or(core::Item{});
    if (!Bag().AddItem(&spent, false, 1, kSourceConverter)) {
        Bag().AddItem(&gem, true, 1, kSourceGem);  // the gem goes back: nothing was converted
        return std::nullopt;
    }
    Bag().AddItem(&*converted, true, 1, kSourceConverted);
    hub.ShowRollTip("转换成功");
    return std::nullopt;
}

// --- God-gear recycling --------------------------------------------------------------------

void DragUI::FixMan() {
    engine::Node* dialog = services::Services().hub().ShowTip(
        "是否回收背包内的所有神装\n每件装备回收将收取100万元宝手续费，材料全额返还", 0);
    if (engine::Button* confirm = ReturnOf(dialog)) {
        // Clears any listeners the dialog came with, so confirming runs the recycling alone; the
        // eating dialog keeps them and adds its own.
        confirm->onClick.RemoveAllListeners();
        const engine::NodeHandle self(node());
        confirm->onClick.AddListener([self] {
            if (!self) return;
            if (auto* ui = self->GetComponent<DragUI>()) ui->Recycle();
        });
    }
}

void DragUI::Recycle() {
    services::Hub& hub = services::Services().hub();
    core::Player* role = core::LiveRole::Find();
    std::vector<core::Equipment>* pieces = Bag().equipmentList();
    if (!role || !pieces) return;
    // The plan refers to pieces by their index in this list, so nothing may add or remove
    // equipment before the loop below. Indexes 1 and 4, for example, are removed as 4 and then 1.
    const quick::RecyclePlan plan = quick::PlanRecycling(*pieces);
    // Refusals are shown first, even when the recycling then does not go ahead.
    for (const std::string& refusal : plan.refusals) hub.ShowTip(refusal, 0);
    const std::optional<core::Item> star = services::Services().catalogue().GetItem("玄星石", 0);
    const std::optional<core::Item> ice = services::Services().catalogue().GetItem("极冰石胆", 0);
    // The fee and both materials are checked before anything is removed, so a failed check leaves
    // bag and ingots as they were.
    if (!quick::CanPayRecycling(plan, role->yB()) || !star || !ice) {
        hub.ShowTip("背包内没有神装或者神装已经上锁", 0);
        return;
    }
    // From the back, so the places of the pieces still to go do not move.
    for (auto it = plan.pieces.rbegin(); it != plan.pieces.rend(); ++it)
        Bag().AddEquipment((*pieces)[*it], false);
    Bag().AddItem(&*star, true, plan.stones, kSourceRecycle);
    // One of these is returned for every five stones: 10 stones give 10 of the first material and
    // 2 of this one.
    Bag().AddItem(&*ice, true, plan.stones / 5, kSourceRecycle);
    // The fee is counted in units of ten thousand: 100 takes 1,000,000, the amount the question
    // names for one piece.
    role->AddYB(-static_cast<float>(plan.fee) * 10000.0f, kSourceRecycle);
    // Saved after the pieces, materials and fee are settled, so the file does not hold a half-done
    // exchange.
    if (UIManager* ui = services::Services().Live<UIManager>()) ui->SaveGame(false);
    const std::string done = quick::RecycleDoneText(plan);
    hub.ShowTip(done, 0);
    hub.ShowRollTip(done);
}

}  // namespace ui
