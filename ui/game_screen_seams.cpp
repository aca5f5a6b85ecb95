/*
 * Holds the replaceable hooks through which the game screen reaches other subsystems, and fills
 * each with a default. The hooks are static std::function objects, so a caller runs whatever was
 * assigned last, and calling an empty one would throw std::bad_function_call.
 * ResetGameScreenSeams() assigns every hook, and a static object at the end runs it once during
 * start-up. The login and music defaults look up LoginRole::instance at each call, so they follow
 * the service as it comes and goes without being assigned again.
 */
#include "ui/game_screen_seams.hpp"

#include <string_view>
#include <vector>

#include "cloud/login/login_role.hpp"
#include "data/codec/encryption_code.hpp"
#include "data/records/live_role.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/random.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"
#include "ui/ui_manager.hpp"

std::function<std::string(Player&, int32_t)> RoleRuleSeams::UpdateVIP;
std::function<std::string(const Player&)> RoleRuleSeams::GetVIP;
std::function<void(Player&)> RoleRuleSeams::ResetAct;
std::function<void(Player&, bool)> RoleRuleSeams::HeartInit;

std::function<std::string()> IdentitySeams::GetName;
std::function<bool(Player&, const Item*, bool)> IdentitySeams::ChangeIcon;
std::function<void(Player&)> IdentitySeams::getDATA;
std::function<int32_t()> IdentitySeams::lo;
std::function<void(bool)> IdentitySeams::MuteMusic;
std::function<void(const std::string&)> IdentitySeams::PlayMusicByName;
std::function<void(int32_t, bool)> IdentitySeams::GetTime;

std::function<void(engine::Node&)> PanelSeams::KnapsackRegister;
std::function<void(engine::Node&)> PanelSeams::ShopRegister;
std::function<void()> PanelSeams::PlayerRegister;
std::function<void(engine::Node&)> PanelSeams::StartBattleRegister;
std::function<void(engine::Node&)> PanelSeams::OtherRegister;
std::function<void(engine::Node&)> PanelSeams::MeridiansInit;
std::function<void()> PanelSeams::ActivitysInit;
std::function<void(bool)> PanelSeams::ActivitysGS;
std::function<void()> PanelSeams::DecryptTimer;
std::function<void(Player&)> PanelSeams::PetAssign;
std::function<void()> PanelSeams::SettingInit;
std::function<void()> PanelSeams::CClose;
std::function<void()> PanelSeams::OpenRank;
std::function<void(bool, int32_t, int32_t)> PanelSeams::OpenKnapsack;
std::function<void(int32_t, int32_t, int32_t, int32_t)> PanelSeams::OpenShop;
std::function<void(const std::string&)> PanelSeams::PlayerSelectNode;
std::function<void(int32_t)> PanelSeams::ShowVIP;
std::function<void(const std::string&, int32_t)> PanelSeams::StrategyShowContent;
std::function<void()> PanelSeams::GangIsJoin;
std::function<bool()> PanelSeams::hangup;
std::function<void(const std::string&)> PanelSeams::PartnerOpen;
std::function<float()> PanelSeams::PartnerLevel;
std::function<void()> PanelSeams::PartnerCompensation;
std::function<void(const std::string&)> PanelSeams::PartnerTip;
std::function<std::optional<int32_t>(const std::string&)> PanelSeams::GangContribution;

namespace {

// Keeps empty pieces: "a^^b" gives "a", "" and "b", and a trailing separator adds an empty last
// piece. Text without a separator comes back as one piece, so the result has at least one entry
// even for empty text. The pieces are copies and may outlive the text.
std::vector<std::string> SplitAt(std::string_view text, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(sep, start);
        out.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

// Null without a UIManager, so a hook called before the interface exists skips its drawing and
// still does the rest.
engine::Node* CanvasNode(std::string_view path) {
    UIManager* ui = UIManager::instance;
    return ui ? ui->FindNode(path) : nullptr;
}

void MarkChanged() {
    if (engine::Runtime* rt = engine::Runtime::Current()) rt->MarkChanged();
}

}  // namespace

// Overwrites whatever is installed, so a subsystem that has put its own function in place must do
// so again after this call.
void ResetGameScreenSeams() {
    RoleRuleSeams::UpdateVIP = [](Player&, int32_t) { return std::string(); };
    RoleRuleSeams::GetVIP = [](const Player&) { return std::string(); };
    RoleRuleSeams::ResetAct = [](Player&) {};
    RoleRuleSeams::HeartInit = [](Player&, bool) {};

    IdentitySeams::GetName = []() -> std::string {
        engine::Runtime* rt = engine::Runtime::Current();
        // Both services are checked before the list is loaded; each failure along this path gives
        // an empty name instead of an error.
        if (!rt || !rt->services().resources || !rt->services().random) return {};
        auto packed = rt->services().resources->LoadText("Config/Names");
        if (!packed) return {};
        auto text = EncryptionCode::TryDecompressString(*packed);
        if (!text.ok) return {};
        std::vector<std::string> names = SplitAt(text.value, '^');
        if (names.empty()) return {};
        const int pick = rt->services().random->Range(0, static_cast<int>(names.size()));
        return TrimWhite(names[static_cast<std::size_t>(pick)]);
    };
    IdentitySeams::ChangeIcon = [](Player& p, const Item* item, bool changeIcon) {
        int32_t number = p.sex ? 100 : 200;
        if (item) {
            number = item->smalltype;
            // Numbers from 200 up go with sex false, lower ones with sex true. For a role with sex
            // true, 205 gives true != false and is refused, while 105 gives false != false and
            // passes. The refusal comes before any write, so role and picture stay as they were.
            if ((number >= 200) != !p.sex) return false;
        }
        // changeIcon decides only whether the number is stored; the picture is updated either way,
        // and the result is true even when there is no icon node to draw on.
        if (changeIcon) p.iconpath = number;
        if (engine::Node* icon = CanvasNode("Top/Icon")) {
            if (auto* image = icon->GetComponent<engine::Image>())
                image->sprite = std::string(number >= 200 ? "icon/Girl/" : "icon/Boy/") + std::to_string(number);
            MarkChanged();
        }
        return true;
    };
    // The cloud service, where it runs (the login screen made it); neutral otherwise.
    IdentitySeams::getDATA = [](Player& p) {
        if (LoginRole::instance) LoginRole::instance->getDATA(p);
    };
    IdentitySeams::lo = [] { return LoginRole::instance ? LoginRole::instance->lo : int32_t{30}; };
    IdentitySeams::MuteMusic = [](bool change) {
        if (LoginRole::instance) {
            LoginRole::instance->MuteMusic(change);
            return;
        }
        Player* p = LiveRole::Find();
        if (!p) return;
        // A true value means muted. With false stored, change = true flips it to true, mutes the
        // music, shows the Stop node and saves; change = false just applies the stored value
        // again. The flip comes first because the steps below read the new value.
        if (change) p->log.music = !p->log.music;
        engine::Runtime* rt = engine::Runtime::Current();
        if (rt && rt->services().music) rt->services().music->SetMuted(p->log.music);
        if (engine::Node* stop = CanvasNode("MuteBG/Stop")) stop->SetActive(p->log.music);
        MarkChanged();
        if (change && UIManager::instance) UIManager::instance->SaveGame(false);
    };
    IdentitySeams::PlayMusicByName = [](const std::string& name) {
        if (LoginRole::instance) LoginRole::instance->PlayMusicByName(name);
    };
    IdentitySeams::GetTime = [](int32_t time, bool save) {
        if (LoginRole::instance) LoginRole::instance->GetTime(time, save);
    };

    PanelSeams::KnapsackRegister = [](engine::Node&) {};
    PanelSeams::ShopRegister = [](engine::Node&) {};
    PanelSeams::PlayerRegister = [] {};
    PanelSeams::StartBattleRegister = [](engine::Node&) {};
    PanelSeams::OtherRegister = [](engine::Node&) {};
    PanelSeams::MeridiansInit = [](engine::Node&) {};
    PanelSeams::ActivitysInit = [] {};
    PanelSeams::ActivitysGS = [](bool) {};
    PanelSeams::DecryptTimer = [] {};
    PanelSeams::PetAssign = [](Player&) {};
    PanelSeams::SettingInit = [] {};
    PanelSeams::CClose = [] {};
    PanelSeams::OpenRank = [] {};
    PanelSeams::OpenKnapsack = [](bool, int32_t, int32_t) {};
    PanelSeams::OpenShop = [](int32_t, int32_t, int32_t, int32_t) {};
    PanelSeams::PlayerSelectNode = [](const std::string&) {};
    PanelSeams::ShowVIP = [](int32_t) {};
    PanelSeams::StrategyShowContent = [](const std::string&, int32_t) {};
    PanelSeams::GangIsJoin = [] {};
    PanelSeams::hangup = [] { return false; };
    PanelSeams::PartnerOpen = [](const std::string&) {};
    PanelSeams::PartnerLevel = [] { return 0.0f; };
    PanelSeams::PartnerCompensation = [] {};
    PanelSeams::PartnerTip = [](const std::string&) {};
    PanelSeams::GangContribution = [](const std::string&) -> std::optional<int32_t> { return std::nullopt; };
}

namespace {
// Must stay below the hook definitions: C++ initialises such objects of one source file in order
// of definition, so the hooks are built before they are assigned. Static initialisers in other
// source files cannot count on the defaults, as the order between files is not fixed.
struct Defaults {
    Defaults() { ResetGameScreenSeams(); }
} g_defaults;
}  // namespace
