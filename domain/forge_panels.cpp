#include "domain/forge_panels.hpp"

#include <memory>

#include "domain/cornucopia.hpp"
#include "domain/forge.hpp"
#include "engine/node.hpp"

namespace domain {

namespace {

// The component of class T on the page at its path, added the first time it is needed.
template <class T>
T* PageComponent() {
    engine::Node* node = services::Services().screen().FindNode(T::kPath);
    if (!node) return nullptr;
    if (T* page = node->GetComponent<T>()) return page;
    return node->AddComponent<T>();
}

template <class T>
class PagePanel : public services::Panel {
public:
    void Register(engine::Node&) override {
        if (T* page = PageComponent<T>()) page->Wire();
    }
    // The hub has shown the page; its buttons are bound.
    void Open(const services::PanelArgs&) override {
        if (T* page = PageComponent<T>()) page->Wire();
    }
};

}  // namespace

void AddForgePanels(services::Panels& panels) {
    panels.Add("DuanZao", std::make_shared<PagePanel<Forge>>());
    panels.Add("Cornucopia", std::make_shared<PagePanel<Cornucopia>>());
}

}  // namespace domain
