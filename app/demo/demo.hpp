#pragma once
// The demo screen of the platform layer: a few widgets wired together, so the
// headless driver and the window can be tried before the game's own screens.
#include "engine/component.hpp"

namespace app {

class DemoScreen : public engine::Component {
public:
    static constexpr const char* kTypeName = "DemoScreen";
    std::string_view TypeName() const override { return kTypeName; }
    static void Register();

protected:
    void Start() override;
};

}  // namespace app
