/*
 * Drives the partner screen from start-up on: chat lines, toasts, tab changes, the role page's
 * labels and slots, and message dialogs. PartnerHub::StartUp runs first: it publishes the live
 * components, loads or creates the partner and its bag, then binds the interface and selects the
 * "Fight" tab through Init. From then on the drawing code reads the one PartnerCopy record held by
 * the live PartnerBattle and returns early while there is none. Messages go through the hub, whose
 * dialogs and toasts also leave a line in the chat. Chat lines and toasts are capped lists that
 * reuse their oldest node once full.
 */
#include "partner/shell.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "core/codec/encryption_code.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/text/text.hpp"
#include "data/config/load_config.hpp"
#include "engine/runtime.hpp"
#include "engine/services/clock.hpp"
#include "engine/services/log.hpp"
#include "engine/services/random.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"
#include "partner/bag.hpp"
#include "partner/colors.hpp"
#include "partner/equipment.hpp"
#include "partner/interface.hpp"
#include "partner/offline.hpp"
#include "engine/services/clipboard.hpp"
#include "ui/kept_dialogs.hpp"
#include "ui/screen_hub.hpp"
#include "ui/ui_manager.hpp"

namespace partner {

namespace {

// Null passes through here and in ButtonOf, so a Find for a node the prefab lacks can be nested
// directly and tested once.
engine::Text* LabelOf(engine::Node* n) { return n ? n->GetComponent<engine::Text>() : nullptr; }
engine::Button* ButtonOf(engine::Node* n) {
    return n ? n->GetComponent<engine::Button>() : nullptr;
}

void SetLabel(engine::Node* n, const std::string& text) {
    if (engine::Text* t = LabelOf(n)) t->text = text;
}

// The first text label in the node's subtree.
engine::Text* FirstLabel(engine::Node* n) {
    if (!n) return nullptr;
    std::vector<engine::Text*> labels;
    n->GetComponentsInChildren(labels, true);
    return labels.empty() ? nullptr : labels.front();
}

// Pads to at least two digits, 7 giving "07". Besides clock text it builds the slot node names
// "Equipment_00" to "Equipment_11", so the padding has to match the node tree.
std::string TwoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// The game clock as "yyyy/MM/dd/HH:mm:ss".
std::string BirthText(std::chrono::local_seconds t) {
    // Flooring to the day leaves a remainder between 00:00:00 and 23:59:59, even for a time before
    // 1970. Month and day go through unsigned because the calendar types convert to nothing
    // narrower; 5 March 2024 at 07:08:09 gives "2024/03/05/07:08:09".
    const auto day = std::chrono::floor<std::chrono::days>(t);
    const std::chrono::year_month_day ymd{day};
    const std::chrono::hh_mm_ss hms{t - day};
    return std::to_string(static_cast<int>(ymd.year())) + "/" +
           TwoDigits(static_cast<int>(static_cast<unsigned>(ymd.month()))) + "/" +
           TwoDigits(static_cast<int>(static_cast<unsigned>(ymd.day()))) + "/" +
           TwoDigits(static_cast<int>(hms.hours().count())) + ":" +
           TwoDigits(static_cast<int>(hms.minutes().count())) + ":" +
           TwoDigits(static_cast<int>(hms.seconds().count()));
}

// Looked up anew at each call and null until StartUp has attached the hub, so callers test the
// result.
PartnerHub* Hub() { return services::Services().Live<PartnerHub>(); }

}  // namespace

// --- Chat --------------------------------------------------------------------------------

void PartnerChat::AddChat(const std::string& info) {
    engine::Node* content = node()->Find("Viewport/Content");
    if (!content) return;
    engine::Node* line = nullptr;
    // Below kMaxLines a new line is made from the prefab; at the cap the oldest line's node is
    // taken over instead, so the number of nodes stays bounded.
    if (list_.size() < kMaxLines) {
        std::string error;
        line = runtime().Instantiate("Prefab/ChatItem", content, &error);
        if (!line) {
            engine::Log::Error("partner chat line not shown: " + error);
            return;
        }
    } else {
        line = list_.front().get();
        // Taken off the front before the null test: a handle whose node is gone leaves the list,
        // which is then one below the cap, and the next call makes a fresh line.
        list_.pop_front();
        if (!line) return;
    }
    list_.emplace_back(line);
    engine::Text* label = FirstLabel(line);
    if (label) label->text = info;
    // A reused node still sits at its old place among its siblings; moving it last keeps the order
    // on screen equal to the order of list_, oldest first.
    line->SetAsLastSibling();
    // Read after the new text is set, because the height follows that text: a message of three
    // lines takes 3 * kLineHeight, and a line without a label counts as one.
    line->size.y = static_cast<float>(label ? label->LineCount() : 1) * kLineHeight;
    runtime().MarkChanged();
}

std::vector<std::string> PartnerChat::Texts() const {
    // Oldest first, with one entry for each handle in list_: a node that is gone or has no label
    // gives an empty string, so positions still match the list.
    std::vector<std::string> out;
    for (const engine::NodeHandle& h : list_) {
        engine::Text* label = FirstLabel(h.get());
        out.push_back(label ? label->text : std::string());
    }
    return out;
}

// --- Toasts ------------------------------------------------------------------------------

engine::Task PartnerToasts::ShowToast(std::string info) {
    // A coroutine: it shows the toast at once when run, then sleeps and hides it. The text is
    // taken by value so that it belongs to the coroutine and not to the caller.
    engine::Node* toast = nullptr;
    if (list_.size() < kMaxToasts) {
        std::string error;
        toast = runtime().Instantiate("Prefab/Toast", node(), &error);
        if (!toast) {
            engine::Log::Error("partner toast not shown: " + error);
            co_return;
        }
    } else {
        toast = list_.front().get();
        list_.pop_front();
        if (!toast) co_return;
        // A toast is hidden, not destroyed, when its wait ends, so a reused one has to be switched
        // on again.
        toast->SetActive(true);
    }
    // The wait below outlasts this frame and the node may be destroyed meanwhile; the handle then
    // yields null, where a raw pointer would dangle.
    engine::NodeHandle handle(toast);
    list_.push_back(handle);
    if (engine::Text* label = FirstLabel(toast)) label->text = info;
    toast->SetAsLastSibling();
    runtime().MarkChanged();
    co_await engine::WaitSeconds{2};
    if (engine::Node* t = handle.get()) {
        // Only hidden: the handle stays in list_, so the node remains available for reuse once
        // kMaxToasts have been made.
        t->SetActive(false);
        runtime().MarkChanged();
    }
}

// --- Interface ---------------------------------------------------------------------------

bool NotBuiltDoor(const std::string& name) {
    // True means the door is shut and the player has been told. A name absent from the panel table
    // is treated like a panel marked not built; only a registered, built panel returns false.
    services::Panel* page = services::Services().panels().Find(name);
    if (page && !page->NotBuilt()) return false;
    if (PartnerHub* hub = Hub()) hub->ShowTip("尚未开放", true, false);
    return true;
}

engine::Node* PartnerInterface::Find(std::string_view path) const {
    return node() ? node()->Find(path) : nullptr;
}

void PartnerInterface::Init() {
    // Attached on each call, ahead of the bound_ test; the listeners below are added only once,
    // since a second set would run every click twice.
    services::Services().Attach(live_, this);
    if (bound_) return;
    bound_ = true;
    tabs.Bind([this](std::string_view path) { return Find(path); },
              [this](const std::string& name) {
                  // "Fight" is exempt because InstallPartnerServices registers no "Partner/Fight"
                  // panel, so the door would refuse it. For other tabs the check comes before the
                  // selection, so a refused tab leaves the current page as it was.
                  if (name != "Fight" && NotBuiltDoor("Partner/" + name)) return;
                  SelectionDownFunction(name);
              });
    // One listener for each of the twelve equipment slots. The index is captured by value, so each
    // button keeps its own k.
    for (int k = 0; k < 12; ++k) {
        if (engine::Button* b = ButtonOf(
                Find("Role/RolePanle/Equipment/Equipment_" + TwoDigits(k) + "/ButtonNoText")))
            b->onClick.AddListener([this, k] { ShowSlot(k); });
    }
    if (engine::Button* b = ButtonOf(Find("TopUI/Icon")))
        b->onClick.AddListener([this] { ShowHead(); });
    if (engine::Button* b = ButtonOf(Find("HeadBG/ID")))
        b->onClick.AddListener([this] { CopyID(); });
    for (const char* view : {"HeadBG", "ShowEquipment"}) {
        // The listener holds a handle and not the node, so a click after the view is gone does
        // nothing.
        engine::NodeHandle n(Find(view));
        if (engine::Button* b = ButtonOf(Find(std::string(view) + "/Close")))
            b->onClick.AddListener([n] {
                if (engine::Node* v = n.get()) v->SetActive(false);
            });
    }
}

void PartnerInterface::SelectionDownFunction(const std::string& nowselect) {
    // The labels are redrawn first, then the tab is resolved and shown, then the page's own work
    // is done, and last its panel is opened. StartUp reaches this through Init with "Fight", past
    // the not-built check of the tab buttons.
    UpdateALLUI();
    oldSelect = tabs.Resolve(nowselect);
    tabs.Show([this](std::string_view path) { return Find(path); }, oldSelect);
    const auto hide = [this](const char* path) {
        if (engine::Node* n = Find(path)) n->SetActive(false);
    };
    if (oldSelect == "Role") {
        // The offline earnings run once per game screen, on the first visit.
        if (!getxiulian) {
            // Set before the call, so a selection made from within PlantIE would not start it a
            // second time.
            getxiulian = true;
            PlantIE();
        }
        hide("Role/SkillPanel");
    } else if (oldSelect == "Fight") {
        WelCome();
    } else if (oldSelect == "Bag") {
        // Picks the bag's tab. The common Open further down reaches the same page with no tab
        // named, which makes PartnerBagPage keep the one chosen here.
        OpenBagSelect();
        hide("Bag/SetBagPanel");
        hide("Bag/Sort/SortPanel");
    } else if (oldSelect == "Other") {
        hide("Other/LSShop");
    }
    // Hidden at each selection, whichever tab it is, so coming back to "Role" shows the sheet and
    // not the sub-panel left open earlier.
    for (const char* sub : {"Role/SkillPanel", "Role/JobPanel", "Role/VIPPanel", "Role/ZhuFuPanel"})
        hide(sub);
    // The panel table does the page's own redraw: "Partner/Role" refreshes sheet and slots, for
    // example. "Fight" has no entry, so nothing is opened for it.
    if (services::Panel* page = services::Services().panels().Find("Partner/" + oldSelect))
        page->Open({});
    runtime().MarkChanged();
}

void PartnerInterface::UpdateALLUI() {
    // The top row goes first because it calls UpdateATT on the record; UpdateCenterUI makes no
    // such call itself and draws from the same record.
    UpdateTopUI();
    UpdateCenterUI();
}

void PartnerInterface::UpdateTopUI() {
    PartnerBattle* battle = services::Services().Live<PartnerBattle>();
    if (!battle) return;
    core::PlayerCopy& p = battle->player;
    p.UpdateATT();
    char pct[32];
    // A maxExp of zero or less prints "0.00" instead of dividing by it.
    std::snprintf(pct, sizeof pct, "%.2f", p.maxExp > 0 ? p.exp / p.maxExp * 100 : 0.0);
    ui::UIManager::UseText(Find("TopUI/Nick"),
                           ui::UIManager::LevelLine(p.level, p.nick, "", pct, p.GetVIP()));
    ui::UIManager::UseText(Find("TopUI/CE"), "战力：" + ui::UIManager::ConvertNum4(p.CE3));
    ui::UIManager::UseText(Find("TopUI/Lingshi/TextCenter"), ConvertNum2(p.lingshi));
    ui::UIManager::UseText(Find("TopUI/Gold/TextCenter"), ConvertNum2(p.gold));
    ui::UIManager::UseText(Find("TopUI/Title"), p.GetJobStr(true));
    runtime().MarkChanged();
}

void PartnerInterface::UpdateCenterUI() {
    PartnerBattle* battle = services::Services().Live<PartnerBattle>();
    if (!battle) return;
    ui::UIManager::UseText(Find("Role/RolePanle/LeftAtt"), LeftAtt(battle->player, false));
    ui::UIManager::UseText(Find("Role/RolePanle/RightAtt"), RightAtt(battle->player, false));
    runtime().MarkChanged();
}

void PartnerInterface::UpdateEquip() {
    PartnerBattle* battle = services::Services().Live<PartnerBattle>();
    if (!battle) return;
    core::PlayerCopy& p = battle->player;
    // Stops at the shorter of the record's list and the twelve slot nodes, so a short or overlong
    // equipList is harmless.
    for (std::size_t i = 0; i < p.equipList.size() && i < 12; ++i) {
        const core::Equipment2& w = p.equipList[i];
        // An empty area marks a slot without a piece, as in ShowSlot; its widgets are left as they
        // are.
        if (w.area.empty()) continue;
        engine::Node* n =
            Find("Role/RolePanle/Equipment/Equipment_" + TwoDigits(static_cast<int>(i)));
        if (!n) continue;
        SetLabel(n->Find("Text"), GetQualityColor(w));
        // A piece without a nick gets its label only; frame, icon and stars are for named pieces.
        if (w.nick.empty()) continue;
        if (auto* image = n->GetComponent<engine::Image>())
            image->sprite = "UI/Quality/" + std::to_string(w.quality);
        // A piece whose icon the resources lack keeps the slot's plain frame.
        engine::Resources* resources = runtime().services().resources;
        const std::string icon = "UI/Equipment/" + w.icon;
        engine::Node* button = n->Find("ButtonNoText");
        if (auto* image = button ? button->GetComponent<engine::Image>() : nullptr;
            image && resources && resources->SpriteExists(icon))
            image->sprite = icon;
        if (engine::Node* star = n->Find("Star")) {
            // With no stars the node is hidden and its sprite left alone, as the sprite name is
            // built from the count: 3 stars use "UI/StarQuality/3".
            star->SetActive(w.star > 0);
            if (auto* image = star->GetComponent<engine::Image>(); image && w.star > 0)
                image->sprite = "UI/StarQuality/" + std::to_string(w.star);
        }
    }
    p.UpdateATT();
    runtime().MarkChanged();
}

void PartnerInterface::OpenBagSelect() {
    services::PartnerBag* bag = services::Services().partner().bag();
    if (!bag) return;
    // One collected item is enough to open the bag on "Collection"; with none, or with an empty
    // item list, it opens on "Equipment".
    const bool collected = std::any_of(bag->itemlist.begin(), bag->itemlist.end(),
                                       [](const core::Item2& it) { return it.collcetion; });
    if (services::Panel* page = services::Services().panels().Find("Partner/Bag"))
        page->Open(services::PanelArgs{{}, collected ? "Collection" : "Equipment"});
}

void PartnerInterface::WelCome() {
    engine::Clock* clock = runtime().services().clock;
    PartnerHub* hub = Hub();
    if (!clock || !hub) return;
    // The hint is only shown: it draws from a stream of its own, seeded by the clock, so
    // opening the partner leaves the game's random stream (fights, drops) where it was.
    engine::SeededRandom random(static_cast<std::uint64_t>(clock->NowUnixMillis()));
    // The draw starts at 1, so the entry at index 0 does not come up.
    const int j = random.Range(1, static_cast<int>(kWelcomeHints.size()));
    hub->AddChat(
        std::string("<color=red>") + kWelcomeHints[static_cast<std::size_t>(j)] + "</color>", true);
}

void PartnerInterface::ShowSlot(int k) {
    PartnerBattle* battle = services::Services().Live<PartnerBattle>();
    // The same bound of twelve protects the kEmptySlotDialogs lookup below, which has a text for
    // each slot.
    if (!battle || k < 0 || k >= 12) return;
    core::PlayerCopy& p = battle->player;
    showEindex = k;
    // showe is a copy of the worn piece. A list too short for this slot gives a default piece,
    // whose empty area leads to the empty-slot dialog.
    showe = static_cast<std::size_t>(k) < p.equipList.size()
                ? p.equipList[static_cast<std::size_t>(k)]
                : core::Equipment2{};
    if (showe.area.empty()) {
        if (PartnerHub* hub = Hub())
            hub->ShowTip(kEmptySlotDialogs[static_cast<std::size_t>(k)], true, false);
        return;
    }
    ShowEquipment(showe, k);
}

void PartnerInterface::ShowEquipment(core::Equipment2& e, int bodyindex) {
    PartnerBattle* battle = services::Services().Live<PartnerBattle>();
    if (!battle) return;
    data::LoadConfig* config = services::Services().Live<data::LoadConfig>();
    // Static so that it can stand in by reference for the config's list when no config is live;
    // the description is then built with no rates.
    static const std::vector<std::string> kNone;
    const std::string text = DescriptionText(
        e, bodyindex, battle->player, config ? config->ratelist : kNone,
        [config](const std::string& id) {
            // A gem is written by its coloured name; an id the config does not know, or the lack
            // of a config, leaves the bare id in the text.
            std::optional<core::Item2> gem = config ? config->GetItem(id) : std::nullopt;
            return gem ? GetQualityColor(*gem) : id;
        });
    SetLabel(Find("ShowEquipment/Content"), text);
    if (engine::Node* view = Find("ShowEquipment")) view->SetActive(true);
    if (auto* bag = services::Services().Live<PartnerBagPanel>()) {
        // The bag panel receives the piece on show and whether it is worn: a bodyindex of -1 means
        // it is not, while ShowSlot passes 0 to 11.
        bag->curE = e;
        bag->EquipPanelIsBody(bodyindex != -1);
    }
    runtime().MarkChanged();
}

void PartnerInterface::ShowHead() {
    PartnerBattle* battle = services::Services().Live<PartnerBattle>();
    if (!battle) return;
    SetLabel(Find("HeadBG/Left"), LeftAtt(battle->player, true));
    SetLabel(Find("HeadBG/Right"), RightAtt(battle->player, true));
    if (engine::Node* head = Find("HeadBG")) head->SetActive(true);
    runtime().MarkChanged();
}

void PartnerInterface::CopyID() {
    PartnerHub* hub = Hub();
    const int32_t id = services::Services().cloud().roleId();
    engine::Clipboard* clipboard = runtime().services().clipboard;
    const std::string text = std::to_string(id);
    // The warning is for a copy that happened: without a role id (not logged in) or a
    // clipboard that took it, the player is told so and the clipboard is left alone.
    bool copied = id > 0 && clipboard;
    if (copied) {
        clipboard->Set(text);
        // Success is judged by reading the clipboard back: for id 1234 it counts as copied only if
        // "1234" is returned.
        copied = clipboard->Get() == text;
    }
    // Tested after the copy, so the copy itself does not depend on a live hub, only the message
    // does.
    if (!hub) return;
    hub->ShowTip(copied ? "你的ID已经复制到剪切板，请不要随意告诉他人，有盗号风险" : "ID复制失败",
                 true, false);
}

// --- Hub: colours ----------------------------------------------------------------------

std::string PartnerHub::GetColor(int q, std::string_view nick) {
    // The namespace is spelled out here and in the next three forwards: an unqualified call would
    // find the member of the same name first.
    return partner::GetColor(q, nick);
}

std::string PartnerHub::GetColorPrefix(std::string_view q, std::string_view nick) {
    return partner::GetColorPrefix(q, nick);
}

std::string PartnerHub::GetQualityColor(const core::Item2& item) {
    return partner::GetQualityColor(item);
}

std::string PartnerHub::GetQualityColor(const core::Equipment2& e) {
    return partner::GetQualityColor(e);
}

// --- Hub: messages ---------------------------------------------------------------------

engine::Node* PartnerHub::Child(std::string_view path) const {
    return node() ? node()->Find(path) : nullptr;
}

std::string PartnerHub::AddNowTime() const {
    engine::Clock* clock = runtime().services().clock;
    // Without a clock the stamp is zeros, so a chat line keeps the same shape.
    if (!clock) return "[00:00:00]";
    // Widened to 64 bits before the multiplication, then added so that the stamp shows local time
    // and not UTC.
    const int64_t ms = clock->NowUnixMillis() + int64_t{clock->UtcOffsetSeconds()} * 1000;
    // The second modulo keeps the result within 0 to 86399 for times before 1970 too: 90061
    // seconds gives 3661, shown as [01:01:01], and -1 gives 86399, shown as [23:59:59].
    const int64_t secondsOfDay = ((ms / 1000) % 86400 + 86400) % 86400;
    return "[" + TwoDigits(static_cast<int>(secondsOfDay / 3600)) + ":" +
           TwoDigits(static_cast<int>(secondsOfDay / 60 % 60)) + ":" +
           TwoDigits(static_cast<int>(secondsOfDay % 60)) + "]";
}

engine::Node* PartnerHub::ShowTip(const std::string& content, bool clickExit, bool closeUp) {
    if (closeUp) {
        // Hides the dialog this method opened last, and only that one; older dialogs still open
        // stay. The handle is empty if that node is already gone.
        if (engine::Node* previous = upgo_.get()) previous->SetActive(false);
    }
    std::string error;
    std::string shown;
    // The main hub's dialogs, with the partner's template, bound and label: a twelfth
    // dialog finds eleven kept and the five oldest go. The dialog's own button and
    // "Sure" close it (it stays for the cap to reclaim).
    const ui::KeptDialogs kept{"Prefab/ShowTip", 11, 0, 5, "Content", {"", "Sure"}, false};
    engine::Node* dialog = kept.Open(runtime(), node(), cgshow_, content, &shown, &error);
    if (!dialog) {
        engine::Log::Error("partner dialog not shown: " + error + " (message: " + content + ")");
        return nullptr;
    }
    go = dialog;
    upgo_ = dialog;
    // A notice: only "Sure" closes it, from its own place.
    if (!clickExit) {
        // Switches off the button on the dialog itself, so a click on its surface no longer closes
        // it and "Sure" is the one way out.
        if (engine::Button* root = ButtonOf(dialog)) root->interactable = false;
        if (engine::Node* sure = dialog->Find("Sure")) sure->localPosition = {0, -199, 0};
    }
    // The chat gets the text that Open reported as shown, not the raw content. A dialog that
    // failed to open has returned above and leaves no chat line.
    AddChat(shown, true);
    return dialog;
}

void PartnerHub::ShowToast(const std::string& content) {
    // Before the two tests below, so the message is kept in the chat even when the hub's node is
    // off or there is no toast panel.
    AddChat(content, true);
    if (!node()->activeSelf()) return;
    if (auto* toasts = toast_.get() ? toast_.get()->GetComponent<PartnerToasts>() : nullptr)
        toasts->StartCoroutine(toasts->ShowToast(content));
}

void PartnerHub::AddChat(const std::string& content, bool time) {
    // Messages go to the chat at "Fight/Chat", stored by StartUp; before that, or if the node is
    // gone, they are dropped without an error.
    auto* chat = chat_.get() ? chat_.get()->GetComponent<PartnerChat>() : nullptr;
    if (chat) chat->AddChat(time ? AddNowTime() + content : content);
}

void PartnerHub::ChangeSex() {
    PartnerBattle* battle = services::Services().Live<PartnerBattle>();
    if (!battle) return;
    // Holds the old value, which is why the words in the toast look swapped: a partner who was
    // male is now told of being a girl.
    const bool wasMale = battle->player.sex;
    battle->player.sex = !wasMale;
    ShowToast(std::string("性别转换成功！你当前是一个") + (wasMale ? "女孩子" : "男孩子") + "！");
}

std::string PartnerHub::GetNick() {
    engine::Resources* resources = runtime().services().resources;
    // Each failure on the way, from missing resources to an unreadable list or no random source,
    // ends in an empty string, so callers have to expect one.
    std::optional<std::string> packed =
        resources ? resources->LoadText("ConfigOther/Names") : std::nullopt;
    if (!packed) return "";
    core::CodecResult<std::string> text =
        core::EncryptionCode::TryDecompressString(core::Trim(*packed));
    if (!text.ok) {
        engine::Log::Error("ConfigOther/Names does not decode: " + text.error);
        return "";
    }
    // The names are views into text.value, so text must outlive them; the chosen one is copied
    // into its own string on return.
    std::vector<std::string_view> names = core::Split(text.value, '^');
    // Draws from the game's own random stream, unlike the welcome hint, so each call moves that
    // stream on.
    engine::Random* random = runtime().services().random;
    if (names.empty() || !random) return "";
    const int pick = random->Range(0, static_cast<int>(names.size()));
    return std::string(core::Trim(names[static_cast<std::size_t>(pick)]));
}

// --- Start-up --------------------------------------------------------------------------

void PartnerHub::OnCreated() { StartUp(); }

void PartnerHub::StartUp() {
    // Step 1: the chat, the toasts and the hub.
    if (engine::Node* c = Child("Fight/Chat")) chat_ = c;
    if (engine::Node* t = Child("ToastTip")) toast_ = t;
    // Attached before the check below, so Hub() finds the hub even when the partner cannot start.
    services::Services().Attach(live_, this);

    core::Player* role = core::LiveRole::Find();
    engine::Node* fight = Child("Fight");
    engine::Node* bagNode = Child("Bag");
    // Taken straight from the nodes, where PartnerRootPanel put them: neither is published yet, so
    // a Live lookup would not serve here.
    PartnerBattle* battle = fight ? fight->GetComponent<PartnerBattle>() : nullptr;
    PartnerBagPanel* bag = bagNode ? bagNode->GetComponent<PartnerBagPanel>() : nullptr;
    // Stops before anything in the role, the bag or the battle record is touched; the interface is
    // not bound either.
    if (!role || !battle || !bag) {
        engine::Log::Error("partner start-up: no role, battle screen or bag; the partner waits");
        return;
    }
    // Steps 2 and 3: the battle screen and the bag.
    battle->Publish();
    bag->Init();
    // Has to come before step 5: SaveGame on the partner face finds the bag through its live
    // component and heeds that bag's save flag.
    bag->Publish();
    // Step 4.
    SetLabel(Child("TopUI/Version"), ui::ScreenHub::GetVersion());
    // Step 5: a new partner, only by its marker.
    if (IsNewPartner(role->pc)) {
        // The kept entries, which hold what could not be read, are emptied as well; otherwise a
        // new partner would start with leftovers.
        bag->bag.itemlist.clear();
        bag->bag.equipmentlist.clear();
        bag->bag.keptItems.clear();
        bag->bag.keptEquipment.clear();
        battle->player = core::PlayerCopy{};
        battle->player.Init();
        battle->player.created = true;
        services::Services().partner().SaveGame(false);
        // Without a written save the partner lives on in the record the screen holds.
        role->pc = battle->player;
        // Writes the emptied bag into the role, because step 6 loads the bag from the role for new
        // and existing partners alike.
        PackInto(bag->bag, *role);
    } else {
        role->pc.created = true;
    }
    // Step 6: the bag from its strings; what does not read is kept and told.
    loadReport_ = LoadFrom(bag->bag, *role);
    for (const std::string& line : loadReport_)
        engine::Log::Error("partner bag: " + line + " (kept for the next save)");
    // Step 7.
    battle->Init(*role);
    // Step 8.
    if (auto* ui = node()->GetComponent<PartnerInterface>()) ui->Init();
    // Step 9.
    for (const char* child : {"DownFunction", "TopUI", "DownPanel", "Role"}) {
        if (engine::Node* n = Child(child)) {
            // Off, then on: a child that is already active would not change from SetActive(true)
            // alone, so its components would not be enabled afresh. All four end up active.
            n->SetActive(false);
            n->SetActive(true);
        }
    }
    // Runs after the record is loaded and the interface bound, since it draws from the one and
    // selects a tab through the other.
    Init();
    if (!loadReport_.empty())
        AddChat("<color=red>伙伴背包有" + std::to_string(loadReport_.size()) +
                    "条记录无法读取，已原样保留</color>",
                true);
}

void PartnerHub::Init() {
    PartnerBattle* battle = services::Services().Live<PartnerBattle>();
    if (!battle) return;
    core::PlayerCopy& p = battle->player;
    // The partner begins each start-up with full health.
    p.hp = p.maxHp;
    if (engine::Node* n = Child("Role/RolePanle/Equipment/Equipment_11"))
        n->SetActive(p.level >= 60);
    for (const char* path : {"Role/RolePanle/RawImage", "Role/RolePanle/Camera"}) {
        if (engine::Node* n = Child(path)) n->SetActive(p.log.showmode);
    }
    if (auto* ui = node()->GetComponent<PartnerInterface>()) {
        // Labels, then slots, then the tab; selecting "Fight" redraws the labels once more and
        // adds the welcome hint to the chat.
        ui->UpdateALLUI();
        ui->UpdateEquip();
        ui->SelectionDownFunction("Fight");
    }
    core::Player* role = core::LiveRole::Find();
    if (role && role->mo.nbv != 6) {
        // Marks the role as done, so the correction below is made once for as long as the marker
        // stays 6.
        role->mo.nbv = 6;
        for (const core::LogPropReduce& r : p.logreduce) {
            for (core::LogPropAdd& a : p.logadd) {
                // Raises an added property that would fall below what its reduction allows, so
                // that the two sum to no less than zero: with a reduction of 5, a count of -8
                // becomes -5 and one of -3 stays. The search for this reduction ends at the first
                // entry raised.
                if (a.nick == r.nick && a.count < -r.count) {
                    a.count = -r.count;
                    break;
                }
            }
        }
    }
    // Filled only while empty, so a birth time once set is not overwritten; level 6 is the first
    // to qualify.
    if (p.level > 5 && p.log.birthtime.empty())
        p.log.birthtime = BirthText(services::Services().cloud().nowtime());
    if (role) {
        // Removes repeated keys and keeps each first occurrence in its place: a, b, a becomes a,
        // b. Sorting first would be simpler but would lose that order.
        std::vector<std::string> distinct;
        for (const std::string& key : role->reward2) {
            if (std::find(distinct.begin(), distinct.end(), key) == distinct.end())
                distinct.push_back(key);
        }
        role->reward2 = std::move(distinct);
    }
}

}  // namespace partner
