// The partner's settings panel (`Setting2`, node "SettingPanel" of the partner root,
// opened from the top bar's "Setting"): the daily sign-in, which pays V币 with the
// monthly-card bonuses and is the one place the partner's daily counters are reset, and
// the switch that hides the partner's 3D model. The blessing sub-page's sign button runs
// the same sign-in.
//
// Layout (paths from "SettingPanel"): Sign (Sign/Text), BlackFix, Close.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/records/player_copy.hpp"
#include "data/services/game_services.hpp"
#include "engine/component.hpp"

namespace partner {

// The sign-in on the server date `today` ("yyyy/MM/dd"): once a date. The amount is paid
// through `AddLingshi`; `tip` is the dialog (the refusal, or what was paid).
struct SignResult {
    bool done = false;
    int64_t amount = 0;
    std::string tip;
};
SignResult SignIn(core::PlayerCopy& partner, const std::string& today);
// The daily counters back to a new day's: copies and bosses swept, the tower run, the
// income factor and the day's stage kills.
void ResetDay(core::PlayerCopy& partner);
// Today's server date as the sign-in list writes it.
std::string Today();

// `Setting2` on "SettingPanel": published from the start so the blessing sub-page's sign
// button reaches it while the panel is closed.
class PartnerSettings : public engine::Component {
public:
    static constexpr const char* kTypeName = "Setting2";
    std::string_view TypeName() const override { return kTypeName; }
    // `Sign`, `BlackFix` and the label "Sign/Text".
    void Sign();
    void BlackFix();
    void Refresh();

protected:
    void OnCreated() override { services::Services().Attach(live_, this); }
    void OnEnabled() override;
    void OnDestroyed() override { live_.Reset(); }

private:
    void FlipShowMode();
    bool bound_ = false;
    services::LiveAttachment<PartnerSettings> live_;
};

}  // namespace partner
