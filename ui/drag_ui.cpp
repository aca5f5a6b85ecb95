/*
 * Tells a tap from a drag on a floating button, keeps its place in the role and wires the
 * shortcuts of the panel that a tap opens. A press sets a flag, a drag clears it, and the release
 * reads it to decide whether to open the panel. Positions pass through MoveTo, which clamps them,
 * before ResetLocal stores the centre that RestoreSaved later applies. Shortcut handlers fetch the
 * hub and the manager when clicked. The monster look-up first settles on one monster, from its
 * caller, a row or typed text, and then formats it.
 */
#include "ui/drag_ui.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "data/config/load_config.hpp"
#include "core/records/live_role.hpp"
#include "core/records/monster.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/settings.hpp"
#include "ui/screen_hub.hpp"
#include "ui/panel_kit.hpp"
#include "ui/ui_manager.hpp"

namespace ui {

using namespace ui::kit;

namespace {

// Growth of the button while it is held: a side of 100 becomes 120.
constexpr float kPressedScale = 1.2f;

engine::Image* ImageOf(engine::Node* n) { return n ? n->GetComponent<engine::Image>() : nullptr; }

// The canvas scaler whose reference width the resolution slider sets: the interface
// manager's own, else the main canvas's.
engine::CanvasScaler* Scaler() {
    UIManager* ui = services::Services().Live<UIManager>();
    if (!ui) return nullptr;
    if (auto* s = ui->node()->GetComponent<engine::CanvasScaler>()) return s;
    engine::Node* canvas = ui->tran.get();
    return canvas ? canvas->GetComponent<engine::CanvasScaler>() : nullptr;
}

}  // namespace

void DragUI::OnCreated() {
    // Reuses pointer events already on the node, so the three listeners join those of a component
    // the screen may have set up.
    auto* events = node()->GetComponent<engine::PointerEvents>();
    if (!events) events = node()->AddComponent<engine::PointerEvents>();
    events->onPointerDown.AddListener([this](engine::PointerData d) { OnPointerDown(d); });
    events->onPointerUp.AddListener([this](engine::PointerData d) { OnPointerUp(d); });
    events->onDrag.AddListener([this](engine::PointerData d) { OnDrag(d); });
    // A name typed into the look-up's field is looked up when the typing ends.
    engine::Node* canvas = node()->parent();
    engine::Node* field = canvas ? canvas->Find("DragPanel2/QueryDrop/InputField") : nullptr;
    if (auto* input = field ? field->GetComponent<engine::InputField>() : nullptr) {
        // The listener keeps a handle instead of a raw pointer; a null node from it is accepted by
        // QueryMonster and reads as empty text.
        const engine::NodeHandle at(field);
        input->onEndEdit.AddListener(
            [this, at](const std::string&) { QueryMonster(nullptr, "", at.get()); });
    }
}

// localPosition is the lower-left corner, so half the size is added: a 100 by 100 button at (40,
// 200) has its centre at (90, 250).
engine::Vec2 DragUI::Centre() const {
    const engine::Node* n = node();
    return {n->localPosition.x + n->size.x / 2, n->localPosition.y + n->size.y / 2};
}

void DragUI::MoveTo(engine::Vec2 centre) {
    engine::Node* n = node();
    // Never off the canvas: a button dragged (or stored) past an edge could not be
    // reached again.
    engine::Vec2 canvas{720, 1280};
    // The canvas size is used once it is positive on both axes; until then the 720 by 1280 default
    // stands in.
    if (const engine::Node* parent = n->parent();
        parent && parent->size.x > 0 && parent->size.y > 0)
        canvas = parent->size;
    const float halfW = n->size.x / 2, halfH = n->size.y / 2;
    // The centre stays half a button from the edges: at width 100 on a 720 canvas, x = 700 becomes
    // 670. The max keeps the upper bound from falling below the lower one when the button is wider
    // than the canvas, which std::clamp does not allow.
    centre.x = std::clamp(centre.x, halfW, std::max(halfW, canvas.x - halfW));
    centre.y = std::clamp(centre.y, halfH, std::max(halfH, canvas.y - halfH));
    n->localPosition = {centre.x - halfW, centre.y - halfH, 0};
    Changed();
}

DragUI* DragUI::Find() {
    engine::Node* n = At("DragUI");
    return n ? n->GetComponent<DragUI>() : nullptr;
}

void DragUI::RestoreSaved() {
    core::Player* role = core::LiveRole::Find();
    DragUI* button = Find();
    if (!button || !role) return;
    // A role that never moved its button keeps the screen's place for it, which covers
    // no control; the record's first value lies over the stage list.
    const core::Vector3& stored = role->log.draguiposition;
    // A fresh record supplies the default place. Exact comparison works because an untouched value
    // is that same default and not a computed one.
    const core::Vector3 first = core::LogSetting().draguiposition;
    if (stored.x == first.x && stored.y == first.y) return;
    button->MoveTo({stored.x, stored.y});
}

void DragUI::OnPointerDown(const engine::PointerData& data) {
    // Assumes a tap; the first OnDrag withdraws it.
    click = true;
    Show("Notice", false);
    if (auto* image = ImageOf(node())) image->color = {0.5f, 0.5f, 0.5f, 1.f};
    // A positive width means that a press is still pending, so a second press before the release
    // does not take the enlarged size as the resting one and grow 100 to 120 to 144.
    if (restingSize_.x <= 0) restingSize_ = node()->size;
    node()->size = {restingSize_.x * kPressedScale, restingSize_.y * kPressedScale};
    last_ = data.canvasPosition;
    // Comes after the resize, so the larger button is centred on the pointer and clamped by its
    // current size.
    MoveTo(last_);
}

void DragUI::OnDrag(const engine::PointerData& data) {
    // A single drag event is enough to rule out a tap; no distance is tested here.
    click = false;
    last_ = data.canvasPosition;
    MoveTo(last_);
}

void DragUI::OnPointerUp(const engine::PointerData& data) {
    last_ = data.canvasPosition;
    if (click) {
        tran = At("DragPanel");
        // Binding comes before the panel is shown, so its buttons have their handlers by the time
        // it appears.
        BindShortcuts();
        if (engine::Node* panel = tran.get()) panel->SetActive(true);
        if (UIManager* ui = services::Services().Live<UIManager>()) ui->PanelState(false);
    }
    click = false;
    if (auto* image = ImageOf(node())) image->color = engine::Color::White();
    // The size goes back before ResetLocal moves the button. Shrinking it afterwards would keep
    // the corner and shift the centre away from the stored place.
    if (restingSize_.x > 0) node()->size = restingSize_;
    // Zero marks that no press is pending, which OnPointerDown tests.
    restingSize_ = {};
    ResetLocal(true);
}

// Stores the centre read back after MoveTo and not the pointer's place, so the record holds the
// clamped position. A tap stores its place too.
void DragUI::ResetLocal(bool mouse) {
    if (mouse) MoveTo(last_);
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    const engine::Vec2 c = Centre();
    role->log.draguiposition = {c.x, c.y, node()->localPosition.z};
}

// --- Shortcuts ------------------------------------------------------------------------

void DragUI::BindShortcuts() {
    // These calls attach handlers and do not run the actions: SaveGame here writes nothing, and
    // ChangeStone is the overload without an argument.
    ClearLog();
    SaveGame();
    ChangeStone();
    ExitGame();
    QuickEat();
    LogFightText();
    StrategyText();
    FightScore();
    AddGroup();
    SetResolution();
    Bind(
        "DragPanel/FixMan", [this] { FixMan(); }, true);
}

void DragUI::ClearLog() {
    Bind(
        "DragPanel/ClearLog",
        [] {
            if (ScreenHub* hub = services::Services().Live<ScreenHub>()) hub->ClearLog();
        },
        true);
}

void DragUI::SaveGame() {
    Bind(
        "DragPanel/SaveGame",
        [] {
            ScreenHub* hub = services::Services().Live<ScreenHub>();
            UIManager* ui = services::Services().Live<UIManager>();
            if (!hub || !ui) return;
            // Only a save that reached the file is reported as done: the manager refuses
            // saves while start-up runs, over an unreadable stored save and for a role
            // without its treasure, and the write itself can fail.
            const uint64_t before = hub->savesWritten();
            // SaveGame gives no result here, so the counter read before and after tells whether a
            // file was written.
            ui->SaveGame(false);
            if (hub->savesWritten() != before) {
                hub->ShowRollTip("保存完毕");
            } else {
                // If the last result is ok although the counter stood still, there is no error
                // text to add and the message stands alone.
                const std::string why =
                    hub->lastSave().ok ? std::string() : "\n" + hub->lastSave().error;
                hub->ShowRollTip("保存失败，本次没有写入存档" + why);
            }
        },
        true);
}

void DragUI::ExitGame() {
    Bind(
        "DragPanel/ExitGame",
        [] {
            if (ScreenHub* hub = services::Services().Live<ScreenHub>()) hub->BtnQuitClick(true);
        },
        true);
}

void DragUI::QuickEat() {
    Bind(
        "DragPanel/QuickEat", [this] { QuickEatSure1(true); }, true);
}

void DragUI::LogFightText() {
    Bind(
        "DragPanel/LogFightText",
        [] {
            engine::Node* log = At("Fight/BigLog/Viewport/Content");
            auto* text = log ? log->GetComponent<engine::Text>() : nullptr;
            UIManager* ui = services::Services().Live<UIManager>();
            if (!text || !ui) return;
            ui->Copy(text->text);
            if (ScreenHub* hub = services::Services().Live<ScreenHub>())
                hub->ShowRollTip("战斗记录已复制");
        },
        true);
}

void DragUI::StrategyText() {
    Bind(
        "DragPanel/Strategy",
        [] {
            // The inner page is closed before its parent opens, so one left open earlier does not
            // show at once.
            Show("DragPanel2/Introduction/Int", false);
            Show("DragPanel2/Introduction", true);
            if (UIManager* ui = services::Services().Live<UIManager>()) ui->WAIT();
            Changed();
        },
        true);
}

void DragUI::AddGroup() {
    Bind(
        "DragPanel/Addgroup",
        [] {
            if (ScreenHub* hub = services::Services().Live<ScreenHub>()) hub->AddGroup();
        },
        true);
    // The label is written while binding and not on the click, so it takes the current group
    // number at every tap. Without a hub the number is empty.
    ScreenHub* hub = services::Services().Live<ScreenHub>();
    const std::string group = hub ? hub->op.ggroup : std::string();
    SetText("DragPanel/Addgroup",
            "点击加群，如没有反应需要手动搜索<color=red>" + group + "</color>");
}

void DragUI::SetResolution() {
    Bind(
        "DragPanel/SetResolutionButton",
        [this] {
            Show("DragPanel2/SetResolution", true);
            engine::Node* sliderNode = At("DragPanel2/SetResolution/Slider");
            auto* slider = sliderNode ? sliderNode->GetComponent<engine::Slider>() : nullptr;
            if (slider) {
                // The old listener comes off before the slider is set, so placing the handle
                // cannot run Setresoulution and store a width the player did not choose.
                slider->onValueChanged.RemoveAllListeners();
                if (engine::CanvasScaler* scaler = Scaler())
                    slider->SetValue(scaler->referenceResolution.x);
                // Shows the slider's own value after the set, which is where the handle stands.
                SetText("DragPanel2/SetResolution/Slider/Handle Slide Area/Handle/Text",
                        std::to_string(static_cast<int>(slider->value())));
                slider->onValueChanged.AddListener([this](float f) { Setresoulution(f); });
            }
            Tip("正常情况设置720即可");
            Changed();
        },
        true);
}

// The scaler takes the exact value, while the setting and the label take the whole part: 719.8 is
// stored and shown as 719. The reference height stays 1280.
void DragUI::Setresoulution(float f) {
    if (engine::CanvasScaler* scaler = Scaler()) scaler->referenceResolution = {f, 1280.f};
    const int width = static_cast<int>(std::trunc(f));
    // Without a runtime or settings the new width still applies on screen but is not stored.
    if (engine::Runtime* rt = engine::Runtime::Current(); rt && rt->services().settings)
        rt->services().settings->SetInt("Resolution2", width);
    SetText("DragPanel2/SetResolution/Slider/Handle Slide Area/Handle/Text", std::to_string(width));
    Changed();
}

// --- Monster look-up --------------------------------------------------------------------

std::string DragUI::QueryText(const core::Monster& m) {
    const std::string drops =
        ui::quick::DropText(m.droplist, [](std::string_view id) -> std::optional<std::string> {
            std::optional<core::Item> item = services::Services().catalogue().GetItem(id, 1);
            if (!item) return std::nullopt;
            return item->nickName;
        });
    // Attack and defence lose their fraction, so 1234.9 reads 1234; life goes through ConvertNum2
    // instead.
    std::string text = m.nickName + ":\n掉落：" + drops +
                       "\n攻击:" + std::to_string(static_cast<int64_t>(std::trunc(m.attack2))) +
                       "\n防御:" + std::to_string(static_cast<int64_t>(std::trunc(m.defence2))) +
                       "\n生命:" + UIManager::ConvertNum2(m.maxHp2);
    // Hit, critical and dodge chances depend on both sides, so they are left out when there is no
    // live role.
    if (core::Player* role = core::LiveRole::Find()) {
        const services::Fight::Chances c = services::Services().fight().ChanceTexts(*role, m);
        text += "\n角色命中:" + c.hit + "\n角色暴击:" + c.crit + "\n角色闪避:" + c.dodge;
    }
    return text;
}

// A given monster wins, then a non-empty nickname, then the text of the input field.
void DragUI::QueryMonster(const core::Monster* m, const std::string& nickname,
                          engine::Node* input) {
    // The panel opens before the search, so after a miss it stays open with its earlier text and a
    // tip.
    Show("DragPanel2/QueryDrop", true);
    Changed();
    // Declared outside the block because m points into it until the text is set at the end.
    std::optional<core::Monster> found;
    if (!m) {
        const data::LoadConfig* config = services::Services().catalogue().tables();
        std::string row;
        if (config && !nickname.empty()) {
            // The text is used as a row itself: what lies between its first two commas is the id,
            // and text without a comma finds nothing.
            row = nickname;
        } else if (config) {
            const auto* field = input ? input->GetComponent<engine::InputField>() : nullptr;
            const std::string wanted = field ? field->text() : std::string();
            // The table's own order is its first column, the row number.
            std::vector<std::pair<long, const std::string*>> rows;
            for (const auto& [id, raw] : config->monster)
                rows.push_back({std::strtol(raw.c_str(), nullptr, 10), &raw});
            // Sorted by the number strtol reads up to the first comma; equal numbers keep the
            // order in which the table was walked.
            std::stable_sort(rows.begin(), rows.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [index, raw] : rows) {
                // Matches anywhere in the raw row and not just in the name. Empty text is found in
                // any row, so an empty field picks the first one.
                if (raw->find(wanted) != std::string::npos) {
                    row = *raw;
                    break;
                }
            }
        }
        if (!row.empty()) {
            // For "7,m1,Wolf" the commas are at 1 and 4, so the id is the two characters from 2,
            // "m1". With a single comma the rest of the row is the id.
            const std::size_t a = row.find(',');
            const std::size_t b = a == std::string::npos ? std::string::npos : row.find(',', a + 1);
            if (a != std::string::npos)
                found =
                    config->GetMonster(row.substr(a + 1, b == std::string::npos ? b : b - a - 1));
        }
        if (!found) {
            Tip("没有这个怪物");
            return;
        }
        m = &*found;
    }
    SetText("DragPanel2/QueryDrop/Text", QueryText(*m));
}

}  // namespace ui
