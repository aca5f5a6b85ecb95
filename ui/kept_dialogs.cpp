/*
 * Creates message dialogs from a template and tracks them in the caller's list of handles. Open
 * gets a new dialog from Make, wires its close buttons, fills in the message and shows it. The
 * list is trimmed when a dialog is made, not when one closes, so handles of closed dialogs stay in
 * it until a later cull.
 */
#include "ui/kept_dialogs.hpp"

#include <algorithm>

#include "engine/runtime.hpp"
#include "engine/widgets.hpp"
#include "ui/screen_hub.hpp"

namespace ui {

engine::Node* KeptDialogs::Make(engine::Runtime& runtime, engine::Node* parent,
                                std::vector<engine::NodeHandle>& kept, std::string* error) const {
    engine::Node* dialog = runtime.Instantiate(templatePath, parent, error);
    if (!dialog) return nullptr;
    kept.emplace_back(dialog);
    // With bound 10, cullFrom 2 and cullCount 5, the eleventh dialog gives end = min(11, 7) = 7:
    // entries 2 to 6 are destroyed and erased, leaving six. The new dialog is last, so it survives
    // as long as cullFrom + cullCount does not exceed bound.
    if (kept.size() > bound && cullFrom < kept.size()) {
        const std::size_t end = std::min(kept.size(), cullFrom + cullCount);
        for (std::size_t i = cullFrom; i < end; ++i) {
            if (engine::Node* old = kept[i].get()) runtime.Destroy(old);
        }
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(cullFrom),
                   kept.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return dialog;
}

engine::Node* KeptDialogs::Open(engine::Runtime& runtime, engine::Node* parent,
                                std::vector<engine::NodeHandle>& kept, const std::string& content,
                                std::string* shown, std::string* error) const {
    engine::Node* dialog = Make(runtime, parent, kept, error);
    if (!dialog) return nullptr;
    // Each button closes its own dialog, whichever is the newest by then.
    engine::NodeHandle own(dialog);
    // Copied so that the click handler does not depend on this object still existing.
    const bool destroy = destroyOnClose;
    for (const std::string& path : closeButtons) {
        // An empty path means the dialog node itself carries the button.
        engine::Node* n = path.empty() ? dialog : dialog->Find(path);
        auto* button = n ? n->GetComponent<engine::Button>() : nullptr;
        if (!button) continue;
        button->onClick.AddListener([own, destroy] {
            engine::Node* d = own.get();
            if (!d) return;
            if (destroy) {
                d->runtime()->Destroy(d);
            } else {
                d->SetActive(false);
                d->runtime()->MarkChanged();
            }
        });
    }
    const std::string message = ScreenHub::RewriteServerError(content);
    engine::Node* labelNode = dialog->Find(labelPath);
    if (auto* label = labelNode ? labelNode->GetComponent<engine::Text>() : nullptr)
        label->text = message;
    if (shown) *shown = message;
    dialog->SetActive(true);
    runtime.MarkChanged();
    return dialog;
}

}  // namespace ui
