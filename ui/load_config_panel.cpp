/*
 * Takes a new player from the naming form to the playing screen, and loads the game's tables on
 * first request. NewGame takes the canvas into tran, shows the form and binds its buttons. Each
 * press of the enter button runs Register: a refused name leaves the form open, while an accepted
 * one goes to the live role and control runs straight on through EnterGame3 and WaitMBU, ending in
 * a save. The panel keeps no copy of the name or sex; Register reads them from the form's widgets
 * at the press.
 */
#include "ui/load_config_panel.hpp"

#include "core/codec/encryption_code.hpp"
#include "core/records/equipment.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/rich_text.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/resources.hpp"
#include "items/equipment_make.hpp"
#include "items/unique_gear.hpp"
#include "data/services/game_services.hpp"
#include "ui/screen_hub.hpp"
#include "ui/ui_manager.hpp"

namespace ui {

namespace {

constexpr const char* kEnter = "StartGame/Enter";
// The toggle sits under the enter button and vanishes with it; Register reads it before hiding the
// button.
constexpr const char* kSex = "StartGame/Enter/SEX";
constexpr const char* kNamePanel = "StartGame/SureNickname";
constexpr const char* kNameInput = "StartGame/SureNickname/InputFieldName";
constexpr const char* kRandomName = "StartGame/SureNickname/RandomSelectName";

void Show(engine::Node* node, bool on) {
    if (node) node->SetActive(on);
}

engine::Button* ButtonOf(engine::Node* node) {
    return node ? node->GetComponent<engine::Button>() : nullptr;
}

void MarkChanged() {
    if (engine::Runtime* rt = engine::Runtime::Current()) rt->MarkChanged();
}

}  // namespace

// The loader is given a reader, not the resources themselves, so the runtime is looked up at each
// read and need not exist when the panel is built. Without a runtime or resources the path reads
// as nullopt.
LoadConfigPanel::LoadConfigPanel()
    : config_(std::make_unique<data::LoadConfig>(
          [](std::string_view path) -> std::optional<std::string> {
              engine::Runtime* rt = engine::Runtime::Current();
              if (!rt || !rt->services().resources) return std::nullopt;
              return rt->services().resources->LoadText(path);
          })) {}

LoadConfigPanel::~LoadConfigPanel() = default;

// The outcome is kept whether it is good or bad, so a failed load is not tried again by this
// panel. The reference points into tablesLoaded_ and lasts no longer than the panel.
const data::ConfigResult& LoadConfigPanel::LoadTables() {
    if (!tablesLoaded_) tablesLoaded_ = config_->Init();
    return *tablesLoaded_;
}

// Looks under tran first and falls back to the interface manager, so paths still resolve while
// tran is empty, as before NewGame. Callers must expect null.
engine::Node* LoadConfigPanel::Find(std::string_view path) const {
    if (engine::Node* t = tran.get()) {
        if (engine::Node* found = t->Find(path)) return found;
    }
    UIManager* ui = services::Services().Live<UIManager>();
    return ui ? ui->FindNode(path) : nullptr;
}

// Decodes the UTF-8 by hand, one character a turn, and stops at the first that is not a space. An
// empty name never enters the loop and counts as white space.
bool LoadConfigPanel::IsAllWhiteSpace(std::string_view name) {
    std::size_t i = 0;
    while (i < name.size()) {
        const unsigned char lead = static_cast<unsigned char>(name[i]);
        const std::size_t size = lead < 0x80    ? 1
                                 : lead >= 0xF0 ? 4
                                 : lead >= 0xE0 ? 3
                                 : lead >= 0xC0 ? 2
                                                : 1;
        if (i + size > name.size()) return false;  // a cut-off sequence is not a space
        // The shift leaves only the lead byte's payload bits. For E3 80 80, size is 3 and the mask
        // 0x0F, giving 3; two rounds of six bits then make 0x3000, the ideographic space.
        char32_t c = size == 1 ? lead : lead & (0x7F >> size);
        for (std::size_t k = 1; k < size; ++k)
            c = (c << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
        i += size;
        // The space characters of the character database, the ideographic space of
        // Chinese input among them.
        const bool space = c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 ||
                           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
                           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
        if (!space) return false;
    }
    return true;
}

bool LoadConfigPanel::NameLengthOk(std::string_view name) {
    const std::size_t n = engine::Utf8Length(name);
    // A name of spaces alone would show as no name at all.
    return n >= 1 && n <= 7 && !IsAllWhiteSpace(name);
}

bool LoadConfigPanel::HasMarkup(std::string_view name) {
    return name.find('<') != std::string_view::npos || name.find('>') != std::string_view::npos;
}

// On success `error` is left untouched, so the caller must pass it in empty to tell the outcomes
// apart, as Register does.
std::vector<std::string> LoadConfigPanel::BannedWords(std::string* error) {
    std::vector<std::string> words;
    engine::Runtime* rt = engine::Runtime::Current();
    auto packed = rt && rt->services().resources
                      ? rt->services().resources->LoadText("Config/Names2")
                      : std::nullopt;
    if (!packed) {
        if (error) *error = "Config/Names2: missing";
        return words;
    }
    auto text = core::EncryptionCode::TryDecompressString(*packed);
    if (!text.ok) {
        if (error) *error = "Config/Names2: " + text.error;
        return words;
    }
    std::string_view all = text.value;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = all.find('+', start);
        std::string_view word =
            all.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        // An empty word would match every name.
        if (!word.empty()) words.emplace_back(word);
        // Tested after the word is added, so the text behind the last "+" is kept too: "a++b"
        // gives "a" and "b".
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return words;
}

// Returns the first match in the order of the list, not of the name. The comparison is of exact
// bytes, so letter case counts.
std::string LoadConfigPanel::FindBannedWord(std::string_view name,
                                            const std::vector<std::string>& words) {
    for (const std::string& w : words) {
        if (!w.empty() && name.find(w) != std::string_view::npos) return w;
    }
    return {};
}

void LoadConfigPanel::NewGame() {
    core::Player& role = core::LiveRole::Get();
    items::BaseEquipmentInit(role, true);

    UIManager* ui = services::Services().Live<UIManager>();
    // Must come before the first Find below, which searches under this canvas.
    tran = ui ? ui->tran : engine::NodeHandle();
    for (const char* panel : {"Role", "Fight", "Article", "Shop", "Other"})
        Show(Find(panel), false);
    Show(Find("StartGame"), true);
    Show(Find(kEnter), true);
    if (engine::Node* names = Find(kNamePanel)) {
        names->SetActive(true);
        names->localPosition = {37, -383, 0};
    }

    engine::Node* input = Find(kNameInput);
    auto* field = input ? input->GetComponent<engine::InputField>() : nullptr;
    if (field) field->SetText(services::Services().identity().GetName());

    engine::Node* random = Find(kRandomName);
    Show(random, true);
    if (engine::Button* b = ButtonOf(random)) {
        // NewGame may run again on the same nodes; without this, one press would run the old
        // listeners as well.
        b->onClick.RemoveAllListeners();
        // The listener outlives this call, so it holds a handle and resolves it at each press
        // instead of keeping a raw pointer.
        const engine::NodeHandle inputHandle(input);
        b->onClick.AddListener([inputHandle] {
            engine::Node* n = inputHandle.get();
            if (auto* f = n ? n->GetComponent<engine::InputField>() : nullptr)
                f->SetText(services::Services().identity().GetName());
            MarkChanged();
        });
    }

    engine::Node* enter = Find(kEnter);
    StartCoroutine(WaitRegister(enter));
    if (engine::Button* b = ButtonOf(enter)) {
        b->onClick.RemoveAllListeners();
        const engine::NodeHandle randomHandle(random);
        b->onClick.AddListener([this, randomHandle] {
            Show(randomHandle.get(), false);
            Register();
        });
    }
    MarkChanged();
}

// Tests run from length to banned words and markup, and a refusal returns before the nickname is
// written or the form closed. The sex is written ahead of the tests, and again at each press.
void LoadConfigPanel::Register() {
    core::Player& role = core::LiveRole::Get();
    engine::Node* sexNode = Find(kSex);
    if (auto* toggle = sexNode ? sexNode->GetComponent<engine::Toggle>() : nullptr)
        role.sex = toggle->isOn();

    engine::Node* input = Find(kNameInput);
    auto* field = input ? input->GetComponent<engine::InputField>() : nullptr;
    // A missing input field gives an empty name, which the length rule refuses.
    const std::string name = field ? field->text() : std::string();
    ScreenHub* hub = services::Services().Live<ScreenHub>();
    if (!NameLengthOk(name)) {
        if (hub) hub->ShowRollTip("昵称长度最少一个字符最多七个");
        return;
    }
    // The list is read afresh for every try.
    std::string error;
    // A list that cannot be read does not hold the player up: the failure is logged and the name
    // faces only the length and markup tests.
    const std::vector<std::string> banned = BannedWords(&error);
    if (!error.empty())
        engine::Log::Error("banned-word list not read, names are not checked: " + error);
    if (HasMarkup(name) || !FindBannedWord(name, banned).empty()) {
        if (hub) hub->ShowTip("包含敏感词汇，请重新输入");
        return;
    }

    if (engine::Node* names = Find(kNamePanel)) names->localPosition = {0, -383, 0};
    // The name has to be on the role before EnterGame3, since the save is made within that call.
    role.nickName = name;
    Show(Find(kEnter), false);
    Show(Find(kNamePanel), false);
    services::Services().identity().ChangeIcon(role, nullptr, true);
    EnterGame3();
}

void LoadConfigPanel::EnterGame3() {
    Show(Find("StartGame"), false);
    if (UIManager* ui = services::Services().Live<UIManager>()) ui->ShowBlackBG(false);
    Show(Find("Role"), true);
    MarkChanged();
    // A plain call, so the screen is built and the save made before the button press returns.
    WaitMBU();
}

// Order matters: the screen is entered before the bag is asked for its list, and the save comes
// last. A missing bag or sword is logged and the save still goes ahead.
void LoadConfigPanel::WaitMBU() {
    UIManager* ui = services::Services().Live<UIManager>();
    if (!ui) return;
    ui->Enter();

    services::Bag& bag = services::Services().bag();
    if (std::vector<core::Equipment>* pieces = bag.equipmentList()) {
        core::Equipment sword;
        // The local piece is not read afterwards; the sword put on is whatever then stands first
        // in the bag's list.
        items::Customized(sword, 2, 260, -1, 0);
        if (!pieces->empty()) {
            // A copy, so the piece stays valid should wearing it change the list.
            core::Equipment first = pieces->front();
            bag.UseEquipment(first, true, true);
        } else {
            engine::Log::Error("new character: the starter sword did not reach the bag");
        }
    } else {
        engine::Log::Error("new character: no bag on the game screen, no starter sword");
    }

    // The offline reward may have put another role in place.
    services::Services().cloud().getDATA(core::LiveRole::Get());
    // Saved last so that the worn sword and the outcome of getDATA are included.
    ui->SaveGame(false);
}

// The handle is taken by value because the coroutine outlives its caller's arguments, and it is
// resolved again after the wait, when the button may be gone.
engine::Task LoadConfigPanel::WaitRegister(engine::NodeHandle button) {
    if (engine::Button* b = ButtonOf(button.get())) b->interactable = false;
    co_await engine::WaitSeconds{1.5};
    if (engine::Button* b = ButtonOf(button.get())) b->interactable = true;
    MarkChanged();
}

}  // namespace ui
