/*
 * Connects the heart and skill screens to the live role. Init binds the buttons; ShowHeart then
 * picks the current heart, which Learn, GetHeartExp and NewMethod work on, with lvv as the number
 * of steps per press. The first skill set is changed by going from OpenSkillList through ShowSkill
 * to SelectSkill, the second within OpenSkillList2, and both finish in UpdateSkill. Methods look
 * the role up again on each call instead of keeping a pointer, and do nothing when it is absent.
 */
#include "combat/heart_controller.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "combat/batch_hold.hpp"
#include "data/config/load_config.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/widgets.hpp"
#include "data/services/game_services.hpp"
#include "ui/ui_manager.hpp"

namespace combat {

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Without configuration this gives an empty table; it is static so that the returned reference
// stays valid.
const combat::LevelTable& Table() {
    static const combat::LevelTable kEmpty;
    const data::LoadConfig* tables = services::Services().catalogue().tables();
    return tables ? tables->levelup : kEmpty;
}

engine::Button* ButtonOf(engine::Node* node) {
    return node ? node->GetComponent<engine::Button>() : nullptr;
}

// Replaces every handler of the button at `node` with `handler`.
template <class F>
void Bind(engine::Node* node, F handler) {
    if (engine::Button* b = ButtonOf(node)) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(std::move(handler));
    }
}

void Pressable(engine::Node* node, bool interactable) {
    if (engine::Button* b = ButtonOf(node)) b->interactable = interactable;
}

// Cuts the fraction off, so 12.9 reads "12"; infinity and NaN read "0" because they have no whole
// number to convert to.
std::string Whole(float value) {
    const double t = std::trunc(static_cast<double>(value));
    if (!std::isfinite(t)) return "0";
    return std::to_string(static_cast<long long>(t));
}

void ShowRefusal(const combat::Refusal& r) {
    if (r.dialog) {
        CultivationTip(r.text);
    } else {
        CultivationRollTip(r.text);
    }
}

}  // namespace

// Hearts and slots count from 1. The pointer leads into the role itself, so changes through it
// change the role, and it must not be kept beyond the role's life. An unknown heart or a slot
// outside 1 to 4 gives null.
core::Skill* SkillAt(core::Player& role, SkillRef ref) {
    core::Heart* h = combat::HeartAt(role, ref.heart);
    if (!h) return nullptr;
    switch (ref.slot) {
        case 1:
            return &h->skill1;
        case 2:
            return &h->skill2;
        case 3:
            return &h->skill3;
        case 4:
            return &h->skill4;
        default:
            return nullptr;
    }
}

engine::Node* HeartController::Find(const char* path) const {
    return services::Services().screen().FindNode(path);
}

void HeartController::Label(engine::Node* node, const std::string& text) const {
    if (!node) return;
    if (auto* label = node->GetComponentInChildren<engine::Text>(true))
        ui::UIManager::UseText(label, text);
}

void HeartController::Label(const std::string& path, const std::string& text) const {
    Label(Find(path.c_str()), text);
}

void HeartController::Show(const char* path, bool active) const {
    if (engine::Node* n = Find(path)) n->SetActive(active);
}

// Binding works without a role, since the handlers look it up when pressed; only the heart1 values
// and the reset need one. Running it again is harmless to the bindings, because Bind replaces the
// old handlers.
void HeartController::Init(bool clear) {
    cMin = combat::kRuleLevel;
    lvv = 1;
    heart = 1;
    core::Player* role = core::LiveRole::Find();
    if (role) {
        role->heart1.cMin = cMin;
        role->heart1.lvv = lvv;
    }

    for (int32_t k = 0; k <= 8; ++k) {
        const std::string path = "Role/TheHeart/HeartItem (" + std::to_string(k) + ")";
        // Buttons are numbered from 0 and hearts from 1, so item 0 opens heart 1 and item 8 opens
        // heart 9. k is captured by value, as the loop variable is gone by the time of the click.
        Bind(Find(path.c_str()), [this, k] { ShowHeart(k + 1); });
    }
    // These three only choose the step count; nothing is learned until Learn reads it.
    Bind(Find("Role/ShowHeart/1"), [this] { lvv = 1; });
    Bind(Find("Role/ShowHeart/10"), [this] { lvv = 10; });
    Bind(Find("Role/ShowHeart/100"), [this] { lvv = 100; });
    Bind(Find("Role/ShowHeart/Learn"), [this] { Learn(); });
    for (int32_t i = 0; i < 5; ++i) {
        const std::string path = "Role/Skill/Skill" + std::to_string(i + 1);
        Bind(Find(path.c_str()), [this, i] { OpenSkillList(i, true); });
    }
    if (clear && role) services::Services().identity().ResetSkill(*role);
    for (int32_t i = 0; i < 5; ++i) {
        // Skill1 to Skill5 are the first set and Skill6 to Skill10 the second, so i = 2 here is
        // button Skill8 and place 2 of the second set.
        const std::string path = "Role/Skill/Skill" + std::to_string(i + 6);
        Bind(Find(path.c_str()), [this, i] { OpenSkillList2(i); });
    }
}

// False means the costs were not refreshed, either because there is no heart to work on or because
// the table has no match for its level; only the second case shows a tip. ShowHeart relies on this
// result before applying growth.
bool HeartController::GetHeartExp() {
    core::Player* role = core::LiveRole::Find();
    core::Heart* h = role ? combat::HeartAt(*role, heart) : nullptr;
    if (!h) return false;
    if (!combat::GetHeartExp(*role, *h, Table(), cMin)) {
        CultivationTip("此等级尚未开放");
        return false;
    }
    return true;
}

// Takes one level step on the current heart. Learn calls it once per step and ignores the result,
// so a step that fails does not end the batch.
combat::StepResult HeartController::NewMethod() {
    core::Player* role = core::LiveRole::Find();
    core::Heart* h = role ? combat::HeartAt(*role, heart) : nullptr;
    if (!h) return combat::StepResult::NoRow;
    return combat::LevelStep(*role, *h, Table(), cMin);
}

// Spends one unit of the press budget, runs lvv level steps, then refreshes the screen and saves
// once. The role and heart are looked up again after the steps for the closing message.
void HeartController::Learn() {
    core::Player* role = core::LiveRole::Find();
    core::Heart* h = role ? combat::HeartAt(*role, heart) : nullptr;
    if (!h) return;
    // Both bounds are strict in the player's favour: level 4096 itself still passes, and so does a
    // role at exactly 350.
    if (Contains(h->nickName, "阴阳") && h->CurrentLevel() > 4096.0f && role->level < 350.0f) {
        CultivationTip("角色等级需要达到350才能继续升级此心法");
        return;
    }
    services::GameScreen& screen = services::Services().screen();
    const int32_t budget = screen.limitlvskill();
    // A budget of 0 still allows one press and leaves -1, so the following press is refused until
    // the limit is raised again.
    if (budget < 0) {
        // Only the dialog's own button closes this one: a tap on its body does nothing.
        if (engine::Node* dialog = CultivationTip("点击过快")) {
            if (engine::Button* root = ButtonOf(dialog)) root->onClick.RemoveAllListeners();
        }
        return;
    }
    screen.SetLimitlvskill(budget - 1);
    const int32_t steps = lvv;
    const std::string name = h->nickName;
    {
        // A press of 10 or 100 steps is one batch: no message and no save until its end.
        std::optional<services::TipsSilenced> silence;
        std::optional<services::SavesSwitched> noSave;
        if (steps > 1) {
            // A batch uses up the whole budget at once, so another press is refused whatever was
            // left before.
            screen.SetLimitlvskill(-1);
            silence.emplace(services::Services().hub());
            noSave.emplace(services::Services().saves());
        }
        for (int32_t i = 0; i < steps; ++i) NewMethod();
        core::Player* now = core::LiveRole::Find();
        core::Heart* shown = now ? combat::HeartAt(*now, heart) : nullptr;
        // For a single step this is the message the player sees. In a batch it falls within the
        // silence, which is why the same text is sent again after the block.
        if (shown) CultivationRollTip(name + "已经提升至" + Whole(shown->CurrentLevel()) + "级");
        ShowHeart(heart);
        services::Services().screen().UpdateTopUI(false, true);
    }
    // Must stay outside the block above, where a batch still has saving switched off.
    services::Services().saves().SaveGame(false);
    if (steps >= 2) {
        core::Player* now = core::LiveRole::Find();
        core::Heart* shown = now ? combat::HeartAt(*now, heart) : nullptr;
        if (shown) CultivationRollTip(name + "已经提升至" + Whole(shown->CurrentLevel()) + "级");
    }
}

// Makes h the current heart and fills its panel. An unlearned heart still becomes current, with
// the button reading 学习, so Learn can act on it, but the method stops at a tip before filling in
// the details.
void HeartController::ShowHeart(int32_t h) {
    core::Player* role = core::LiveRole::Find();
    core::Heart* shown = role ? combat::HeartAt(*role, h) : nullptr;
    if (!shown) return;
    // Has to come before GetHeartExp, which reads this field and not the parameter.
    heart = h;
    Label("Role/ShowHeart/Learn/Text", shown->use ? "升级" : "学习");
    if (!shown->use) {
        CultivationTip("还没有学会此心法");
        return;
    }
    const bool costed = GetHeartExp();
    Label("Role/ShowHeart/Name", shown->nickName);
    Label("Role/ShowHeart/Introduce", shown->introduce);
    // Growth applies to fresh row costs only; applied to old ones it would compound on
    // every showing.
    if (costed) combat::UpGrateHeart(*shown);
    const std::string gap = "     ";
    Label("Role/ShowHeart/Information",
          "学习等级:" + Whole(shown->learnLevel) + gap + "当前等级:" +
              Whole(shown->CurrentLevel()) + gap + "最高等级:" + Whole(shown->maxLevel) +
              "\n拥有经验:" + ui::UIManager::ConvertNum2(role->exp) + gap +
              "需要经验:" + ui::UIManager::ConvertNum2(shown->exp) +
              "\n拥有金币:" + ui::UIManager::ConvertNum2(role->gold) + gap +
              "需要金币:" + ui::UIManager::ConvertNum2(shown->gold));
    for (int32_t i = 1; i <= 4; ++i) {
        const std::string path = "Role/ShowHeart/Skill" + std::to_string(i);
        engine::Node* button = Find(path.c_str());
        if (core::Skill* s = SkillAt(*role, {h, i})) Label(button, s->nickName);
        // Opened from here a skill is only for reading: select is false, so the selection button
        // is hidden and the index -1 is never used.
        Bind(button, [this, h, i] { ShowSkill({h, i}, false, -1); });
    }
    Show("Role/ShowHeart", true);
}

// With select true the skill is also judged for place index of the first set. Every refusal is
// shown, not just the first, and the button can be pressed only if there is none and the
// description does not contain 被动.
void HeartController::ShowSkill(SkillRef ref, bool select, int32_t index) {
    core::Player* role = core::LiveRole::Find();
    core::Skill* s = role ? SkillAt(*role, ref) : nullptr;
    if (!s) return;
    if (select) {
        const std::vector<combat::Refusal> refusals = combat::ChooseChecks(*role, *s);
        for (const combat::Refusal& r : refusals) ShowRefusal(r);
        engine::Node* selection = Find("Role/ShowSkill/Selection");
        Pressable(selection, refusals.empty() && !Contains(s->introduce, "被动"));
        // The learned flag is fixed when the panel opens, while SelectSkill looks the skill itself
        // up again through ref.
        const bool learned = s->use;
        Bind(selection, [this, index, ref, learned] { SelectSkill(index, ref, learned); });
    }
    Show("Role/ShowSkill/Selection", select);
    Show("Role/ShowSkill", true);
    Label("Role/ShowSkill/Name", s->nickName);
    Label("Role/ShowSkill/Introduce", s->introduce);
}

// With state true the list is filled and shown for place index; with false the whole skill panel
// is hidden instead. The sect pass at the end runs in both cases.
void HeartController::OpenSkillList(int32_t index, bool state) {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    engine::Node* list = Find("Role/Skill/SkillList");
    if (state) {
        for (int32_t p = 0; p < 36 && list && p < list->ChildCount(); ++p) {
            // The list holds four skills for each of nine hearts in order: p = 6 gives heart 6 / 4
            // + 1 = 2 and slot 6 % 4 + 1 = 3.
            const SkillRef ref{p / 4 + 1, p % 4 + 1};
            core::Skill* s = SkillAt(*role, ref);
            engine::Node* entry = list->GetChild(p);
            Pressable(entry, s->use);
            Label(entry, s->nickName);
            Bind(entry, [this, ref, index] { ShowSkill(ref, true, index); });
        }
        if (list) list->SetActive(true);
    } else {
        Show("Role/Skill", false);
    }
    // Sect skills: only the role's own sect may take them, whatever is learned.
    const std::vector<int32_t> own = combat::SectEntries(static_cast<int32_t>(role->art));
    // Entries count from 1 and children from 0, so entry 7 is child 6. This pass must follow the
    // loop above, since it overrides the pressable state set there.
    for (int32_t entry = 1; entry <= 36 && list && entry <= list->ChildCount(); ++entry) {
        if (!combat::IsSectEntry(entry)) continue;
        const bool mine = std::find(own.begin(), own.end(), entry) != own.end();
        Pressable(list->GetChild(entry - 1), mine);
    }
}

void HeartController::SelectSkill(int32_t index, SkillRef ref, bool interactable) {
    core::Player* role = core::LiveRole::Find();
    core::Skill* s = role ? SkillAt(*role, ref) : nullptr;
    if (!s) return;
    const combat::Refusal r = combat::SelectSkillRule(*role, index, *s, interactable);
    if (r) {
        ShowRefusal(r);
        return;
    }
    // This hides Role/Skill, and the last Show below brings it back, so the player ends on the
    // skill panel with the list closed. Swapping the two would leave the panel hidden.
    OpenSkillList(index, false);
    UpdateSkill();
    CultivationRollTip("更换技能成功");
    Show("Role/TheHeart", false);
    Show("Role/ShowSkill", false);
    Show("Role/Skill/SkillList", false);
    Show("Role/Skill", true);
    services::Services().saves().SaveGame(false);
}

// Offers up to nine skills of mo.skillList for place state, 0 to 4, of the second set. The range
// check here also protects the index used later in the click handler.
void HeartController::OpenSkillList2(int32_t state) {
    core::Player* role = core::LiveRole::Find();
    if (!role || state < 0 || state > 4) return;
    Bind(Find("Role/Skill/SkillList (1)/Skill5 (10)"),
         [this] { Show("Role/Skill/SkillList (1)", false); });
    for (int32_t k = 0; k <= 8; ++k) {
        const std::string path = "Role/Skill/SkillList (1)/Skill5 (" + std::to_string(k) + ")";
        engine::Node* entry = Find(path.c_str());
        if (!entry) continue;
        if (k >= static_cast<int32_t>(role->mo.skillList.size())) {
            entry->SetActive(false);
            continue;
        }
        // Copied by value because the handler runs later, when the list may have changed; the
        // click then stores the skill as it was shown.
        const core::Skill copy = role->mo.skillList[static_cast<std::size_t>(k)];
        entry->SetActive(true);
        Label(entry, "Lv." + std::to_string(copy.Level()) + " " + copy.nickName);
        Bind(entry, [this, state, copy] {
            core::Player* now = core::LiveRole::Find();
            if (!now) return;
            if (combat::Refusal r = combat::SecondSetRule(*now, copy)) {
                ShowRefusal(r);
                return;
            }
            // The set always holds five; a damaged save that lost some gets them back.
            if (now->mo.alreadySkill.size() < 5) now->mo.alreadySkill.resize(5);
            now->mo.alreadySkill[static_cast<std::size_t>(state)] = copy;
            Show("Role/Skill/SkillList (1)", false);
            UpdateSkill();
        });
    }
    Show("Role/Skill/SkillList (1)", true);
}

// Writes the first set as name and level and the second as name only. A place beyond the end of a
// stored list is skipped, so its label keeps the text it had.
void HeartController::UpdateSkill() {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    for (int32_t i = 0; i < 5; ++i) {
        const std::string path = "Role/Skill/Skill" + std::to_string(i + 1) + "/Text";
        if (static_cast<std::size_t>(i) < role->skill.size()) {
            const core::Skill& s = role->skill[static_cast<std::size_t>(i)];
            Label(path, s.nickName + std::to_string(s.Level()) + "级");
        }
    }
    for (int32_t i = 0; i < 5; ++i) {
        const std::string path = "Role/Skill/Skill" + std::to_string(i + 6) + "/Text";
        if (static_cast<std::size_t>(i) < role->mo.alreadySkill.size()) {
            Label(path, role->mo.alreadySkill[static_cast<std::size_t>(i)].nickName);
        }
    }
}

}  // namespace combat
