/*
 * Builds a developer tools panel inside a screen node and turns its buttons into direct changes to
 * the live role, the bag and the interface. Install moves the template's controls under the panel
 * first, because Bind finds them by path and child position from the component's own node. One key
 * rebinds the food buttons and flips the panel, while the other toggles pausing and fills an
 * editor whose button writes the values back. Handlers that touch the role fetch it again when
 * they run, so replacing the live role needs no new binding.
 */
#include "ui/cheat_panel.hpp"

#include <cmath>
#include <cstdlib>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/random.hpp"
#include "engine/widgets.hpp"
#include "ui/screen_hub.hpp"
#include "ui/ui_manager.hpp"

namespace ui {

namespace {

constexpr int32_t kReasonCheat = 121;
// Indexed by button position: GKey uses entries 0, 1 and 3, while position 2 is the save button in
// Press.
constexpr const char* kFoodIds[4] = {"6001394", "6001402", "", "6001403"};

// Accepts null, so the result of a Find can be passed straight in and one check covers a missing
// node and a missing component.
template <class T>
T* Widget(engine::Node* n) {
    return n ? n->GetComponent<T>() : nullptr;
}

// Writes to the child named "Text" when there is one, else to the node itself; a target without a
// Text component is left alone.
void SetLabel(engine::Node* n, const std::string& text) {
    engine::Node* label = n ? n->Find(std::string("Text")) : nullptr;
    if (auto* t = Widget<engine::Text>(label ? label : n)) t->text = text;
}

}  // namespace

// The canvas must already belong to a runtime, which is dereferenced unchecked. Null comes back
// when the panel node is missing or a template fails to load.
CheatPanel* CheatPanel::Install(engine::Node& canvas) {
    engine::Runtime& rt = *canvas.runtime();
    engine::Node* panel = canvas.Find(std::string("GoldFinger"));
    if (!panel) return nullptr;
    std::string error;
    // Both templates are loaded before any control is moved, so a failure is logged and leaves the
    // panel without the component.
    engine::Node* tools = rt.Instantiate("Prefab/GoldFinger", panel, &error);
    engine::Node* keys = tools ? rt.Instantiate("Prefab/GoldFingerKeys", &canvas, &error) : nullptr;
    if (!tools || !keys) {
        engine::Log::Error("developer tools: " + error);
        return nullptr;
    }
    // The template's controls become the panel's own children, as the tools name them.
    while (tools->ChildCount() > 0) tools->GetChild(0)->SetParent(panel);
    // Destroyed after the loop has emptied it, so the controls do not go with their old parent.
    rt.Destroy(tools);
    auto* gf = panel->AddComponent<CheatPanel>();
    gf->player = core::LiveRole::Find();
    // Has to follow the reparenting, since Part searches from the panel itself.
    gf->Bind();
    // The keys hang under the canvas and not under the panel, so hiding the panel does not hide
    // the buttons that bring it back.
    if (auto* g = Widget<engine::Button>(keys->Find(std::string("G"))))
        g->onClick.AddListener([gf] { gf->GKey(); });
    if (auto* s = Widget<engine::Button>(keys->Find(std::string("Space"))))
        s->onClick.AddListener([gf] { gf->Open(); });
    panel->SetActive(false);
    return gf;
}

engine::Node* CheatPanel::Part(const std::string& path) const { return node()->Find(path); }

void CheatPanel::Bind() {
    if (auto* slider = Widget<engine::Slider>(Part("Slider")))
        slider->onValueChanged.AddListener([this](float f) { ChangeAlphaA(f); });
    engine::Node* row = Part("GameObject");
    // A child without a Button is skipped but still uses up its index, which keeps k equal to the
    // position Press switches on.
    for (int k = 0; row && k < row->ChildCount() && k < 20; ++k) {
        if (auto* b = Widget<engine::Button>(row->GetChild(k)))
            b->onClick.AddListener([this, k] { Press(k); });
    }
}

void CheatPanel::ChangeAlphaA(float f) {
    if (auto* image = Widget<engine::Image>(node())) image->color.a = f;
    runtime().MarkChanged();
}

// The role is required for any action; the hub and the manager may be absent, and the cases that
// use them check for that.
void CheatPanel::Press(int position) {
    core::Player* p = core::LiveRole::Find();
    ScreenHub* hub = services::Services().Live<ScreenHub>();
    UIManager* ui = services::Services().Live<UIManager>();
    if (!p) return;
    services::Bag& bag = services::Services().bag();
    switch (position) {
        case 2:
            // One save with its cloud upload, as a device build makes it.
            if (hub && ui) {
                // Both flags are changed for this one save and put back afterwards, so later saves
                // see the values they had before the press.
                const bool test = hub->test, editor = hub->saveeditor;
                hub->test = false;
                hub->saveeditor = true;
                ui->SaveGame(true);
                hub->test = test;
                hub->saveeditor = editor;
            }
            break;
        case 4:
            p->AddYB(25000000, kReasonCheat);
            break;
        case 8:
            for (const char* name : {"小魔石", "棉布3级"}) {
                core::Item* s = UIManager::GetBagItem(name, 0);
                // A stack above 3e9 is replaced by a random amount between 2e9 and 3e9: 5e9 is cut
                // down, 1e9 stays.
                if (s && s->count > 3e9f) s->count = runtime().services().random->Range(2e9f, 3e9f);
            }
            if (ui) ui->SaveGame(true);
            break;
        case 11:
            p->log.gemstoneScore = 0;
            break;
        case 14:
            p->ResetCopy();
            p->ResetBoss();
            p->ResetSecret();
            break;
        case 15:
            if (auto* f = Widget<engine::InputField>(Part("InputField"))) AddAnyProp(f->text());
            break;
        case 16:
            // pop_back on an empty list is undefined, hence the test.
            if (!p->log.signlist.empty()) p->log.signlist.pop_back();
            break;
        case 17:
            if (std::optional<core::Item> voucher = UIManager::GetItem("6001339", 1)) {
                // A round needs 350,000,000 but takes 250,000,000, so a reserve remains. If yB
                // falls by the full amount, 900,000,000 goes to 650, 400 and then 150 million,
                // which stops the loop after three rounds and 75,000 vouchers.
                for (int n = 0; n < 100 && p->yB() >= 350000000.0f; ++n) {
                    p->AddYB(-250000000, kReasonCheat);
                    if (!bag.AddItem(&*voucher, true, 25000, 1)) {
                        p->AddYB(250000000, kReasonCheat);  // a full bag: the ingots stay
                        break;
                    }
                }
            }
            break;
        default:
            // The partner's tools and the manual tools wait for the partner mode and the
            // cultivation pages of the developer build.
            if (position == 6 || position == 7 || position == 12 || position == 13 ||
                position == 18)
                engine::Log::Info("developer tools: button " + std::to_string(position) +
                                  " is not built");
            break;
    }
    if (ui) ui->UpdateTopUI(true, true);
}

// The listener keeps the id pointer and not a copy of the text, so id must outlive the button; the
// literals of kFoodIds do.
void CheatPanel::FoodButton(int position, const char* id) {
    engine::Node* row = Part("GameObject");
    engine::Node* button = row && position < row->ChildCount() ? row->GetChild(position) : nullptr;
    auto* b = Widget<engine::Button>(button);
    if (!b) return;
    // Looks the stack up at every call, so the text follows the bag and goes blank when the stack
    // is gone. The 64-bit cast matters because counts can pass the 32-bit range.
    auto label = [button, id] {
        core::Item* s = UIManager::GetBagItem(id, 1);
        SetLabel(button,
                 s ? std::to_string(static_cast<int64_t>(s->count)) + s->nickName : std::string());
    };
    label();
    // Drops the Press listener from Bind and the one from an earlier GKey, so a click runs a
    // single action.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([position, id, label] {
        core::Item* s = UIManager::GetBagItem(id, 1);
        if (s) {
            // The bag gets a copy, since taking pieces may change or erase the stack that s points
            // to.
            const core::Item copy = *s;
            // Position 0 leaves one piece: a count of 50 takes 49, and a count of 1 gives n = 0
            // and takes nothing. The other positions ask for a flat 1000.
            const int32_t n = position == 0 ? static_cast<int32_t>(s->count) - 1 : 1000;
            if (n > 0) services::Services().bag().AddItem(&copy, false, n, 1);
        }
        label();
    });
}

void CheatPanel::GKey() {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    p->skycount = 11;
    UIManager* ui = services::Services().Live<UIManager>();
    if (ui) {
        for (const char* path : {"LimitLV", "Occlusion"})
            if (engine::Node* n = ui->FindNode(path)) n->SetActive(false);
        if (ScreenHub* hub = services::Services().Live<ScreenHub>(); hub && hub->go)
            hub->go->SetActive(false);
        if (engine::Node* n = ui->FindNode("Notice")) n->SetActive(false);
        ui->PanelState(false);
        engine::Log::Info("pgn: " + ui->pgn);
    }
    node()->SetAsLastSibling();
    for (int k : {0, 1, 3}) FoodButton(k, kFoodIds[k]);
    // Flips the current state, so a panel that Open has shown is hidden by the next G press.
    node()->SetActive(!node()->activeSelf());
    // Keeps the attribute editor closed when the panel comes up through this key; Open is what
    // shows it.
    if (engine::Node* editor = Part("Image2")) editor->SetActive(false);
    runtime().MarkChanged();
}

void CheatPanel::Open() {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    engine::Runtime& rt = runtime();
    // A scale of 0 becomes 1 and anything else becomes 0, so a scale of 2 comes back as 1 after
    // two calls. The editor's button leaves the scale alone.
    rt.SetTimeScale(rt.time().timeScale == 0 ? 1 : 0);
    node()->SetActive(true);
    engine::Node* editor = Part("Image2");
    if (!editor) return;
    editor->SetActive(true);
    static constexpr const char* kLabels[7] = {"攻击", "防御", "HP",  "MaxHP",
                                               "精力", "等级", "经验"};
    // The order must match kLabels, the rows "TestInput (1)" to "(7)" and the fields array in the
    // listener below.
    const float values[7] = {p->attack2,  p->defence2, p->hp,   p->maxHp2,
                             p->Energy(), p->level,    p->Exp()};
    for (int k = 0; k < 7; ++k) {
        engine::Node* row = editor->Find("TestInput (" + std::to_string(k + 1) + ")");
        if (!row) continue;
        SetLabel(row, kLabels[k]);
        if (auto* f = Widget<engine::InputField>(row->Find(std::string("InputField"))))
            f->SetTextWithoutNotify(std::to_string(static_cast<int64_t>(std::trunc(values[k]))));
    }
    if (auto* b = Widget<engine::Button>(editor->Find(std::string("Button")))) {
        // The button is bound again at every opening; without this, one press would apply the
        // values once per opening so far.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this, editor] {
            core::Player* role = core::LiveRole::Find();
            if (!role) return;
            float read[7];
            for (int k = 0; k < 7; ++k) {
                engine::Node* row = editor->Find("TestInput (" + std::to_string(k + 1) + ")");
                auto* f = row ? Widget<engine::InputField>(row->Find(std::string("InputField")))
                              : nullptr;
                const std::string text = f ? f->text() : std::string();
                char* end = nullptr;
                // The number counts only if end reaches the end of the text: "12.5" is read, "12a"
                // is not.
                const float v = std::strtof(text.c_str(), &end);
                // A value that does not read keeps the field as it was.
                read[k] = (text.empty() || !end || *end != '\0') ? NAN : v;
            }
            // Slots 4 and 6 are null because energy and experience go through their setters in the
            // loop below, not through a plain field.
            float* fields[7] = {&role->attack2, &role->defence2, &role->hp, &role->maxHp2,
                                nullptr,        &role->level,    nullptr};
            for (int k = 0; k < 7; ++k) {
                // NAN marks a row to leave alone; a typed "nan" parses to the same value and is
                // skipped too.
                if (std::isnan(read[k])) continue;
                if (k == 4)
                    role->Energy(read[k]);
                else if (k == 6)
                    role->Exp(read[k]);
                else
                    *fields[k] = read[k];
            }
            node()->SetActive(false);
            runtime().MarkChanged();
        });
    }
    rt.MarkChanged();
}

void CheatPanel::AddAnyProp(std::string id) {
    if (UIManager* ui = services::Services().Live<UIManager>(); id.empty() && ui) id = ui->Paste();
    // Searching from the start after each erase also catches a pair formed by the erase:
    // "\r\r\n\n" becomes "\r\n" and then empty. A lone "\n" stays.
    for (std::size_t at; (at = id.find("\r\n")) != std::string::npos;) id.erase(at, 2);
    std::optional<core::Item> item = UIManager::GetItem(id, 1);
    if (item) {
        services::Services().bag().AddItem(&*item, true, 1, -1);
        services::Services().hub().ShowRollTip("得到" + item->nickName);
    } else {
        services::Services().hub().ShowRollTip("指定物品不存在");
    }
}

void CheatPanel::RemoveItem(bool all) {
    auto* f = Widget<engine::InputField>(Part("InputField"));
    if (!f) return;
    const std::string text = f->text();
    // Splits at the last dash, so "a-b-5" means five of "a-b". Without a dash the whole text is
    // the name and the count is 0, which removes nothing unless `all` is set.
    const std::size_t dash = text.rfind('-');
    const std::string name = text.substr(0, dash);
    core::Item* s = UIManager::GetBagItem(name, 0);
    if (!s) return;
    const int32_t n = all ? static_cast<int32_t>(s->count)
                          : (dash == std::string::npos ? 0 : std::atoi(text.c_str() + dash + 1));
    const core::Item copy = *s;
    if (n > 0) services::Services().bag().AddItem(&copy, false, n, 1);
}

}  // namespace ui
