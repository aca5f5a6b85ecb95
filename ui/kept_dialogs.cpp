#include "ui/kept_dialogs.hpp"

#include <algorithm>

#include "engine/runtime.hpp"

namespace ui {

engine::Node* KeptDialogs::Make(engine::Runtime& runtime, engine::Node* parent,
                                std::vector<engine::NodeHandle>& kept, std::string* error) const {
    engine::Node* dialog = runtime.Instantiate(templatePath, parent, error);
    if (!dialog) return nullptr;
    kept.emplace_back(dialog);
    if (kept.size() > bound && cullFrom < kept.size()) {
        const std::size_t end = std::min(kept.size(), cullFrom + cullCount);
        for (std::size_t i = cullFrom; i < end; ++i) {
            if (engine::Node* old = kept[i].get()) runtime.Destroy(old);
        }
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(cullFrom),
                   kept.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return dialog;
}

}  // namespace ui
