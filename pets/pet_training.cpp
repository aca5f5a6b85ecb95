// The pet panel's training page with feed-all, body tempering with its batch, and the
// assist page.
#include <cmath>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/widgets.hpp"
#include "pets/pet.hpp"
#include "ui/ui_manager.hpp"

namespace pets {

namespace {

services::GameServices& S() { return services::Services(); }

// Tolerates a null node and a node without a runtime, so callers can pass on a failed lookup.
void Redraw(engine::Node* n) {
    if (engine::Runtime* rt = n ? n->runtime() : nullptr) rt->MarkChanged();
}

std::string Myriad(double v) { return S().screen().ConvertNum2(v); }

// A missing entry reads as level 0. A negative index turns into a huge unsigned number and gives 0
// too.
int32_t Temper(const core::Player& role, int i) {
    return static_cast<std::size_t>(i) < role.mo.LT.size() ? role.mo.LT[i].lv : 0;
}

// The hub's silence switch off again however a batch ends.
class Unsilence {
public:
    ~Unsilence() { S().hub().SetNoshowtip(false); }
};
// Saving on again however a batch ends.
class SavesBack {
public:
    // Saving is off exactly as long as this object lives, so the scope it stands in decides when a
    // save can happen again.
    SavesBack() { S().saves().SetSave(false); }
    ~SavesBack() { S().saves().SetSave(true); }
    // A copy would switch saving on when it was destroyed, while the batch was still running.
    SavesBack(const SavesBack&) = delete;
    SavesBack& operator=(const SavesBack&) = delete;
};

}  // namespace

// --- Training -----------------------------------------------------------------------------

void Pet::UpdatePetUI(bool save, bool jump) {
    // Comes before the role check, so the buttons are bound even when there is no live role yet.
    if (!wired_) Wire();
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    // Passes false because the feed-all question belongs to the player's own request, not to a
    // refresh.
    if (jump) EaPetFignt(false);
    core::PetInfo& info = role->mo.petinfo;
    // Levels are settled before the need is read, so the bar and the text show what is left
    // against the new level.
    pets::TrainingLevelUp(info);
    const float need = pets::TrainingNeed(info.petLV);
    if (engine::Node* bar = At("PetPeiYang/Exp/Image"))
        if (auto* image = bar->GetComponent<engine::Image>())
            image->fillAmount = std::clamp(need > 0 ? info.petExp / need : 0.0f, 0.0f, 1.0f);
    Text("PetPeiYang/Exp/Text", Myriad(info.petExp) + "/" + Myriad(need));
    // Up to a million the level is written in full, above that in the short form.
    Text("PetPeiYang/Level",
         "LV." + (info.petLV <= 1000000 ? std::to_string(info.petLV) : Myriad(info.petLV)));
    // Every term in percent, as the attribute computation applies it: a training level
    // is 0.2 %, the pets' bonus is kept as a fraction.
    const double att = static_cast<double>(info.att) * 100;
    // Training level 100, a bonus fraction of 0.162 and entry 0 at level 10 give 20 + 16.2 + 3 =
    // 39.2 % attack. The life line takes the pets' bonus and entry 2, but not the training level.
    Text("PetPeiYang/ATT3", "宠物当前带来的加成\n角色总攻击+" +
                                pets::Fixed(info.petLV * 0.2 + att + Temper(*role, 0) * 0.3, 6) +
                                "%\n降低目标攻击+" + pets::Fixed(Temper(*role, 1) * 0.3, 2) +
                                "%\n角色总生命+" + pets::Fixed(att + Temper(*role, 2) * 0.5, 6) +
                                "%");
    Text("PetPeiYang/ATT6", "\n降低目标生命+" + pets::Fixed(Temper(*role, 3) * 0.5, 2) +
                                "%\n角色最终伤害+" + pets::Fixed(Temper(*role, 4) * 0.5, 3) +
                                "%\n角色伤害减免+" + pets::Fixed(Temper(*role, 5) * 0.2, 3) + "%");
    Redraw(node());
    if (save) S().saves().SaveGame(true);
}

// Fills the commander header and opens the training page whatever `tip` says; the flag only
// decides whether the question follows. UpdatePetUI calls it for its jump and then fills in the
// rest of the page.
void Pet::EaPetFignt(bool tip) {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    const int c = role->mo.kenl.curP;
    if (engine::Node* icon = At("PetPeiYang/Icon"))
        if (auto* image = icon->GetComponent<engine::Image>())
            image->sprite = "DrMonsterLv2/Pet" + std::to_string(c);
    Text("PetPeiYang/NickName", pets::ColoredName(c));
    Text("PetPeiYang/ATT6 (1)", "统帅：" + pets::ColoredName(c) + " " + pets::StarText(c) + " " +
                                    GetPetLevel(c) + "\n统帅BUFF：提升宠物总面板属性 " +
                                    std::to_string(2 * pets::StarOf(c)) + " %");
    OpenPanel("PetPeiYang");
    if (!tip) return;
    engine::Node* dialog = S().hub().ShowTip(
        "宠物升级会将身上的宝石积分和背包中的所有\n未上锁宝石消耗，包括原石，请将贵重的宝石进行上锁"
        "\n"
        "V13以上的玩家还会自动将神级宝石精华转换成神宝石进行喂养");
    // The action receives the panel as an argument instead of capturing it, because the dialog may
    // still be open when the panel is gone.
    Confirm(dialog, [](Pet& p) { p.FeedAll(); });
}

// Gathers experience from gems, gem score and essences into the pet record without levelling in
// between. UpdatePetUI at the end turns the total into levels and saves once, so anything that
// adds experience has to come before it.
void Pet::FeedAll() {
    core::Player* role = core::LiveRole::Find();
    services::Bag& bag = S().bag();
    if (!role) return;
    // Raw stones open into gems first, so the gems below include them; the number of
    // uses is fixed from the count before the first.
    for (const char* name : {"五级原石", "六级原石", "七级原石", "八级原石", "九级原石"}) {
        const core::Item* stack = bag.GetBagItem(name);
        if (!stack || !(stack->count > 0)) continue;
        // A copy, because using the stack may change or remove the bag entry behind the pointer,
        // and the empty-stack case below still needs its data.
        const core::Item kept = *stack;
        // One use per started 100,000: 250,000 stones give 2 + 1 = 3 uses, and 5 stones give one.
        const int64_t calls = static_cast<int64_t>(std::floor(kept.count / 100000.0f)) + 1;
        for (int64_t c = 0; c < calls; ++c) {
            // Looked up again on each pass, since the use before it may have emptied or moved the
            // stack.
            if (core::Item* now = bag.GetBagItem(name)) {
                // Counts are floats. The limit of 2.0e9 lies below the 32-bit maximum, so the cast
                // stays defined.
                bag.UseItem(*now, static_cast<int32_t>(std::min(now->count, 2.0e9f)));
            } else {
                // The stack is used up: the bag's use says so on a copy of it.
                core::Item empty = kept;
                empty.count = 0;
                bag.UseItem(empty, 0);
            }
        }
    }
    // Every gem stack, in bag order, consumed by one removal of its usable count.
    std::vector<core::Item> gems;
    // The gems are copied out first, because each removal below changes the list this loop walks
    // through.
    if (std::vector<core::Item>* list = bag.itemList())
        for (const core::Item& i : *list)
            if (i.bigtype == 3) gems.push_back(i);
    core::PetInfo& info = role->mo.petinfo;
    for (const core::Item& gem : gems) {
        const std::string coloured = S().hub().GetQualityColor(gem);
        if (gem.lockItem) {
            S().hub().ShowRollTip(coloured + "为锁定状态，解锁后可喂养宠物");
            continue;
        }
        // The same whole number feeds the gain, the tip and the removal, so the three agree.
        const int32_t n = S().screen().LimitCount(gem);
        const float gain = pets::GemValue(gem.quality) * static_cast<float>(n);
        S().hub().ShowRollTip("消耗" + coloured + "*" + std::to_string(n) +
                              "，宠物成功增加<color=red>" + Myriad(gain) + "</color>点经验");
        // Experience is added only when the bag confirms the removal. Ten gems of quality 3 bring
        // 10 x 180 = 1800.
        if (bag.AddItem(&gem, false, n, 1)) info.petExp += gain;
    }
    // A reference, so that clearing it empties the role's own record. Each point is worth one
    // experience; a score of 1 or less stays where it is.
    float& score = role->log.gemstoneScore;
    if (score > 1) {
        S().hub().ShowRollTip("消耗" + Myriad(score) + "宝石积分，宠物成功增加<color=red>" +
                              Myriad(score) + "</color>点经验");
        info.petExp += score;
        score = 0;
    }
    // The dialog in EaPetFignt words this as V13 and above; the test itself is a score of at least
    // 1,000,000. An essence the bag lacks arrives as null, which NewMethod1 turns away.
    if (role->Vipscore2() >= 1000000)
        for (const char* name : {"神级宝石精华", "皇级宝石精华", "帝级宝石精华"})
            NewMethod1(bag.GetBagItem(name));
    UpdatePetUI(true, true);
    S().screen().UpdateTopUI(true, true);
}

// Adds experience only; levels, redraw and saving are left to the caller, as FeedAll does. Stacks
// of five or fewer are kept.
void Pet::NewMethod1(const core::Item* found) {
    core::Player* role = core::LiveRole::Find();
    if (!role || !found || !(found->count > 5)) return;
    // Copied because the name and text are still used after the removal, when the bag's own entry
    // may be gone.
    const core::Item stack = *found;
    const std::string coloured = S().hub().GetQualityColor(stack);
    if (stack.lockItem) {
        S().hub().ShowRollTip(coloured + "为锁定状态，解锁后可喂养宠物");
        return;
    }
    const int32_t n = static_cast<int32_t>(std::min(stack.count, 2.0e9f));
    // A refused removal ends it here, with no experience given and no tip shown.
    if (!S().bag().AddItem(&stack, false, n, 1)) return;
    // Ten essences of the factor 2 give 2 x 10 x 61,500,000 = 1.23e9 experience.
    const float gain =
        pets::EssenceFactor(stack.nickName) * static_cast<float>(n) * pets::kEssenceValue;
    role->mo.petinfo.petExp += gain;
    S().hub().ShowRollTip("消耗 " + coloured + "*" + std::to_string(n) + ", 宠物经验+<color=red>" +
                          Myriad(gain) + "</color>");
}

// --- Body tempering ----------------------------------------------------------------------

int32_t Pet::GetPetMaxLevelChip() {
    core::Player* role = core::LiveRole::Find();
    if (!role) return 0;
    const int32_t budget = pets::DogFoodBudget(role->mo.kenl, role->mo.LT);
    // A stored copy of the result. DogFoodBudget does not read it back, so an outdated value here
    // cannot affect a purchase.
    role->mo.kenl.sgl = budget;
    Text("PetBody/Text (1)", "当前拥有狗粮：" + std::to_string(budget) +
                                 "粒\n宠物满级之后会自动将多余的宠物转换为狗粮");
    return budget;
}

void Pet::UpgradeLT(int entry) {
    const int32_t budget = GetPetMaxLevelChip();
    // Up to 10,000 the click buys one level at once; above that the player is asked about a batch.
    // Without a role the budget is 0, and NewMethod then does nothing.
    if (budget <= 10000) {
        NewMethod(entry);
        return;
    }
    // Whole levels the budget pays for: 25,400 gives 25. It is only an upper limit, as each step
    // works out the budget again.
    const int32_t attempts = budget / 1000;
    engine::Node* dialog =
        S().hub().ShowTipALL("是否升级" + std::to_string(attempts) +
                             "次当前炼体，次数越多，手机卡住的概率越大。请耐心等待。。。");
    Confirm(dialog, [entry, attempts](Pet& p) { p.TemperBatch(entry, attempts); });
}

// The one tempering step behind both the single click and TemperBatch. holdRedraw_ tells them
// apart: while it is set, the page updates and the save are left to the batch.
pets::TemperResult Pet::NewMethod(int entry) {
    core::Player* role = core::LiveRole::Find();
    if (!role) return {pets::TemperStep::Capped, {}, 0};
    if (!holdRedraw_) GetPetMaxLevelChip();
    const pets::TemperResult r = pets::TemperOnce(role->mo.LT, role->mo.kenl, entry);
    switch (r.step) {
        case pets::TemperStep::Capped:
        case pets::TemperStep::Capped2:
            // The message is empty for an entry out of range, and then no dialog appears.
            if (!r.message.empty()) S().hub().ShowTip(r.message);
            break;
        case pets::TemperStep::NoFood:
            S().hub().ShowTip(r.message);
            if (!holdRedraw_) GetPetMaxLevelChip();
            break;
        case pets::TemperStep::Checkpoint:
            // Ends the loop in TemperBatch, since further attempts would meet the same checkpoint.
            // The other refusals leave the flag alone.
            upl_ = false;
            // This one shows inside a silenced batch too.
            S().hub().SetNoshowtip(false);
            S().hub().ShowTip(r.message);
            break;
        case pets::TemperStep::Raised:
            S().hub().ShowRollTip(r.message);
            if (!holdRedraw_) {
                UpdateLianTi();
                // Saves without jumping, so the player stays on the tempering page.
                UpdatePetUI(true, false);
                GetPetMaxLevelChip();
            }
            break;
    }
    return r;
}

void Pet::TemperBatch(int entry, int32_t attempts) {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    int32_t tried = 0, bought = 0;
    std::string refusal;
    bool stopped = false;
    {
        // Both guards end with this block, before the report and the final save, which need tips
        // and saving switched on again.
        SavesBack saves;
        Unsilence unsilence;
        // Must be set anew, because an earlier checkpoint, even from a single click, leaves it
        // false and the loop would not start.
        upl_ = true;
        // Ten attempts or fewer keep their tips. A budget from 10,001 to 10,999 gives exactly 10
        // and so runs unsilenced.
        if (attempts > 10) S().hub().SetNoshowtip(true);
        // The levels redraw once, after the last attempt: the same outcome, one redraw.
        holdRedraw_ = true;
        while (upl_) {
            const pets::TemperResult r = NewMethod(entry);
            if (r.step == pets::TemperStep::Raised)
                ++bought;
            else if (r.step == pets::TemperStep::Checkpoint)
                stopped = true;
            else
                refusal = r.message;
            // Refused attempts count as well, so the loop ends even when nothing can be bought.
            if (++tried >= attempts) break;
        }
        // Cleared before leaving, or later single steps would neither redraw nor save.
        holdRedraw_ = false;
    }
    UpdateLianTi();
    // Passes no save, because the batch saves once itself at its end.
    UpdatePetUI(false, false);
    GetPetMaxLevelChip();
    // The report tells the levels bought; a batch that bought none says why instead.
    const std::string name = pets::TemperName(entry);
    if (bought > 0) {
        const std::string text = "升级成功，" + name + "提升" + std::to_string(bought) +
                                 "级，当前为" + std::to_string(Temper(*role, entry)) + "级";
        if (stopped)
            S().hub().ShowRollTip(text);  // the checkpoint's dialog stays in front
        else
            S().hub().ShowTipALL(text);
    } else if (!stopped && attempts > 10 && !refusal.empty()) {
        // Only after a silenced batch: in a short one each refusal has already shown its own
        // dialog.
        S().hub().ShowTip(refusal);
    }
    S().saves().SaveGame(true);
}

void Pet::UpdateLianTi() {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    // An entry the role does not have gives an empty text, which clears its row.
    for (int i = 0; i < pets::kTemperEntries; ++i)
        Text("PetBody/TheHeart/HeartItem (" + std::to_string(i) + ")/Text",
             pets::TemperText(role->mo.LT, i));
    Redraw(node());
}

// --- Assists ------------------------------------------------------------------------------

void PetHelp::OnCreated() {
    Header();
    // May be null: the buttons are still bound, and the slots are drawn as not owned.
    core::Player* role = core::LiveRole::Find();
    for (int i = 0; i < pets::kAssistSlots; ++i) {
        engine::Node* button =
            node()->Find("Scroll View/Viewport/Content/Item" + std::to_string(i));
        auto* b = button ? button->GetComponent<engine::Button>() : nullptr;
        if (!b) continue;
        // Handles instead of pointers, because a click can come after a node was destroyed. The
        // listener checks what they return before using it.
        engine::NodeHandle page(node()), own(button);
        b->onClick.AddListener([page, own, i] {
            engine::Node* p = page.get();
            if (PetHelp* help = p ? p->GetComponent<PetHelp>() : nullptr)
                help->OpenPetHelp(i, own.get());
        });
        // Any value but 0 counts as owned; Buy writes 2.
        const bool owned = role && static_cast<std::size_t>(i) < role->xo.petHelp.size() &&
                           role->xo.petHelp[i] != 0;
        Draw(button, owned);
    }
}

void PetHelp::Draw(engine::Node* button, bool owned) {
    if (!button) return;
    const auto& children = button->children();
    if (children.size() > 1)
        if (auto* picture = children[1]->GetComponent<engine::Image>())
            picture->color = owned ? engine::Color{1, 1, 1, 1} : engine::Color{0, 0, 0, 1};
    // Only switches the button off. Drawing a slot as not owned leaves its clickable state as it
    // was.
    if (owned)
        if (auto* b = button->GetComponent<engine::Button>()) b->interactable = false;
    Redraw(button);
}

void PetHelp::Header() {
    engine::Node* text = node() ? node()->Find("Text") : nullptr;
    auto* label = text ? text->GetComponent<engine::Text>() : nullptr;
    if (!label) return;
    // A factor of 1.24 becomes 24; printing without decimals rounds off the float error.
    const float v = ui::UIManager::GetPetHelp() * 100 - 100;
    label->text = "当前宠物助战可使出战宠物增幅+" + pets::Fixed(v, 0) + "%";
}

void PetHelp::OpenPetHelp(int slot, engine::Node* button) {
    core::Player* role = core::LiveRole::Find();
    if (!role || slot < 0 || static_cast<std::size_t>(slot) >= role->xo.petHelp.size()) return;
    // An owned slot raises no question, so a click on it cannot lead to a second payment.
    if (role->xo.petHelp[slot] != 0) return;
    engine::Node* dialog =
        S().hub().ShowTipALL("是否消耗" + std::to_string(pets::AssistCost(slot)) +
                             "个 <color=red>天晶石</color> 拥有第" + std::to_string(slot + 1) +
                             "个宠物助战，每个宠物助战可使出战宠物增幅8%");
    engine::Node* ret = dialog ? dialog->Find("Return") : nullptr;
    auto* confirm = ret ? ret->GetComponent<engine::Button>() : nullptr;
    if (!confirm) return;
    // Clears what the dialog's button already does, so that a confirmation runs this purchase
    // alone.
    confirm->onClick.RemoveAllListeners();
    engine::NodeHandle own(dialog), page(node()), slotButton(button);
    confirm->onClick.AddListener([own, page, slotButton, slot] {
        // The question is closed before Buy, which opens a dialog of its own.
        if (engine::Node* d = own.get()) d->runtime()->Destroy(d);
        engine::Node* p = page.get();
        if (PetHelp* help = p ? p->GetComponent<PetHelp>() : nullptr)
            help->Buy(slot, slotButton.get());
    });
}

void PetHelp::Buy(int slot, engine::Node* button) {
    core::Player* role = core::LiveRole::Find();
    // Checked again because the live role may have changed while the question was open.
    if (!role || slot < 0 || static_cast<std::size_t>(slot) >= role->xo.petHelp.size()) return;
    // The test below is strict: slot 0 costs 700, so 701 must be held.
    const int32_t cost = pets::AssistCost(slot);
    const core::Item* stack = S().bag().GetBagItem(pets::kAssistMaterial);
    // Strictly more than the cost, as the rule asks.
    if (!stack || !(stack->count > static_cast<float>(cost))) {
        S().hub().ShowTipALL("材料不足，可在仙界副本或者仙界商店获取");
        return;
    }
    const core::Item copy = *stack;
    // The slot is granted only once the material is really taken.
    if (!S().bag().AddItem(&copy, false, cost, 1000)) return;
    // Set before the bonus, the save and the header that follow, so they work with the new slot.
    role->xo.petHelp[slot] = 2;
    // The panel is searched for among the parents; without one the purchase still stands and is
    // saved.
    if (Pet* pet = node()->GetComponentInParent<Pet>()) pet->UpdatePetAtt();
    S().saves().SaveGame(true);
    Draw(button, true);
    S().hub().ShowTipALL("恭喜你拥有了第" + std::to_string(slot + 1) + "个宠物助战");
    Header();
}

}  // namespace pets
