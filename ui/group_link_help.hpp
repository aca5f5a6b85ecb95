// The help tip for players whose group link does not open: ten seconds after its screen
// starts it shows "ShowTip222" with a button that opens the help group's link and one
// that copies the help group's number.
#pragma once

#include <string_view>

#include "engine/component.hpp"

namespace ui {

class GroupLinkHelp : public engine::Component {
public:
    // Registered under the type name its screens write.
    static constexpr const char* kTypeName = "ErrorAddGroup";
    std::string_view TypeName() const override { return kTypeName; }

protected:
    void Start() override;

private:
    engine::Task ShowLater();
};

}  // namespace ui
