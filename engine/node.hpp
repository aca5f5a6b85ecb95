#pragma once
// The named node tree. A node has a name, an ordered list of children, an active
// flag, a rectangle (local position and size) and components. Destroying a node is
// deferred to the end of the frame; a NodeHandle reads as gone afterwards.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"

namespace engine {

class Runtime;

struct Vec3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};
struct Vec2 {
    float x = 0, y = 0;
    bool operator==(const Vec2&) const = default;
};

class Node;
using NodePtr = std::shared_ptr<Node>;

// A reference that does not keep a node alive and reads as empty once the node has
// been destroyed.
class NodeHandle {
public:
    NodeHandle() = default;
    NodeHandle(Node* node);  // NOLINT: implicit on purpose, like an object reference
    Node* get() const;
    Node* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const NodeHandle& o) const { return get() == o.get(); }

private:
    std::weak_ptr<Node> node_;
};

class Node : public std::enable_shared_from_this<Node> {
public:
    explicit Node(std::string name);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    std::string name;
    Vec3 localPosition;
    Vec2 size;
    // Layout hints from the screen file, read by the window; the core ignores them.
    std::map<std::string, std::string, std::less<>> hints;

    Runtime* runtime() const { return runtime_; }
    Node* parent() const { return parent_; }

    // Children, in sibling order.
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Node* GetChild(int index) const;
    const std::vector<NodePtr>& children() const { return children_; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }

    // Moves the node under another parent (at the end of its children).
    void SetParent(Node* newParent);
    // Creates an empty child node at the end of the children.
    Node* CreateChild(std::string childName);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    // Kept nodes survive screen loads.
    bool kept() const { return kept_; }
    void SetKept(bool kept);

    // True once the end-of-frame destroy has happened; until then the node is
    // still in the tree and only marked.
    bool IsDestroyed() const { return destroyed_; }
    bool IsDestroyPending() const { return destroyPending_ || destroyed_; }

    // Relative path "A/B/C"; inactive nodes are found too. Names may contain spaces,
    // parentheses and "&"; "/" always separates. An empty path is this node.
    Node* Find(std::string_view path) const;
    // Full path from the screen root, for messages.
    std::string Path() const;
    // No component on any node below this one: a panel whose content the screen does
    // not hold (a part not built yet), whatever frame it has itself.
    bool HoldsNothing() const;

    // Components.
    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(std::make_unique<T>()));
    }
    Component* AddComponent(std::unique_ptr<Component> component);
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_) {
            if (c->IsDestroyed()) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    // This node first, then its descendants in tree order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : children_) {
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_) {
            if (c->IsDestroyed()) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        for (auto& child : children_) child->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_) {
            if (auto* t = n->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Runtime;
    friend class Component;
    friend class ScreenLoader;
    friend class ScreenBuilder;

    void AttachTo(Runtime* runtime);
    // Runs created/enabled hooks for the subtree in tree order, as it becomes live.
    void Activate();
    // Runs disabled hooks for the subtree as it stops being live.
    void Deactivate();
    void MarkDestroyPending();
    void FinishDestroy();

    Runtime* runtime_ = nullptr;
    Node* parent_ = nullptr;
    std::vector<NodePtr> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool kept_ = false;
    bool destroyPending_ = false;
    bool destroyed_ = false;
};

}  // namespace engine
