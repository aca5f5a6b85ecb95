// The partner's secret-realm panel on the node "Fight/MiJingPanel" of the partner root,
// opened by the battle page's "MiJing" tab: three mode buttons under "TopFunction", each
// showing its mode's panel (a child of this node, hiding the other modes'), and
// "FunctionButton/Return" back to the battle page.
//
// A mode is the panel of the panel table named "Partner/Fight/MiJingPanel/" + its node;
// a mode not built yet answers with the one-line not-built message and leaves the screen
// as it was. A mode's fight shows the partner fight screen by moving this panel out of
// view (it stays active, so the fight's playback finds it where it was left); the
// "MiJing" tab brings it back.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/services/game_services.hpp"
#include "engine/component.hpp"
#include "engine/node.hpp"

namespace partner {

struct SecretRealmMode {
    const char* button;  // under "TopFunction"
    const char* panel;   // the child node showing the mode
};
// The spirit-beast tower, the faction war and the sea boss, in button order.
inline constexpr std::array<SecretRealmMode, 3> kSecretRealmModes{{
    {"LingShouTa", "LingShouTa"},
    {"FengYunZB", "FengYunZBPanel"},
    {"NiHongDao", "JapanCopy"},
}};

// The panel-table name of a mode's panel node.
std::string SecretRealmPanelName(std::string_view panel);

class SecretRealmPanel : public engine::Component {
public:
    static constexpr const char* kTypeName = "SecretRealmPanel";
    std::string_view TypeName() const override { return kTypeName; }

    // The "MiJing" tab: back in view and shown.
    void Open();
    // A mode button: its panel shown and the others hidden, then opened; false (after
    // the not-built message, nothing changed) for a mode not built yet.
    bool ShowMode(std::string_view panel);
    // Out of view for a mode's fight, still active.
    void MoveOut();
    // "FunctionButton/Return".
    void Close();

protected:
    void OnEnabled() override;
    void OnDestroyed() override { live_.Reset(); }

private:
    void Bind();
    bool bound_ = false;
    services::LiveAttachment<SecretRealmPanel> live_;
};

}  // namespace partner
