/*
 * Computes the rectangles of a node's children, one level of the tree at a time, from text hints
 * on the nodes. ReadHints parses the hints and Layout::Hints caches the result by node address, so
 * an edited hint goes unseen while its entry stays. Children then cuts docked strips off the
 * parent's area in child order, gives fill children the rest, and runs the remaining ones as a
 * column, row or grid. ContentHeight answers the opposite question, how high a node must be for a
 * given width, and Children asks it when no height is set.
 */
#include "app/window/layout.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace app::window {

// Rectangles that do not meet give a size of zero, never a negative one: spans 0 to 10 and 20 to
// 25 yield x = 20 and width 0.
Rect Rect::Intersect(const Rect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

namespace {

// The output is written only when the whole text is one finite number, so callers keep their
// default after a failure.
bool ReadFloat(std::string_view v, float& out) {
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    if (v.empty()) return false;
    float f = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), f);
    // The end pointer check refuses trailing text such as "12px", and the finite check refuses
    // "inf" and "nan", which from_chars accepts.
    if (ec != std::errc() || p != v.data() + v.size() || !std::isfinite(f)) return false;
    out = f;
    return true;
}

// "50%" becomes Percent 50 and "120" Fixed 120. Negative lengths are refused, because a negative
// size later means that none was given; "0" is a valid fixed length.
bool ReadLength(std::string_view v, Length& out) {
    if (v == "fill") {
        out = {Length::Kind::Fill, 0};
        return true;
    }
    if (v == "auto") {
        out = {};
        return true;
    }
    if (!v.empty() && v.back() == '%') {
        float f = 0;
        if (!ReadFloat(v.substr(0, v.size() - 1), f) || f < 0) return false;
        out = {Length::Kind::Percent, f};
        return true;
    }
    float f = 0;
    if (!ReadFloat(v, f) || f < 0) return false;
    out = {Length::Kind::Fixed, f};
    return true;
}

bool ReadInsets(std::string_view v, Insets& out) {
    std::vector<float> parts;
    size_t start = 0;
    for (;;) {
        size_t comma = v.find(',', start);
        float f = 0;
        // An empty piece fails in ReadFloat, so "8," and "8,,8" are refused as a whole.
        if (!ReadFloat(v.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                       : comma - start),
                       f)) {
            return false;
        }
        parts.push_back(f);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    switch (parts.size()) {
        case 1:
            out = {parts[0], parts[0], parts[0], parts[0]};
            return true;
        case 2:
            // Two values are vertical and horizontal: "8,16" gives 8 at the top and bottom and 16
            // at the sides.
            out = {parts[0], parts[1], parts[0], parts[1]};
            return true;
        case 4:
            out = {parts[0], parts[1], parts[2], parts[3]};
            return true;
        default:
            return false;
    }
}

// Matches exactly, case included, and leaves the output alone when nothing fits, so a misspelt
// hint keeps the default. Several names may stand for one value.
template <class E>
bool ReadEnum(std::string_view v, std::initializer_list<std::pair<const char*, E>> names, E& out) {
    for (auto& [name, e] : names) {
        if (v == name) {
            out = e;
            return true;
        }
    }
    return false;
}

// A size along one axis: a fixed or relative length, or -1 when it is left to the layout.
float Resolve(const Length& len, float field, float available) {
    // A hint wins over the node's own size field, and a field of 0 counts as not set. With 400
    // available, "50%" gives 200 whatever the field says.
    switch (len.kind) {
        case Length::Kind::Fixed:
            return len.value;
        case Length::Kind::Percent:
            return available * len.value / 100.f;
        case Length::Kind::Fill:
            return available;
        case Length::Kind::Auto:
            break;
    }
    return field > 0 ? field : -1.f;
}

// Padding wider than the rectangle leaves an empty area, not a negative size that later sums would
// carry on.
Rect Inner(const Rect& r, const Insets& pad) {
    return {r.x + pad.left, r.y + pad.top, std::max(0.f, r.w - pad.left - pad.right),
            std::max(0.f, r.h - pad.top - pad.bottom)};
}

// Fractions run from the left and from the top, so Bottom is 1. The same fraction picks the point
// in the parent and the point in the child that are brought together.
void AnchorFractions(Anchor a, float& fx, float& fy) {
    fx = 0.5f;
    fy = 0.5f;
    switch (a) {
        case Anchor::Center:
            break;
        case Anchor::Top:
            fy = 0;
            break;
        case Anchor::Bottom:
            fy = 1;
            break;
        case Anchor::Left:
            fx = 0;
            break;
        case Anchor::Right:
            fx = 1;
            break;
        case Anchor::TopLeft:
            fx = 0;
            fy = 0;
            break;
        case Anchor::TopRight:
            fx = 1;
            fy = 0;
            break;
        case Anchor::BottomLeft:
            fx = 0;
            fy = 1;
            break;
        case Anchor::BottomRight:
            fx = 1;
            fy = 1;
            break;
    }
}

// Places a length across an axis of `avail` starting at `start`.
void Cross(CrossAlign align, float size, float start, float avail, float& pos, float& out) {
    // A child without a cross size fills the axis, whatever its alignment.
    if (size < 0) {
        pos = start;
        out = avail;
        return;
    }
    out = size;
    switch (align) {
        case CrossAlign::Start:
            pos = start;
            break;
        case CrossAlign::End:
            pos = start + avail - size;
            break;
        // Stretch has an effect only without a size of its own; with one, the child is centred. A
        // size of 100 across 300 starts at 100, and an oversized child sticks out equally on both
        // sides.
        case CrossAlign::Stretch:
        case CrossAlign::Center:
            pos = start + (avail - size) / 2;
            break;
    }
}

}  // namespace

// A bad value never stops the reading: it is reported, if the caller wants reports, the hint falls
// back, and the next hint is read.
LayoutHints ReadHints(const engine::Node& node, std::vector<std::string>* problems) {
    LayoutHints h;
    auto bad = [&](const std::string& key, const std::string& value, const char* expected) {
        if (problems) {
            problems->push_back("node \"" + node.Path() + "\": layout hint " + key + "=\"" + value +
                                "\", expected " + expected);
        }
    };
    for (auto& [key, value] : node.hints) {
        if (key == "dock") {
            if (!ReadEnum<Dock>(value,
                                {{"top", Dock::Top},
                                 {"bottom", Dock::Bottom},
                                 {"left", Dock::Left},
                                 {"right", Dock::Right},
                                 {"fill", Dock::Fill},
                                 {"overlay", Dock::Overlay},
                                 {"center", Dock::Center},
                                 {"none", Dock::None}},
                                h.dock)) {
                bad(key, value, "top, bottom, left, right, fill, overlay or center");
            }
        } else if (key == "layout") {
            if (!ReadEnum<Flow>(value,
                                {{"column", Flow::Column},
                                 {"row", Flow::Row},
                                 {"grid", Flow::Grid},
                                 {"none", Flow::None}},
                                h.flow)) {
                bad(key, value, "column, row or grid");
            }
        } else if (key == "anchor") {
            if (!ReadEnum<Anchor>(value,
                                  {{"center", Anchor::Center},
                                   {"top", Anchor::Top},
                                   {"bottom", Anchor::Bottom},
                                   {"left", Anchor::Left},
                                   {"right", Anchor::Right},
                                   {"top-left", Anchor::TopLeft},
                                   {"top-right", Anchor::TopRight},
                                   {"bottom-left", Anchor::BottomLeft},
                                   {"bottom-right", Anchor::BottomRight}},
                                  h.anchor)) {
                bad(key, value, "center, top, bottom, left, right or a corner such as top-left");
            }
        } else if (key == "align") {
            if (!ReadEnum<CrossAlign>(value,
                                      {{"stretch", CrossAlign::Stretch},
                                       {"start", CrossAlign::Start},
                                       {"left", CrossAlign::Start},
                                       {"top", CrossAlign::Start},
                                       {"center", CrossAlign::Center},
                                       {"end", CrossAlign::End},
                                       {"right", CrossAlign::End},
                                       {"bottom", CrossAlign::End}},
                                      h.align)) {
                bad(key, value, "stretch, start, center or end");
            }
        } else if (key == "layer") {
            if (!ReadEnum<Layer>(
                    value,
                    {{"modal", Layer::Modal}, {"toast", Layer::Toast}, {"normal", Layer::Normal}},
                    h.layer)) {
                bad(key, value, "modal or toast");
            }
        } else if (key == "motion" || key == "anim") {
            if (!ReadEnum<Motion>(value,
                                  {{"rise", Motion::Rise},
                                   {"rise-fade", Motion::Rise},
                                   {"fade", Motion::Fade},
                                   {"none", Motion::None}},
                                  h.motion)) {
                bad(key, value, "rise, rise-fade or fade");
            }
        } else if (key == "pad") {
            if (!ReadInsets(value, h.pad)) bad(key, value, "N, \"V,H\" or \"T,R,B,L\"");
        } else if (key == "gap") {
            if (!ReadFloat(value, h.gap) || h.gap < 0) {
                // A negative number has already been stored by ReadFloat when the range test
                // fails, so it must be reset here.
                h.gap = 0;
                bad(key, value, "a number from 0");
            }
        } else if (key == "columns") {
            float f = 0;
            // The value is read as a float so that "2.5" can be told from a whole number and
            // refused, not cut down to 2.
            if (!ReadFloat(value, f) || f < 1 || f != std::floor(f))
                bad(key, value, "a whole number from 1");
            else
                h.columns = static_cast<int>(f);
        } else if (key == "cellHeight") {
            if (!ReadFloat(value, h.cellHeight) || h.cellHeight < 0) {
                h.cellHeight = 0;
                bad(key, value, "a number from 0");
            }
        } else if (key == "width") {
            if (!ReadLength(value, h.width)) bad(key, value, "a number, a percentage or fill");
        } else if (key == "height") {
            if (!ReadLength(value, h.height)) bad(key, value, "a number, a percentage or fill");
        } else if (key == "grow") {
            if (!ReadFloat(value, h.grow) || h.grow < 0) {
                h.grow = 0;
                bad(key, value, "a number from 0");
            }
        } else if (key == "rise") {
            // Negative values are accepted here, unlike for gap or grow.
            if (!ReadFloat(value, h.rise)) {
                h.rise = 160;
                bad(key, value, "a number");
            }
        } else if (key == "style") {
            h.style = value;
        }
        // Other hints belong to other readers (or to none): they are left alone.
    }
    return h;
}

const LayoutHints& Layout::Hints(const engine::Node& node) {
    auto it = cache_.find(&node);
    if (it != cache_.end()) return it->second;
    std::vector<std::string> found;
    LayoutHints h = ReadHints(node, &found);
    for (auto& f : found) {
        // Texts once reported stay in reported_ even after TakeProblems has collected them, so the
        // same message is not queued twice.
        if (std::find(reported_.begin(), reported_.end(), f) == reported_.end()) {
            reported_.push_back(f);
            problems_.push_back(f);
        }
    }
    // Callers hold the returned reference while they ask for the hints of further nodes, which
    // inserts entries, so the cache must keep references valid as it grows.
    return cache_.emplace(&node, std::move(h)).first->second;
}

// Empties the list as it hands it over, so a problem is delivered once.
std::vector<std::string> Layout::TakeProblems() { return std::exchange(problems_, {}); }

// Recurses with the width a child would get, since its height may depend on it. With ignoreOwnSize
// the node's set height is passed over and the content is measured; this holds for the node
// itself, not for its descendants.
float Layout::ContentHeight(const engine::Node& node, float width, bool ignoreOwnSize) {
    const LayoutHints& h = Hints(node);
    if (!ignoreOwnSize) {
        // A percentage or fill height cannot be resolved without the parent's height, so such a
        // node is measured by its content.
        if (h.height.kind == Length::Kind::Fixed) return h.height.value;
        if (h.height.kind == Length::Kind::Auto && node.size.y > 0) return node.size.y;
    }
    // Only the width of this probe matters; its height of 0 is not used.
    Rect probe{0, 0, width, 0};
    Rect inner = Inner(probe, h.pad);
    float padV = h.pad.top + h.pad.bottom;
    float docked = 0;
    float flowTotal = 0;
    float rowMax = 0;
    int flowCount = 0;
    std::vector<float> gridCells;
    for (auto& child : node.children()) {
        if (!child->activeSelf() || child->IsDestroyed()) continue;
        const LayoutHints& ch = Hints(*child);
        if (ch.dock == Dock::Top || ch.dock == Dock::Bottom) {
            // Each docked strip carries a gap, the last one too, because Children takes strip and
            // gap together from the free area.
            docked += ContentHeight(*child, inner.w) + h.gap;
            continue;
        }
        // Side docks, overlays, fills and centred children adapt to the height they are given and
        // do not add to it. Neither do anchored children of a parent without a flow.
        if (ch.dock != Dock::None || h.flow == Flow::None) continue;
        float cw = Resolve(ch.width, child->size.x, inner.w);
        if (cw < 0) cw = inner.w;
        float chh = ContentHeight(*child, cw);
        ++flowCount;
        if (h.flow == Flow::Column)
            flowTotal += chh;
        else if (h.flow == Flow::Row)
            rowMax = std::max(rowMax, chh);
        else
            gridCells.push_back(chh);
    }
    float content = 0;
    if (h.flow == Flow::Column) {
        // Gaps lie between children only: three of 40 with a gap of 10 need 140.
        content = flowTotal + h.gap * std::max(0, flowCount - 1);
    } else if (h.flow == Flow::Row) {
        content = rowMax;
    } else if (h.flow == Flow::Grid && !gridCells.empty()) {
        int cols = std::max(1, h.columns);
        float cellW = (inner.w - h.gap * (cols - 1)) / cols;
        float total = 0;
        for (size_t i = 0; i < gridCells.size(); i += cols) {
            float row = 0;
            for (size_t j = i; j < std::min(gridCells.size(), i + cols); ++j) {
                // A cell without content takes the cell height hint or, failing that, is square.
                float c =
                    gridCells[j] > 0 ? gridCells[j] : (h.cellHeight > 0 ? h.cellHeight : cellW);
                row = std::max(row, c);
            }
            total += row + (i > 0 ? h.gap : 0);
        }
        content = total;
    }
    float own = measure_ ? measure_(node, inner.w) : 0;
    // Flowing children and the node's own content share the same area, so the larger counts, while
    // docked strips and padding add up. Docked 50, children 120, own 80 and padding 20 give 190.
    return docked + std::max(content, own) + padV;
}

std::vector<Rect> Layout::Children(const engine::Node& parent, const Rect& parentRect) {
    const LayoutHints& ph = Hints(parent);
    const auto& children = parent.children();
    // The result runs parallel to the children. Inactive and destroyed ones keep a default
    // rectangle, so indices still match.
    std::vector<Rect> out(children.size());
    Rect inner = Inner(parentRect, ph.pad);
    Rect free = inner;
    std::vector<size_t> flow;
    std::vector<size_t> fills;

    for (size_t i = 0; i < children.size(); ++i) {
        const engine::Node& child = *children[i];
        if (!child.activeSelf() || child.IsDestroyed()) continue;
        const LayoutHints& h = Hints(child);
        Rect r;
        switch (h.dock) {
            case Dock::Top:
            case Dock::Bottom: {
                // Percentages refer to the padded area, not to what earlier docks left: two docks
                // of 50% in a height of 800 get 400 each when there is no gap.
                float th = Resolve(h.height, child.size.y, inner.h);
                if (th < 0) th = ContentHeight(child, free.w);
                th = std::min(th, free.h);
                r = {free.x, h.dock == Dock::Top ? free.y : free.y + free.h - th, free.w, th};
                // The gap may not push the free height below zero: with 100 left, a strip of 95
                // and a gap of 10 use up 100.
                float used = std::min(free.h, th + ph.gap);
                if (h.dock == Dock::Top) free.y += used;
                free.h -= used;
                break;
            }
            case Dock::Left:
            case Dock::Right: {
                float tw = Resolve(h.width, child.size.x, inner.w);
                // Widths are not measured from content, so a side dock without one takes a quarter
                // of the width still free.
                if (tw < 0) tw = free.w / 4;
                tw = std::min(tw, free.w);
                r = {h.dock == Dock::Left ? free.x : free.x + free.w - tw, free.y, tw, free.h};
                float used = std::min(free.w, tw + ph.gap);
                if (h.dock == Dock::Left) free.x += used;
                free.w -= used;
                break;
            }
            case Dock::Overlay:
                // Covers the whole parent, ignoring its padding and the docked strips.
                r = parentRect;
                break;
            case Dock::Fill:
                // Put off until every dock has taken its strip, so a fill child may come before
                // them. Several fill children get the same rectangle and overlap.
                fills.push_back(i);
                continue;
            case Dock::Center:
            case Dock::None: {
                if (h.dock == Dock::None && ph.flow != Flow::None) {
                    flow.push_back(i);
                    continue;
                }
                float w = Resolve(h.width, child.size.x, inner.w);
                float hh = Resolve(h.height, child.size.y, inner.h);
                if (w < 0) w = inner.w;
                if (hh < 0) hh = inner.h;
                float fx, fy;
                AnchorFractions(h.dock == Dock::Center ? Anchor::Center : h.anchor, fx, fy);
                // With an inner width of 400, a child of 100 and fraction 0.5, x is 200 - 50 = 150
                // from the inner edge; fraction 1 gives 300, flush right.
                r = {inner.x + inner.w * fx - w * fx, inner.y + inner.h * fy - hh * fy, w, hh};
                break;
            }
        }
        out[i] = r;
    }
    for (size_t i : fills) out[i] = free;

    if (!flow.empty()) {
        if (ph.flow == Flow::Column || ph.flow == Flow::Row) {
            const bool vertical = ph.flow == Flow::Column;
            const float mainAvail = vertical ? free.h : free.w;
            const float crossAvail = vertical ? free.w : free.h;
            std::vector<float> main(flow.size()), cross(flow.size()), crossPos(flow.size());
            std::vector<float> weight(flow.size(), 0.f);
            float used = ph.gap * static_cast<float>(flow.size() - 1);
            for (size_t k = 0; k < flow.size(); ++k) {
                const engine::Node& child = *children[flow[k]];
                const LayoutHints& h = Hints(child);
                const Length& mainLen = vertical ? h.height : h.width;
                const Length& crossLen = vertical ? h.width : h.height;
                float c = Resolve(crossLen, vertical ? child.size.x : child.size.y, crossAvail);
                // The cross size is settled first because a column child's content height below is
                // measured at this width.
                Cross(h.align, c, vertical ? free.x : free.y, crossAvail, crossPos[k], cross[k]);
                // Fill along the flow does not claim the whole length, which would leave siblings
                // no room; as -1 it joins those that share the leftover.
                float m = mainLen.kind == Length::Kind::Fill
                              ? -1.f
                              : Resolve(mainLen, vertical ? child.size.y : child.size.x, mainAvail);
                if (m < 0 && vertical && mainLen.kind != Length::Kind::Fill) {
                    m = ContentHeight(child, cross[k]);
                    // An empty child gets a share of the leftover instead of vanishing with height
                    // 0.
                    if (m <= 0) m = -1;
                }
                weight[k] = h.grow;
                if (m < 0) {
                    m = 0;
                    // A child without a size weighs 1 unless grow says otherwise. A sized child
                    // keeps weight 0 and its length unless it has grow.
                    if (weight[k] <= 0) weight[k] = 1;
                }
                main[k] = m;
                used += m;
            }
            float left = mainAvail - used;
            float totalWeight = 0;
            for (float wgt : weight) totalWeight += wgt;
            // In a column 320 high with gap 10, one child of 100 and two without a size use 120,
            // so the 200 left split into 100 each, or 150 and 50 with grow 3 and 1. Nothing
            // shrinks when space runs short: the children run past the end.
            if (left > 0 && totalWeight > 0) {
                for (size_t k = 0; k < flow.size(); ++k) main[k] += left * weight[k] / totalWeight;
            }
            float pos = vertical ? free.y : free.x;
            for (size_t k = 0; k < flow.size(); ++k) {
                out[flow[k]] = vertical ? Rect{crossPos[k], pos, cross[k], main[k]}
                                        : Rect{pos, crossPos[k], main[k], cross[k]};
                pos += main[k] + ph.gap;
            }
        } else {  // grid
            const engine::Node& first = *children[flow.front()];
            const LayoutHints& fh = Hints(first);
            float fixedW = Resolve(fh.width, first.size.x, free.w);
            int cols = ph.columns;
            if (cols <= 0) {
                // A gap is added to the width because the last cell needs none: 400 wide, cells of
                // 90 and gap 10 give 410 / 100, so 4 columns. At least one column keeps the
                // divisions and the row loop valid.
                cols = fixedW > 0
                           ? std::max(1, static_cast<int>((free.w + ph.gap) / (fixedW + ph.gap)))
                           : 1;
            }
            // The first child's width sets all cells, but only while the columns are counted from
            // it. With a columns hint the width is shared out: 400 in 3 columns with gap 8 gives
            // (400 - 16) / 3 = 128.
            float cellW =
                fixedW > 0 && ph.columns <= 0 ? fixedW : (free.w - ph.gap * (cols - 1)) / cols;
            float blockW = cellW * cols + ph.gap * (cols - 1);
            // Centres the block; one that is too wide starts at the left edge and overflows on the
            // right only.
            float x0 = free.x + std::max(0.f, (free.w - blockW) / 2);
            float y = free.y;
            for (size_t k = 0; k < flow.size(); k += cols) {
                float rowH = 0;
                size_t end = std::min(flow.size(), k + cols);
                for (size_t j = k; j < end; ++j) {
                    const engine::Node& child = *children[flow[j]];
                    const LayoutHints& h = Hints(child);
                    float ch = Resolve(h.height, child.size.y, free.h);
                    // Without a height of its own or a cell height hint, the cell is square.
                    if (ch < 0) ch = ph.cellHeight > 0 ? ph.cellHeight : cellW;
                    out[flow[j]] = {x0 + (j - k) * (cellW + ph.gap), y, cellW, ch};
                    rowH = std::max(rowH, ch);
                }
                // The tallest cell sets where the next row begins; shorter cells keep their height
                // and are not stretched.
                y += rowH + ph.gap;
            }
        }
    }

    // The node's own x/y nudge it, y pointing up.
    for (size_t i = 0; i < children.size(); ++i) {
        const engine::Node& child = *children[i];
        if (!child.activeSelf() || child.IsDestroyed()) continue;
        // Applied after all placing, so a nudge moves neither siblings nor the space reserved for
        // the child. A y of 10 lowers the rectangle's y by 10, which is up on screen.
        out[i].x += child.localPosition.x;
        out[i].y -= child.localPosition.y;
    }
    return out;
}

float CanvasScale(float windowW, float windowH, float referenceW, float referenceH, float match) {
    // Written as "not greater than zero" so that NaN is caught too, before the logarithms and
    // divisions.
    if (!(referenceW > 0) || !(referenceH > 0) || !(windowW > 0) || !(windowH > 0)) return 1.f;
    match = std::clamp(match, 0.f, 1.f);
    float logW = std::log2(windowW / referenceW);
    float logH = std::log2(windowH / referenceH);
    // Blending the logarithms makes doubling and halving cancel out: match 0 follows the width, 1
    // the height, and 0.5 gives the geometric mean. A window twice the reference width at equal
    // height scales by about 1.41 at 0.5.
    return std::exp2(logW + (logH - logW) * match);
}

}  // namespace app::window
