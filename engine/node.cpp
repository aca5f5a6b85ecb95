/*
 * Keeps a tree of nodes and the components on them consistent while nodes are added, moved,
 * switched and destroyed. A node is live when it has a runtime and neither it nor an ancestor is
 * switched off. SetParent and SetActive compare this state before and after their change and call
 * Activate or Deactivate when it differs, which runs the component hooks down the subtree. Parents
 * own their children through shared pointers, while the link up to the parent is a plain pointer.
 * Destruction takes two steps, MarkDestroyPending and then FinishDestroy, after which handles read
 * as empty.
 */
#include "engine/node.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/runtime.hpp"

namespace engine {

NodeHandle::NodeHandle(Node* node) {
    if (node) node_ = node->weak_from_this();
}

// Empty in two cases: the memory is gone, or FinishDestroy has run while some shared pointer still
// holds the node. The lock ends on return, so the result does not keep the node alive.
Node* NodeHandle::get() const {
    auto s = node_.lock();
    if (!s || s->IsDestroyed()) return nullptr;
    return s.get();
}

Node::Node(std::string n) : name(std::move(n)) {}

Node::~Node() {
    // Components see their node until the very end.
    components_.clear();
}

Node* Node::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[index].get();
}

int Node::SiblingIndex() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    for (int i = 0; i < static_cast<int>(siblings.size()); ++i) {
        if (siblings[i].get() == this) return i;
    }
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    int from = SiblingIndex();
    // The list holds at least this node, so the upper bound is never below 0.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (from == index) return;
    NodePtr self = siblings[from];
    siblings.erase(siblings.begin() + from);
    // The index is the final position, counted after the removal: moving A to 2 in A B C D leaves
    // B C D, then gives B C A D.
    siblings.insert(siblings.begin() + index, self);
    if (runtime_) runtime_->MarkChanged();
}

void Node::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
}

void Node::SetParent(Node* newParent) {
    if (newParent == parent_ || newParent == this) return;
    // Checked before anything is changed, so the exception leaves the tree as it was.
    for (Node* n = newParent; n; n = n->parent_) {
        if (n == this)
            throw std::logic_error("SetParent: a node cannot move under its own subtree");
    }
    bool wasLive = activeInHierarchy();
    // Holds the node while no child list owns it. The node must already belong to a shared
    // pointer, or this throws.
    NodePtr self = shared_from_this();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    }
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(self);
    Runtime* rt = newParent ? newParent->runtime_ : nullptr;
    // Must come before the second liveness test, which reads the runtime. A move between two live
    // places runs no hooks.
    if (rt != runtime_) AttachTo(rt);
    bool isLive = activeInHierarchy();
    if (wasLive && !isLive) Deactivate();
    if (!wasLive && isLive) Activate();
    if (runtime_) runtime_->MarkChanged();
}

Node* Node::CreateChild(std::string childName) {
    auto child = std::make_shared<Node>(std::move(childName));
    child->SetParent(this);
    return child.get();
}

bool Node::activeInHierarchy() const {
    if (!runtime_) return false;
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->activeSelf_) return false;
    }
    return true;
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool wasLive = activeInHierarchy();
    activeSelf_ = active;
    bool isLive = activeInHierarchy();
    if (wasLive && !isLive) Deactivate();
    if (!wasLive && isLive) Activate();
    if (runtime_) runtime_->MarkChanged();
}

// Only a direct child of the screen root is moved; deeper nodes just get the flag. Clearing the
// flag does not move a node back.
void Node::SetKept(bool kept) {
    kept_ = kept;
    if (kept && runtime_ && parent_ == runtime_->screenRoot()) SetParent(runtime_->keptRoot());
}

Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "/A//B" finds the same node as "A/B".
        if (part.empty()) continue;
        const Node* next = nullptr;
        for (auto& child : current->children_) {
            if (!child->destroyed_ && child->name == part) {
                next = child.get();
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Node*>(current);
}

std::string Node::Path() const {
    std::string path = name;
    // Stops before the topmost ancestor, whose name is left out: B under A under the root gives
    // "A/B".
    for (const Node* n = parent_; n && n->parent_; n = n->parent_) path = n->name + "/" + path;
    return path;
}

bool Node::HoldsNothing() const {
    for (auto& child : children_) {
        if (child->destroyed_) continue;
        for (auto& c : child->components_) {
            if (!c->IsDestroyed()) return false;
        }
        if (!child->HoldsNothing()) return false;
    }
    return true;
}

Component* Node::AddComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->node_ = this;
    components_.push_back(std::move(component));
    if (runtime_) runtime_->MarkChanged();
    if (activeInHierarchy()) {
        // Set before the hook, so that an Activate started from inside it does not create the
        // component again.
        c->created_ = true;
        c->OnCreated();
        if (c->enabled_ && !c->destroyPending_ && activeInHierarchy()) {
            c->live_ = true;
            c->OnEnabled();
            runtime_->QueueStart(c);
        }
    }
    return c;
}

void Node::AttachTo(Runtime* runtime) {
    runtime_ = runtime;
    for (auto& child : children_) child->AttachTo(runtime);
}

void Node::Activate() {
    // Tree order: this node's components, then each child's subtree. A hook may
    // deactivate the node again; the walk then stops for that subtree.
    if (!activeInHierarchy() || destroyed_) return;
    // Goes by index because a hook may add components and so reallocate the vector.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_ || !activeInHierarchy()) continue;
        if (!c->created_) {
            c->created_ = true;
            c->OnCreated();
        }
        if (c->enabled_ && !c->live_ && !c->destroyPending_ && activeInHierarchy()) {
            c->live_ = true;
            c->OnEnabled();
            if (!c->started_ && runtime_) runtime_->QueueStart(c);
        }
    }
    // Works on a copy, since hooks may change the child list; the parent test below skips children
    // that were moved away meanwhile.
    auto children = children_;
    for (auto& child : children) {
        if (child->activeSelf_ && child->parent_ == this) child->Activate();
    }
}

void Node::Deactivate() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->live_) {
            c->live_ = false;
            c->OnDisabled();
        }
    }
    auto children = children_;
    for (auto& child : children) child->Deactivate();
}

void Node::MarkDestroyPending() {
    destroyPending_ = true;
    for (auto& child : children_) child->MarkDestroyPending();
}

void Node::FinishDestroy() {
    // Children first, as their hooks may still look at their parents.
    auto children = children_;
    for (auto& child : children) child->FinishDestroy();
    // Two passes, so all components of this node are disabled before the first OnDestroyed runs.
    for (auto& c : components_) {
        if (c->live_) {
            c->live_ = false;
            c->OnDisabled();
        }
    }
    for (auto& c : components_) {
        if (!c->destroyed_) {
            c->destroyed_ = true;
            if (c->created_) c->OnDestroyed();
            if (runtime_) runtime_->ComponentGone(c.get());
        }
    }
    // Set last, so handles to this node still resolve during its own hooks.
    destroyed_ = true;
}

}  // namespace engine
