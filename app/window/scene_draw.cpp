// Drawing of one node's widgets with ImGui's draw list (part of SceneView).
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/window/scene_view.hpp"
#include "app/window/theme.hpp"

namespace app::window {

namespace {

using engine::Node;

// ImGui takes a rectangle as two corners while Rect keeps a corner and a size, so these two
// convert at each draw call.
ImVec2 Min(const Rect& r) { return {r.x, r.y}; }
ImVec2 Max(const Rect& r) { return {r.x + r.w, r.y + r.h}; }

// A disabled component counts as absent: the result is null both when the node has no T and when
// its T is switched off, so one null test at the call site covers both.
template <class T>
T* Live(const Node& n) {
    T* c = n.GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

bool IsWhite(const engine::Color& c) { return c.r >= 0.999f && c.g >= 0.999f && c.b >= 0.999f; }

// Rounded and shaded fills for the software rasteriser: it fills axis-aligned
// rectangles of one colour quickly and everything else (large polygon fans, colours
// blended across a shape) pixel by pixel, so a rounded shape is drawn as rectangles
// with small corner fans, and a gradient as bands of solid colour.
void FillRounded(ImDrawList* list, ImVec2 a, ImVec2 b, ImU32 col, float r, ImDrawFlags flags = 0) {
    // Whole pixels: the rectangles must meet without a row between them.
    a = {std::round(a.x), std::round(a.y)};
    b = {std::round(b.x), std::round(b.y)};
    // Rounding can collapse a thin shape: one from x 10.1 to 10.4 becomes 10 to 10, and nothing is
    // drawn.
    if (b.x <= a.x || b.y <= a.y) return;
    // Flags without any corner bits mean all four corners, as in ImGui's own rectangle calls.
    if ((flags & ImDrawFlags_RoundCornersMask_) == 0) flags |= ImDrawFlags_RoundCornersAll;
    const bool tl = flags & ImDrawFlags_RoundCornersTopLeft,
               tr = flags & ImDrawFlags_RoundCornersTopRight;
    const bool bl = flags & ImDrawFlags_RoundCornersBottomLeft,
               br = flags & ImDrawFlags_RoundCornersBottomRight;
    const bool top = tl || tr, bottom = bl || br;
    // The radius takes at most half the width. It may take the full height when only the top or
    // only the bottom is rounded, and half of it when both are, so opposite corners never cross. A
    // cap 12 high with rounded top corners can thus keep a radius of 12. Flooring keeps the
    // rectangle edges below on whole pixels.
    r = std::floor(std::min({r, (b.x - a.x) / 2, (b.y - a.y) / (top && bottom ? 2.f : 1.f)}));
    if (r < 1.5f) {
        list->AddRectFilled(a, b, col);
        return;
    }
    // The corner fans first, each reaching a pixel into its neighbouring rectangles so
    // that their smoothed straight edges lie under the rectangles drawn next.
    auto corner = [&](ImVec2 c, int from, int to, float dx, float dy) {
        // Steps are twelfths of a circle with y pointing down: 0 and 12 are right, 3 is bottom, 6
        // left, 9 top. The point on the circle is then moved one pixel along the straight side,
        // towards the body. Step 9 gives (c.x + dx, c.y - r), for example.
        auto end = [&](int step) {
            float ax = step % 6 == 0 ? (step % 12 == 0 ? 1.f : -1.f) : 0.f;
            float ay = step % 6 == 3 ? (step == 3 ? 1.f : -1.f) : 0.f;
            ImVec2 p{c.x + ax * r, c.y + ay * r};
            return ax != 0 ? ImVec2{p.x, p.y + dy} : ImVec2{p.x + dx, p.y};
        };
        // The outline runs from the centre, itself moved a pixel inwards, to the arc's start,
        // along the arc and back, which keeps the shape convex as PathFillConvex requires.
        list->PathLineTo({c.x + dx, c.y + dy});
        list->PathLineTo(end(from));
        list->PathArcToFast(c, r, from, to);
        list->PathLineTo(end(to));
        list->PathFillConvex(col);
    };
    // dx and dy point from the corner into the shape, so each corner needs its own signs along
    // with its quarter of the circle.
    if (tl) corner({a.x + r, a.y + r}, 6, 9, 1, 1);
    if (tr) corner({b.x - r, a.y + r}, 9, 12, -1, 1);
    if (br) corner({b.x - r, b.y - r}, 0, 3, -1, -1);
    if (bl) corner({a.x + r, b.y - r}, 3, 6, 1, -1);
    // The middle takes the full width and the two strips fill the space between the corners. For a
    // shape of 100 by 40 with radius 10, the middle covers y 10 to 30, and the strips cover x 10
    // to 90 at y 0 to 10 and 30 to 40.
    list->AddRectFilled({a.x, a.y + (top ? r : 0)}, {b.x, b.y - (bottom ? r : 0)}, col);
    if (top) list->AddRectFilled({a.x + (tl ? r : 0), a.y}, {b.x - (tr ? r : 0), a.y + r}, col);
    if (bottom) list->AddRectFilled({a.x + (bl ? r : 0), b.y - r}, {b.x - (br ? r : 0), b.y}, col);
}

// Blends each byte of the two theme colours on its own, then packs the result with the alpha. With
// t between 0 and 1 a blended byte stays within 0 to 255 and cannot spill into its neighbour: 0x20
// and 0x40 at t = 0.25 give 32 + 32 * 0.25 = 40, or 0x28.
ImU32 Mix(std::uint32_t top, std::uint32_t bottom, float t, float alpha) {
    auto ch = [t](std::uint32_t x, std::uint32_t y, int shift) {
        float a = static_cast<float>((x >> shift) & 0xff),
              b = static_cast<float>((y >> shift) & 0xff);
        return static_cast<std::uint32_t>(std::lround(a + (b - a) * t)) << shift;
    };
    return Pack(ch(top, bottom, 24) | ch(top, bottom, 16) | ch(top, bottom, 8) | ch(top, bottom, 0),
                alpha);
}

// The colours stay in the theme's form here; Pack turns them into ImGui colours with the node's
// alpha when they are drawn.
struct Face {
    std::uint32_t top, bottom, border;
};

// Disabled wins over the style, and a style without a face of its own, including an empty one,
// gets the primary button colours.
Face FaceOf(const std::string& style, bool disabled) {
    if (disabled) return {theme::kDisabledTop, theme::kDisabledBottom, theme::kDisabledBorder};
    if (style == "danger") return {theme::kDangerTop, theme::kDangerBottom, theme::kDangerBorder};
    if (style == "ghost") return {theme::kGhostTop, theme::kGhostBottom, theme::kGhostBorder};
    return {theme::kButtonTop, theme::kButtonBottom, theme::kButtonBorder};
}

// The layers go on in order: caps, gradient bands, top light, pressed or hover tint, and last the
// border, which hides the edges of all the others.
void DrawFace(ImDrawList* list, const Rect& r, const Face& f, float rounding, float border,
              float alpha, bool pressed, bool hovered) {
    rounding = std::min(rounding, std::min(r.w, r.h) / 2);
    // A soft vertical gradient: the rounded caps in the end colours, bands between.
    float cap = std::min(std::max(rounding, 1.f), r.h / 2);
    // The cap is as high as the corner radius, so the curve lies wholly in one colour. A face 60
    // high with rounding 12 has two caps of 12 and a span of 36 between them, which makes bands of
    // 4.5 before rounding.
    FillRounded(list, Min(r), {r.x + r.w, r.y + cap}, Pack(f.top, alpha), rounding,
                ImDrawFlags_RoundCornersTop);
    FillRounded(list, {r.x, r.y + r.h - cap}, Max(r), Pack(f.bottom, alpha), rounding,
                ImDrawFlags_RoundCornersBottom);
    constexpr int kBands = 8;
    float y0 = r.y + cap, span = r.h - 2 * cap;
    // Each band takes the colour at its middle, so t runs from 0.0625 to 0.9375. When the rounding
    // is half the height the caps meet, the span is 0 and no band is drawn.
    for (int i = 0; i < kBands && span > 0; ++i) {
        float t = (static_cast<float>(i) + 0.5f) / kBands;
        // A band's lower edge is computed and rounded by the same formula as the next band's upper
        // edge, so the bands meet without a gap or an overlap.
        list->AddRectFilled({r.x, std::round(y0 + span * i / kBands)},
                            {r.x + r.w, std::round(y0 + span * (i + 1) / kBands)},
                            Mix(f.top, f.bottom, t, alpha));
    }
    // A thin light along the top edge, as on a lacquered tablet.
    list->AddLine({r.x + rounding, r.y + border * 1.5f},
                  {r.x + r.w - rounding, r.y + border * 1.5f}, Pack(0xffffff30, alpha), border);
    // Pressed is tested first because a pressed button is usually hovered too, and only one tint
    // may apply.
    if (pressed)
        FillRounded(list, Min(r), Max(r), Pack(theme::kPressedShade, alpha), rounding);
    else if (hovered)
        FillRounded(list, Min(r), Max(r), Pack(theme::kHoverShine, alpha), rounding);
    list->AddRect(Min(r), Max(r), Pack(f.border, alpha), rounding, 0, border);
}

// The frame shared by input fields and drop-downs; for a drop-down, `focused` means that its list
// is open. Focus changes the border's colour and makes it half as thick again.
void DrawField(ImDrawList* list, const Rect& r, float rounding, float border, float alpha,
               bool focused) {
    rounding = std::min(rounding, r.h / 2);
    FillRounded(list, Min(r), Max(r), Pack(theme::kField, alpha), rounding);
    list->AddRect(Min(r), Max(r), Pack(focused ? theme::kFocusBorder : theme::kFieldBorder, alpha),
                  rounding, 0, focused ? border * 1.5f : border);
}

}  // namespace

// The glyphs of one run of text from the pen at `pos` (the top of its cell), as
// textured quads of the glyph pages. Glyphs wholly outside the clip are neither drawn
// nor rasterised.
void SceneView::AddGlyphs(ImDrawList* list, float px, ImVec2 pos, std::uint32_t col,
                          const std::string& text) {
    // ImGui keeps a clip as left, top, right, bottom in x, y, z, w. With no clip pushed, the huge
    // fallback lets every glyph through the tests below.
    const ImVec4 clip =
        list->_ClipRectStack.Size ? list->_ClipRectStack.back() : ImVec4(-1e9f, -1e9f, 1e9f, 1e9f);
    const float lineH = fonts_.LineHeight(px);
    if (pos.y > clip.w || pos.y + lineH < clip.y) return;
    float x = std::floor(pos.x);
    const float y = std::floor(pos.y);
    // At most one texture is pushed at a time, and it changes only when a glyph lies on another
    // page, which keeps the number of draw commands low. `pushed` is kept apart from `bound` so
    // that a null page texture is still pushed the first time.
    void* bound = nullptr;
    bool pushed = false;
    for (char32_t c : DecodeUtf8(text)) {
        if (c == '\r' || c == '\n') continue;
        float advance = fonts_.Advance(c, px);
        // The pen only moves right, so once it is past the clip the rest of the run is out of
        // sight.
        if (x > clip.z) break;
        // Advance alone decides this, before Draw could rasterise the glyph. The margin allows for
        // glyphs that reach outside their advance: with size 20, advance 10 and a clip starting at
        // 100, a glyph is skipped only when the pen is left of 60.
        if (x + advance * 2 + px < clip.x) {
            x += advance;
            continue;
        }
        const Glyph& g = fonts_.Draw(c, px);
        // A glyph with a negative page has nothing to draw, but the pen still moves on by its
        // advance.
        if (g.page >= 0 && x + g.x0 <= clip.z && x + g.x1 >= clip.x) {
            void* texture = fonts_.PageTexture(g.page);
            if (texture != bound || !pushed) {
                if (pushed) list->PopTextureID();
                list->PushTextureID(reinterpret_cast<ImTextureID>(texture));
                bound = texture;
                pushed = true;
            }
            // Six indices and four vertices make one quad, exactly what PrimRectUV writes. The
            // texture has to be pushed before this, since a texture change can start a new draw
            // command.
            list->PrimReserve(6, 4);
            list->PrimRectUV({x + g.x0, y + g.y0}, {x + g.x1, y + g.y1}, {g.u0, g.v0}, {g.u1, g.v1},
                             col);
        }
        x += g.advance;
    }
    if (pushed) list->PopTextureID();
}

// Lays the text out in the box, draws it and returns the area it takes in window coordinates, or
// an empty Rect when there is no text or no font. The box guides wrapping, alignment and shrinking
// but does not cut anything; clipping is up to the caller.
Rect SceneView::DrawText(ImDrawList* list, const std::string& text, bool rich, engine::Color color,
                         float px, float scale, engine::TextAlign align, const Rect& box,
                         float alpha, bool outline, bool wrap, bool fit) {
    if (text.empty() || !fonts_.Loaded()) return {};
    TextStyle style{color, px, scale};
    TextBlock block = LayoutText(text, rich, style, wrap ? box.w : 0, align, box.w, box.h, fonts_);
    // Too tall for its box (a long entry name in a button): smaller, as far as half the
    // size, rather than over its neighbours.
    // A single line wider than its box (a drop-down's caption) shrinks the same way.
    auto tooBig = [&] {
        // Wrapped text can only be too tall and unwrapped text only too wide, so one dimension is
        // tested in each case. A box without that dimension sets no limit, and half a pixel of
        // excess is tolerated.
        return wrap ? box.h > 0 && block.height > box.h + 0.5f
                    : box.w > 0 && block.width > box.w + 0.5f;
    };
    // Each try scales the original size, not the last one: 40 becomes 36, 32, 28, 24 and 20. The
    // limit is 0.49 because repeated subtraction of 0.1 may land just below 0.5. Text still too
    // big at half size is drawn that way.
    for (float f = 0.9f; fit && tooBig() && f >= 0.49f; f -= 0.1f) {
        style.px = px * f;
        style.scale = scale * f;
        block = LayoutText(text, rich, style, wrap ? box.w : 0, align, box.w, box.h, fonts_);
    }
    Rect ink{};
    if (!block.pieces.empty()) {
        float x0 = block.pieces.front().x, y0 = block.pieces.front().y, y1 = y0;
        for (auto& piece : block.pieces) {
            x0 = std::min(x0, piece.x);
            y0 = std::min(y0, piece.y);
            y1 = std::max(y1, piece.y);
        }
        // From the first line with glyphs to the last: blank lines before the first (a
        // log line opening with a line break) hold no ink.
        const float line = block.lines > 0 ? block.height / static_cast<float>(block.lines) : 0;
        // With three lines of 20 and the first one blank, the pieces start at y 20 and 40, so the
        // ink starts at 20 and is 40 - 20 + 20 = 40 high, not 60.
        ink = {box.x + x0, box.y + y0, block.width, y1 - y0 + line};
    }
    for (auto& piece : block.pieces) {
        // The ascent must come from the same quantised size the glyphs are drawn at, or the text
        // would sit off its baseline. Placing each piece by baseline also lines up pieces of
        // different sizes: a baseline at 30 with an ascent of 18 puts the cell's top at 12.
        float size = static_cast<float>(FontBank::Quantize(piece.px));
        float ascent = fonts_.CellAscent(size);
        ImVec2 pos{std::round(box.x + piece.x), std::round(box.y + piece.baseline - ascent)};
        std::uint32_t col = Pack(piece.color, alpha);
        // Remembered before the outline is added, so that the italic slant below also moves the
        // outline and the bold copy.
        int firstVertex = list->VtxBuffer.Size;
        if (outline) {
            std::uint32_t dark = IM_COL32(0, 0, 0, static_cast<int>(200 * alpha * piece.color.a));
            // The outline is the text drawn four times in dark, shifted left, right, up and down,
            // beneath the real glyphs. The shift grows with the size, 2 pixels at size 36, and is
            // never under 1.
            float o = std::max(1.f, std::round(size / 18));
            for (ImVec2 d : {ImVec2{-o, 0}, ImVec2{o, 0}, ImVec2{0, -o}, ImVec2{0, o}}) {
                AddGlyphs(list, size, {pos.x + d.x, pos.y + d.y}, dark, piece.text);
            }
        }
        AddGlyphs(list, size, pos, col, piece.text);
        if (piece.bold) {
            // The face has no bold cut: the glyphs are drawn twice, a pixel apart.
            AddGlyphs(list, size, {pos.x + std::max(1.f, std::round(size / 22)), pos.y}, col,
                      piece.text);
        }
        if (piece.italic) {
            float baseline = box.y + piece.baseline;
            // The slant is made by moving vertices already in the buffer: a point 20 pixels above
            // the baseline goes 4 to the right, one on it stays, and one below it goes left.
            for (int v = firstVertex; v < list->VtxBuffer.Size; ++v) {
                ImDrawVert& vert = list->VtxBuffer[v];
                vert.pos.x += (baseline - vert.pos.y) * 0.2f;
            }
        }
    }
    return ink;
}

// Draws the node's parts from back to front: style frame, image, button face, controls, then text.
// It also records opaque areas in covers_ and visible texts in drawnTexts_, numbered by one shared
// counter, which TextFaults later uses to tell what lies over what.
void SceneView::DrawItem(ImDrawList* list, const ViewItem& item, const Interaction& interaction,
                         double seconds) {
    Node& n = *item.node;
    const LayoutHints& h = layout_.Hints(n);
    const Rect& r = item.rect;
    const float a = item.alpha;
    const float s = item.scale;
    const float rounding = theme::kRounding * s;
    // Theme sizes are in canvas units and are multiplied by the item's scale; a border still keeps
    // at least one pixel in a small window.
    const float border = std::max(1.f, theme::kBorder * s);
    const bool pressed = interaction.pressed.get() == &n;
    const bool hovered = interaction.hovered.get() == &n;

    auto* button = Live<engine::Button>(n);
    auto* image = Live<engine::Image>(n);
    // Set once the image has drawn something, which keeps the theme's button face from being
    // painted over it.
    bool faceDrawn = false;
    bool imageCovers = false;  // an opaque picture or fill of the image

    // A panel whose image has no sprite is left to the image code below, which draws the same
    // frame in the image's own colour. Drawing it here as well would let the theme colour show
    // through a translucent one.
    if (h.style == "panel" && !(image && image->sprite.empty())) {
        FillRounded(list, Min(r), Max(r), Pack(theme::kPanel, a), rounding);
        list->AddRect(Min(r), Max(r), Pack(theme::kPanelBorder, a), rounding, 0, border);
    } else if (h.style == "title") {
        list->AddRectFilled(Min(r), Max(r), Pack(theme::kTitleBand, a), 0);
        list->AddLine({r.x, r.y + r.h - border}, {r.x + r.w, r.y + r.h - border},
                      Pack(theme::kGold, a * 0.7f), border);
    }

    if (image) {
        float ia = a * (item.disabled ? 0.8f : 1.f);
        if (!image->sprite.empty()) {
            Sprite sprite = sprites_ ? sprites_->Get(image->sprite) : Sprite{};
            if (sprite.texture) {
                imageCovers = ia >= 0.999f && image->color.a >= 0.999f;
                // The quad's width and the texture's right edge are cut by the same share, so a
                // partly filled image is cropped, not squeezed. At 0.25 a picture 200 wide shows
                // its left quarter in 50 pixels.
                float fill = std::clamp(image->fillAmount, 0.f, 1.f);
                std::uint32_t tint = Pack(image->color, ia);
                list->AddImage(reinterpret_cast<ImTextureID>(sprite.texture), Min(r),
                               {r.x + r.w * fill, r.y + r.h}, {0, 0}, {fill, 1}, tint);
                if (button && pressed)
                    list->AddRectFilled(Min(r), Max(r), Pack(theme::kPressedShade, ia));
            } else {
                // Not in the resources: a neutral frame that names what is missing.
                std::uint32_t fill = IsWhite(image->color)
                                         ? Pack(theme::kMissingFill, ia * image->color.a)
                                         : Pack(image->color, ia);
                float rr = std::min(rounding * 0.6f, std::min(r.w, r.h) / 2);
                FillRounded(list, Min(r), Max(r), fill, rr);
                list->AddRect(Min(r), Max(r), Pack(theme::kMissingBorder, ia), rr, 0,
                              border * 0.75f);
                float px = theme::kSmallFontSize * s;
                Rect label{r.x + 6 * s, r.y + 4 * s, std::max(0.f, r.w - 12 * s),
                           std::max(0.f, r.h - 8 * s)};
                DrawText(list, image->sprite, false, engine::Color::Rgba8(0x9a, 0xa3, 0xb5), px, s,
                         engine::TextAlign::LowerRight, label, ia * 0.9f, false, false);
            }
            faceDrawn = true;
        } else if (button && IsWhite(image->color) && image->color.a >= 0.999f) {
            // A plain white button graphic takes the theme's button face.
        } else if (h.style == "panel") {
            // A panel's own colour, with the panel's rounded frame.
            FillRounded(list, Min(r), Max(r), Pack(image->color, ia), rounding);
            list->AddRect(Min(r), Max(r), Pack(theme::kPanelBorder, ia), rounding, 0, border);
            faceDrawn = true;
        } else {
            imageCovers = ia >= 0.999f && image->color.a >= 0.999f;
            // Only buttons get rounded corners here. With a radius of 0 FillRounded draws a single
            // plain rectangle.
            float rr = button ? std::min(rounding, std::min(r.w, r.h) / 2) : 0.f;
            FillRounded(list, Min(r), Max(r), Pack(image->color, ia), rr);
            if (button && pressed)
                FillRounded(list, Min(r), Max(r), Pack(theme::kPressedShade, ia), rr);
            faceDrawn = true;
        }
    }
    // Reached by a button with no live image and by one whose image is plain opaque white.
    if (button && !faceDrawn) {
        // The pressed look needs the pointer to be still on the button, so dragging off it shows
        // the button released.
        DrawFace(list, r, FaceOf(h.style, !button->interactable || item.disabled), rounding, border,
                 a, pressed && hovered, hovered);
    }

    if (auto* toggle = Live<engine::Toggle>(n)) {
        // The switch sits at the node's right end and leaves the left free for a label. In a node
        // 60 high at scale 1 it is 37.2 high and 68.8 wide.
        float th = std::min(r.h * 0.62f, 46.f * s);
        float tw = th * 1.85f;
        Rect track{r.x + r.w - tw - 8 * s, r.y + (r.h - th) / 2, tw, th};
        bool off = !toggle->interactable || item.disabled;
        float ta = off ? a * 0.5f : a;
        FillRounded(list, Min(track), Max(track),
                    Pack(toggle->isOn() ? theme::kToggleOn : theme::kToggleOff, ta), th / 2);
        float knobR = th / 2 - 4 * s;
        // The knob's centre stays half the track's height from either end, so it sits in the
        // middle of the rounded cap.
        float cx = toggle->isOn() ? track.x + track.w - th / 2 : track.x + th / 2;
        list->AddCircleFilled({cx, track.y + th / 2}, knobR, Pack(theme::kKnob, ta), 24);
    }

    if (auto* field = Live<engine::InputField>(n)) {
        bool focused = interaction.focused.get() == &n;
        DrawField(list, r, rounding, border, field->interactable ? a : a * 0.5f, focused);
        float pad = theme::kFieldPadding * s;
        Rect inner{r.x + pad, r.y, std::max(0.f, r.w - 2 * pad), r.h};
        float px = theme::kWidgetFontSize * s;
        std::string shown = field->text();
        // Text still being composed in an input method is not part of the field's text yet, so it
        // is appended for display only, and only in the focused field.
        std::string composing = focused ? interaction.composition : std::string();
        // The last argument makes this clip replace the current one instead of narrowing it, so
        // the item's own clip has to be intersected by hand, or a field in a scroll view would
        // draw outside the view.
        list->PushClipRect(Min(inner.Intersect(item.clip)), Max(inner.Intersect(item.clip)), false);
        if (shown.empty() && composing.empty()) {
            DrawText(list, field->placeholder, false, engine::Color::Rgba8(0x7d, 0x87, 0x99), px, s,
                     engine::TextAlign::MiddleLeft, inner, a, false, false);
            if (focused && interaction.caretOn) {
                float lh = fonts_.LineHeight(px) * 0.8f;
                list->AddRectFilled({inner.x, r.y + (r.h - lh) / 2},
                                    {inner.x + std::max(1.f, 2 * s), r.y + (r.h + lh) / 2},
                                    Pack(theme::kCaret, a));
            }
        } else {
            float textW = 0;
            for (char32_t c : DecodeUtf8(shown + composing)) textW += fonts_.Advance(c, px);
            // A text too long for the field slides left so that its end and the caret stay
            // visible. With a width of 300 in a field of 250 at scale 1 the shift is 54, which
            // puts the end at 246 and leaves 4 units for the caret.
            float shift = std::max(0.f, textW - inner.w + 4 * s);
            Rect line{inner.x - shift, r.y, textW + 8 * s, r.h};
            engine::Color ink = engine::Color::Rgba8(0xf3, 0xec, 0xd8);
            DrawText(list, shown + composing, false, ink, px, s, engine::TextAlign::MiddleLeft,
                     line, a, false, false);
            // The width of the committed text alone marks where the composed part begins; the
            // underline runs from there to the end of the line.
            float typedW = 0;
            for (char32_t c : DecodeUtf8(shown)) typedW += fonts_.Advance(c, px);
            float lh = fonts_.LineHeight(px) * 0.8f;
            if (!composing.empty()) {
                float y = r.y + (r.h + lh) / 2;
                list->AddLine({line.x + typedW, y}, {line.x + textW, y}, Pack(theme::kCaret, a),
                              std::max(1.f, 2 * s));
            }
            if (focused && interaction.caretOn) {
                // The caret stands after everything shown, the composed part included; there is no
                // position inside the text.
                float x = line.x + textW + 1;
                list->AddRectFilled({x, r.y + (r.h - lh) / 2},
                                    {x + std::max(1.f, 2 * s), r.y + (r.h + lh) / 2},
                                    Pack(theme::kCaret, a));
            }
        }
        list->PopClipRect();
    }

    if (auto* dd = Live<engine::Dropdown>(n)) {
        bool open = interaction.openDropdown.get() == &n;
        DrawField(list, r, rounding, border, dd->interactable ? a : a * 0.5f, open);
        float pad = theme::kFieldPadding * s;
        float arrow = std::min(r.h * 0.22f, 14 * s);
        // The caption gives up twice the arrow's half-width on the right, which is the room the
        // triangle takes inside the padding.
        Rect inner{r.x + pad, r.y, std::max(0.f, r.w - 2 * pad - arrow * 2), r.h};
        // The caption stays inside the field: beside it may lie another control.
        const Rect shown = inner.Intersect(item.clip);
        list->PushClipRect(Min(shown), Max(shown), false);
        DrawText(list, dd->CaptionText(), true, engine::Color::Rgba8(0xf3, 0xec, 0xd8),
                 theme::kWidgetFontSize * s, s, engine::TextAlign::MiddleLeft, inner, a, false,
                 false, true);
        list->PopClipRect();
        float cx = r.x + r.w - pad - arrow, cy = r.y + r.h / 2;
        // The triangle points up while the list is open and down while it is closed.
        if (open) {
            list->AddTriangleFilled({cx - arrow, cy + arrow * 0.5f},
                                    {cx + arrow, cy + arrow * 0.5f}, {cx, cy - arrow * 0.6f},
                                    Pack(theme::kGold, a));
        } else {
            list->AddTriangleFilled({cx - arrow, cy - arrow * 0.5f},
                                    {cx + arrow, cy - arrow * 0.5f}, {cx, cy + arrow * 0.6f},
                                    Pack(theme::kGold, a));
        }
    }

    if (auto* slider = Live<engine::Slider>(n)) {
        float knobR = std::min(r.h * 0.32f, 20 * s);
        float trackH = std::max(4.f, 10 * s);
        // The track is inset by the knob's radius at both ends, so the knob stays inside the node
        // at the lowest and the highest value.
        Rect track{r.x + knobR, r.y + (r.h - trackH) / 2, std::max(0.f, r.w - 2 * knobR), trackH};
        float range = slider->maxValue - slider->minValue;
        // With equal limits there is nothing to divide by and the knob rests at the start.
        // Otherwise a value of 15 between 10 and 30 gives 0.25; limits in reverse order work too,
        // as both differences are then negative.
        float t =
            range != 0 ? std::clamp((slider->value() - slider->minValue) / range, 0.f, 1.f) : 0.f;
        float sa = slider->interactable && !item.disabled ? a : a * 0.5f;
        FillRounded(list, Min(track), Max(track), Pack(theme::kTrack, sa), trackH / 2);
        FillRounded(list, Min(track), {track.x + track.w * t, track.y + track.h},
                    Pack(theme::kFill, sa), trackH / 2);
        ImVec2 knob{track.x + track.w * t, r.y + r.h / 2};
        list->AddCircleFilled(knob, knobR, Pack(theme::kKnob, sa), 28);
        list->AddCircle(knob, knobR, Pack(theme::kGold, sa), 28, border);
    }

    if (auto* bar = Live<engine::Scrollbar>(n)) {
        // The handle never gets shorter than a twentieth of the track, so it stays visible for
        // very long content.
        float size = std::clamp(bar->size, 0.05f, 1.f);
        // A handle as long as the track means there is nothing to scroll, and the bar is not drawn
        // at all.
        if (size < 0.999f) {
            if (bar->vertical) {
                float w = std::min(r.w, 10 * s);
                Rect track{r.x + (r.w - w) / 2, r.y, w, r.h};
                float hh = track.h * size;
                // Vertically, value 1 is the top and 0 the bottom. In a track 200 high with size
                // 0.25 the handle is 50 high, and at value 0 it starts 150 below the track's top.
                float y = track.y + (1.f - bar->value()) * (track.h - hh);
                FillRounded(list, Min(track), Max(track), Pack(theme::kTrack, a * 0.6f), w / 2);
                FillRounded(list, {track.x, y}, {track.x + w, y + hh},
                            Pack(theme::kScrollHandle, a), w / 2);
            } else {
                float hh = std::min(r.h, 10 * s);
                Rect track{r.x, r.y + (r.h - hh) / 2, r.w, hh};
                float w = track.w * size;
                // Horizontally the value counts from the left, so it is not inverted as in the
                // vertical case.
                float x = track.x + bar->value() * (track.w - w);
                FillRounded(list, Min(track), Max(track), Pack(theme::kTrack, a * 0.6f), hh / 2);
                FillRounded(list, {x, track.y}, {x + w, track.y + hh},
                            Pack(theme::kScrollHandle, a), hh / 2);
            }
        }
    }

    // An opaque face hides the labels drawn before it where it lies.
    const bool opaque = (h.style == "panel" && a >= 0.999f &&
                         (!image || (image->sprite.empty() && image->color.a >= 0.999f))) ||
                        h.style == "title" || (button && !faceDrawn && a >= 0.999f) || imageCovers;
    // Recorded before the node's own text takes its number, so a face counts as lying under its
    // own label. Only the part inside the clip can hide anything.
    if (opaque) covers_.push_back({r.Intersect(item.clip), drawSequence_++});

    if (auto* text = Live<engine::Text>(n)) {
        // A text that scrolls is as long as it is; one in a fixed box fits it.
        const bool scrolls = Scrolls(n);
        Rect ink = DrawText(list, text->text, text->richText, text->color,
                            static_cast<float>(text->fontSize) * s, s, text->alignment, r, a,
                            text->outline, true, !scrolls);
        // Text that is almost transparent, as during a fade, is left out of the records and so
        // cannot count as a fault.
        if (!ink.Empty() && a > 0.05f && text->color.a > 0.05f) {
            // Two pixels of slack for the rounding of glyph cells.
            const float slack = 2 * s;
            // Fitting is judged on the unclipped sizes, while the rectangles stored below are
            // clipped, so that overlaps are looked for only where the texts can be seen.
            const bool fits = scrolls || (ink.h <= r.h + slack && ink.w <= r.w + slack);
            drawnTexts_.push_back({&n, r.Intersect(item.clip), ink.Intersect(item.clip), fits,
                                   item.tier == 2, drawSequence_++});
        }
    }
    (void)seconds;
}

// Draws the open drop-down's list over whatever the draw list already holds, using the rows in
// dropdownRows_, which must be laid out beforehand. Nothing is drawn when none is open, its
// component is disabled or its node is not among the view's items.
void SceneView::DrawDropdownPopup(ImDrawList* list, const Interaction& interaction) {
    Node* open = interaction.openDropdown.get();
    if (!open || dropdownRows_.empty()) return;
    auto* dd = Live<engine::Dropdown>(*open);
    const ViewItem* item = Find(open);
    if (!dd || !item) return;
    const float s = item->scale;
    // The frame spans from the first row's top to the last row's bottom with the first row's x and
    // width, so the rows have to form one column from top to bottom.
    Rect all{dropdownRows_.front().x, dropdownRows_.front().y, dropdownRows_.front().w,
             dropdownRows_.back().y + dropdownRows_.back().h - dropdownRows_.front().y};
    float rounding = theme::kRounding * s;
    // The clip is the whole window, so a list opened inside a scroll view is not cut off at the
    // view's edge.
    list->PushClipRect({0, 0}, {windowW_, windowH_}, false);
    FillRounded(list, {all.x + 4 * s, all.y + 6 * s},
                {all.x + all.w + 4 * s, all.y + all.h + 6 * s}, IM_COL32(0, 0, 0, 110), rounding);
    FillRounded(list, Min(all), Max(all), Pack(theme::kPopup), rounding);
    // Both counts limit the loop, since the options may have changed in number after the rows were
    // laid out.
    for (size_t i = 0; i < dropdownRows_.size() && i < dd->options.size(); ++i) {
        const Rect& row = dropdownRows_[i];
        bool hot = interaction.dropdownHot == static_cast<int>(i);
        bool chosen = dd->value() == static_cast<int>(i);
        if (hot || chosen) {
            // The row under the pointer takes the hot colour even when it is the chosen one, which
            // is still marked by its dot.
            FillRounded(list, Min(row), Max(row), Pack(hot ? theme::kPopupHot : theme::kTrack, 1.f),
                        rounding * 0.5f);
        }
        float pad = theme::kFieldPadding * s;
        Rect inner{row.x + pad, row.y, row.w - 2 * pad, row.h};
        DrawText(list, dd->options[i].text, true, engine::Color::Rgba8(0xf3, 0xec, 0xd8),
                 theme::kWidgetFontSize * s, s, engine::TextAlign::MiddleLeft, inner, 1.f, false,
                 false);
        if (chosen) {
            float cx = row.x + row.w - pad - 8 * s, cy = row.y + row.h / 2;
            list->AddCircleFilled({cx, cy}, 7 * s, Pack(theme::kGold), 16);
        }
    }
    list->AddRect(Min(all), Max(all), Pack(theme::kFocusBorder), rounding, 0,
                  std::max(1.f, theme::kBorder * s));
    list->PopClipRect();
}

}  // namespace app::window

namespace app::window {

namespace {
// A node without a Text gives an empty string. A disabled Text is still read here, unlike with
// Live.
std::string TextOf(const engine::Node* n) {
    auto* t = n->GetComponent<engine::Text>();
    return t ? t->text : std::string();
}
}  // namespace

// True when the node or one of its ancestors is the content of a scroll view. Such text may be
// longer than its box, so DrawItem neither shrinks it nor reports it as overflowing.
bool SceneView::Scrolls(const engine::Node& node) const {
    for (const engine::Node* n = &node; n; n = n->parent()) {
        if (contentOwner_.count(n)) return true;
    }
    return false;
}

// Checks what DrawItem recorded, so it has to run after drawing. It returns one message for each
// text that overflows its node and one for each pair of texts that visibly overlap.
std::vector<std::string> SceneView::TextFaults() const {
    std::vector<std::string> faults;
    auto name = [](const engine::Node* n) { return n->Path(); };
    for (const DrawnText& t : drawnTexts_) {
        // A text clipped away entirely has empty ink and is not reported, even if it does not fit.
        if (!t.fits && !t.ink.Empty()) faults.push_back("text overflows its node: " + name(t.node));
    }
    for (std::size_t i = 0; i < drawnTexts_.size(); ++i) {
        const DrawnText& a = drawnTexts_[i];
        if (a.ink.Empty()) continue;
        // Starting after i visits each pair once. Texts are recorded in drawing order, so `a`
        // always lies under `b`.
        for (std::size_t j = i + 1; j < drawnTexts_.size(); ++j) {
            const DrawnText& b = drawnTexts_[j];
            Rect both = a.ink.Intersect(b.ink);
            // Glyph cells touch at their margins; only a real overlap counts.
            if (both.w < 3 || both.h < 3) continue;
            // A toast rises over the screen and is gone in a moment; only one over a
            // text of its own words (a dialog saying the same) is a fault.
            if ((a.toast || b.toast) && TextOf(a.node) != TextOf(b.node)) continue;
            bool hidden = false;
            for (const Cover& c : covers_) {
                // Only a cover drawn between the two texts can hide the lower one from the upper:
                // with texts at 4 and 9, a cover at 7 counts, but one at 2 or 11 does not.
                if (c.sequence <= a.sequence || c.sequence >= b.sequence) continue;
                Rect cut = c.rect.Intersect(both);
                // The cut equals the overlap when this one cover contains all of it. Two covers
                // that hide it only together do not count.
                if (cut == both) {
                    hidden = true;
                    break;
                }
            }
            if (!hidden)
                faults.push_back("texts overlap: " + name(a.node) + " and " + name(b.node));
        }
    }
    return faults;
}

}  // namespace app::window
