/*
 * Changes who the player's character is: nickname, sex, portrait, head frame and sect. The methods
 * work on the live role and find their widgets by path, so the dialogs depend on the node names in
 * the screen files. Choosing a sect runs from ChangeArt through SelectArt, which only previews, to
 * Join, which changes the role. A confirmed change of name, sex or sect refreshes the top bar and
 * then saves the game. The service at the end calls all this through short-lived CharacterIdentity
 * objects, so button handlers capture plain values and never the object itself.
 */
#include "cloud/identity/character_identity.hpp"

#include "cloud/identity/icon_list.hpp"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "core/codec/encryption_code.hpp"
#include "data/progression/attribute_tables.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/text/text.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/random.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"
#include "ui/load_config_panel.hpp"
#include "ui/ui_manager.hpp"

namespace cloud {

namespace {

services::Hub& Hub() { return services::Services().hub(); }

engine::Node* FindNode(std::string_view path) {
    return services::Services().screen().FindNode(path);
}

// A null node is ignored here and in the two setters below, so a lookup result can be passed
// straight in and a missing widget just stays unchanged.
void SetActive(engine::Node* node, bool active) {
    if (node) node->SetActive(active);
}

// Replaces the button's handlers by `handler`; false when the node has no button.
bool Bind(engine::Node* node, std::function<void()> handler) {
    auto* button = node ? node->GetComponent<engine::Button>() : nullptr;
    if (!button) {
        engine::Log::Warn("identity: no button to bind");
        return false;
    }
    // The dialogs bind their buttons again on each opening; without this, one click would run the
    // handler once per opening.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(handler));
    return true;
}

void SetLabel(engine::Node* node, const std::string& text) {
    if (node) ui::UIManager::UseText(node, text);
}

void SetSprite(engine::Node* node, const std::string& sprite) {
    auto* image = node ? node->GetComponent<engine::Image>() : nullptr;
    if (image) image->sprite = sprite;
}

void Changed() {
    if (engine::Runtime* rt = engine::Runtime::Current()) rt->MarkChanged();
}

const engine::Resources* Resources() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt ? rt->services().resources : nullptr;
}

// A packaged list, decompressed; none when it is missing or damaged (said in the log).
std::optional<std::string> PackedList(std::string_view path) {
    // With no runtime or no resource service the list counts as missing, the same as an absent
    // file.
    const engine::Resources* res = Resources();
    std::optional<std::string> packed = res ? res->LoadText(path) : std::nullopt;
    if (!packed) {
        engine::Log::Error(std::string(path) + ": missing");
        return std::nullopt;
    }
    auto text = core::EncryptionCode::TryDecompressString(*packed);
    if (!text.ok) {
        engine::Log::Error(std::string(path) + ": " + text.error);
        return std::nullopt;
    }
    return text.value;
}

std::string PortraitSprite(bool male, int32_t id) {
    return std::string(male ? "icon/Boy/" : "icon/Girl/") + std::to_string(id);
}

struct SectButton {
    core::Art art;
    const char* name;
};

// The row order is the index that SelectArt and Join pass around, and index + 1 is the element
// given to ConvertedGemId. Moving a row would therefore change both the sect behind a button and
// the gems it converts to.
constexpr SectButton kSectButtons[] = {
    {core::Art::ShaoLin, "Gold"},  {core::Art::XingXiu, "Wood"}, {core::Art::TianShan, "Water"},
    {core::Art::MingJiao, "Fire"}, {core::Art::MuRong, "Soil"},  {core::Art::GaiBang, "All"},
};

// The skill flags a first choice gives the nine manuals (skill1 to skill4 of each).
constexpr bool kFirstSkills[9][4] = {
    {1, 1, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 0, 0, 0},
    {1, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 1, 1}, {0, 0, 0, 0},
};

// Writes all 36 flags, so a skill already in use is switched off where the table has 0. For heart1
// the row 1, 1, 0, 1 leaves only skill3 off.
void ApplyFirstSkills(core::Player& p) {
    core::Heart* hearts[] = {&p.heart1, &p.heart2, &p.heart3, &p.heart4, &p.heart5,
                             &p.heart6, &p.heart7, &p.heart8, &p.heart9};
    for (int h = 0; h < 9; ++h) {
        core::Skill* skills[] = {&hearts[h]->skill1, &hearts[h]->skill2, &hearts[h]->skill3,
                                 &hearts[h]->skill4};
        for (int s = 0; s < 4; ++s) skills[s]->use = kFirstSkills[h][s];
    }
}

}  // namespace

// --- Names ---------------------------------------------------------------------------

std::size_t CharacterIdentity::Utf16Length(std::string_view text) {
    // Counts lead bytes instead of decoding. "更名" is six bytes, four of them continuation bytes,
    // which gives 2; a four-byte emoji gives 2 on its own.
    std::size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte
        units += c >= 0xF0 ? 2 : 1;        // beyond the basic plane: a surrogate pair
    }
    return units;
}

// An empty result stands for a missing or damaged list. The list is unpacked again on each call.
std::string CharacterIdentity::NewMethod() {
    return PackedList("Config/Names").value_or(std::string());
}

std::string CharacterIdentity::GetName() {
    const std::string all = NewMethod();
    if (all.empty()) return {};
    const std::vector<std::string_view> names = core::Split(all, '^');
    engine::Runtime* rt = engine::Runtime::Current();
    int pick = 0;
    // Without a random service the first name is taken.
    if (rt && rt->services().random)
        pick = rt->services().random->Range(0, static_cast<int>(names.size()));
    // The clamp keeps the index inside the list whatever Range returns: with three names, 3 would
    // become 2.
    pick = std::clamp(pick, 0, static_cast<int>(names.size()) - 1);
    return ui::TrimWhite(names[static_cast<std::size_t>(pick)]);
}

// This is a substring search over the whole list, not a comparison of entries: with "ABC^DEF",
// "BC" is found too. An empty nick is found even when the list is empty.
bool CharacterIdentity::ContainDefaultName(std::string_view nick) {
    return NewMethod().find(nick) != std::string::npos;
}

// Sets the title, input, labels and handlers on each opening, so nothing relies on what the dialog
// last showed. The field starts with a random name that can be confirmed as it is.
void CharacterIdentity::ChangenickName() {
    engine::Node* dialog = FindNode("TopPanel/BGClick");
    if (!dialog) {
        engine::Log::Error("the rename dialog TopPanel/BGClick is missing");
        return;
    }
    SetActive(dialog, true);
    SetLabel(FindNode("TopPanel/BGClick/Title"), "更名换姓");
    engine::Node* input = FindNode("TopPanel/BGClick/InputField");
    SetActive(input, true);
    if (auto* field = input ? input->GetComponent<engine::InputField>() : nullptr) {
        field->SetText(GetName());
        field->placeholder = "请输入新的昵称";
    }
    SetActive(FindNode("TopPanel/BGClick/Rand"), true);
    // The handler looks the field up again at the click and captures nothing, because the object
    // that opened the dialog may be gone by then.
    Bind(FindNode("TopPanel/BGClick/Rand"), [] {
        engine::Node* in = FindNode("TopPanel/BGClick/InputField");
        if (auto* field = in ? in->GetComponent<engine::InputField>() : nullptr)
            field->SetText(CharacterIdentity().GetName());
        Changed();
    });
    SetLabel(FindNode("TopPanel/BGClick/Sure"), "确认修改");
    Bind(FindNode("TopPanel/BGClick/Sure"), [] {
        engine::Node* in = FindNode("TopPanel/BGClick/InputField");
        auto* field = in ? in->GetComponent<engine::InputField>() : nullptr;
        // A missing field is passed on as empty text, which ConfirmName turns down for its length.
        CharacterIdentity().ConfirmName(field ? field->text() : std::string());
        Changed();
    });
    Changed();
}

// Makes all its checks before changing anything. A rejected name leaves the role as it was and the
// dialog open for another try.
bool CharacterIdentity::ConfirmName(const std::string& text) {
    const std::size_t length = Utf16Length(text);
    // The limit is in UTF-16 units, so seven Chinese characters fit, but four emoji count as 8 and
    // are refused.
    if (length < 1 || length > 7) {
        Hub().ShowRollTip("昵称长度最少一个字符最多七个");
        return false;
    }
    // A tag in a name would restyle every screen that shows it, other players' too.
    std::string error;
    const std::vector<std::string> banned = ui::LoadConfigPanel::BannedWords(&error);
    // A word list that cannot be read does not block renaming; the markup check below still
    // applies.
    if (!error.empty())
        engine::Log::Error("banned-word list not read, names are not checked: " + error);
    if (ui::LoadConfigPanel::HasMarkup(text) ||
        !ui::LoadConfigPanel::FindBannedWord(text, banned).empty()) {
        Hub().ShowTip("包含敏感词汇，请重新输入");
        return false;
    }
    core::Player& p = core::LiveRole::Get();
    p.nickName = text;
    // Each accepted name is appended with "^" after it, so renaming to A and then B adds "A^B^".
    p.mo.nickList += text + "^";
    SetActive(FindNode("TopPanel/BGClick"), false);
    SetActive(FindNode("TopPanel/BGClick/Rand"), false);
    Hub().ShowRollTip("修改成功");
    services::Services().screen().UpdateTopUI(false, false);
    services::Services().saves().SaveGame(false);
    return true;
}

// --- Sex, portrait, head frame -----------------------------------------------------------

void CharacterIdentity::ChangeSex() {
    core::Player& p = core::LiveRole::Get();
    // True is male. The portrait has to follow at once, since the old one belongs to the other
    // sex; the null item below asks for the default portrait.
    p.sex = !p.sex;
    Hub().ShowTip("更换性别成功");
    ChangeIcon(nullptr, true, "", nullptr);
    services::Services().screen().UpdateTopUI(false, false);
    services::Services().saves().SaveGame(false);
}

// A null item means the default portrait of the role's sex, and a null p means the live role. With
// changeIcon false the role's iconpath stays as it is, and the sprite is only drawn at path, if
// one is given.
bool CharacterIdentity::ChangeIcon(const core::Item* item, bool changeIcon, std::string_view path,
                                   core::Player* p) {
    core::Player* role = p ? p : core::LiveRole::Find();
    if (!role) return false;
    const bool female = !role->sex;
    int32_t id = female ? 200 : 100;
    if (item) {
        id = item->smalltype;
        // Ids below 200 are male portraits, and ids from 200 up are female. A male role offered
        // 205 is refused, and so is a female role offered 150.
        if ((female && id < 200) || (!female && id >= 200)) {
            Hub().ShowRollTip("无法使用异性头像。。。");
            return false;
        }
    }
    const std::string sprite = PortraitSprite(!female, id);
    // This comes before the role is written, so a portrait whose sprite is not found is never
    // stored. Without a resource service the check is skipped.
    if (const engine::Resources* res = Resources(); res && !res->SpriteExists(sprite)) {
        engine::Log::Warn("no portrait sprite " + sprite + ": the portrait stays");
        return false;
    }
    if (changeIcon) {
        role->iconpath = id;
        SetSprite(FindNode("Top/Icon"), sprite);
        // The partner mode's top bar shows the same portrait.
        SetSprite(FindNode("Partner/TopUI/Icon"), sprite);
    } else if (!path.empty()) {
        SetSprite(FindNode(path), sprite);
    }
    // The frame is redrawn from the live role, even when p is a different one.
    ChangeIconSide();
    Changed();
    return true;
}

void CharacterIdentity::ChangeIconSide() {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    engine::Node* first = FindNode("Top/iconSide");
    engine::Node* second = FindNode("Top/iconSide2");
    // Two nodes share the job of showing the frame: 800299 goes to iconSide, 800300 to iconSide2.
    // The other node is hidden so that two frames never show together.
    const bool high = p->iconside > 800299;
    engine::Node* slot = high ? second : first;
    SetActive(high ? first : second, false);
    // Zero means no frame. It falls to the first node, and the second was hidden just above, so
    // both end up hidden.
    if (p->iconside == 0) {
        SetActive(slot, false);
        return;
    }
    SetActive(slot, true);
    SetSprite(slot, "icon/Head Frames/" + std::to_string(p->iconside));
}

// --- Sect ------------------------------------------------------------------------------

core::Art CharacterIdentity::SectOf(int32_t index) {
    // Index 5 and anything out of range give GaiBang, so a bad index never reads past the table.
    return index >= 0 && index <= 4 ? kSectButtons[index].art : core::Art::GaiBang;
}

std::string CharacterIdentity::Description(core::Art art) {
    switch (art) {
        case core::Art::ShaoLin:
            return "主属性-金\n命中、暴击成长较高\n「少林」";
        case core::Art::XingXiu:
            return "主属性-木\n攻击、防御、生命成长较高\n「星宿」";
        case core::Art::TianShan:
            return "主属性-水\n攻击、暴击成长较高\n「天山」";
        case core::Art::MingJiao:
            return "主属性-火\n防御、生命成长较高\n「明教」";
        case core::Art::MuRong:
            return "主属性-土\n命中、闪避、暴击成长较高\n「慕容」";
        default:
            return "主属性-金木水火土\n各项成长都一般\n「丐帮」";
    }
}

// The value prop passes unchanged through the handlers to Join: 0 is a first choice, 2 a change
// that also converts gems, and other values a plain change. Selecting index 0 at the start gives
// the Sure button a working handler before any sect is clicked.
void CharacterIdentity::ChangeArt(int32_t prop) {
    SetActive(FindNode("SelectArt"), true);
    SelectArt(0, prop);
    Bind(FindNode("SelectArt/SelectArt/Gold"), [prop] { CharacterIdentity().SelectArt(0, prop); });
    Bind(FindNode("SelectArt/SelectArt/Wood"), [prop] { CharacterIdentity().SelectArt(1, prop); });
    Bind(FindNode("SelectArt/SelectArt/Water"), [prop] { CharacterIdentity().SelectArt(2, prop); });
    Bind(FindNode("SelectArt/SelectArt/Fire"), [prop] { CharacterIdentity().SelectArt(3, prop); });
    Bind(FindNode("SelectArt/SelectArt/Soil"), [prop] { CharacterIdentity().SelectArt(4, prop); });
    Bind(FindNode("SelectArt/SelectArt/All"), [prop] { CharacterIdentity().SelectArt(5, prop); });
    Changed();
}

void CharacterIdentity::SelectArt(int32_t index, int32_t prop) {
    const core::Art art = SectOf(index);
    // The first choice's skill pattern waits for the join: a preview that is closed
    // leaves the role as it was.
    data::progression::SectRow row;
    std::string error;
    if (data::progression::ReadSectRow(static_cast<int32_t>(art), row, error)) {
        // Each growth value is divided by the amount that fills its bar: an attack of 15 gives
        // 0.5, and 45 is cut to 1. The order must match the numbered bars, which count from 1.
        const float fills[7] = {row.attack / 30.0f,        row.defence / 17.0f, row.hp / 80.0f,
                                row.hitRate / 17.0f,       row.dodge / 6.0f,    row.crit / 0.1f,
                                row.critRisistance / 0.08f};
        for (int k = 0; k < 7; ++k) {
            engine::Node* bar =
                FindNode("SelectArt/GameObject/MapProgress (" + std::to_string(k + 1) + ")/Image");
            if (auto* image = bar ? bar->GetComponent<engine::Image>() : nullptr)
                image->fillAmount = std::clamp(fills[k], 0.0f, 1.0f);
        }
    } else {
        // The bars keep their last fill in this case, but the description and the Sure button
        // still follow the selection.
        engine::Log::Error("sect growth not shown: " + error);
    }
    SetLabel(FindNode("SelectArt/SureJoin/Tip&Introduce"),
             Description(art) + "\n\n<color=red>你确定要加入么</color>");
    // Each selection replaces the handler, so Sure joins the sect shown last.
    Bind(FindNode("SelectArt/SureJoin/Sure"),
         [art, index, prop] { CharacterIdentity().Join(art, index, prop); });
    Changed();
}

std::string CharacterIdentity::ConvertedGemId(const std::string& id, int32_t element) {
    // Requiring seven digits keeps the number small enough for long and makes the two digits
    // replaced below certain to exist.
    if (id.size() != 7 ||
        !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    const long value = std::strtol(id.c_str(), nullptr, 10);
    int base = 0;
    if (value >= 9008001 && value <= 9012014) {
        base = 7;
    } else if (value >= 9018001 && value <= 9022014) {
        base = 17;
    } else {
        return {};
    }
    // The third and fourth digits carry the kind, and the element moves it within its group: 08 to
    // 12 or 18 to 22. "9008001" with element 3 gives 7 + 3 = 10, so "9010001"; "9019005" with
    // element 5 gives 22, so "9022005".
    const int kind = base + element;
    std::string out = id;
    out[2] = static_cast<char>('0' + kind / 10);
    out[3] = static_cast<char>('0' + kind % 10);
    return out;
}

// Applies the chosen sect to the live role. The art is set before InitArt, and the screen refresh
// and the save come last, so they take in the skills, gems and equipment changed on the way.
void CharacterIdentity::Join(core::Art art, int32_t index, int32_t prop) {
    core::Player& p = core::LiveRole::Get();
    p.art = art;
    p.InitArt();
    SetActive(FindNode("SelectArt"), false);
    p.CalculateBaseAttribute();
    if (prop == 0) {
        ApplyFirstSkills(p);
        Hub().ShowTip("恭喜你加入 " + p.artstr);
    } else {
        Hub().ShowTip("更换门派成功，当前门派为:" + p.artstr);
        // Index 5 has no single element to convert to, so its gems stay as they are.
        if (prop == 2 && index >= 0 && index <= 4) {
            services::Catalogue& catalogue = services::Services().catalogue();
            for (int slot = 0; slot < 12; ++slot) {
                std::vector<core::Item>* holes = p.holelist(slot);
                if (!holes) continue;
                // At most the first four sockets of a slot are converted.
                for (std::size_t h = 0; h < holes->size() && h < 4; ++h) {
                    core::Item& gem = (*holes)[h];
                    const std::string to = ConvertedGemId(gem.id, index + 1);
                    // Skips items outside the two gem groups and gems that already have the new
                    // element.
                    if (to.empty() || to == gem.id) continue;
                    std::optional<core::Item> converted = catalogue.GetItem(to, 1);
                    // A gem whose converted id has no catalogue item stays in its socket
                    // unchanged.
                    if (!converted) continue;
                    // The socket holds the converted gem: in use, with the amount the
                    // old one had, so it still counts, shows and can be taken out.
                    converted->count = gem.count;
                    converted->use = true;
                    gem = *converted;
                }
            }
            Hub().ShowRollTip("属性宝石已经自动转换为门派主属性");
        }
    }
    p.heart1.use = true;
    Hub().ShowRollTip("恭喜你学会了 " + p.heart1.nickName);
    // Set for a change of sect as well, where ApplyFirstSkills did not run.
    p.heart1.skill2.use = true;
    Hub().ShowRollTip("恭喜你学会了 " + p.heart1.skill2.nickName);
    SpeInit();
    ResetSkill(p);
    services::Services().screen().UpdateTopUI(false, false);
    services::Services().saves().SaveGame(false);
    Changed();
}

// The three levels are read after BaseEquipmentInit has run, so they reflect what it left in the
// list. The equipment list needs at least 12 entries, because slot 11 is read.
void CharacterIdentity::SpeInit() {
    core::Player& p = core::LiveRole::Get();
    services::Bag& bag = services::Services().bag();
    bag.BaseEquipmentInit(p, false);
    bag.BaseHiddenWeapon(p, static_cast<int32_t>(p.equipmentlist[11].level));
    bag.BaseMounts(p, static_cast<int32_t>(p.equipmentlist[9].level));
    bag.BaseArmor(p, static_cast<int32_t>(p.equipmentlist[8].level));
}

void CharacterIdentity::ResetSkill(core::Player& role) {
    // Set before the copy below, so that all five entries of the skill list start in use.
    role.heart1.skill1.use = true;
    role.skill.assign(5, role.heart1.skill1);
    // The reset happens at any level, but the tip appears only from level 11.
    if (role.level > 10) Hub().ShowTip("技能已经重置");
}

// --- The face ----------------------------------------------------------------------------

namespace {

// Passes the service calls on to a fresh CharacterIdentity each time, so no state is carried from
// one call to the next in this class.
class IdentityService : public services::Identity {
public:
    std::string GetName() override { return CharacterIdentity().GetName(); }
    bool ChangeIcon(core::Player& role, const core::Item* item, bool changeIcon) override {
        // With the empty path, a call with changeIcon false draws no portrait: it reports whether
        // the item can be used and redraws the frame.
        return CharacterIdentity().ChangeIcon(item, changeIcon, "", &role);
    }
    void ResetSkill(core::Player& role) override { CharacterIdentity().ResetSkill(role); }
    void ChangeArt(int32_t mode) override { CharacterIdentity().ChangeArt(mode); }
    void ChangeSex() override { CharacterIdentity().ChangeSex(); }
    void ChangenickName() override { CharacterIdentity().ChangenickName(); }
};

// The portrait picker's panel: the game screen's start puts the picker on its node.
class IconListPanel : public services::Panel {
public:
    void Register(engine::Node&) override {
        engine::Node* panel = FindNode("Role/Blessing/IconList");
        if (!panel) {
            engine::Log::Error("the portrait picker Role/Blessing/IconList is missing");
            return;
        }
        // Registering again finds the picker already there and does not add a second one.
        if (!panel->GetComponent<IconList>()) panel->AddComponent<IconList>();
    }
    void Open(const services::PanelArgs&) override {
        // Only shows the node; the picker on it has to be put there by Register first.
        SetActive(FindNode("Role/Blessing/IconList"), true);
    }
};

}  // namespace

std::shared_ptr<services::Identity> MakeIdentity() { return std::make_shared<IdentityService>(); }

void InstallIdentityPanels(services::GameServices& services) {
    // The name given here is the key of the panel in the panel table.
    services.panels().Add("IconList", std::make_shared<IconListPanel>());
}

}  // namespace cloud
