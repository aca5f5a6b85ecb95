/*
 * Carries a component through its life in the running tree and builds components by type name.
 * Enabling and disabling run the matching hooks only for a component already created in an active
 * tree; otherwise the flag alone changes. Tasks and timers are handed to the runtime with this
 * component as their owner. The registry is one shared map of factories, which cloning also draws
 * on.
 */
#include "engine/component.hpp"

#include <stdexcept>

#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/widgets.hpp"

namespace engine {

Component::~Component() = default;

std::unique_ptr<Component> Component::Clone() const {
    auto copy = ComponentRegistry::Instance().Create(TypeName());
    if (!copy) {
        throw std::logic_error("cannot clone component of unregistered type " +
                               std::string(TypeName()));
    }
    // Just the enabled flag carries over; the life-cycle flags start fresh, so the copy goes
    // through its own creation and start.
    copy->enabled_ = enabled_;
    return copy;
}

bool Component::Configure(const Attributes& attributes, std::string* error) {
    // The base knows no attributes, so one is enough to refuse; the map's order makes the reported
    // one the first by name.
    if (attributes.empty()) return true;
    if (error) *error = "unknown attribute \"" + attributes.begin()->first + "\"";
    return false;
}

Runtime& Component::runtime() const {
    if (!node_ || !node_->runtime()) throw std::logic_error("component is not in a running tree");
    return *node_->runtime();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Outside a tree, or once destroyed, the flag is stored but no hook runs.
    if (!node_ || destroyed_) return;
    if (enabled && created_ && !live_ && node_->activeInHierarchy()) {
        // Set before the hook, so a SetEnabled call made inside OnEnabled sees the current state
        // and the two hooks stay paired.
        live_ = true;
        OnEnabled();
        // Start is queued, not called here, and is skipped once it has run.
        if (!started_) node_->runtime()->QueueStart(this);
    } else if (!enabled && live_) {
        live_ = false;
        OnDisabled();
    }
    if (node_->runtime()) node_->runtime()->MarkChanged();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && node_ && node_->activeInHierarchy();
}

TaskHandle Component::StartCoroutine(Task task) {
    // A component on its way out gets an empty handle, so no new task starts for an owner about to
    // vanish.
    if (destroyed_ || destroyPending_) return TaskHandle();
    return runtime().scheduler().Start(std::move(task), this);
}

void Component::StopAllCoroutines() {
    // Does nothing outside a tree, where runtime() would throw; CancelInvoke is guarded the same
    // way.
    if (node_ && node_->runtime()) node_->runtime()->scheduler().StopOwnedBy(this);
}

int Component::InvokeOnce(double delaySeconds, std::function<void()> fn) {
    Runtime& rt = runtime();
    return rt.timers().Once(this, rt.time().time, delaySeconds, std::move(fn));
}

int Component::InvokeRepeating(double firstDelaySeconds, double periodSeconds,
                               std::function<void()> fn) {
    Runtime& rt = runtime();
    return rt.timers().Repeat(this, rt.time().time, firstDelaySeconds, periodSeconds,
                              std::move(fn));
}

void Component::CancelInvoke(int timerId) {
    if (node_ && node_->runtime()) node_->runtime()->timers().Cancel(timerId);
}

ComponentRegistry& ComponentRegistry::Instance() {
    // Built on first use, so it is ready even for a registration made during static
    // initialisation.
    static ComponentRegistry registry;
    return registry;
}

// Takes *this because calling Instance() here would re-enter the initialisation of its own static.
ComponentRegistry::ComponentRegistry() { RegisterWidgets(*this); }

void ComponentRegistry::Register(std::string name, Factory factory) {
    // A name registered again replaces the earlier factory, the built-in widgets' included.
    factories_[std::move(name)] = std::move(factory);
}

bool ComponentRegistry::Has(std::string_view name) const {
    return factories_.find(name) != factories_.end();
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) const {
    auto it = factories_.find(name);
    if (it == factories_.end()) return nullptr;
    return it->second();
}

}  // namespace engine
