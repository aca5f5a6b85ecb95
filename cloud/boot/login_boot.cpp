/*
 * Prepares the save file, puts the native bridge in place once, and hands the login hub its test
 * text and channel record. Configure stores the screen attributes that OnCreated passes on, so it
 * has to run first. ReadChannel turns the table text into a record without touching any shared
 * state. A missing or malformed table is logged and the hub is still set up, with a default
 * record. The two components at the end mark their object as kept, and one of them also takes
 * values from the screen file.
 */
#include "cloud/boot/login_boot.hpp"

#include <optional>
#include <vector>

#include "cloud/boot/game_config.hpp"
#include "cloud/boot/native_bridge.hpp"
#include "cloud/login/login_role.hpp"
#include "core/text/text.hpp"
#include "data/save/player_info.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/resources.hpp"
#include "engine/services/settings.hpp"
#include "engine/widgets.hpp"
#include "ui/screen_hub.hpp"

namespace cloud {

bool LoginBoot::Configure(const engine::Attributes& attributes, std::string* error) {
    for (const auto& [key, value] : attributes) {
        if (key == "testSTR") {
            testSTR = value;
        } else {
            if (error) *error = "SelectServer: unknown attribute \"" + key + "\"";
            return false;
        }
    }
    return true;
}

bool LoginBoot::ReadChannel(std::string_view table, std::string_view label, ui::ChannelRecord& out,
                            std::string* error) {
    // Returns false so that a failed check can report and leave in one statement; a null error
    // pointer drops the reason.
    auto fail = [&](const std::string& why) {
        if (error) *error = std::string(label) + ": " + why;
        return false;
    };
    // Element 0 is the selector, so the lines count from 1: "2#a#b" selects "b".
    const std::vector<std::string_view> elements = core::Split(table, '#');
    const std::string head(core::Trim(elements[0]));
    const std::optional<int> selected = core::ParseWhole<int>(head);
    if (!selected) return fail("element 0 \"" + head + "\" is not the index of the selected line");
    const int index = *selected;
    // A table with three elements accepts 0 to 2. Index 0 passes here but selects the selector
    // itself, whose single column then fails the column check.
    if (index < 0 || static_cast<std::size_t>(index) >= elements.size())
        return fail("element 0 selects line " + std::to_string(index) + ", but the table has " +
                    std::to_string(elements.size()) + " elements");
    const std::vector<std::string_view> columns =
        core::Split(elements[static_cast<std::size_t>(index)], ',');
    if (columns.size() < 7)
        return fail("line " + std::to_string(index) + " has " + std::to_string(columns.size()) +
                    " columns separated by \",\"; seven are needed");
    // The record is filled in a local first, so a failed read leaves the caller's record
    // unchanged.
    ui::ChannelRecord op;
    op.plat = std::string(core::Trim(columns[0]));
    // The prefix keeps its surrounding spaces, unlike the text columns that are trimmed.
    op.prefix = std::string(columns[1]);
    // Both flags need exactly "1"; they are not trimmed, so " 1" reads as false.
    op.addGroup = columns[2] == "1";
    op.addContackGM = columns[3] == "1";
    op.gmQQ = std::string(core::Trim(columns[4]));
    op.ggroup = std::string(core::Trim(columns[5]));
    op.url = std::string(core::Trim(columns[6]));
    out = std::move(op);
    return true;
}

void LoginBoot::OnCreated() {
    engine::Runtime& rt = runtime();
    ui::ScreenHub* hub = node()->GetComponentInParent<ui::ScreenHub>();
    if (hub) hub->testSTR = testSTR;

    // The save file belongs to this run's data folder and settings.
    data::PlayerInfo& save = services::Services().localSave();
    save.ConfigureApp(rt.services().dataFolder, rt.services().settings, rt.services().files);
    save.BeginStart();

    // The kept object outlives the login screen, so a later pass finds the bridge and must not
    // build a second one.
    if (!NativeBridge::Present()) {
        engine::Node* sdk = rt.CreateNode("sdk", rt.keptRoot());
        sdk->SetKept(true);
        sdk->AddComponent<NativeBridge>()->Init();
        sdk->AddComponent<LoginRole>();
    }

    const char* table = GameConfig::isIos() ? "T14" : "T2";
    ui::ChannelRecord op;
    std::string error;
    std::optional<std::string> text =
        rt.services().resources ? rt.services().resources->LoadText(table) : std::nullopt;
    if (!text) {
        engine::Log::Error(std::string("channel table \"") + table +
                           "\" not found; the channel buttons stay hidden");
    } else if (!ReadChannel(*text, table, op, &error)) {
        engine::Log::Error("channel table " + error + "; the channel buttons stay hidden");
    }
    // The check comes this late so that the save file and the bridge are ready even on a screen
    // without a hub.
    if (!hub) {
        engine::Log::Error("boot: no hub HelloBmob on \"" + node()->Path() + "\" or above it");
        return;
    }
    // The hub holds both testSTR and the channel record before either of its setup calls runs.
    hub->op = op;
    hub->OtherPlog2();
    hub->Init();

    // The account panels and the notice board of the login screen close with their
    // own button.
    for (const char* panel : {"ShowTip222", "Login", "Notice"}) {
        engine::Node* p = node()->Find(panel);
        engine::Node* close = p ? p->Find("Close") : nullptr;
        auto* button = close ? close->GetComponent<engine::Button>() : nullptr;
        if (!button) continue;
        // The listener holds a handle instead of the raw pointer, so a click after the panel is
        // gone finds null and does nothing.
        engine::NodeHandle handle(p);
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([handle] {
            if (engine::Node* n = handle.get()) {
                n->SetActive(false);
                n->runtime()->MarkChanged();
            }
        });
    }
}

void KeepAcrossScreens::OnCreated() { node()->SetKept(true); }

bool KeptScreenValues::Configure(const engine::Attributes& attributes, std::string* error) {
    // Values are stored as they are met, so a failure leaves the earlier ones set; a bad server
    // value leaves the old number in place.
    for (const auto& [key, value] : attributes) {
        if (key == "account") {
            account = value;
        } else if (key == "passwor") {
            passwor = value;
        } else if (key == "server") {
            const std::optional<int32_t> parsed = core::ParseWhole<int32_t>(value);
            if (!parsed) {
                if (error)
                    *error = "ReadOtherAccount: server \"" + value + "\" is not a whole number";
                return false;
            }
            server = *parsed;
        } else {
            if (error) *error = "ReadOtherAccount: unknown attribute \"" + key + "\"";
            return false;
        }
    }
    return true;
}

void KeptScreenValues::OnCreated() { node()->SetKept(true); }

}  // namespace cloud
