// The hub's dialogs, toasts, big battle log, quality colours and frame step.
#include "ui/screen_hub.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/records/equipment.hpp"
#include "core/records/item.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/rich_text.hpp"
#include "engine/runtime.hpp"
#include "engine/services/clipboard.hpp"
#include "engine/services/log.hpp"
#include "data/services/game_services.hpp"
#include "ui/find_object.hpp"
#include "ui/kept_dialogs.hpp"
#include "ui/ui_manager.hpp"

namespace ui {

namespace {

// A listener of a dialog or toast may outlive the hub's screen: it reaches the hub
// through its node, and does nothing once the hub is gone.
ScreenHub* HubOf(const engine::NodeHandle& hubNode) {
    engine::Node* n = hubNode.get();
    return n ? n->GetComponent<ScreenHub>() : nullptr;
}

engine::Button* ButtonAt(engine::Node* root, std::string_view path) {
    engine::Node* n = root ? root->Find(path) : nullptr;
    return n ? n->GetComponent<engine::Button>() : nullptr;
}

// Raw server errors that reach a dialog, and what the player reads instead. The first
// contained text wins.
struct Rewrite {
    const char* contained;
    const char* shown;
};
constexpr std::array<Rewrite, 3> kRewrites = {{
    {"500 Internal Server Error", "服务器繁忙，耐心等待公告或者联系群主。。。"},
    {"token", "出现这种情况有2种原因\n1.GM登陆了你的账号\n2.GM给你生成了礼包\n重进游戏即可解决"},
    {"Cannot connect to destination host", "游戏正在维护中，请稍候再试\n或者联系群主解决"},
}};

constexpr std::array<const char*, 20> kQualityTags = {
    "<color=#808a87>", "<color=#f5f5f5>", "<color=#00ff00>", "<color=#66ccff>", "<color=#1e90ff>",
    "<color=#FFFF00>", "<color=#ff00ff>", "<color=#FF6103>", "<color=#ff0000>", "<color=#808a87>",
    "<color=#f5f5f5>", "<color=#00ff00>", "<color=#00ffff>", "<color=#66ccff>", "<color=#1e90ff>",
    "<color=#FFFF00>", "<color=#ff00ff>", "<color=#FF6103>", "<color=#ff0000>", "<color=#ee0099>",
};

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// A float quality cut toward zero; a value no int can hold is out of every range.
int TruncQuality(float q) {
    if (!(q > -2147483648.0f && q < 2147483648.0f)) return 0;
    return static_cast<int>(q);
}

}  // namespace

ScreenHub::ScreenHub() { saveeditor = !EditorVersion(); }

ScreenHub::~ScreenHub() = default;

void ScreenHub::OnCreated() { services::Services().Attach(live_, this); }

void ScreenHub::OnDestroyed() { live_.Reset(); }

void ScreenHub::Start() { StartCoroutine(StartTask()); }

engine::Text* ScreenHub::Content() const {
    engine::Node* n = rt.get();
    return n ? n->GetComponent<engine::Text>() : nullptr;
}

engine::Node* ScreenHub::FindUi(std::string_view path) const {
    if (engine::Node* c = canvas.get()) {
        if (engine::Node* found = c->Find(path)) return found;
    }
    return node() ? node()->Find(path) : nullptr;
}

bool ScreenHub::OnLoginScreen() const { return node() && node()->name == "Canvas"; }

// --- Dialogs ---------------------------------------------------------------------------

engine::Node* ScreenHub::ShowTip(const std::string& content, bool closeUp, int color) {
    (void)closeUp;  // kept for its callers; a dialog always closes the same way
    if (content.empty() || noshowtip) return nullptr;
    if (engine::Node* previous = go.get()) previous->SetActive(false);

    engine::Node* parent = canvas.get() ? canvas.get() : node();
    std::string error;
    std::string message;
    // Beyond 20 dialogs the middle ones go: the five oldest and the newest stay. A tap on
    // the dialog closes that dialog (the newest one may already be gone, and a tap that
    // closed nothing would leave the player under a dialog that never goes); so do the
    // decline of every prompt, whatever a caller binds to the confirm button, and the
    // confirm button until a caller rebinds it.
    const ui::KeptDialogs kept{showtip, 20, 5, 14, "Image/Text", {"", "Close", "Return"}, true};
    engine::Node* dialog = kept.Open(runtime(), parent, lg, content, &message, &error);
    if (!dialog) {
        engine::Log::Error("dialog not shown: " + error + " (message: " + content + ")");
        return nullptr;
    }
    go = dialog;

    engine::Node* labelNode = dialog->Find("Image/Text");
    engine::Text* label = labelNode ? labelNode->GetComponent<engine::Text>() : nullptr;
    if (color == 1 && label) label->color = engine::Color{1, 1, 1, 1};

    engine::NodeHandle self(node());
    if (auto* copy = ButtonAt(dialog, "Button")) {
        copy->onClick.AddListener([self, message] {
            if (ScreenHub* hub = HubOf(self)) hub->CopyLog(message);
        });
    }
    return dialog;
}

std::string ScreenHub::RewriteServerError(const std::string& content) {
    for (const Rewrite& r : kRewrites) {
        if (Contains(content, r.contained)) return r.shown;
    }
    return content;
}

bool ScreenHub::DialogShows(const std::string& content) const {
    for (const engine::NodeHandle& h : lg) {
        engine::Node* dialog = h.get();
        if (!dialog || dialog->IsDestroyed() || !dialog->activeInHierarchy()) continue;
        engine::Node* labelNode = dialog->Find("Image/Text");
        auto* label = labelNode ? labelNode->GetComponent<engine::Text>() : nullptr;
        if (label && label->text == content) return true;
    }
    return false;
}

void ScreenHub::ShowTipALL(const std::string& content, int type) {
    (void)type;
    ShowTip(content, false, 0);
    ShowRollTip(content);
}

void ScreenHub::QuestionLog(int index, const std::string& content) {
    std::string code = std::to_string(index);
    if (code.size() < 3) code.insert(0, 3 - code.size(), '0');
    ShowTip("<color=red>" + content + "\n错误代码:" + code + "</color>", false, 0);
}

// --- Quality colours -------------------------------------------------------------------

std::string ScreenHub::GetColor(int q, std::string_view nick, bool only) {
    (void)only;
    if (Contains(nick, "の")) return "<color=#ee0099>";
    if (q < 1 || q > 20) return "<color=white>";
    return kQualityTags[static_cast<std::size_t>(q - 1)];
}

std::string ScreenHub::GetQualityColor(bool onlyPrefix, float q, std::string_view nick) {
    std::string tag = GetColor(TruncQuality(q), nick);
    if (onlyPrefix) return tag;
    return tag + std::string(nick) + "</color>";
}

int ScreenHub::StarCount(std::string_view qualityName) {
    constexpr std::string_view kStar = "★";
    int count = 0;
    for (std::size_t at = qualityName.find(kStar); at != std::string_view::npos;
         at = qualityName.find(kStar, at + kStar.size()))
        ++count;
    return count;
}

std::string ScreenHub::GetQualityColor(const core::Equipment& e) {
    return GetColor(StarCount(e.qualityName), e.nickName) + e.nickName + "</color>";
}

std::string ScreenHub::GetQualityColor(const core::Item& item) {
    return GetColor(TruncQuality(item.quality), item.nickName) + item.nickName + "</color>";
}

// --- Toasts and the big log ----------------------------------------------------------

void ScreenHub::ShowRollTip(const std::string& content) {
    if (content.empty() || noshowtip) return;
    engine::Text* log = Content();
    engine::Node* parent = tp.get();
    if (!log && !parent) return;  // the login screen: no toast, no log line

    if (log && engine::Utf8Length(log->text) > 10000) log->text.clear();

    // Drop pooled toasts that went with their screen.
    std::erase_if(tipPool, [](const engine::NodeHandle& h) { return !h; });
    engine::Node* toast = nullptr;
    if (DialogShows(content)) {
        // A dialog on screen already says it: the toast would only lie over the dialog
        // with the same words. The line still goes to the log.
    } else if (tipPool.empty()) {
        // No new toast in the first seconds of play, nor beyond five on screen.
        if (parent && tps.size() < 5 && runtime().time().time > 7) {
            std::string error;
            toast = runtime().Instantiate(kToastTemplate, parent, &error);
            if (!toast && !templateReported_) {
                templateReported_ = true;
                engine::Log::Error("toast not shown: " + error);
            }
        }
    } else {
        toast = tipPool.front().get();
        tipPool.erase(tipPool.begin());
        toast->SetActive(true);
        if (auto* anim = toast->GetComponentInChildren<engine::Animator>(true)) {
            // Switching the animator on plays the clip again from its start.
            if (anim->enabled()) anim->SetEnabled(false);
            anim->SetEnabled(true);
        }
    }
    if (toast) {
        if (auto* label = toast->GetComponentInChildren<engine::Text>(true)) label->text = content;
        // Listed only while there is room; a reused toast shows even when not listed.
        if (tps.size() <= 4) tps.push_back(toast);
    }
    if (tps.size() <= 2) tipcd = -45;

    if (log) {
        log->text += content;
        log->text += "\n";
    }
    NewMethod();
    runtime().MarkChanged();
}

int ScreenHub::NewMethod1(int& sta, std::string_view a) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kTags = {{
        {"</color", "<color"},
        {"</size", "<size"},
        {"</b", "<b"},
    }};
    for (const auto& [closing, opening] : kTags) {
        if (Contains(a, closing) && !Contains(a, opening)) ++sta;
    }
    return sta;
}

std::string ScreenHub::TrimLogText(const std::string& text, int maxlogcount, int* lineCount) {
    std::vector<std::string_view> lines;
    std::string_view rest(text);
    for (;;) {
        const std::size_t at = rest.find('\n');
        if (at == std::string_view::npos) {
            lines.push_back(rest);
            break;
        }
        lines.push_back(rest.substr(0, at));
        rest.remove_prefix(at + 1);
    }
    const int count = static_cast<int>(lines.size());
    if (lineCount) *lineCount = count;
    if (count < 6) return text;

    int start = 0;
    if (maxlogcount < count) {
        start = count - maxlogcount - 20;
        if (start < 0) start = 0;
    }
    // A closing tag whose opening was cut off would show as plain text: such lines go too.
    for (int i = 0; i < 5; ++i) NewMethod1(start, lines[static_cast<std::size_t>(i)]);

    std::string joined;
    for (int i = start; i < count; ++i) {
        joined += lines[static_cast<std::size_t>(i)];
        joined += '\n';
    }
    std::string out;
    out.reserve(joined.size());
    for (std::size_t i = 0; i < joined.size(); ++i) {
        if (joined[i] == '\n' && i + 1 < joined.size() && joined[i + 1] == '\n') {
            out += '\n';
            ++i;
        } else {
            out += joined[i];
        }
    }
    return out;
}

void ScreenHub::NewMethod() {
    engine::Text* log = Content();
    if (!log) return;
    const core::Player* role = core::LiveRole::Find();
    const int maxlogcount = role ? role->log.maxlogcount : core::LogSetting{}.maxlogcount;
    int count = 0;
    std::string trimmed = TrimLogText(log->text, maxlogcount, &count);
    if (count < 6) return;
    log->text = std::move(trimmed);
    engine::Node* box = rt.get();
    const float height = rtshift * static_cast<float>(count);
    box->size = engine::Vec2{8, height};
    // Move the box up so the newest line stays in the viewport.
    if (height > 830) box->localPosition = engine::Vec3{8, height - 830, 0};
    runtime().MarkChanged();
}

void ScreenHub::ClearLog() {
    engine::Text* log = Content();
    if (!log) return;
    log->text.clear();
    ShowRollTip("清理完毕");
    runtime().MarkChanged();
}

engine::Task ScreenHub::AdjustmentLog(std::string show) {
    const engine::NodeHandle self(node());
    co_await engine::WaitSeconds{0.2};
    if (ScreenHub* hub = HubOf(self)) {
        hub->ShowRollTip(show);
        hub->NewMethod();
    }
}

void ScreenHub::Copy(const std::string& text) {
    if (engine::Clipboard* clipboard = runtime().services().clipboard) clipboard->Set(text);
}

void ScreenHub::CopyLog(const std::string& json) {
    if (UIManager* ui = services::Services().Live<UIManager>())
        ui->Copy(json);
    else
        Copy(json);
}

// --- Frame step ------------------------------------------------------------------------

void ScreenHub::RetireToast() {
    ++tipcd;
    if (tipcd < 8 || tps.empty()) return;
    tipcd = tps.size() > 2 ? 0 : -15;
    engine::NodeHandle first = tps.front();
    tps.erase(tps.begin());
    engine::Node* toast = first.get();
    if (!toast) return;
    toast->SetActive(false);
    // A toast hidden before its clip ended would never find its way back to the pool.
    bool pooled = false;
    for (const engine::NodeHandle& h : tipPool) pooled = pooled || h == first;
    if (!pooled) runtime().Destroy(toast);
    runtime().MarkChanged();
}

void ScreenHub::Update() {
    RetireToast();
    if (services::Services().hub().backKeyDown()) BtnQuitClick(true);
}

bool ScreenHub::MaxOrgan() {
    const core::Player* role = core::LiveRole::Find();
    if (!role || role->equipmentlist.size() < 8) return false;
    for (std::size_t i = 0; i < 8; ++i) {
        if (role->equipmentlist[i].Organ() < 400) return false;
    }
    return true;
}

}  // namespace ui
