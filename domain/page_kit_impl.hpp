// The template of domain/page_kit.hpp.
#pragma once

#include "engine/node.hpp"
#include "ui/panel_kit.hpp"

namespace domain::kit {

template <class T>
T* On(std::string_view path) {
    // Looked up on each call; a component already there is returned as it is, so its state
    // survives repeated openings.
    engine::Node* node = ui::kit::At(path);
    if (!node) return nullptr;
    if (T* c = node->GetComponent<T>()) return c;
    return node->AddComponent<T>();
}

}  // namespace domain::kit
