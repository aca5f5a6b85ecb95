#pragma once
// Layout of the node tree from the layout hints of the screen files.
//
// Units are canvas units (the canvas scaler's reference resolution scaled to the
// window); rectangles here are y-down with the origin at the canvas's top-left. The
// node's own x/y are an offset with y pointing up, as the screens were authored.
//
// The layout vocabulary (node attributes kept as hints by the screen loader):
//
//   dock="top|bottom|left|right"  takes a strip of the parent's free area, in sibling
//                                 order; its thickness is h (top/bottom) or w.
//   dock="fill"                   takes what the edge docks leave.
//   dock="overlay"                covers the whole parent, padding ignored (dialog
//                                 backdrops, full-screen input blockers).
//   dock="center"                 centred in the parent (the default for a node that
//                                 is neither docked nor in a group, see anchor).
//   anchor="center|top|bottom|left|right|top-left|top-right|bottom-left|bottom-right"
//                                 for a free node: the point of the parent it is pinned
//                                 to (its own matching point sits there), then x/y.
//   layout="column|row|grid"      the children that are not docked flow in the free
//                                 area: column top to bottom, row left to right, grid
//                                 in rows of `columns` cells.
//   gap="N"                       space between flowing children (and grid cells).
//   pad="N" | "V,H" | "T,R,B,L"   inner padding of the node for its children.
//   columns="N"                   grid: cells a row (default: as many as fit, else 1).
//   cellHeight="N"                grid: height of a cell (default: the child's h, else
//                                 the cell width).
//   width="N|N%|fill", height="N|N%|fill"
//                                 size in canvas units or a share of the parent's free
//                                 area; "fill" stretches. Without them the node's w/h
//                                 count, and a size of 0 means: stretch (free nodes,
//                                 the cross axis of a group) or fit the content (the
//                                 flow axis of a group).
//   grow="N"                      in a row or column: share of the space left over.
//   align="stretch|start|center|end" (also left/right/top/bottom)
//                                 placement across the flow axis when the child is
//                                 narrower than the group.
//   layer="modal|toast"           drawn over everything else: modal dialogs above the
//                                 screen, toasts above the dialogs (toasts never catch
//                                 input).
//   motion="rise|rise-fade|fade"  (also spelled anim=) while the node's Animator plays:
//                                 rise drifts it up by `rise` units (default 160) and
//                                 fades it in its last third; fade only fades.
//   style="primary|danger|ghost|panel|title"
//                                 the look of a button (jade, cinnabar, quiet) or of a
//                                 frame (a rounded panel, a title band); see theme.hpp.
//   follow="end"                  on a ScrollRect: a log that shows its newest line as
//                                 it grows, until the player scrolls away from the end.
//
// A ScrollRect's content is laid out by the scroll view: the viewport's width, its own
// h or the height of what it holds (whichever is more), moved by the scroll position;
// the viewport (the content's parent) cuts what it holds, for drawing and for input.
// Controls with no height of their own in a column get a touch-sized one.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/node.hpp"

namespace app::window {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(float px, float py) const {
        return px >= x && py >= y && px < x + w && py < y + h;
    }
    Rect Intersect(const Rect& o) const;
    bool Empty() const { return w <= 0 || h <= 0; }
    bool operator==(const Rect&) const = default;
};

struct Insets {
    float top = 0, right = 0, bottom = 0, left = 0;
    bool operator==(const Insets&) const = default;
};

enum class Dock { None, Top, Bottom, Left, Right, Fill, Overlay, Center };
enum class Flow { None, Column, Row, Grid };
enum class Anchor { Center, Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight };
enum class CrossAlign { Stretch, Start, Center, End };
enum class Layer { Normal, Modal, Toast };
enum class Motion { None, Rise, Fade };

struct Length {
    enum class Kind { Auto, Fixed, Percent, Fill };
    Kind kind = Kind::Auto;
    float value = 0;
    bool operator==(const Length&) const = default;
};

struct LayoutHints {
    Dock dock = Dock::None;
    Flow flow = Flow::None;
    Anchor anchor = Anchor::Center;
    CrossAlign align = CrossAlign::Stretch;
    Insets pad;
    float gap = 0;
    int columns = 0;
    float cellHeight = 0;
    Length width, height;
    float grow = 0;
    Layer layer = Layer::Normal;
    Motion motion = Motion::None;
    float rise = 160;
    std::string style;
};

// Reads a node's hints. A hint whose value cannot be read keeps its default, and the
// reason, naming the node's path, the hint and the value, goes to `problems`.
LayoutHints ReadHints(const engine::Node& node, std::vector<std::string>* problems = nullptr);

// The height a node's content needs at a given width (its text, wrapped), for nodes
// that fit their content. Returns 0 when the node has nothing to measure.
using MeasureHeight = std::function<float(const engine::Node& node, float width)>;

class Layout {
public:
    explicit Layout(MeasureHeight measure = {}) : measure_(std::move(measure)) {}

    // The rectangles of a node's children inside the node's rectangle, in sibling
    // order (inactive children get an empty rectangle and take no space).
    std::vector<Rect> Children(const engine::Node& parent, const Rect& parentRect);

    // The height a node wants at a width: its own h, else what its flowing children
    // or its text need.
    // With `ignoreOwnSize` the node's own h does not count (a scroll view's content
    // grows with what it holds).
    float ContentHeight(const engine::Node& node, float width, bool ignoreOwnSize = false);

    // Hint problems seen so far, each reported once.
    std::vector<std::string> TakeProblems();

    const LayoutHints& Hints(const engine::Node& node);

private:
    MeasureHeight measure_;
    std::vector<std::string> problems_;
    std::vector<std::string> reported_;
    // Hints are read once per node per frame; NewPass forgets them.
    std::unordered_map<const engine::Node*, LayoutHints> cache_;

public:
    // Forgets the hint cache (between frames: nodes may have been destroyed or edited).
    void NewPass() { cache_.clear(); }
};

// The canvas scaler's scale for a window, as the toolkit the screens were made for
// computes it: the widths' and heights' ratios blended in log space by `match`.
float CanvasScale(float windowW, float windowH, float referenceW, float referenceH, float match);

}  // namespace app::window
