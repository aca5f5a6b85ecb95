// The return-to-pool component of a toast ("ShowAnim/Showtip2"). It sits switched off
// on the toast; the toast's rise-and-fade clip switches it on when it ends, and it then
// hands the toast back to the hub's pool (while the pool has room) and hides it.
#pragma once

#include <string_view>

#include "engine/component.hpp"

namespace ui {

class ToastReturn : public engine::Component {
public:
    // Registered under the type name its screens write.
    static constexpr const char* kTypeName = "showROLL";
    std::string_view TypeName() const override { return kTypeName; }

protected:
    void OnCreated() override;
    void OnEnabled() override;
};

}  // namespace ui
