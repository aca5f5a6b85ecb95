// The portrait picker on "Role/Blessing/IconList": the portraits the role owns
// (`LogSetting.iconlist`) of one sex, thirty to a page on two pages. A tap previews a
// portrait in the top bar; "Sure" makes the previewed one the role's portrait.
//
// Children: Bar/Up, Bar/Down, Bar/Sure, Bar/Return, Bar/Sex, and "Grid/Button (0)" to
// "Grid/Button (29)", each with an image and a label "Text".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"

namespace cloud {

class IconList : public engine::Component {
public:
    static constexpr const char* kTypeName = "IconList";
    std::string_view TypeName() const override { return kTypeName; }

    // −100 until the picker is first shown, then the page (0 or 1).
    int32_t pageindex = -100;
    // The ids on offer, ascending.
    std::vector<int32_t> list;
    // The sex whose portraits are on offer (true: male).
    bool sex = true;

    // Each showing: binds the buttons the first time, then offers the role's portraits.
    void OnEnabled() override;

    // Rebuilds the offer for the picker's sex and draws page 0.
    void Offer();
    // Moves `step` pages (kept within 0 and 1) and draws the page.
    void Turn(int32_t step);
    void DrawPage();
    // The portrait of button `k` into the top bar, as a preview.
    void Preview(int32_t k);
    // The previewed portrait becomes the role's.
    void Sure();
    void Return();
    void FlipSex();

    // The ids of an owned-portrait list ("+" after each) that a picker of `male`
    // offers, ascending; pieces that are no number count as 0.
    static std::vector<int32_t> Owned(std::string_view iconlist, bool male);
    // The buttons of `page` shown for `count` ids on offer.
    static int32_t Shown(int32_t page, int32_t count);

private:
    // The id previewed last in the top bar; -1 when none was.
    int32_t previewed_ = -1;
};

}  // namespace cloud
