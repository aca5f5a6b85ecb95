// The faction war "风云争霸" on the secret-realm panel: the service `FactionWar`
// (`NewActiveCopy`, on the partner root) with its stepped tasks (the read of the shared
// record with the daily payout, the resolution's trigger and the three views; the day's
// resolution), and the panel `FactionWarPanel` (`FengYunZBScript`) that binds the views'
// buttons. The rules are the shared ones the
// role server checks uploads by (core/progression/faction_war.hpp).
//
// Nodes under the partner root:
//   Fight/MiJingPanel/FengYunZBPanel                  the panel (FactionWarPanel)
//     BattleMore | RankIndex | Sign                   battle log, ranking, sign-up
//     RankPanel/Title                                 the view's title
//     RankPanel/RankPanel/Viewport/Content/Text       the scrolling list
//     RankPanel/RankPanel/ReturnPanel/Text            the view's footer
//     RankPanel/RankPanel/ReturnPanel/Close           the way out of the view
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/wire/partner_records.hpp"
#include "data/services/game_services.hpp"
#include "engine/component.hpp"
#include "engine/task.hpp"

namespace partner {

class FactionWar : public engine::Component {
public:
    static constexpr const char* kTypeName = "NewActiveCopy";
    std::string_view TypeName() const override { return kTypeName; }

    static constexpr const char* kPanel = "Fight/MiJingPanel/FengYunZBPanel";

    // The last dialog of the war (tests read it).
    std::string lastText;

    // Reads the record, pays the day's result, starts the day's resolution when due and
    // shows the view: 2 ranking, 3 battle log, 4 sign-up.
    engine::Task GetFengYunZB(int32_t state);
    // Resolves the day's war and stores it.
    engine::Task UpdateFengYunZBFTIE();
    // Chooses the camp of the player `mid` and appends its entry; the camp in signsign.
    void SignFengYun2(core::FengYun& pb, int32_t mid, int64_t zhatianCE, int64_t yunlanCE,
                      int32_t& signsign);
    // The rank panel's scrolling list: its text, sized to its lines, scrolled to the top.
    void NewMethod(const std::string& sb);
    static std::string ConvertNum2(float num);

protected:
    void OnCreated() override;
    void OnDestroyed() override { live_.Reset(); }

private:
    void Tip(const std::string& text);
    void ShowView(const std::string& list, const std::string& title, const std::string& footer);
    engine::Node* At(std::string_view sub) const;
    services::LiveAttachment<FactionWar> live_;
};

// The panel's component: the first showing binds its buttons to the service's tasks,
// each run as a stepped task of the panel.
class FactionWarPanel : public engine::Component {
public:
    static constexpr const char* kTypeName = "FengYunZBScript";
    std::string_view TypeName() const override { return kTypeName; }

    void OpenPanel(const core::FengYun&) {}

protected:
    void OnEnabled() override;

private:
    bool bound_ = false;
};

}  // namespace partner
