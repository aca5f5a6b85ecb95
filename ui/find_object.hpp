// Lookups the hub and the interface manager share.
#pragma once

#include <string_view>

namespace engine {
class Node;
}

namespace ui {

// The first active node of that name in the running tree (the current screen's
// top-level nodes first, then the kept ones, then every level below in tree order), as
// a scene lookup by name finds it; null when there is none.
engine::Node* FindObject(std::string_view name);

}  // namespace ui
