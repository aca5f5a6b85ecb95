// A sub-page of the partner's role page with one button that buys its next step: the
// button is bound the first time the page is shown, and the page is redrawn each time.
#pragma once

#include <string>
#include <utility>

#include "combat/fight_ui.hpp"
#include "engine/component.hpp"
#include "engine/node.hpp"

namespace partner {

class UpgradeSubPage : public engine::Component {
public:
    virtual void Redraw() = 0;
    virtual void Upgrade() = 0;

protected:
    explicit UpgradeSubPage(std::string upgradePath = "Upgrade")
        : upgradePath_(std::move(upgradePath)) {}
    void OnEnabled() override {
        if (!bound_) {
            bound_ = true;
            combat::OnClick(node()->Find(upgradePath_), [this] { Upgrade(); });
            Bind();
        }
        Redraw();
    }
    // The page's other buttons, bound with its upgrade.
    virtual void Bind() {}

private:
    std::string upgradePath_;
    bool bound_ = false;
};

}  // namespace partner
