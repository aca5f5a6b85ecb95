/*
 * Start launches a coroutine that waits, shows the tip and wires its two buttons. The wait and the
 * later clicks hold a NodeHandle instead of a pointer, since the node can be destroyed in between;
 * the handle is resolved again at each use and checked for null.
 */
#include "ui/group_link_help.hpp"

#include "engine/runtime.hpp"
#include "engine/services/clipboard.hpp"
#include "engine/services/log.hpp"
#include "engine/services/platform.hpp"
#include "engine/widgets.hpp"
#include "data/services/game_services.hpp"

namespace ui {

namespace {

// Does nothing when the node or its label is missing. Finding a label implies that r is valid, so
// the last step needs no check of its own.
void SetContent(const engine::NodeHandle& root, const std::string& text) {
    engine::Node* r = root.get();
    engine::Node* n = r ? r->Find("ShowTip222/Content") : nullptr;
    if (auto* label = n ? n->GetComponent<engine::Text>() : nullptr) {
        label->text = text;
        r->runtime()->MarkChanged();
    }
}

void Bind(engine::Node* root, std::string_view path, std::function<void()> fn) {
    engine::Node* n = root->Find(path);
    auto* button = n ? n->GetComponent<engine::Button>() : nullptr;
    if (!button) return;
    // Listeners added earlier are dropped first, so one click runs fn once even if the button is
    // bound again.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(fn));
}

}  // namespace

void GroupLinkHelp::Start() { StartCoroutine(ShowLater()); }

engine::Task GroupLinkHelp::ShowLater() {
    const engine::NodeHandle self(node());
    co_await engine::WaitSeconds{10};
    engine::Node* root = self.get();
    if (!root) co_return;
    engine::Node* tip = root->Find("ShowTip222");
    if (!tip) co_return;
    tip->SetActive(true);
    // self is captured by value because a click comes after this coroutine's frame is gone.
    Bind(root, "ShowTip222/Sure", [self] {
        SetContent(self, "如果点击后没有反应，可以先复制群号码再手动查找");
        engine::Node* r = self.get();
        engine::UrlOpener* opener = r ? r->runtime()->services().urlOpener : nullptr;
        if (opener)
            opener->Open(services::Services().build().helpGroupLink);
        else
            engine::Log::Warn("no link opener for " + services::Services().build().helpGroupLink);
    });
    Bind(root, "ShowTip222/Sure (1)", [self] {
        engine::Node* r = self.get();
        if (engine::Clipboard* clipboard = r ? r->runtime()->services().clipboard : nullptr)
            clipboard->Set(services::Services().build().helpGroupNumber);
        SetContent(self, "复制成功，在QQ查找此号码的群，然后私聊群主解决问题");
    });
    root->runtime()->MarkChanged();
}

}  // namespace ui
