#pragma once
// Components are the behaviour attached to nodes. The hooks follow the life of the
// component: OnCreated once (when its node is first active), OnEnabled / OnDisabled
// whenever it becomes (in)active in the running tree, Start once before its first
// Update, Update every frame while active and enabled, OnDestroyed once at the end.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/task.hpp"

namespace engine {

class Node;
class Runtime;

using Attributes = std::map<std::string, std::string, std::less<>>;

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // The type name used in screen files and in the registry.
    virtual std::string_view TypeName() const = 0;

    // Copies of this component for a cloned subtree. The default makes a fresh
    // instance of the registered type; widgets copy their state.
    virtual std::unique_ptr<Component> Clone() const;

    // Properties given in a screen file. Return false and fill `error` for an
    // attribute the component does not know or cannot read.
    virtual bool Configure(const Attributes& attributes, std::string* error);

    Node* node() const { return node_; }
    Runtime& runtime() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on a node that is active in the hierarchy.
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return destroyed_; }

    // Stepped tasks and timers owned by this component stop when it is destroyed;
    // they keep running while its node is hidden.
    TaskHandle StartCoroutine(Task task);
    void StopAllCoroutines();
    int InvokeOnce(double delaySeconds, std::function<void()> fn);
    int InvokeRepeating(double firstDelaySeconds, double periodSeconds, std::function<void()> fn);
    void CancelInvoke(int timerId);

protected:
    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}

private:
    friend class Node;
    friend class Runtime;
    friend class ScreenBuilder;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnabled has run without a matching OnDisabled
    bool destroyed_ = false;
    bool destroyPending_ = false;
};

// Registry of component types by name, for screen files. Game code registers its
// types once at start-up.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    static ComponentRegistry& Instance();
    void Register(std::string name, Factory factory);
    template <class T>
    void Register() {
        Register(std::string(T::kTypeName), [] { return std::make_unique<T>(); });
    }
    bool Has(std::string_view name) const;
    std::unique_ptr<Component> Create(std::string_view name) const;

private:
    ComponentRegistry();
    std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace engine
