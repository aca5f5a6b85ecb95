/*
 * Switches between an interface's tabs by turning page and bar nodes on and off, reaching the
 * nodes only through the finder it is given.
 */
#include "ui/tab_pages.hpp"

#include "engine/widgets.hpp"

namespace ui {

const std::string& TabPages::Resolve(std::string_view name) const {
    // Static, so that a reference can still be returned when there are no tabs.
    static const std::string kNone;
    for (const std::string& t : tabs) {
        if (t == name) return t;
    }
    return tabs.empty() ? kNone : tabs.front();
}

void TabPages::Show(const Finder& find, std::string_view tab, std::string_view keep) const {
    for (const std::string& t : tabs) {
        const bool selected = t == tab;
        if (!barPrefix.empty()) {
            if (engine::Node* bar = find(barPrefix + t)) bar->SetActive(selected);
        }
        // Tested after the bar is set, so a kept page still has its bar switched.
        if (t == keep) continue;
        if (engine::Node* page = find(t)) page->SetActive(selected);
    }
}

void TabPages::Bind(const Finder& find, const std::vector<std::string>& names,
                    const std::function<void(const std::string&)>& choose) const {
    for (const std::string& name : names) {
        engine::Node* n = find("DownFunction/" + name);
        auto* b = n ? n->GetComponent<engine::Button>() : nullptr;
        if (!b) continue;
        // The listener copies `choose` and `name`, as it outlives this call. Binding again adds a
        // second listener.
        b->onClick.AddListener([choose, name] { choose(name); });
    }
}

}  // namespace ui
