#pragma once
// Where a pointer would land on the running tree: the window's layout of what is
// shown, read the way its input reads it. Points are canvas units from the lower-left
// corner of the window, at the scale of the screen's canvas.
#include <optional>

#include "engine/node.hpp"

namespace engine {

class PointerProbe {
public:
    virtual ~PointerProbe() = default;
    // The centre of the part of the node that is shown; none when nothing of it is
    // (inactive, of no size, or cut away by the scroll view holding it).
    virtual std::optional<Vec2> Centre(const Node& node) = 0;
    // The topmost node that takes pointer input at a point, or null.
    virtual Node* TopAt(Vec2 point) = 0;
};

}  // namespace engine
