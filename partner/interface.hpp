// The texts of the partner's main interface (`UIManager2`): the attribute sheet and the
// head panel, the welcome hints, the empty-slot dialogs and the blessing sub-page; and
// the role page's two small components, the sub-page switch (`RolePanel`, as the
// partner's) and the blessing sub-page (`ZhuFuPanel`), with the battle page's hang-up
// screen (`ScreenExtinction`). The interface component itself is in partner/shell.hpp.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/player_copy.hpp"
#include "engine/component.hpp"
#include "engine/node.hpp"
#include "engine/rich_text.hpp"
#include "engine/task.hpp"

namespace partner {

// The 35 welcome hints; the first is never drawn.
extern const std::array<const char*, 35> kWelcomeHints;
// The dialog of an empty worn slot 0 to 11.
extern const std::array<const char*, 12> kEmptySlotDialogs;

// The attribute sheet's left and right texts; `head` gives the head panel's forms (the
// experience alone and no skill-damage line).
std::string LeftAtt(const core::PlayerCopy& p, bool head);
std::string RightAtt(const core::PlayerCopy& p, bool head);

// The blessing sub-page: the sign state and the summary. `today` is the server date as
// "yyyy/MM/dd"; `rateRows` the enhancement table's rows.
std::string SignText(const core::PlayerCopy& p, std::string_view today);
std::string BlessingText(const core::PlayerCopy& p, const std::vector<std::string>& rateRows);

// `RolePanel` of the page "Role" (the partner's): shows one sub-page of four.
class PartnerRolePanel : public engine::Component {
public:
    static constexpr const char* kTypeName = "RolePanel";
    std::string_view TypeName() const override { return kTypeName; }
    static constexpr std::array<const char*, 4> kSubPages = {"SkillPanel", "JobPanel", "VIPPanel",
                                                             "ZhuFuPanel"};
    void OpenSkill(const std::string& state);

protected:
    void OnEnabled() override;

private:
    bool bound_ = false;
};

// `ZhuFuPanel`, the blessing sub-page: redrawn each time it is shown.
class BlessingPanel : public engine::Component {
public:
    static constexpr const char* kTypeName = "ZhuFuPanel";
    std::string_view TypeName() const override { return kTypeName; }
    void Redraw();

protected:
    void OnEnabled() override;

private:
    bool bound_ = false;
};

// `ScreenExtinction`, the plain hang-up screen with its clock and colour code.
class HangUpScreen : public engine::Component {
public:
    static constexpr const char* kTypeName = "ScreenExtinction";
    std::string_view TypeName() const override { return kTypeName; }
    engine::Color color = engine::Color::White();
    void OnValueChanged(const std::string& value);

protected:
    void OnEnabled() override;
    void OnDisabled() override { StopAllCoroutines(); }

private:
    engine::Task Clock();
    bool bound_ = false;
};

}  // namespace partner
