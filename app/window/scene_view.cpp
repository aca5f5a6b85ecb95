/*
 * Flattens the runtime's node tree into a list of items in window pixels, sorted from back to
 * front, which then serves both drawing and hit tests. Build finds the outermost canvases, walks
 * them recursively while passing clip, scale, alpha and tier down by value, then sorts the items
 * and places the rows of an open drop-down. Hit, Find, ScrollOf and Draw read what the last Build
 * left behind, so Build has to run before them. Signature reads the live tree instead and needs no
 * Build. Layout works in canvas units; multiplying by a canvas's scale gives window pixels.
 */
#include "app/window/scene_view.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/window/theme.hpp"

namespace app::window {

namespace {

// Reads the raw hint strings; a missing key simply matches neither case. Walk uses this to keep a
// dialog's panel from fading.
bool IsCatcher(const engine::Node& n) {
    auto hint = [&](const char* key) {
        auto it = n.hints.find(key);
        return it == n.hints.end() ? std::string() : it->second;
    };
    return hint("dock") == "overlay" || hint("layer") == "modal";
}

using engine::Node;

// Rounds first and clamps before the cast, so 0.5 gives 128 and 1.2 (306) stops at 255 instead of
// wrapping round to 50.
std::uint8_t Byte(float f) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(f * 255.f), 0L, 255L));
}

ImVec2 Min(const Rect& r) { return {r.x, r.y}; }
ImVec2 Max(const Rect& r) { return {r.x + r.w, r.y + r.h}; }

Rect Scaled(const Rect& r, float s) { return {r.x * s, r.y * s, r.w * s, r.h * s}; }

// Treats a disabled component like a missing one, so callers need a single null test.
template <class T>
T* Live(const Node& n) {
    T* c = n.GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

// The height a control wants when nothing else sizes it: touch-sized.
float ControlHeight(const Node& n) {
    // The first match wins, so a node with both a button and a toggle gets 96. The values are
    // canvas units, and 0 means the node has no control height of its own.
    if (Live<engine::Button>(n)) return 96;
    if (Live<engine::InputField>(n) || Live<engine::Dropdown>(n)) return 84;
    if (Live<engine::Toggle>(n) || Live<engine::Slider>(n)) return 76;
    return 0;
}

// Running 64-bit hash: each byte is xored in before the multiply, so the order of the Add calls
// affects the result.
struct Hash {
    std::uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    // Hashes the raw bytes of the value, so a pointer counts by its address and not by what it
    // points to. Types with padding or owned memory need their own overload, as strings and
    // colours have below.
    template <class T>
    void Add(const T& v) {
        Bytes(&v, sizeof v);
    }
    void Add(const std::string& s) {
        // The length goes in first, so that "ab" then "c" does not feed the same bytes as "a" then
        // "bc".
        Add(s.size());
        Bytes(s.data(), s.size());
    }
    void Add(const engine::Color& c) {
        Add(c.r);
        Add(c.g);
        Add(c.b);
        Add(c.a);
    }
};

// Adds a node and its subtree in pre-order. An inactive or destroyed node adds nothing, its
// children included, so hiding a node changes the hash through its absence.
void HashNode(Hash& h, const Node& n) {
    if (!n.activeSelf() || n.IsDestroyed()) return;
    h.Add(&n);
    h.Add(n.localPosition.x);
    h.Add(n.localPosition.y);
    h.Add(n.size.x);
    h.Add(n.size.y);
    h.Add(n.hints.size());
    for (auto& c : n.components()) {
        if (c->IsDestroyed()) continue;
        h.Add(c->enabled());
        // A component takes the first branch whose type matches; one without a branch contributes
        // just its enabled flag. State that changes the picture must be added here for Signature
        // to notice it.
        if (auto* t = dynamic_cast<engine::Text*>(c.get())) {
            h.Add(t->text);
            h.Add(t->color);
            h.Add(t->fontSize);
            h.Add(t->alignment);
        } else if (auto* i = dynamic_cast<engine::Image*>(c.get())) {
            h.Add(i->sprite);
            h.Add(i->color);
            h.Add(i->fillAmount);
        } else if (auto* b = dynamic_cast<engine::Button*>(c.get())) {
            h.Add(b->interactable);
        } else if (auto* tg = dynamic_cast<engine::Toggle*>(c.get())) {
            h.Add(tg->isOn());
            h.Add(tg->interactable);
        } else if (auto* f = dynamic_cast<engine::InputField*>(c.get())) {
            h.Add(f->text());
            h.Add(f->placeholder);
        } else if (auto* d = dynamic_cast<engine::Dropdown*>(c.get())) {
            h.Add(d->value());
            h.Add(d->options.size());
            h.Add(d->CaptionText());
        } else if (auto* s = dynamic_cast<engine::Slider*>(c.get())) {
            h.Add(s->value());
        } else if (auto* sb = dynamic_cast<engine::Scrollbar*>(c.get())) {
            h.Add(sb->value());
            h.Add(sb->size);
        } else if (auto* sr = dynamic_cast<engine::ScrollRect*>(c.get())) {
            h.Add(sr->normalizedPosition().x);
            h.Add(sr->normalizedPosition().y);
        } else if (auto* a = dynamic_cast<engine::Animator*>(c.get())) {
            h.Add(a->playing());
            // Motion is drawn at a 30th of its length at most.
            h.Add(static_cast<int>(a->normalizedTime() * 30));
        } else if (auto* cv = dynamic_cast<engine::Canvas*>(c.get())) {
            h.Add(cv->sortingOrder);
        }
    }
    for (auto& child : n.children()) HashNode(h, *child);
}

}  // namespace

// The extra alpha multiplies the colour's own, so fades combine with colours that are already
// translucent.
std::uint32_t Pack(const engine::Color& c, float alpha) {
    return IM_COL32(Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a * alpha));
}

// Takes red in the top byte and alpha in the lowest. For 0xff000080 and an alpha of 0.5, the
// result is opaque red's channels with alpha 64.
std::uint32_t Pack(std::uint32_t rgba, float alpha) {
    auto a = static_cast<float>(rgba & 0xff) / 255.f * alpha;
    return IM_COL32(rgba >> 24, (rgba >> 16) & 0xff, (rgba >> 8) & 0xff, Byte(a));
}

std::vector<SceneView::RootCanvas> SceneView::Roots(engine::Runtime& runtime, float windowW,
                                                    float windowH) {
    std::vector<Node*> canvases;
    // Stops at the first live canvas on a branch. Canvases nested below it are reached later by
    // Walk, and would be drawn twice if they were listed here too.
    std::function<void(Node&)> find = [&](Node& n) {
        if (!n.activeSelf() || n.IsDestroyed()) return;
        if (Live<engine::Canvas>(n)) {
            canvases.push_back(&n);
            return;
        }
        for (auto& c : n.children()) find(*c);
    };
    for (Node* root : {runtime.screenRoot(), runtime.keptRoot()}) {
        for (auto& c : root->children()) find(*c);
    }
    // A canvas without its own scaler is scaled like the first one that has one, else
    // to the game's reference canvas of 720 x 1280.
    engine::Vec2 reference{720, 1280};
    float match = 0;
    for (Node* c : canvases) {
        if (auto* s = c->GetComponent<engine::CanvasScaler>()) {
            reference = s->referenceResolution;
            match = s->matchWidthOrHeight;
            break;
        }
    }
    std::vector<RootCanvas> roots;
    for (Node* c : canvases) {
        float scale;
        if (auto* s = c->GetComponent<engine::CanvasScaler>()) {
            scale = CanvasScale(windowW, windowH, s->referenceResolution.x,
                                s->referenceResolution.y, s->matchWidthOrHeight);
        } else {
            scale = CanvasScale(windowW, windowH, reference.x, reference.y, match);
        }
        roots.push_back({c, scale, c->GetComponent<engine::Canvas>()->sortingOrder});
    }
    // Stable, so canvases with equal order keep the order they were found in: those under the
    // screen root before those under the kept root.
    std::stable_sort(roots.begin(), roots.end(),
                     [](auto& a, auto& b) { return a.order < b.order; });
    return roots;
}

// Returns canvas units but lays the text out in window pixels, so lines wrap at the real glyph
// size. At a scale of 1.5, a width of 200 wraps at 300 pixels, and a block 60 pixels high returns
// 40. Relies on measureScale_ holding the scale of the canvas being walked.
float SceneView::MeasureText(const Node& n, float width) {
    float control = ControlHeight(n);
    auto* t = Live<engine::Text>(n);
    if (!t || t->text.empty()) return control;
    TextStyle style{t->color, static_cast<float>(t->fontSize) * measureScale_, measureScale_};
    TextBlock block = LayoutText(t->text, t->richText, style, width * measureScale_, t->alignment,
                                 width * measureScale_, 0, fonts_);
    return std::max(control, block.height / measureScale_);
}

void SceneView::Build(engine::Runtime& runtime, float windowW, float windowH,
                      const Interaction& interaction) {
    // Pointers handed out by Hit, Find and ScrollOf end here. lastContent_ is deliberately not in
    // this list: ScrollContent compares against the heights of the previous build.
    items_.clear();
    scrolls_.clear();
    contentOwner_.clear();
    dropdownRows_.clear();
    sequence_ = 0;
    windowW_ = windowW;
    windowH_ = windowH;
    layout_.NewPass();
    for (auto& root : Roots(runtime, windowW, windowH)) {
        // Must be set before the walk, because MeasureText reads it.
        measureScale_ = root.scale;
        Context ctx;
        ctx.clip = {0, 0, windowW, windowH};
        ctx.scale = root.scale;
        ctx.order = root.order;
        // The root canvas fills the window in its own units: 1080 pixels at a scale of 1.5 are 720
        // units.
        Walk(*root.node, {0, 0, windowW / root.scale, windowH / root.scale}, ctx);
    }
    // Tier outranks canvas order, so a modal in a canvas of order 0 lies above plain items of
    // order 10. Within one order the walk sequence decides: children over parents, later siblings
    // over earlier ones.
    std::stable_sort(items_.begin(), items_.end(), [](const ViewItem& a, const ViewItem& b) {
        if (a.tier != b.tier) return a.tier < b.tier;
        if (a.order != b.order) return a.order < b.order;
        return a.sequence < b.sequence;
    });
    // Drop-down rows, below the field (above it when there is no room).
    if (Node* open = interaction.openDropdown.get()) {
        // Looked up after the sort, since sorting moves the items and would leave this pointer on
        // another one.
        const ViewItem* item = Find(open);
        auto* d = Live<engine::Dropdown>(*open);
        if (item && d && !d->options.empty()) {
            float rowH = std::max(item->rect.h, 64 * item->scale);
            float total = rowH * static_cast<float>(d->options.size());
            float y = item->rect.y + item->rect.h;
            // With a window 1000 high, a field at 800 of height 80 and five rows of 80, the list
            // would end at 1280, so it moves up to start at 400.
            if (y + total > windowH && item->rect.y - total >= 0) y = item->rect.y - total;
            // When neither side has room, the list is pushed up to end at the window's bottom and
            // may cover the field. A list taller than the window starts at 0.
            if (y + total > windowH) y = std::max(0.f, windowH - total);
            for (size_t i = 0; i < d->options.size(); ++i) {
                dropdownRows_.push_back(
                    {item->rect.x, y + rowH * static_cast<float>(i), item->rect.w, rowH});
            }
        }
    }
    // Problems add up over several builds until TakeProblems collects them.
    for (auto& p : layout_.TakeProblems()) problems_.push_back(p);
    if (sprites_) {
        for (auto& p : sprites_->TakeProblems()) problems_.push_back(p);
    }
}

// Adds the node's item, then recurses into its children. ctx and rect are copies, so changes made
// here reach this subtree but not the siblings.
void SceneView::Walk(Node& n, Rect rect, Context ctx) {
    const LayoutHints& h = layout_.Hints(n);
    // The maximum keeps a modal inside a toast on the toast's tier 2.
    if (h.layer == Layer::Modal) ctx.tier = std::max(ctx.tier, 1);
    if (h.layer == Layer::Toast) ctx.tier = 2;
    if (auto* cv = Live<engine::Canvas>(n); cv && cv->overrideSorting) ctx.order = cv->sortingOrder;
    if (h.motion != Motion::None) {
        if (auto* a = Live<engine::Animator>(n); a && a->playing()) {
            float t = std::clamp(static_cast<float>(a->normalizedTime()), 0.f, 1.f);
            if (h.motion == Motion::Rise) {
                // The moved rect is also what the children are laid out in, so they rise along
                // with the node.
                rect.y -= h.rise * t;
                // Fades in over the first 8% and out over the last third: alpha is halved at t =
                // 0.04, full in between and at 0.3 for t = 0.9. Both ramps meet the full value
                // without a jump.
                if (t > 2.f / 3.f) ctx.alpha *= (1.f - t) * 3.f;
                if (t < 0.08f) ctx.alpha *= t / 0.08f;
            } else {
                ctx.alpha *= 1.f - t;
            }
        }
    }
    ViewItem item;
    item.node = &n;
    item.handle = &n;
    item.rect = Scaled(rect, ctx.scale);
    item.clip = ctx.clip;
    item.alpha = ctx.alpha;
    item.scale = ctx.scale;
    item.tier = ctx.tier;
    item.order = ctx.order;
    item.sequence = sequence_++;
    item.disabled = ctx.disabled;
    // Toast items are not marked as catching, so a tap on one goes to whatever lies beneath it.
    if (ctx.tier != 2) {
        // Looks at whether the component is enabled, not at interactable: a greyed-out button
        // still catches the tap and shields what is behind it.
        item.catches = Live<engine::Button>(n) || Live<engine::Toggle>(n) ||
                       Live<engine::InputField>(n) || Live<engine::Dropdown>(n) ||
                       Live<engine::Slider>(n) || Live<engine::Scrollbar>(n) ||
                       Live<engine::ScrollRect>(n) || Live<engine::PointerEvents>(n);
        if (auto* i = Live<engine::Image>(n); i && i->raycastTarget) item.catches = true;
        if (auto* t = Live<engine::Text>(n); t && t->raycastTarget) item.catches = true;
    }
    items_.push_back(item);

    // The item above keeps the inherited state; what follows affects the children alone.
    Context childCtx = ctx;
    // A button that is not interactable looks disabled with its label. A full-screen
    // catcher (a dialog's root, switched off so it cannot be tapped away) is no button
    // to the eye: its panel must not fade with it.
    if (auto* b = Live<engine::Button>(n); b && !b->interactable && !IsCatcher(n))
        childCtx.disabled = true;
    // The factor applies once, where the disabled state begins. A disabled button inside another
    // leaves its label at 0.55, not 0.3025.
    if (childCtx.disabled) childCtx.alpha = ctx.alpha * (ctx.disabled ? 1.f : 0.55f);

    if (auto* scroll = Live<engine::ScrollRect>(n)) {
        // Recorded before the children are visited, so the content is recognised even when it sits
        // deeper, inside a separate viewport node.
        if (Node* content = scroll->content(); content && content != &n)
            contentOwner_[content] = scroll;
    }
    std::vector<Rect> rects = layout_.Children(n, rect);
    const auto& children = n.children();
    for (size_t i = 0; i < children.size(); ++i) {
        Node& child = *children[i];
        if (!child.activeSelf() || child.IsDestroyed()) continue;
        // Rects are matched to children by index, so the layout's result must keep a slot for
        // skipped children too.
        Rect r = rects[i];
        Context cc = childCtx;
        auto owner = contentOwner_.find(&child);
        if (owner != contentOwner_.end()) {
            // Replaces the rect from the layout; rect here belongs to the content's parent, which
            // acts as the viewport.
            r = ScrollContent(*owner->second, child, rect, ctx);
            // The viewport cuts what it holds.
            cc.clip = ctx.clip.Intersect(Scaled(rect, ctx.scale));
        }
        Walk(child, r, cc);
    }
}

// Returns the content's rect in canvas units, shifted by the scroll position. On the way it may
// move a following log to its end, records the ScrollView for ScrollOf and updates the scroll bar.
Rect SceneView::ScrollContent(engine::ScrollRect& scroll, const Node& content, const Rect& outer,
                              const Context& ctx) {
    // The viewport's padding keeps the content off its edges.
    Rect viewport = outer;
    if (const Node* port = content.parent()) {
        const Insets& pad = layout_.Hints(*port).pad;
        viewport = {outer.x + pad.left, outer.y + pad.top,
                    std::max(0.f, outer.w - pad.left - pad.right),
                    std::max(0.f, outer.h - pad.top - pad.bottom)};
    }
    // A declared height larger than the laid-out one wins, so content can reserve extra scroll
    // room.
    float contentH = std::max(content.size.y, layout_.ContentHeight(content, viewport.w, true));
    float viewH = viewport.h;
    const bool follow = scroll.node() && scroll.node()->hints.count("follow") &&
                        scroll.node()->hints.at("follow") == "end";
    auto last = lastContent_.find(&scroll);
    if (follow && contentH > viewH + 0.5f) {
        // A log at its end (or that fitted its view until now) keeps its newest line in view.
        bool fitted = last == lastContent_.end() || last->second <= viewH + 0.5f;
        bool grew = last == lastContent_.end() || contentH > last->second;
        // With a view of 400, content growing from 380 to 450 fitted before, so it jumps to the
        // end. If it already overflowed and the user had scrolled up, the position stays where it
        // is.
        if (grew && (fitted || scroll.verticalNormalizedPosition() <= 1e-4f) &&
            scroll.verticalNormalizedPosition() != 0.f) {
            scroll.SetVerticalNormalizedPosition(0.f);
        }
    }
    // Stored after the comparison above, which needs the previous height.
    lastContent_[&scroll] = contentH;
    float range = std::max(0.f, contentH - viewH);
    // Position 1 is the top and 0 the end. Content of 1000 in a view of 400 has a range of 600, so
    // position 0.25 gives an offset of 450. Content that fits has no range and stays at the top.
    float offset = scroll.vertical ? (1.f - scroll.verticalNormalizedPosition()) * range : 0.f;
    ScrollView sv;
    sv.scroll = &scroll;
    sv.view = ctx.clip.Intersect(Scaled(viewport, ctx.scale));
    sv.contentHeight = contentH * ctx.scale;
    sv.follow = follow;
    scrolls_[&scroll] = sv;
    // Its bar shows the visible share and the position.
    if (Node* owner = scroll.node()) {
        // Looks for bars among the scroll node's direct children.
        for (auto& c : owner->children()) {
            auto* bar = Live<engine::Scrollbar>(*c);
            if (!bar || !bar->vertical) continue;
            // The lower limit of 0.05 keeps the handle from shrinking to nothing beside very long
            // content.
            bar->size = contentH > 0 ? std::clamp(viewH / contentH, 0.05f, 1.f) : 1.f;
            if (std::abs(bar->value() - scroll.verticalNormalizedPosition()) > 1e-4f) {
                bar->SetValue(scroll.verticalNormalizedPosition());
            }
        }
    }
    return {viewport.x, viewport.y - offset, viewport.w, contentH};
}

// Goes through the items from the back of the list, so the topmost one wins. Intersecting with the
// clip keeps parts scrolled out of view from being hit. The pointer stays valid until the next
// Build.
const ViewItem* SceneView::Hit(float x, float y) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (!it->catches || it->Gone()) continue;
        if (it->rect.Intersect(it->clip).Contains(x, y)) return &*it;
    }
    return nullptr;
}

const ViewItem* SceneView::Find(const Node* node) const {
    for (auto& i : items_) {
        if (i.node == node && !i.Gone()) return &i;
    }
    return nullptr;
}

// Null when the last Build did not lay out this scroll's content.
const ScrollView* SceneView::ScrollOf(const engine::ScrollRect* scroll) const {
    auto it = scrolls_.find(scroll);
    return it == scrolls_.end() ? nullptr : &it->second;
}

// Equal values mean that nothing hashed here has changed. The window size is not included, so a
// resize alone leaves the value as it was.
std::uint64_t SceneView::Signature(engine::Runtime& runtime, const Interaction& interaction) {
    Hash h;
    for (Node* root : {runtime.screenRoot(), runtime.keptRoot()}) {
        for (auto& c : root->children()) HashNode(h, *c);
    }
    h.Add(interaction.focused.get());
    h.Add(interaction.composition);
    h.Add(interaction.caretOn);
    h.Add(interaction.pressed.get());
    h.Add(interaction.hovered.get());
    h.Add(interaction.openDropdown.get());
    h.Add(interaction.dropdownHot);
    return h.h;
}

// Hands over the list and leaves an empty one, so a problem is reported once.
std::vector<std::string> SceneView::TakeProblems() { return std::exchange(problems_, {}); }

// ---- drawing ----

void SceneView::Draw(ImDrawList* list, const Interaction& interaction, double seconds) {
    // The backdrop: a deep ink gradient, in bands of solid colour (a blended gradient
    // costs the software rasteriser more than the rest of the frame).
    constexpr int kBands = 24;
    for (int i = 0; i < kBands; ++i) {
        // Dividing by one less than the number of bands makes the first band exactly the top
        // colour and the last exactly the bottom one.
        float t = static_cast<float>(i) / (kBands - 1);
        auto mix = [t](std::uint32_t a, std::uint32_t b, int shift) {
            float x = static_cast<float>((a >> shift) & 0xff),
                  y = static_cast<float>((b >> shift) & 0xff);
            // Channels are mixed separately so none carries into its neighbour: from 16 to 62,
            // band 12 gives 40.
            return static_cast<std::uint32_t>(std::lround(x + (y - x) * t)) << shift;
        };
        std::uint32_t c = mix(theme::kBackdropTop, theme::kBackdropBottom, 24) |
                          mix(theme::kBackdropTop, theme::kBackdropBottom, 16) |
                          mix(theme::kBackdropTop, theme::kBackdropBottom, 8) | 0xff;
        // Both edges are floored by the same formula, so a band ends where the next begins. At a
        // height of 1000 the first two run from 0 to 41 and 41 to 83, without gap or overlap.
        float y0 = std::floor(windowH_ * static_cast<float>(i) / kBands);
        float y1 = std::floor(windowH_ * static_cast<float>(i + 1) / kBands);
        list->AddRectFilled({0, y0}, {windowW_, y1}, Pack(c));
    }
    drawnTexts_.clear();
    covers_.clear();
    drawSequence_ = 0;
    for (auto& item : items_) {
        // Wholly cut away (scrolled out of its view): nothing of it shows.
        if (item.rect.w > 0 && item.rect.h > 0 && item.rect.Intersect(item.clip).Empty()) continue;
        // The clip is set as it stands, not intersected with the list's current one; Walk has
        // already narrowed it by the enclosing viewports.
        list->PushClipRect(Min(item.clip), Max(item.clip), false);
        DrawItem(list, item, interaction, seconds);
        list->PopClipRect();
    }
    // Comes last and outside the item clips, so the popup lies over toasts and modals and is not
    // cut by the scroll view around its field.
    DrawDropdownPopup(list, interaction);
}

}  // namespace app::window
