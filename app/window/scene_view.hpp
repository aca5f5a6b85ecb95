#pragma once
// What the window shows of the running tree: every active node of every canvas, laid
// out from its hints, in draw order (canvas sorting order, then sibling order; modal
// dialogs above the screen and toasts above those), drawn with ImGui's draw lists,
// and the same list read backwards for pointer hits.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/window/fonts.hpp"
#include "app/window/layout.hpp"
#include "app/window/sprites.hpp"
#include "engine/runtime.hpp"
#include "engine/widgets.hpp"

struct ImDrawList;
struct ImVec2;

namespace app::window {

// What the player is doing, as the input side knows it; the view draws from it.
struct Interaction {
    engine::NodeHandle focused;  // the input field being typed into
    std::string composition;     // IME text being composed in it
    bool caretOn = true;
    engine::NodeHandle pressed;  // the control under a held pointer
    engine::NodeHandle hovered;
    engine::NodeHandle openDropdown;
    int dropdownHot = -1;
};

struct ViewItem {
    engine::Node* node = nullptr;
    // Input comes between frames, after steps that may have destroyed the node.
    engine::NodeHandle handle;
    bool Gone() const { return !handle || handle->IsDestroyPending(); }
    Rect rect;  // pixels
    Rect clip;  // pixels: the part that may be drawn and hit
    float alpha = 1;
    float scale = 1;  // pixels per canvas unit
    int tier = 0;     // 0 screen, 1 modal, 2 toast
    int order = 0;    // canvas sorting order
    int sequence = 0;
    bool catches = false;   // takes pointer input (a control or a raycast target)
    bool disabled = false;  // under a button that cannot be pressed
};

struct ScrollView {
    engine::ScrollRect* scroll = nullptr;
    Rect view;                // pixels
    float contentHeight = 0;  // pixels
    bool follow = false;      // hint follow="end": a log that keeps its end in view
};

class SceneView {
public:
    explicit SceneView(FontBank& fonts)
        : fonts_(fonts),
          layout_([this](const engine::Node& n, float w) { return MeasureText(n, w); }) {}

    void SetSprites(SpriteCache* sprites) { sprites_ = sprites; }

    // Lays the tree out and records the draw items.
    void Build(engine::Runtime& runtime, float windowW, float windowH,
               const Interaction& interaction);
    void Draw(ImDrawList* list, const Interaction& interaction, double seconds);

    // The topmost item that takes pointer input at a pixel, or null.
    const ViewItem* Hit(float x, float y) const;
    const ViewItem* Find(const engine::Node* node) const;
    const std::vector<ViewItem>& items() const { return items_; }
    const ScrollView* ScrollOf(const engine::ScrollRect* scroll) const;
    // The open drop-down's rows, in pixels.
    const std::vector<Rect>& dropdownRows() const { return dropdownRows_; }
    // A value that changes whenever anything visible changes (texts, values, sizes,
    // positions, visibility) between two builds.
    std::uint64_t Signature(engine::Runtime& runtime, const Interaction& interaction);

    std::vector<std::string> TakeProblems();
    Layout& layout() { return layout_; }

    // What the last drawn frame got wrong in its texts, one line each: a label whose
    // text does not fit its node even at the smallest size it may shrink to, and two
    // labels whose drawn text lies over one another with nothing opaque between them.
    std::vector<std::string> TextFaults() const;

private:
    struct Context {
        Rect clip;
        float alpha = 1;
        float scale = 1;
        int tier = 0;
        int order = 0;
        bool disabled = false;
    };
    struct RootCanvas {
        engine::Node* node;
        float scale;
        int order;
    };
    std::vector<RootCanvas> Roots(engine::Runtime& runtime, float windowW, float windowH);
    void Walk(engine::Node& node, Rect rect, Context ctx);
    Rect ScrollContent(engine::ScrollRect& scroll, const engine::Node& content,
                       const Rect& viewport, const Context& ctx);
    float MeasureText(const engine::Node& node, float width);

    void DrawItem(ImDrawList* list, const ViewItem& item, const Interaction& interaction,
                  double seconds);
    // Returns the part of the window the text's glyphs take (pixels). With `fit`, a
    // wrapped text taller than its box is drawn smaller until it fits, down to half its
    // size.
    Rect DrawText(ImDrawList* list, const std::string& text, bool rich, engine::Color color,
                  float px, float scale, engine::TextAlign align, const Rect& box, float alpha,
                  bool outline, bool wrap, bool fit = false);
    // Whether the node lies in a scroll view's content (its text scrolls, never shrinks).
    bool Scrolls(const engine::Node& node) const;
    void AddGlyphs(ImDrawList* list, float px, ImVec2 pos, std::uint32_t col,
                   const std::string& text);
    void DrawDropdownPopup(ImDrawList* list, const Interaction& interaction);

    FontBank& fonts_;
    SpriteCache* sprites_ = nullptr;
    Layout layout_;
    float measureScale_ = 1;
    std::vector<ViewItem> items_;
    std::unordered_map<const engine::ScrollRect*, ScrollView> scrolls_;
    std::unordered_map<const engine::ScrollRect*, float> lastContent_;
    std::unordered_map<const engine::Node*, engine::ScrollRect*> contentOwner_;
    std::vector<Rect> dropdownRows_;
    int sequence_ = 0;
    float windowW_ = 0, windowH_ = 0;
    std::vector<std::string> problems_;
    // The last frame's labels and opaque faces, in draw order, for TextFaults.
    struct DrawnText {
        const engine::Node* node;
        Rect box;  // the label's node, cut by its clip
        Rect ink;  // the drawn glyphs, cut by the clip
        bool fits;
        bool toast;  // a rising toast: it passes over whatever lies below
        int sequence;
    };
    struct Cover {
        Rect rect;
        int sequence;
    };
    std::vector<DrawnText> drawnTexts_;
    std::vector<Cover> covers_;
    int drawSequence_ = 0;
};

// Engine colour to ImGui's packed colour, with an extra alpha.
std::uint32_t Pack(const engine::Color& c, float alpha = 1);
std::uint32_t Pack(std::uint32_t rgba, float alpha = 1);

}  // namespace app::window
