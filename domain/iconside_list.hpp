// The head-frame panel `IconsideList` on "Fight/CityPanel/Icon/Frames": thirty frames of
// the page `UIManager.iconstate` selects, each unlocked with a confirmation once its
// counter is reached and then put on with another. The rules are domain/head_frames.hpp.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/component.hpp"

namespace engine {
class Node;
}

namespace domain {

class IconsideList : public engine::Component {
public:
    static constexpr const char* kTypeName = "IconsideList";
    std::string_view TypeName() const override { return kTypeName; }
    static constexpr const char* kRoot = "Fight/CityPanel/Icon/Frames";

    // Builds the page of `iconstate` (2 the second page, else the first).
    void Build(int32_t iconstate);
    // A press of frame `id`, whose entry is `tran`.
    void Press(int32_t id, engine::Node* tran);
    // The offer to unlock a reached frame, and the offer to put on an owned one.
    void NewMethod(int32_t id, engine::Node* tran, const std::string& suffix);
    void UseNewIcon(int32_t id, const std::string& suffix);
};

}  // namespace domain
