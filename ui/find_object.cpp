/*
 * Tries the runtime's top-level lookup first, then walks depth-first below the screen root and,
 * failing that, below the kept root.
 */
#include "ui/find_object.hpp"

#include "engine/runtime.hpp"

namespace ui {

namespace {

engine::Node* Search(engine::Node* node, std::string_view name) {
    for (int i = 0; i < node->ChildCount(); ++i) {
        engine::Node* child = node->GetChild(i);
        // Skipping a node here drops its whole subtree, so an active node under an inactive parent
        // is not found.
        if (!child->activeSelf() || child->IsDestroyPending()) continue;
        if (child->name == name) return child;
        if (engine::Node* found = Search(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

engine::Node* FindObject(std::string_view name) {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) return nullptr;
    if (engine::Node* top = rt->FindTopLevel(name)) return top;
    for (engine::Node* root : {rt->screenRoot(), rt->keptRoot()}) {
        if (!root) continue;
        if (engine::Node* found = Search(root, name)) return found;
    }
    return nullptr;
}

}  // namespace ui
