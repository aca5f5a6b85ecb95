/*
 * Switches the secret realm between its modes. `ShowMode` activates one mode's node, deactivates
 * the others and opens that mode's page through the panel registry. Enabling the panel picks a
 * mode only when none is showing. `MoveOut` shifts the panel aside while it stays active, and
 * `Open` brings it back.
 */
#include "partner/secret_realm.hpp"

#include <algorithm>

#include "combat/fight_ui.hpp"
#include "engine/runtime.hpp"
#include "partner/shell.hpp"

namespace partner {

std::string SecretRealmPanelName(std::string_view panel) {
    return "Partner/Fight/MiJingPanel/" + std::string(panel);
}

void SecretRealmPanel::OnEnabled() {
    services::Services().Attach(live_, this);
    Bind();
    // A panel opened with no mode showing shows the first built one, quietly.
    for (const SecretRealmMode& mode : kSecretRealmModes) {
        engine::Node* child = node()->Find(mode.panel);
        // A mode still marked active is kept, so enabling the panel again does not change the
        // player's choice.
        if (child && child->activeSelf()) return;
    }
    for (const SecretRealmMode& mode : kSecretRealmModes) {
        services::Panel* page =
            services::Services().panels().Find(SecretRealmPanelName(mode.panel));
        if (page && !page->NotBuilt()) {
            ShowMode(mode.panel);
            return;
        }
    }
}

void SecretRealmPanel::Bind() {
    if (bound_) return;
    bound_ = true;
    for (const SecretRealmMode& mode : kSecretRealmModes) {
        const std::string panel = mode.panel;
        combat::OnClick(node()->Find(std::string("TopFunction/") + mode.button),
                        [this, panel] { ShowMode(panel); });
    }
    combat::OnClick(node()->Find("FunctionButton/Return"), [this] { Close(); });
}

void SecretRealmPanel::Open() {
    node()->localPosition.x = 0;
    // Read before activating: a panel that was off is handled by `OnEnabled`, and only one that
    // was already on needs its mode opened again here.
    const bool wasActive = node()->activeSelf();
    node()->SetActive(true);
    // Back in view after a mode's fight: the mode showing is shown again.
    if (wasActive)
        for (const SecretRealmMode& mode : kSecretRealmModes) {
            engine::Node* child = node()->Find(mode.panel);
            if (child && child->activeSelf())
                services::Services().panels().Open(SecretRealmPanelName(mode.panel));
        }
    runtime().MarkChanged();
}

bool SecretRealmPanel::ShowMode(std::string_view panel) {
    const std::string name = SecretRealmPanelName(panel);
    // Tested before any node changes, so a refused mode leaves the current one showing.
    if (NotBuiltDoor(name)) return false;
    for (const SecretRealmMode& mode : kSecretRealmModes)
        combat::SetActive(node()->Find(mode.panel), panel == mode.panel);
    services::Services().panels().Open(name);
    runtime().MarkChanged();
    return true;
}

void SecretRealmPanel::MoveOut() {
    // Moved by at least 1000 and at least its own width; staying active keeps its tasks running.
    node()->localPosition.x = -std::max(1000.f, node()->size.x);
    runtime().MarkChanged();
}

void SecretRealmPanel::Close() {
    // Unlike `MoveOut` this deactivates the panel, so the next `Open` does not reopen the mode
    // itself.
    node()->SetActive(false);
    runtime().MarkChanged();
}

}  // namespace partner
