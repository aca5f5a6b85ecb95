// The Make page: making from cloth, the cloth exchange, reforging, the worn-piece picker.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "engine/task.hpp"
#include "items/knapsack.hpp"
#include "items/cave_workshop.hpp"
#include "items/cave_workshop_kit.hpp"
#include "items/workshop_rules.hpp"

namespace items {

// Runs the workshop's Make page. OpenMake fills the page and binds its buttons; the work happens
// later, when a click or a dropdown change runs a bound handler. Making is a coroutine guarded by
// making_, so one batch runs at a time. Reforging goes from the worn-piece picker through a
// confirm dialog to Reforge, which overwrites the worn piece. Handlers look up bag stacks and worn
// pieces when they run, because these may have changed since the page opened. Batch counts and
// filter ticks are likewise read from the settings controls at that moment.
CaveWorkshop::~CaveWorkshop() = default;

// Trims blanks at both ends and then demands that the rest be one number: " 12 " gives 12, while
// "12a", an empty text and a value beyond 32 bits give 0. A negative number comes through as
// typed, so callers clamp the result themselves.
int32_t ReadInt(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over here.
    if (b < e && text[b] == '+') ++b;
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data() + b, text.data() + e, value);
    return ec == std::errc() && end == text.data() + e ? value : 0;
}

namespace {

// The position of a label is the slot number: the dropdown's index goes unchanged to
// CreatEquipment and into the player's equipmentlist. Reordering the labels would make the wrong
// kind of piece.
const char* const kSlotLabels[8] = {"戒指", "护符", "武器", "项链", "裤子", "衣服", "头盔", "鞋子"};
// Entries 0 to 4 are cloth whose caption doubles as the bag item's name and whose index plus 1 is
// the grade. Entries 5 to 9 are exchange offers that CallMat answers.
const char* const kMaterials[10] = {"棉布1级",           "棉布2级",           "棉布3级",
                                    "棉布4级",           "棉布5级",           "棉布1级兑换玄星石",
                                    "棉布2级兑换玄星石", "棉布3级兑换玄星石", "棉布4级兑换玄星石",
                                    "棉布5级兑换玄星石"};
const std::string kPicker = "Other/Make/SelectEquipment/";
const std::string kSetContent = "Other/Set/Viewport/Content/";

engine::Dropdown* DropdownAt(std::string_view path) {
    engine::Node* n = ScreenNode(path);
    return n ? n->GetComponent<engine::Dropdown>() : nullptr;
}
engine::Toggle* ToggleAt(std::string_view path) {
    engine::Node* n = ScreenNode(path);
    return n ? n->GetComponent<engine::Toggle>() : nullptr;
}
std::string InputText(std::string_view path) {
    engine::Node* n = ScreenNode(path);
    auto* f = n ? n->GetComponent<engine::InputField>() : nullptr;
    return f ? f->text() : std::string();
}
// A toggle missing from the screen counts as not ticked.
bool ToggleOn(int k) {
    engine::Toggle* t =
        ToggleAt(kSetContent + "ReMakeEquipment/RemakeToggle (" + std::to_string(k) + ")");
    return t && t->isOn();
}
engine::Node* Row(int k) { return ScreenNode(kPicker + "GemItem" + std::to_string(k)); }

std::string TwoDecimals(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// The reforge filter: every ticked toggle of the piece's slot group names an attribute
// above 0 on the new piece.
bool PassesFilter(const core::Equipment& e, const bool (&on)[21]) {
    // Slots 0 to 3 are judged by the attack attributes and the others by the defence ones. On a
    // weapon (slot 2) a ticked toggle 12 for defence2 is therefore ignored and cannot block the
    // piece.
    const bool attack = e.madeType < 4;
    auto need = [&](int k, float value) { return !on[k] || value > 0; };
    if (attack) {
        if (!need(5, e.attack2) || !need(6, e.hitRate) || !need(19, e.crit)) return false;
    } else {
        if (!need(12, e.defence2) || !need(13, e.dodge) || !need(20, e.maxHp2)) return false;
    }
    return need(14, e.strongPoint) && need(15, e.healthPoint) && need(16, e.bodyPoint) &&
           need(17, e.staminaPoint) && need(18, e.allPoint);
}

}  // namespace

void CaveWorkshop::OpenMake() {
    MakeEquipment();
    ComposeGems();
    ComposeMat();
    ReMake();
    MakeGod();
    MakeSuit();
    ArtifactChange();
    core::Player& p = core::LiveRole::Get();
    if (auto* d = DropdownAt("Other/Make/ClearGemstone/Dropdown")) d->SetValue(p.log.clearGems);
    if (auto* d = DropdownAt("Other/Make/ClearEquipment/Dropdown"))
        d->SetValue(p.log.clearEquipment);
    Changed();
}

// Rebuilds the three dropdowns and binds the page's two buttons. An index i in the level list
// stands for level i * 10 + 10, which both buttons compute back. With level 37 and articlemaxlv 5
// the top is 42, so the list holds 10 to 40 and index 3, level 40, is preselected.
void CaveWorkshop::MakeEquipment() {
    core::Player& p = core::LiveRole::Get();
    engine::Dropdown* level = DropdownAt("Other/Make/Level");
    engine::Dropdown* type = DropdownAt("Other/Make/Type");
    engine::Dropdown* material = DropdownAt("Other/Make/Material");
    if (!level || !type || !material) return;
    const float top = std::min(p.level + static_cast<float>(p.articlemaxlv), 250.0f);
    level->ClearOptions();
    std::vector<std::string> levels;
    for (int L = 10; static_cast<float>(L) <= top; L += 10)
        levels.push_back(std::to_string(L) + "级");
    level->AddOptions(levels);
    level->SetValueWithoutNotify(static_cast<int>(levels.size()) - 1);
    type->ClearOptions();
    type->AddOptions(std::vector<std::string>(std::begin(kSlotLabels), std::end(kSlotLabels)));
    type->SetValueWithoutNotify(0);
    material->ClearOptions();
    material->AddOptions(std::vector<std::string>(std::begin(kMaterials), std::end(kMaterials)));
    material->SetValueWithoutNotify(0);
    // This method runs at every opening of the page; without the removal one choice would call
    // CallMat once per earlier opening.
    material->onValueChanged.RemoveAllListeners();
    material->onValueChanged.AddListener([this](int state) { CallMat(state); });

    Rebind("Other/Make/View", [level, type, material] {
        Roll("<color=#00ff00>洞府>设置可以开启批量制作装备模式</color>");
        const int32_t slot = type->value();
        const int32_t lv = level->value() * 10 + 10;
        core::Equipment preview;
        CreatEquipment(preview, slot, lv, "极品预览", material->value() + 1, true, -1, -1);
        Knapsack* bag = services::Services().Live<Knapsack>();
        if (!bag) return;
        // The preview piece in the detail view's preview mode (it is no one's piece: no
        // main button, no upgrades), and the worn piece of the slot beside it.
        bag->ShowEquipment(true, &preview, nullptr, ItemState::OnBody, false, true);
        const core::Equipment& worn =
            core::LiveRole::Get().equipmentlist[static_cast<std::size_t>(slot)];
        // The comparison must come second: the full opening above hides the comparison area, and
        // this text-only call shows it again.
        if (worn.use) {
            const core::Equipment piece = worn;
            bag->ShowEquipment(true, &piece, nullptr, ItemState::OnBody, true, false);
        }
    });
    Rebind("Other/Make/Make", [this, level, type, material] {
        // The coroutine pauses during long batches, so a second click could otherwise start
        // another batch beside the running one.
        if (making_) return;
        if (BagFull(core::LiveRole::Get())) {
            Roll("背包已满，请及时清理");
            return;
        }
        StartCoroutine(MakeEquipment(level, type, material));
    });
}

// Makes up to `count` pieces, one cloth each. The early exit for a missing stack comes before
// making_ and the panel state are set; once they are, the loop must be left by break, so that the
// lines after it restore them.
engine::Task CaveWorkshop::MakeEquipment(engine::Dropdown* level, engine::Dropdown* type,
                                         engine::Dropdown* material) {
    core::Player& p = core::LiveRole::Get();
    int32_t count = ReadInt(InputText(kSetContent + "MakeEquipment/InputField"));
    if (count <= 0) count = 1;
    const std::string caption = material->CaptionText();
    core::Item* stack = Stack(caption);
    if (!stack) {
        auto lib = services::Services().catalogue().GetItem(caption, 0);
        Tip("你还没有" + (lib ? Colored(*lib) : caption));
        co_return;
    }
    // Asking for 500 pieces with 120 cloth makes 120.
    if (static_cast<float>(count) > stack->count) count = static_cast<int32_t>(Whole(stack->count));
    making_ = true;
    Hub().SetSelllog(false);
    services::Services().screen().PanelState(true);
    int32_t made = 0;
    for (int32_t i = 0; i < count; ++i) {
        // The stack is looked up anew each turn, since taking cloth changes the bag and an earlier
        // pointer may no longer hold.
        if (!Stack(caption)) {
            Tip("缺少 " + caption);
            break;
        }
        // Room for the piece first: a piece the bag would drop must not cost its cloth.
        if (BagFull(p)) ClearEquipment(true);
        if (BagFull(p)) {
            Roll("背包已满，请及时清理");
            break;
        }
        core::Equipment piece;
        CreatEquipment(piece, type->value(), level->value() * 10 + 10, p.nickName,
                       material->value() + 1, false, -1, -1);
        Knapsack* bag = services::Services().Live<Knapsack>();
        if (!bag || !bag->AddEquipment(piece, true)) break;
        // The piece goes in before the cloth comes out. A refused piece thus costs nothing, and
        // when the cloth cannot be taken the piece is removed again.
        if (!BagFace().AddItem(Stack(caption), false, 1, -1)) {
            bag->AddEquipment(piece, false);
            break;
        }
        ++made;
        if (StarCount(piece.qualityName) == 9 || count == 1) Roll("得到 " + Colored(piece));
        // After every 50th piece the batch reports, saves and yields for half a second. With a
        // count of 120, i = 49 reports 50 / 120 = 41.67%.
        if (i % 50 == 49) {
            Roll("已经制作完成" + TwoDecimals(static_cast<double>(i + 1) / count * 100.0) + "%");
            SaveLocal();
            co_await engine::WaitSeconds{0.5};
        }
    }
    services::Services().screen().PanelState(false);
    Hub().SetSelllog(true);
    making_ = false;
    // `made` counts finished pieces, so the figure also holds when the loop broke off early.
    Roll("制作成功，消耗 " + caption + "+" + std::to_string(made) + "个");
    SaveLocal();
}

// Choosing plain cloth (0 to 4) needs no action. An exchange entry maps to its grade by
// subtracting 4, so state 7 offers the exchange of grade 3 cloth. The stack must hold more than
// 500.
void CaveWorkshop::CallMat(int32_t state) {
    if (state < 5 || state > 9) return;
    const int32_t n = state - 4;
    const std::string name = "棉布" + std::to_string(n) + "级";
    core::Item* stack = Stack(name);
    if (!stack || stack->count <= 500) {
        TipALL("没有 " + name + " 或者数量不2足500");
        return;
    }
    const items::ClothExchange x = items::ClothFor(n, stack->count);
    const std::string tail = "*" + Num(x.offered) + "兑换成玄星石*" + Num(x.stones);
    Confirm("是否将" + Colored(*stack) + tail, [name, x, tail] {
        // The bag may have changed while the dialog was open, so the amount is checked again
        // against what the offer costs.
        core::Item* now = Stack(name);
        if (!now || now->count < static_cast<float>(x.cloth)) {
            TipALL("没有 " + name + " 或者数量不1足500");
            return;
        }
        // The name is built before the bag changes, because `now` points into the bag and may not
        // outlive the next two calls.
        const std::string colored = Colored(*now);
        // Stones are granted first; if the bag refuses them, no cloth is taken.
        if (!Give("玄星石", x.stones, -1)) return;
        Take(name, x.cloth, -1);
        TipALL("已将" + colored + tail);
        SaveLocal();
    });
}

// Covers the attribute toggles 0 to 20. Toggle 21, which switches the whole filter on, keeps its
// state.
void CaveWorkshop::SelectAll(bool state) {
    for (int k = 0; k <= 20; ++k) {
        if (engine::Toggle* t =
                ToggleAt(kSetContent + "ReMakeEquipment/RemakeToggle (" + std::to_string(k) + ")"))
            t->SetIsOn(state);
    }
    Changed();
}

// Despite the name, true for `selectequipment` opens the picker; `additional` shows its Attack and
// Defence nodes.
void CaveWorkshop::CloseSelectEquipment(bool selectequipment, bool additional) {
    Show(kPicker + "Attack", additional);
    Show(kPicker + "Defence", additional);
    Show("Other/Make/SelectEquipment", selectequipment);
}

void CaveWorkshop::DecomposeButton(bool state) {
    for (int k = 0; k < 8; ++k) {
        if (engine::Node* row = Row(k)) Show(row->Find("Button"), state);
    }
}

// Binds the button that opens the picker. Player levels 55 to 650 inclusive are admitted, and the
// eight rows are then set up from the worn pieces.
void CaveWorkshop::ReMake() {
    Rebind("Other/Make/ReMake", [this] {
        DecomposeButton(false);
        core::Player& p = core::LiveRole::Get();
        if (p.level < 55) {
            Roll("55级以上开启重铸");
            return;
        }
        if (p.level > 650) {
            Roll("仙级装备无法重铸");
            return;
        }
        Roll("已经上锁的装备无法重铸");
        Roll("<color=#00ff00>洞府>设置可以开启快速重铸模式</color>");
        CloseSelectEquipment(true, false);
        for (int k = 0; k < 8; ++k) {
            engine::Node* row = Row(k);
            if (!row) continue;
            SetInteractable(row, true);
            const core::Equipment& e = p.equipmentlist[static_cast<std::size_t>(k)];
            if (e.use) {
                SetText(row, Colored(e));
                // The row keeps the slot number and reads the piece again on the click.
                Rebind(row, [this, k] {
                    const core::Equipment& piece =
                        core::LiveRole::Get().equipmentlist[static_cast<std::size_t>(k)];
                    if (piece.suit > 0) {
                        Roll("套装需要分解才可以重铸");
                        return;
                    }
                    int32_t count = ReadInt(InputText(kSetContent + "ReMakeEquipment/InputField"));
                    // Bounds the tries to 1 to 501: "900" becomes 501, and an empty field, read as
                    // 0, becomes 1.
                    if (count > 501) count = 501;
                    if (count < 2) count = 1;
                    Confirm("是否要重铸" + Colored(piece) + std::to_string(count) + "次",
                            [this, k, count] { Reforge(k, count); });
                });
            }
            Show(row, e.use);
            // This check and the next must follow the general binding above, because they replace
            // its label and remove its listener; a click on such a row then does nothing.
            if (e.lockItem) {
                SetText(row, "装备已经上锁");
                Rebind(row, nullptr);
            }
            if (e.nickName.find("の") != std::string::npos) {
                SetText(row, "终极装备无法重铸");
                Rebind(row, nullptr);
            }
        }
    });
}

// Rolls new pieces in place of the worn one and keeps the last. With the filter on, the first
// match ends the loop: 100 tries with a match at try 37 cost 37 stones. Without a match, or with
// the filter off, the full count is spent and the final roll stands.
void CaveWorkshop::Reforge(int32_t slot, int32_t count) {
    core::Player& p = core::LiveRole::Get();
    core::Equipment& old = p.equipmentlist[static_cast<std::size_t>(slot)];
    const bool filterOn = ToggleOn(21);
    bool on[21] = {};
    if (filterOn) {
        for (int k = 0; k <= 20; ++k) on[k] = ToggleOn(k);
    }
    if (old.level < 50) {
        Roll("50级以上的装备才可以重铸");
        return;
    }
    core::Item* stone = Stack("重铸石");
    if (!stone) {
        Tip("缺少 重铸石");
        return;
    }
    if (count > 1 && stone->count < static_cast<float>(count)) {
        Tip("重铸石数量不足，请检查是否有多次重铸的设置");
        return;
    }
    int32_t used = count;
    core::Equipment last;
    for (int32_t i = 1; i <= count; ++i) {
        // Starting from a blank record keeps values of the previous try out of this one.
        last = core::Equipment{};
        CreatEquipment(last, static_cast<int32_t>(old.madeType), static_cast<int32_t>(old.level),
                       old.madein, -1, false, StarCount(old.qualityName), old.quality);
        last.use = true;
        if (filterOn && PassesFilter(last, on)) {
            used = i;
            Tip("恭喜你！\n过滤条件达成！");
            break;
        }
    }
    // Stones are paid before the worn piece is overwritten, so a refusal leaves it as it was.
    if (!Take("重铸石", used, 51)) return;
    Roll("重铸成功！共" + std::to_string(used) + "次");
    // `old` refers to the player's own slot, so this replaces the entire worn record; nothing of
    // the former piece remains beyond what was passed to CreatEquipment.
    old = last;
    CloseSelectEquipment(false, false);
    services::Services().panels().Open("DetailView", {{1, slot}, "OnBody"});
    SaveLocal();
}

}  // namespace items
