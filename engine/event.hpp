#pragma once
// A listener list in the manner of the widget toolkits the game was written for:
// AddListener appends, RemoveAllListeners clears, Invoke calls every listener in the
// order added. Invoke works on a snapshot, so a listener may rebind the event it is
// called from (the dialog "Return" convention does exactly that).
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener listener) {
        listeners_.push_back(std::make_shared<Listener>(std::move(listener)));
    }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t ListenerCount() const { return listeners_.size(); }

    void Invoke(Args... args) const {
        auto snapshot = listeners_;
        for (auto& l : snapshot) {
            if (*l) (*l)(args...);
        }
    }

private:
    std::vector<std::shared_ptr<Listener>> listeners_;
};

}  // namespace engine
