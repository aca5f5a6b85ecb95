// The hub's outward side: set-up on each screen, the operator's notice board and the
// values taken from it (group number and link, hall of fame), the version check, the
// update dialog and the outside links.
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "core/codec/encryption_code.hpp"
#include "core/text/text.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/settings.hpp"
#include "engine/widgets.hpp"
#include "data/services/game_services.hpp"
#include "ui/find_object.hpp"
#include "ui/screen_hub.hpp"
#include "core/wire/wire_records.hpp"
#include "ui/ui_manager.hpp"

namespace ui {

namespace {

// The join buttons show this just before OpenURL, so it explains the switch to the browser; the
// AddGroup path opens its link without it.
constexpr const char* kJumpDialog =
    "正在跳转中，游戏会打开浏览器，然后转入QQ，点击申请即可\n如果点击无反应可以输入QQ群号查找";
// A group press while the notice named no link to join.
constexpr const char* kNoGroupLink = "暂无加群链接，请稍后再试";

// Button listeners and coroutines here hold a node handle instead of `this`, because the screen
// can go while they wait. They resolve the hub through this call and do nothing on null.
ScreenHub* HubOf(const engine::NodeHandle& hubNode) {
    engine::Node* n = hubNode.get();
    return n ? n->GetComponent<ScreenHub>() : nullptr;
}

// A field of a cut by position; the notice may lack it (an operator's mistake), and
// then it reads as nothing.
const std::string* Field(const std::vector<std::string>& parts, std::size_t index) {
    // The pointer refers into `parts`, so use it only while that vector lives unchanged. Null
    // keeps a missing field apart from one that is present but empty; FieldText gives an empty
    // string for both.
    return index < parts.size() ? &parts[index] : nullptr;
}
std::string FieldText(const std::vector<std::string>& parts, std::size_t index) {
    const std::string* f = Field(parts, index);
    return f ? *f : std::string();
}

engine::Settings* SettingsOf(engine::Runtime& rt) { return rt.services().settings; }

// Without a settings service this reads 0, the same as a key never written, so callers have to
// treat 0 as "not set".
int GetIntSetting(engine::Runtime& rt, const std::string& key) {
    engine::Settings* s = SettingsOf(rt);
    return s ? s->GetInt(key, 0) : 0;
}

void SetIntSetting(engine::Runtime& rt, const std::string& key, int value) {
    if (engine::Settings* s = SettingsOf(rt)) s->SetInt(key, value);
}

// A null root is accepted, so the result of ShowTip, Wait or Find can be passed in unchecked. The
// two helpers below follow the same rule.
engine::Text* LabelAt(engine::Node* root, std::string_view path) {
    engine::Node* n = root ? root->Find(path) : nullptr;
    return n ? n->GetComponent<engine::Text>() : nullptr;
}

engine::Button* ButtonAt(engine::Node* root, std::string_view path) {
    engine::Node* n = root ? root->Find(path) : nullptr;
    return n ? n->GetComponent<engine::Button>() : nullptr;
}

void SetActiveAt(engine::Node* root, std::string_view path, bool active) {
    if (engine::Node* n = root ? root->Find(path) : nullptr) n->SetActive(active);
}

// Which "(" element holds the hall of fame of an area.
std::size_t HallOfFameIndex(int32_t area) {
    // Area 22 reads element 1, area 23 reads element 4, and area 28 falls through to 5, as do 0
    // and negative values.
    if (area >= 1 && area <= 22) return 1;
    if (area >= 23 && area <= 27) return 4;
    return 5;
}

}  // namespace

// --- Set-up ------------------------------------------------------------------------------

void ScreenHub::Init() {
    SetIntSetting(runtime(), "UpdateGang5", 0);
    // No save is written while `test` is set, so a value left on would keep the minute timer from
    // saving.
    test = false;
    engine::Node* own = node();
    // On the login screen the hub sits on the canvas itself; elsewhere the canvas is looked up by
    // name. This must come before the FindUi calls below, which search the canvas first and the
    // hub's own node second.
    canvas = own->name == "Canvas" ? own : FindObject("Canvas");
    if (engine::Node* parent = canvas.get()) {
        std::string error;
        if (!runtime().Instantiate("Config/Timer/GameObject", parent, &error))
            engine::Log::Warn("hub set-up: " + error);
    }
    if (!OnLoginScreen()) {
        // Init runs once per screen; a second call must not double the minute saves.
        if (updateTimer_) CancelInvoke(updateTimer_);
        // The id is kept so that a later Init can cancel this timer before it starts another.
        updateTimer_ = InvokeRepeating(60, 60, [this] { UpdateToTime(); });
        rt = FindUi("Fight/BigLog/Viewport/Content");
        bar = FindUi("Fight/BigLog/Scrollbar Vertical");
        tp = FindUi("TipPool");
        if (!Content())
            engine::Log::Warn("hub set-up: no big log at Fight/BigLog/Viewport/Content");
        // Only new toasts need this parent. ShowRollTip still writes its line to the big log as
        // long as that was found.
        if (!tp) engine::Log::Warn("hub set-up: no toast parent TipPool");
    } else if (!EditorVersion()) {
        // The login screen's test panel stays visible only in the Windows editor.
        if (engine::Node* testPanel = own->Find("TestPanel")) testPanel->SetActive(false);
    }
}

engine::Task ScreenHub::StartTask() {
    // The screen may be gone after the one-second wait, so the hub is resolved again from the
    // handle before anything is touched. The login screen then only loses its splash, while the
    // game screen goes on to the notice board under the manager's `tran`.
    const engine::NodeHandle self(node());
    co_await engine::WaitSeconds{1};
    ScreenHub* hub = HubOf(self);
    if (!hub) co_return;
    if (hub->OnLoginScreen()) {
        if (engine::Node* splash = hub->node()->Find("FirstShow")) splash->SetActive(false);
    } else if (UIManager* ui = services::Services().Live<UIManager>(); ui && ui->tran) {
        hub->StartCoroutine(hub->ShowNotice(ui->tran));
    }
}

// --- The notice board ------------------------------------------------------------------

engine::Task ScreenHub::ShowNotice(engine::NodeHandle t) {
    // Both `self` and `t` are handles because this task suspends. Raw pointers are taken only
    // after the polling ends, and none of them is used past the layout wait near the end.
    const engine::NodeHandle self(node());
    // The board polls once a second until the cloud service has the notice.
    std::string packed;
    for (;;) {
        // Checked on each round, since the board or the hub can disappear during any one-second
        // wait.
        if (!t || !HubOf(self)) co_return;
        const core::PGSave* notice = services::Services().cloud().notice();
        if (notice && !notice->playerData1.empty()) {
            // The text is copied so that nothing below depends on the service keeping its notice
            // record unchanged.
            packed = notice->playerData1;
            break;
        }
        co_await engine::WaitSeconds{1};
    }
    // Neither lookup can be null here: the loop checked both in the same round in which it left,
    // with no wait in between.
    ScreenHub* hub = HubOf(self);
    engine::Runtime& rt = hub->runtime();
    engine::Node* root = t.get();
    // StartTask passes the manager's `tran`, while CheckVersion passes the hub's own node. If that
    // node is "Main Camera", the toggle is searched under `tran` instead.
    engine::Node* panelRoot = root;
    if (UIManager* ui = services::Services().Live<UIManager>();
        root->name == "Main Camera" && ui && ui->tran)
        panelRoot = ui->tran.get();

    if (engine::Node* toggleNode = panelRoot->Find("Notice/Toggle")) {
        if (auto* toggle = toggleNode->GetComponent<engine::Toggle>()) {
            // Old listeners go first so that a second run does not stack them. The saved state is
            // restored before the new listener is added, so restoring it does not write the
            // setting through NoShowNotice.
            toggle->onValueChanged.RemoveAllListeners();
            if (GetIntSetting(rt, "NoShowNotice") != 0) toggle->SetIsOn(true);
            toggle->onValueChanged.AddListener([self](bool on) {
                if (ScreenHub* h = HubOf(self)) h->NoShowNotice(on);
            });
        }
    }
    // A root with fewer than six children gets only its toggle bound. Everything below is skipped,
    // including taking the group number and link into `op`.
    if (root->ChildCount() < 6) co_return;

    // A notice that cannot be read shows an empty board; the operator sees why in the log.
    std::string text;
    core::CodecResult<std::string> decoded = core::EncryptionCode::TryDecompressString(packed);
    if (decoded.ok) {
        text = std::move(decoded.value);
    } else {
        engine::Log::Warn("notice playerData1: not a compressed text: " + decoded.error);
    }
    // The same text is cut in two ways. For "a^b^c^d^e^f￥123￥link", `body` holds a to f, the group
    // number is 123 and the join link is "link"; the "(" cut runs over the whole text and serves
    // only the hall of fame. After a failed decode the text is empty, and `yen[0]` still has to
    // exist.
    const std::vector<std::string> yen = core::SplitCopies(text, "￥");
    const std::vector<std::string> body = core::SplitCopies(yen[0], "^");
    const std::vector<std::string> paren = core::SplitCopies(text, "(");
    // A notice without this field leaves the channel record's own group number in place.
    if (const std::string* group = Field(yen, 1)) hub->op.ggroup = *group;
    // The fallback applies only when the field is missing. A field that is present but blank is
    // kept, and the join button then answers with the no-link message.
    const std::string joinLink = Field(yen, 2) ? *Field(yen, 2) : hub->op.url;

    hub->HideNotice(root);
    // The board is built from body fields 0, 3, 4 and 5 in that order; field 4 is added in both
    // platform branches below.
    std::string board = FieldText(body, 0) + FieldText(body, 3);

    // The closure holds its own copies of the handle and the link, since a press can come long
    // after this task has ended. By contrast, `adderLabel` captures by reference and may only be
    // called before the next wait.
    auto bindJoin = [self, joinLink](engine::Button* button) {
        if (!button) return;
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([self, joinLink] {
            if (ScreenHub* h = HubOf(self)) {
                // Without a link the jump would open nothing: the player is told so.
                if (core::Trim(joinLink).empty()) {
                    h->ShowTip(kNoGroupLink);
                    return;
                }
                h->ShowTip(kJumpDialog);
                h->OpenURL(joinLink);
            }
        });
    };
    auto adderLabel = [&]() {
        if (hub->op.addGroup) return FieldText(yen, 1);
        return std::string("<color=blue>\n点击加群     </color>") + hub->op.ggroup;
    };

    if (IOS()) {
        if (hub->node()->name == "Main Camera") {
            // The fourth "=" part of field 3 names one app version, and only for that version does
            // the first part decide. With "1=x=y=2.2.80", version 2.2.80 sees the board; with "0"
            // in front it does not, and other versions see it either way.
            const std::vector<std::string> review = core::SplitCopies(FieldText(body, 3), "=");
            bool shown = true;
            if (services::Services().build().version == FieldText(review, 3))
                shown = FieldText(review, 0) == "1";
            SetActiveAt(root, "Notice", shown);
            if (UIManager* ui = services::Services().Live<UIManager>(); ui && ui->tran)
                SetActiveAt(ui->tran.get(), "DragPanel/Notice", shown);
            // The player's choice comes last because the call above may just have switched the
            // board on again.
            if (GetIntSetting(rt, "NoShowNotice") == 1) SetActiveAt(root, "Notice", false);
        }
        board += FieldText(body, 4);
        if (engine::Text* label = LabelAt(root, "Notice/Adder2/Text")) label->text = adderLabel();
        bindJoin(ButtonAt(root, "Notice/Adder2"));
        SetActiveAt(root, "Notice/Adder2", true);
    } else {
        board += FieldText(body, 4);
    }

    // If the notice lacks the element for this area, the list already held stays.
    if (const std::string* list =
            Field(paren, HallOfFameIndex(services::Services().cloud().areaId())))
        hub->hof = *list;
    board += FieldText(body, 5);
    // AddGroup reads `op.url` at the time of the press, whereas the join buttons keep the link
    // captured above.
    if (const std::string* link = Field(yen, 2)) hub->op.url = *link;

    engine::Text* boardLabel = LabelAt(root, "Notice/Scroll View/Viewport/Content/Text");
    if (boardLabel) boardLabel->text = board;

    if (engine::Text* label = LabelAt(root, "Notice/Adder/Text")) label->text = adderLabel();
    bindJoin(ButtonAt(root, "Notice/Adder"));
    // Hidden until now: before the notice arrives it has no label and nothing to join.
    // A notice without a group (none, or the operator's "0") and without a link leaves it
    // hidden: a button that names group 0 would only mislead.
    const std::string group(core::Trim(hub->op.ggroup));
    SetActiveAt(root, "Notice/Adder",
                (!group.empty() && group != "0") || !core::Trim(joinLink).empty());
    if (engine::Button* add = ButtonAt(root, "Notice/AddGroup")) {
        add->onClick.RemoveAllListeners();
        add->onClick.AddListener([self] {
            if (ScreenHub* h = HubOf(self)) h->AddGroup();
        });
    }
    // The setting is written as the image is shown, so the Windows desktop player switches it on
    // here only once while settings are kept.
    if (GetIntSetting(rt, "showPng") == 0 && services::Services().build().windowsDesktopPlayer) {
        SetIntSetting(rt, "showPng", 1);
        SetActiveAt(root, "Notice/Image", true);
    }
    if (!hub->op.addGroup) SetActiveAt(root, "Notice/AddGroup", false);
    if (engine::Button* about = ButtonAt(root, "Notice/AboutGame")) {
        about->onClick.RemoveAllListeners();
        about->onClick.AddListener([self] {
            if (ScreenHub* h = HubOf(self)) h->ShowTip("当前版本：" + h->GetVersion());
        });
    }
    rt.MarkChanged();

    // Fit the scroll view to the text once it is laid out.
    const engine::NodeHandle labelNode(boardLabel ? boardLabel->node() : nullptr);
    // The label needs a layout pass before its line count is usable. Its node is looked up again
    // afterwards because the screen may have closed meanwhile.
    co_await engine::WaitSeconds{0.2};
    engine::Node* labelHolder = labelNode.get();
    engine::Node* box = labelHolder ? labelHolder->parent() : nullptr;
    engine::Text* label = labelHolder ? labelHolder->GetComponent<engine::Text>() : nullptr;
    if (box && label) {
        box->localPosition = engine::Vec3{0, 0, 0};
        // Each line gets 40 units, so 12 lines make the box 480 high.
        box->size.y = static_cast<float>(label->LineCount()) * 40.f;
        // The current runtime is asked for afresh, so this step does not rely on the hub still
        // being there.
        if (engine::Runtime* current = engine::Runtime::Current()) current->MarkChanged();
    }
}

// Despite its name, this switches the board on, unless the player's saved choice is 1. It never
// switches anything off.
void ScreenHub::HideNotice(engine::Node* t) {
    if (!t) return;
    if (GetIntSetting(runtime(), "NoShowNotice") != 1) SetActiveAt(t, "Notice", true);
}

// This only stores the choice; a board already on screen stays until it is closed some other way.
void ScreenHub::NoShowNotice(bool state) {
    SetIntSetting(runtime(), "NoShowNotice", state ? 1 : 0);
}

// --- The version check -----------------------------------------------------------------

bool ScreenHub::ReadVersion(std::string_view text, int64_t& out) {
    // Dropping the dots makes "2.2.80" into 2280 but "2.3" into 23, so two versions compare
    // sensibly only when their parts have the same number of digits.
    std::string digits;
    for (char c : text) {
        if (c != '.') digits.push_back(c);
    }
    digits = std::string(core::Trim(digits));
    // Eighteen digits always fit in an int64_t, so the loop below cannot overflow. A sign counts
    // towards the limit.
    if (digits.empty() || digits.size() > 18) return false;
    std::size_t i = 0;
    bool negative = false;
    if (digits[0] == '-' || digits[0] == '+') {
        negative = digits[0] == '-';
        i = 1;
    }
    // A sign on its own is not a number.
    if (i == digits.size()) return false;
    int64_t value = 0;
    for (; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') return false;
        value = value * 10 + (digits[i] - '0');
    }
    // `out` is written only on success; after a false return the caller's value is unchanged.
    out = negative ? -value : value;
    return true;
}

void ScreenHub::CheckVersion(bool sign) {
    // This comes before the notice is looked at, so it happens even when the check then fails.
    if (sign) services::Services().activities().Sign();
    const core::PGSave* notice = services::Services().cloud().notice();
    if (!notice) {
        ShowTip("公告获取失败");
        return;
    }
    int64_t newVersion = 0;
    int64_t appVersion = 0;
    // An unreadable version holds nobody and lets nobody in: the operator must fix it.
    if (!ReadVersion(notice->playerData2, newVersion)) {
        engine::Log::Warn("notice playerData2: newest version \"" + notice->playerData2 +
                          "\" is not a number");
        return;
    }
    const std::string& version = services::Services().build().version;
    if (!ReadVersion(version, appVersion)) {
        engine::Log::Warn("app version \"" + version + "\" is not a number");
        return;
    }
    // With 2280 in the notice, apps from 2280 to 2300 start the game. 2279 gives -1 and 2301 gives
    // 21, and both are held at the update dialog.
    const int64_t d = appVersion - newVersion;
    if (d >= 0 && d <= 20) {
        services::Services().cloud().startGame(*node());
        return;
    }

    // Set before any dialog opens, so saving is already blocked while the player is held. The
    // check does not clear it again.
    oldversion = true;
    StartCoroutine(ShowNotice(node()));
    const std::string group = "可以加群<color=orange>" + op.ggroup + "</color>下载";
    if (d < 0) {
        engine::Node* dialog = Wait(group, newVersion);
        if (engine::Text* label = LabelAt(dialog, "Other/Text")) label->text = "下载";
        SetActiveAt(dialog, "Other", false);
        return;
    }
    engine::Node* dialog = Wait(group + "\n或者前往Tap下载即可", newVersion);
    if (engine::Text* percent = LabelAt(node(), "PercentText")) {
        percent->text = "更新时不要卸载，覆盖安装即可\n可以加群<color=orange>" + op.ggroup +
                        "</color>下载\n或者前往Tap下载即可\n\n<color=red><size=50>版本过低</size></"
                        "color>，请到tap或者官方群更新";
    }
    if (engine::Node* other = dialog ? dialog->Find("Other") : nullptr) {
        other->SetActive(true);
        if (engine::Text* label = LabelAt(other, "Text")) label->text = "下载";
        if (auto* button = other->GetComponent<engine::Button>()) {
            button->onClick.RemoveAllListeners();
            const engine::NodeHandle self(node());
            const engine::NodeHandle own(other);
            button->onClick.AddListener([self, own] {
                if (engine::Node* o = own.get()) o->SetActive(true);
                if (ScreenHub* h = HubOf(self)) h->UpDateFile();
            });
        }
    }
    runtime().MarkChanged();
}

// Shows the version panel where the screen has one, then opens the dialog and turns its confirm
// button into a group button. The panel is already on when ShowTip returns null, so a null result
// does not mean that nothing changed.
engine::Node* ScreenHub::Wait(const std::string& tip, int64_t newVersion) {
    if (engine::Node* imageTip = node()->Find("ImageTip")) {
        imageTip->SetActive(true);
        if (engine::Text* label = LabelAt(imageTip, "Text")) {
            label->text = "更新时不要卸载，覆盖安装即可\n当前版本为" + GetVersion() +
                          "\n<color=red>最新版本为" + std::to_string(newVersion) + "</color>";
        }
    }
    engine::Node* dialog = ShowTip(tip);
    if (!dialog) return nullptr;
    const engine::NodeHandle self(node());
    engine::Node* confirm = dialog->Find("Return");
    if (confirm) {
        if (!op.addGroup) confirm->SetActive(false);
        if (engine::Text* label = LabelAt(confirm, "Text")) label->text = "加群";
        if (auto* button = confirm->GetComponent<engine::Button>()) {
            // This also drops the closing action ShowTip gave the confirm button, so a press opens
            // the group link and leaves the dialog standing.
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener([self] {
                if (ScreenHub* h = HubOf(self)) h->AddGroup();
            });
        }
    }
    // The player is held here: this dialog cannot be dismissed.
    if (auto* rootButton = dialog->GetComponent<engine::Button>()) rootButton->interactable = false;
    if (engine::Node* close = dialog->Find("Close")) close->SetActive(false);

    if (IOS() && confirm) {
        engine::Node* update = runtime().Clone(confirm, confirm->parent());
        update->name = "Return (1)";
        // The copy sits 160 units to the left of the original: a confirm button at x = 100 puts it
        // at -60.
        update->localPosition.x = confirm->localPosition.x - 160;
        if (engine::Text* label = LabelAt(update, "Text")) label->text = "<color=red>更新</color>";
        if (auto* button = update->GetComponent<engine::Button>()) {
            // Listeners carried over by the clone must go, or the update button would open the
            // group link as well.
            button->onClick.RemoveAllListeners();
            const engine::NodeHandle own(update);
            button->onClick.AddListener([self, own] {
                if (engine::Node* o = own.get()) o->SetActive(true);
                if (ScreenHub* h = HubOf(self)) h->UpDateFile();
            });
        }
    }
    runtime().MarkChanged();
    return dialog;
}

std::string ScreenHub::GetVersion() {
    // The area id goes through Merge first, so the number shown can differ from the id that
    // HallOfFameIndex is given.
    const int32_t area = services::Services().cloud().Merge(services::Services().cloud().areaId());
    return std::to_string(area) + "区" + services::Services().build().version;
}

bool ScreenHub::TestVersion() { return services::Services().build().testBuild; }

// Also true in the Mac editor, and in the Windows editor when the version text has exactly five
// characters: "2.2.8" counts, "2.2.80" does not. This lets the iPhone branches run in an editor.
bool ScreenHub::IOS() {
    const services::BuildSettings& build = services::Services().build();
    if (build.iPhone || build.macEditor) return true;
    return build.windowsEditor && build.version.size() == 5;
}

// The constructor sets `saveeditor` to the opposite of this, so cloud saves start switched off in
// the Windows editor. The Mac editor is not included.
bool ScreenHub::EditorVersion() { return services::Services().build().windowsEditor; }

// --- Links -----------------------------------------------------------------------------

void ScreenHub::OpenURL(const std::string& url) {
    const std::string address = std::string(core::Trim(url));
    engine::UrlOpener* opener = runtime().services().urlOpener;
    // Without an opener the press leaves only a log line; no dialog tells the player.
    if (!opener) {
        engine::Log::Warn("no link opener for " + address);
        return;
    }
    opener->Open(address);
}

void ScreenHub::AddGroup() {
    // Without an address from the notice the press would do nothing visible.
    if (core::Trim(op.url).empty()) {
        ShowTip(kNoGroupLink);
        return;
    }
    OpenURL(op.url);
}

void ScreenHub::UpDateFile() {
    const services::BuildSettings& build = services::Services().build();
    // The choice follows IOS(), so the editor cases it accepts open the iPhone page too.
    OpenURL(IOS() ? build.downloadPageIPhone : build.downloadPage);
}

void ScreenHub::OtherPlog2() {
    // The newest dialog is hidden, not destroyed, and `go` still refers to it.
    if (engine::Node* dialog = go.get()) dialog->SetActive(false);
    engine::Node* c = FindObject("Canvas");
    if (!c) return;
    for (const char* path :
         {"Other/About/AddGroup", "Other/About/UpdateFile", "Role/Gang/Content/GangList/AddGroup"})
        SetActiveAt(c, path, op.addContackGM);
}

void ScreenHub::SetResolution() {
    const int value = GetIntSetting(runtime(), "Resolution2");
    // An unset value reads 0 and leaves the scaler alone. From 200 up, 800 gives a width of 800,
    // while 300 or 1200 fall outside 650 to 1000 and give 720; the height is 1280 in each case.
    if (value < 200) return;
    const float width = (value >= 650 && value <= 1000) ? static_cast<float>(value) : 720.f;
    UIManager* ui = services::Services().Live<UIManager>();
    engine::Node* manager = ui ? ui->node() : nullptr;
    auto* scaler = manager ? manager->GetComponent<engine::CanvasScaler>() : nullptr;
    // The game screen's scaler sits on its main canvas, beside the manager's object.
    if (!scaler && ui && ui->tran) scaler = ui->tran->GetComponent<engine::CanvasScaler>();
    if (scaler) {
        scaler->referenceResolution = engine::Vec2{width, 1280.f};
        runtime().MarkChanged();
    }
}

}  // namespace ui
