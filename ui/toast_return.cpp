#include "ui/toast_return.hpp"

#include "engine/node.hpp"
#include "engine/widgets.hpp"
#include "ui/screen_hub.hpp"

namespace ui {

namespace {
engine::Animator* AnimatorOf(engine::Node* toast) {
    return toast ? toast->GetComponentInChildren<engine::Animator>(true) : nullptr;
}
}  // namespace

void ToastReturn::OnCreated() {
    // The clip's end switches this component on; both live and die with the toast.
    if (engine::Animator* anim = AnimatorOf(node()))
        anim->onClipEnd.AddListener([this](const std::string&) { SetEnabled(true); });
}

void ToastReturn::OnEnabled() {
    ScreenHub* hub = services::Services().Live<ScreenHub>();
    if (!hub || hub->tipPool.size() >= 5) return;
    SetEnabled(false);
    hub->tipPool.push_back(node());
    if (engine::Animator* anim = AnimatorOf(node())) anim->SetEnabled(false);
    node()->SetActive(false);
}

}  // namespace ui
