// The dialogs a hub keeps: each made from the hub's dialog template under its parent and
// kept in a list, oldest first, until the list grows past its bound and a run of the
// kept ones is destroyed. The game screen's hub and the partner's hub differ only in
// the template, the bound and which run goes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/node.hpp"

namespace engine {
class Runtime;
}

namespace ui {

struct KeptDialogs {
    std::string templatePath;
    // More than this many kept, and `cullCount` of them from `cullFrom` on are destroyed.
    std::size_t bound = 20;
    std::size_t cullFrom = 0;
    std::size_t cullCount = 0;

    // Makes a dialog under `parent` and keeps it; null, with `error`, when the template
    // does not load.
    engine::Node* Make(engine::Runtime& runtime, engine::Node* parent,
                       std::vector<engine::NodeHandle>& kept, std::string* error) const;
};

}  // namespace ui
