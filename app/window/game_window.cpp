#include "app/window/game_window.hpp"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/window/event_wait.hpp"
#include "engine/services/clock.hpp"
#include "engine/services/log.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/resources.hpp"
#include "engine/step_pacer.hpp"

namespace app::window {

namespace {

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// The game's text comes from its own glyph pages; the shapes sample only a white
// texel. Their texture is that and no more: 64 by 3 texels, white and opaque in its
// top-left 2 by 2, clear elsewhere, sampled at the centre of its first texel.
constexpr int kShapesW = 64, kShapesH = 3;
const ImVec2 kWhiteTexel{0.5f * (1.0f / kShapesW), 0.5f * (1.0f / kShapesH)};

SDL_Texture* ShapesTexture(SDL_Renderer* renderer) {
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       kShapesW, kShapesH);
    if (!t) return nullptr;
    std::vector<std::uint32_t> texels(kShapesW * kShapesH, IM_COL32(255, 255, 255, 0));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) texels[y * kShapesW + x] = IM_COL32(255, 255, 255, 255);
    }
    SDL_UpdateTexture(t, nullptr, texels.data(), kShapesW * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

}  // namespace

std::unique_ptr<GameWindow> GameWindow::Open(const WindowConfig& config,
                                             const engine::Resources* resources,
                                             std::string* error) {
    std::unique_ptr<GameWindow> w(new GameWindow());
    w->resources_ = resources;
    // The first press on a window that has no focus yet still presses what is under it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");

    // Typing Chinese: the desktop's IME shows its own candidate list.
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The frame is drawn in software already: it goes to the window's own framebuffer,
    // not through a GL texture (which would start a GL stack to copy one image).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = SdlError("SDL video");
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | (config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
    if (!w->window_) {
        if (error) *error = SdlError("window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->window_, 270, 480);
    SDL_StopTextInput();

    // A face remembered from an earlier start spares fontconfig; one that no longer
    // loads is looked up again.
    const bool remember = config.fontFile.empty() && !config.fontCacheFile.empty();
    auto face = remember ? RememberedFont(config.fontCacheFile, config.fontFamily) : std::nullopt;
    if (!face || !w->fonts_.Load(*face, nullptr)) {
        face = LocateFont(config.fontFile, config.fontFamily, error);
        if (!face || !w->fonts_.Load(*face, error)) return nullptr;
        if (remember) RememberFont(config.fontCacheFile, config.fontFamily, *face);
    }
    // Symbols the CJK face lacks (flowers, hearts, marks) come from the faces after it,
    // looked up when the first of them is met.
    FallBackWhenNeeded(w->fonts_);

    // The shapes are built in one draw list of the UI library, with its usual
    // tessellation and anti-aliased edges; no context of it is needed, nor its fonts.
    IMGUI_CHECKVERSION();
    w->shapes_ = std::make_unique<ImDrawListSharedData>();
    w->shapes_->TexUvWhitePixel = kWhiteTexel;
    w->shapes_->CurveTessellationTol = 1.25f;
    w->shapes_->SetCircleTessellationMaxError(0.30f);
    w->shapes_->InitialFlags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill |
                               ImDrawListFlags_AllowVtxOffset;
    w->list_ = std::make_unique<ImDrawList>(w->shapes_.get());
    w->cursors_[0] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    w->cursors_[1] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    w->cursors_[2] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);
    if (!w->CreateFrame(config.width, config.height, error)) return nullptr;
    w->view_.SetSprites(&w->sprites_);
    w->input_.OnTextInput([win = w.get()](bool on, const Rect& field) {
        if (on) {
            SDL_Rect r{static_cast<int>(field.x), static_cast<int>(field.y),
                       static_cast<int>(field.w), static_cast<int>(field.h)};
            SDL_SetTextInputRect(&r);
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
        (void)win;
    });
    w->input_.SetClipboard(&w->clipboard_);
    return w;
}

GameWindow::GameWindow() : view_(fonts_), input_(view_, interaction_) {}

GameWindow::~GameWindow() {
    DestroyFrame();
    for (SDL_Cursor*& c : cursors_) {
        if (c) SDL_FreeCursor(c);
        c = nullptr;
    }
    list_.reset();
    sprites_.Reset(nullptr, nullptr);
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

bool GameWindow::CreateFrame(int width, int height, std::string* error) {
    width = std::max(1, width);
    height = std::max(1, height);
    frame_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!frame_) {
        if (error) *error = SdlError("frame surface");
        return false;
    }
    renderer_ = SDL_CreateSoftwareRenderer(frame_);
    if (!renderer_) {
        if (error) *error = SdlError("software renderer");
        SDL_FreeSurface(frame_);
        frame_ = nullptr;
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    white_ = ShapesTexture(renderer_);
    if (!white_) {
        if (error) *error = SdlError("shapes texture");
        DestroyFrame();
        return false;
    }
    // The glyph pages as textures of this renderer: white, the coverage as alpha, so
    // the vertex colour tints them.
    SDL_Renderer* renderer = renderer_;
    fonts_.SetTextures(GlyphTextures{
        [renderer](int w, int h) -> void* {
            SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888,
                                               SDL_TEXTUREACCESS_STATIC, w, h);
            if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            return t;
        },
        [](void* texture, const GlyphPage& page) {
            const int x = page.dirtyX0, y = page.dirtyY0, w = page.dirtyX1 - x,
                      h = page.dirtyY1 - y;
            std::vector<Uint32> pixels(static_cast<std::size_t>(w) * h);
            for (int row = 0; row < h; ++row) {
                const std::uint8_t* from =
                    &page.alpha[static_cast<std::size_t>(y + row) * page.width + x];
                Uint32* to = &pixels[static_cast<std::size_t>(row) * w];
                for (int col = 0; col < w; ++col)
                    to[col] = (static_cast<Uint32>(from[col]) << 24) | 0x00FFFFFFu;
            }
            SDL_Rect r{x, y, w, h};
            SDL_UpdateTexture(static_cast<SDL_Texture*>(texture), &r, pixels.data(), w * 4);
        },
        [](void* texture) { SDL_DestroyTexture(static_cast<SDL_Texture*>(texture)); }});
    sprites_.Reset(renderer_, resources_);
    width_ = width;
    height_ = height;
    fullFrame_ = true;
    showAll_ = true;
    return true;
}

void GameWindow::DestroyFrame() {
    fonts_.SetTextures({});
    if (white_) SDL_DestroyTexture(white_);
    white_ = nullptr;
    sprites_.Reset(nullptr, resources_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (frame_) SDL_FreeSurface(frame_);
    frame_ = nullptr;
}

void GameWindow::Resize(int width, int height) {
    if (width == width_ && height == height_) return;
    DestroyFrame();
    std::string error;
    if (!CreateFrame(width, height, &error)) engine::Log::Error("window: " + error);
}

void GameWindow::Attach(engine::Runtime& runtime) {
    runtime_ = &runtime;
    probe_.Attach(runtime);
}

bool GameWindow::HandleEvent(const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
        closed_ = true;
        return false;
    }
    if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                Resize(e.window.data1, e.window.data2);
                return true;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                showAll_ = true;
                return true;
            case SDL_WINDOWEVENT_CLOSE:
                closed_ = true;
                return false;
            default:
                return false;
        }
    }
    // While a button is held the pointer is followed outside the window too.
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        SDL_CaptureMouse(SDL_TRUE);
    } else if (e.type == SDL_MOUSEBUTTONUP &&
               (SDL_GetMouseState(nullptr, nullptr) &
                (SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK)) == 0) {
        SDL_CaptureMouse(SDL_FALSE);
    }
    input_.windowHeight = static_cast<float>(height_);
    input_.Forget();
    bool changed = input_.Handle(e);
    if (input_.TakeBack() && runtime_) runtime_->keys().PressBack();
    return changed;
}

bool GameWindow::PumpEvents() {
    SDL_PumpEvents();
    HandleQueued();
    return !closed_;
}

GameWindow::EventsRead GameWindow::HandleQueued() {
    EventsRead read;
    bool hovered = false, other = false;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        const bool hovering = e.type == SDL_MOUSEMOTION && !input_.Pressing();
        // Only where the pointer ended shows: of moves queued together, the last is
        // the one handled.
        SDL_Event next;
        if (hovering &&
            SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 &&
            next.type == SDL_MOUSEMOTION && next.motion.windowID == e.motion.windowID) {
            continue;
        }
        (hovering ? hovered : other) = true;
        if (HandleEvent(e)) {
            read.changed = true;
            // The pointer passing over changes a highlight at most: nobody is
            // interacting.
            if (e.type != SDL_MOUSEMOTION || !input_.OnlyHovering()) read.interacted = true;
        }
    }
    read.onlyHovering = hovered && !other;
    return read;
}

bool GameWindow::Render(std::string* error) {
    if (!runtime_ || !renderer_) {
        if (error) *error = "the window shows no game";
        return false;
    }
    input_.Forget();
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    // The list as the library starts its background list each frame: the shapes'
    // texture, the whole frame as the clip.
    shapes_->ClipRectFullscreen = ImVec4(0, 0, w, h);
    ImDrawList& list = *list_;
    list._ResetForNewFrame();
    list.PushTextureID(white_);
    list.PushClipRect(ImVec2(0, 0), ImVec2(w, h), false);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - opened_).count();
    view_.Build(*runtime_, w, h, interaction_);
    view_.Draw(&list, interaction_, seconds);
    // The pointer's shape: a hand over what can be pressed, a caret over a field; set
    // when it changes.
    int cursor = 0;
    if (interaction_.hovered)
        cursor = interaction_.hovered->GetComponent<engine::InputField>() != nullptr ? 2 : 1;
    if (cursor != cursorShown_ && cursors_[cursor]) {
        SDL_SetCursor(cursors_[cursor]);
        cursorShown_ = cursor;
    }
    list._PopUnusedDrawCmd();
    // Glyphs met for the first time in this frame go up before it is rasterised.
    fonts_.UploadPages();
    ImDrawList* lists[] = {&list};
    ImDrawData data;
    data.Valid = true;
    data.CmdLists = lists;
    data.CmdListsCount = list.CmdBuffer.Size > 0 ? 1 : 0;
    FindDamage(data);
    Rasterise(data);
    Present();
    Report();
    return true;
}

namespace {

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    return (h ^ v) * 0x100000001b3ull + (h >> 29);
}

std::uint64_t HashWords(const void* p, std::size_t bytes, std::uint64_t h) {
    const auto* w = static_cast<const std::uint32_t*>(p);
    for (std::size_t i = 0; i < bytes / 4; ++i) h = Mix(h, w[i]);
    return h;
}

// An opaque rectangle of one colour on whole pixels, as a rectangle is listed (four
// corners clockwise from the top left, triangles 0 1 2 and 0 2 3) over the white
// texel: what the renderer copies the same whatever the blending, so it can be filled
// without blending, which is many times faster.
bool OpaqueRect(const ImDrawVert* v, const ImDrawIdx* idx, ImVec2 white, void* out);
bool IsSecondHalf(const ImDrawIdx* idx) {
    return idx[3] == idx[0] && idx[4] == idx[2] && idx[5] != idx[1] && idx[5] != idx[0] &&
           idx[5] != idx[2];
}

// A command's clip in whole pixels, as the renderer has always cut it.
bool ClipOf(const ImDrawCmd& cmd, int width, int height, SDL_Rect* out) {
    float x0 = std::max(cmd.ClipRect.x, 0.f), y0 = std::max(cmd.ClipRect.y, 0.f);
    float x1 = std::min(cmd.ClipRect.z, static_cast<float>(width));
    float y1 = std::min(cmd.ClipRect.w, static_cast<float>(height));
    if (x1 <= x0 || y1 <= y0) return false;
    *out = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
    return out->w > 0 && out->h > 0;
}

}  // namespace

namespace {

bool OpaqueRect(const ImDrawVert* v, const ImDrawIdx* idx, ImVec2 white, void* out) {
    if (!IsSecondHalf(idx)) return false;
    const ImDrawVert& a = v[idx[0]];
    const ImDrawVert& b = v[idx[1]];
    const ImDrawVert& c = v[idx[2]];
    const ImDrawVert& d = v[idx[5]];
    for (const ImDrawVert* p : {&a, &b, &c, &d}) {
        if (p->col != a.col || (p->col >> IM_COL32_A_SHIFT & 0xFF) != 0xFF || p->uv.x != white.x ||
            p->uv.y != white.y || p->pos.x != std::floor(p->pos.x) ||
            p->pos.y != std::floor(p->pos.y)) {
            return false;
        }
    }
    if (b.pos.y != a.pos.y || c.pos.x != b.pos.x || d.pos.y != c.pos.y || d.pos.x != a.pos.x)
        return false;
    if (!(c.pos.x > a.pos.x && c.pos.y > a.pos.y)) return false;
    struct Out {
        int x, y, w, h;
        std::uint32_t colour;
    };
    *static_cast<Out*>(out) = {static_cast<int>(a.pos.x), static_cast<int>(a.pos.y),
                               static_cast<int>(c.pos.x - a.pos.x),
                               static_cast<int>(c.pos.y - a.pos.y), a.col};
    return true;
}

}  // namespace

void GameWindow::FindDamage(const ImDrawData& data) {
    const int cols = (width_ + kTile - 1) / kTile, rows = (height_ + kTile - 1) / kTile;
    const std::size_t count = static_cast<std::size_t>(cols) * rows;
    nextTiles_.assign(count, 0x84222325cbf29ce4ull);
    triangles_.clear();
    solidOf_.clear();
    solids_.clear();
    const ImVec2 white = kWhiteTexel;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList* list = data.CmdLists[n];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            SDL_Rect clip{};
            const bool visible = !cmd.UserCallback && ClipOf(cmd, width_, height_, &clip);
            std::uint64_t base =
                Mix(Mix(0x9e3779b97f4a7c15ull, reinterpret_cast<std::uintptr_t>(cmd.TextureId)),
                    HashWords(&clip, sizeof clip, 0));
            for (unsigned i = 0; i < cmd.ElemCount; i += 3) {
                if (!visible) {
                    triangles_.push_back({0, 0, 0, 0});
                    solidOf_.push_back(-1);
                    continue;
                }
                const ImDrawIdx* idx = list->IdxBuffer.Data + cmd.IdxOffset + i;
                const ImDrawVert* v = list->VtxBuffer.Data + cmd.VtxOffset;
                const ImDrawVert& a = v[idx[0]];
                const ImDrawVert& b = v[idx[1]];
                const ImDrawVert& c = v[idx[2]];
                // A pixel of margin: what the rasteriser rounds onto lies inside.
                Box box{static_cast<int>(std::floor(std::min({a.pos.x, b.pos.x, c.pos.x}))) - 1,
                        static_cast<int>(std::floor(std::min({a.pos.y, b.pos.y, c.pos.y}))) - 1,
                        static_cast<int>(std::ceil(std::max({a.pos.x, b.pos.x, c.pos.x}))) + 1,
                        static_cast<int>(std::ceil(std::max({a.pos.y, b.pos.y, c.pos.y}))) + 1};
                box.x0 = std::max(box.x0, clip.x);
                box.y0 = std::max(box.y0, clip.y);
                box.x1 = std::min(box.x1, clip.x + clip.w);
                box.y1 = std::min(box.y1, clip.y + clip.h);
                if (box.x1 <= box.x0 || box.y1 <= box.y0) {
                    triangles_.push_back({0, 0, 0, 0});
                    solidOf_.push_back(-1);
                    continue;
                }
                triangles_.push_back(box);
                if (i >= 3 && !solidOf_.empty() && solidOf_.back() >= 0 && IsSecondHalf(idx - 3)) {
                    solidOf_.push_back(kSecondHalf);
                } else if (cmd.TextureId == white_ && i + 6 <= cmd.ElemCount) {
                    Solid solid{};
                    solidOf_.push_back(
                        OpaqueRect(v, idx, white, &solid) ? static_cast<int>(solids_.size()) : -1);
                    if (solidOf_.back() >= 0) solids_.push_back(solid);
                } else {
                    solidOf_.push_back(-1);
                }
                std::uint64_t h = HashWords(&a, sizeof a, base);
                h = HashWords(&b, sizeof b, h);
                h = HashWords(&c, sizeof c, h);
                for (int ty = box.y0 / kTile; ty <= (box.y1 - 1) / kTile; ++ty) {
                    for (int tx = box.x0 / kTile; tx <= (box.x1 - 1) / kTile; ++tx) {
                        std::uint64_t& t = nextTiles_[static_cast<std::size_t>(ty) * cols + tx];
                        t = Mix(t, h);
                    }
                }
            }
        }
    }

    damage_.clear();
    if (fullFrame_ || tiles_.size() != count) {
        damage_.push_back({0, 0, width_, height_});
    } else {
        // Changed tiles, row by row as spans; a span joins the rectangle above it when
        // the two overlap, so a changing block becomes one rectangle.
        std::vector<std::size_t> open;  // damage_ indices touching the previous row
        std::int64_t area = 0;
        for (int ty = 0; ty < rows; ++ty) {
            std::vector<std::size_t> now;
            int tx = 0;
            while (tx < cols) {
                std::size_t at = static_cast<std::size_t>(ty) * cols + tx;
                if (tiles_[at] == nextTiles_[at]) {
                    ++tx;
                    continue;
                }
                int end = tx + 1;
                while (end < cols && tiles_[at + (end - tx)] != nextTiles_[at + (end - tx)]) ++end;
                Box span{tx * kTile, ty * kTile, std::min(end * kTile, width_),
                         std::min((ty + 1) * kTile, height_)};
                bool joined = false;
                for (std::size_t k : open) {
                    Box& d = damage_[k];
                    if (d.y1 == span.y0 && span.x0 < d.x1 && d.x0 < span.x1) {
                        d.x0 = std::min(d.x0, span.x0);
                        d.x1 = std::max(d.x1, span.x1);
                        d.y1 = span.y1;
                        if (std::find(now.begin(), now.end(), k) == now.end()) now.push_back(k);
                        joined = true;
                        break;
                    }
                }
                if (!joined) {
                    damage_.push_back(span);
                    now.push_back(damage_.size() - 1);
                }
                tx = end;
            }
            open = std::move(now);
        }
        for (const Box& d : damage_) area += static_cast<std::int64_t>(d.x1 - d.x0) * (d.y1 - d.y0);
        // Many pieces over most of the frame: one pass over all of it is cheaper.
        if (damage_.size() > 12 || area * 10 > static_cast<std::int64_t>(width_) * height_ * 7) {
            damage_.assign(1, {0, 0, width_, height_});
        }
    }
    tiles_.swap(nextTiles_);
    fullFrame_ = false;
}

namespace {

// The pixels of one changed area that opaque fills drawn later in the frame paint over,
// one bit each: what lies wholly under them need not be drawn, since a fill without
// blending leaves nothing of what was there.
class PaintedOver {
public:
    explicit PaintedOver(std::vector<std::uint64_t>& bits) : bits_(bits) {}
    void Reset(int x0, int y0, int x1, int y1) {
        x0_ = x0;
        y0_ = y0;
        x1_ = x1;
        y1_ = y1;
        words_ = static_cast<std::size_t>(x1 - x0 + 63) / 64;
        bits_.assign(words_ * static_cast<std::size_t>(y1 - y0), 0);
    }
    void Add(int x0, int y0, int x1, int y1) {
        if (!Clip(x0, y0, x1, y1)) return;
        for (int y = y0; y < y1; ++y) {
            std::uint64_t* row = Row(y);
            ForWords(x0, x1, [&](std::size_t w, std::uint64_t mask) { row[w] |= mask; });
        }
    }
    // Whether every pixel of the box in the area is painted over (a box outside the
    // area shows nothing there either).
    bool Covers(int x0, int y0, int x1, int y1) const {
        if (!Clip(x0, y0, x1, y1)) return true;
        for (int y = y0; y < y1; ++y) {
            const std::uint64_t* row = Row(y);
            bool all = true;
            ForWords(x0, x1, [&](std::size_t w, std::uint64_t mask) {
                all = all && (row[w] & mask) == mask;
            });
            if (!all) return false;
        }
        return true;
    }

private:
    bool Clip(int& x0, int& y0, int& x1, int& y1) const {
        x0 = std::max(x0, x0_);
        y0 = std::max(y0, y0_);
        x1 = std::min(x1, x1_);
        y1 = std::min(y1, y1_);
        return x1 > x0 && y1 > y0;
    }
    std::uint64_t* Row(int y) { return &bits_[static_cast<std::size_t>(y - y0_) * words_]; }
    const std::uint64_t* Row(int y) const {
        return &bits_[static_cast<std::size_t>(y - y0_) * words_];
    }
    template <class F>
    void ForWords(int x0, int x1, F f) const {
        const int a = x0 - x0_, b = x1 - x0_;  // [a, b) within the row
        const std::size_t first = static_cast<std::size_t>(a) / 64,
                          last = static_cast<std::size_t>(b - 1) / 64;
        for (std::size_t w = first; w <= last; ++w) {
            const int lo = w == first ? a % 64 : 0;
            const int hi = w == last ? (b - 1) % 64 + 1 : 64;
            const std::uint64_t mask =
                (hi == 64 ? ~0ull : ((1ull << hi) - 1)) & ~((1ull << lo) - 1);
            f(w, mask);
        }
    }
    int x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
    std::size_t words_ = 0;
    std::vector<std::uint64_t>& bits_;
};

// Two triangles in a row that share an edge may be drawn by the renderer as one
// rectangle: a run of such triangles is drawn, or left out, whole.
bool SharesEdge(const ImDrawIdx* a, const ImDrawIdx* b) {
    int shared = 0;
    for (int i = 0; i < 3; ++i) shared += a[i] == b[0] || a[i] == b[1] || a[i] == b[2];
    return shared == 2;
}

}  // namespace

void GameWindow::FindHidden(const ImDrawData& data, const Box& d) {
    // Back to front: each opaque fill covers what came before it under it.
    PaintedOver painted(painted_);
    painted.Reset(d.x0, d.y0, d.x1, d.y1);
    hidden_.assign(triangles_.size(), 0);
    std::size_t tri = triangles_.size();
    for (int n = data.CmdListsCount - 1; n >= 0; --n) {
        const ImDrawList* list = data.CmdLists[n];
        for (int c = list->CmdBuffer.Size - 1; c >= 0; --c) {
            const ImDrawCmd& cmd = list->CmdBuffer[c];
            const std::size_t last = tri;
            tri -= cmd.ElemCount / 3;
            SDL_Rect clip{};
            if (cmd.UserCallback || !ClipOf(cmd, width_, height_, &clip)) continue;
            const int cx0 = std::max(clip.x, d.x0), cy0 = std::max(clip.y, d.y0);
            const int cx1 = std::min(clip.x + clip.w, d.x1), cy1 = std::min(clip.y + clip.h, d.y1);
            if (cx1 <= cx0 || cy1 <= cy0) continue;
            for (std::size_t t = last; t-- > tri;) {
                const Box& b = triangles_[t];
                const int solid = solidOf_[t];
                if (solid == kSecondHalf || b.x1 <= b.x0) continue;
                if (solid >= 0) {
                    const Solid& f = solids_[static_cast<std::size_t>(solid)];
                    const int x0 = std::max(f.x, cx0), y0 = std::max(f.y, cy0);
                    const int x1 = std::min(f.x + f.w, cx1), y1 = std::min(f.y + f.h, cy1);
                    if (painted.Covers(x0, y0, x1, y1)) {
                        hidden_[t] = 1;
                    } else {
                        painted.Add(x0, y0, x1, y1);
                    }
                } else {
                    hidden_[t] = painted.Covers(std::max(b.x0, cx0), std::max(b.y0, cy0),
                                                std::min(b.x1, cx1), std::min(b.y1, cy1));
                }
            }
        }
    }
    clearHidden_ = painted.Covers(d.x0, d.y0, d.x1, d.y1);
}

void GameWindow::Rasterise(const ImDrawData& data) {
    for (const Box& d : damage_) {
        SDL_Rect area{d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0};
        pixelsDrawn_ += static_cast<std::int64_t>(area.w) * area.h;
        FindHidden(data, d);
        SDL_RenderSetClipRect(renderer_, &area);
        if (!clearHidden_) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 11, 14, 21, 255);
            SDL_RenderFillRect(renderer_, &area);
        }
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        std::size_t tri = 0;
        for (int n = 0; n < data.CmdListsCount; ++n) {
            const ImDrawList* list = data.CmdLists[n];
            for (const ImDrawCmd& cmd : list->CmdBuffer) {
                const std::size_t first = tri;
                tri += cmd.ElemCount / 3;
                SDL_Rect clip{}, cut{};
                if (cmd.UserCallback || !ClipOf(cmd, width_, height_, &clip)) continue;
                if (!SDL_IntersectRect(&clip, &area, &cut)) continue;
                // Only the triangles that reach into the area go to the rasteriser, in
                // their order; opaque rectangles are filled without blending between them.
                SDL_RenderSetClipRect(renderer_, &cut);
                indices_.clear();
                const ImDrawIdx* idx = list->IdxBuffer.Data + cmd.IdxOffset;
                const ImDrawVert* v = list->VtxBuffer.Data + cmd.VtxOffset;
                auto flush = [&] {
                    if (indices_.empty()) return;
                    SDL_RenderGeometryRaw(renderer_, static_cast<SDL_Texture*>(cmd.TextureId),
                                          &v->pos.x, static_cast<int>(sizeof(ImDrawVert)),
                                          reinterpret_cast<const SDL_Color*>(&v->col),
                                          static_cast<int>(sizeof(ImDrawVert)), &v->uv.x,
                                          static_cast<int>(sizeof(ImDrawVert)),
                                          list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset),
                                          indices_.data(), static_cast<int>(indices_.size()),
                                          static_cast<int>(sizeof(int)));
                    indices_.clear();
                };
                // The triangles since the last fill, as the renderer gets them in one
                // call: runs of them that share edges go in whole or not at all, and a
                // run left out ends the call, so that the renderer pairs the others as
                // it would have with it there.
                auto send = [&] {
                    std::size_t k = 0;
                    while (k < run_.size()) {
                        std::size_t end = k + 1;
                        bool shown = !hidden_[run_[k]];
                        while (end < run_.size() && SharesEdge(idx + (run_[end - 1] - first) * 3,
                                                               idx + (run_[end] - first) * 3)) {
                            shown = shown || !hidden_[run_[end]];
                            ++end;
                        }
                        if (shown) {
                            for (std::size_t j = k; j < end; ++j) {
                                const std::size_t i = (run_[j] - first) * 3;
                                indices_.insert(indices_.end(), {idx[i], idx[i + 1], idx[i + 2]});
                            }
                        } else {
                            flush();
                        }
                        k = end;
                    }
                    run_.clear();
                    flush();
                };
                run_.clear();
                for (std::size_t t = first; t < tri; ++t) {
                    const Box& b = triangles_[t];
                    if (b.x1 <= b.x0 || b.x1 <= d.x0 || d.x1 <= b.x0 || b.y1 <= d.y0 ||
                        d.y1 <= b.y0)
                        continue;
                    const int solid = solidOf_[t];
                    if (solid == kSecondHalf) continue;
                    if (solid >= 0) {
                        send();
                        if (hidden_[t]) continue;
                        const Solid& f = solids_[static_cast<std::size_t>(solid)];
                        SDL_Rect r{f.x, f.y, f.w, f.h};
                        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                        SDL_SetRenderDrawColor(renderer_, f.colour >> IM_COL32_R_SHIFT & 0xFF,
                                               f.colour >> IM_COL32_G_SHIFT & 0xFF,
                                               f.colour >> IM_COL32_B_SHIFT & 0xFF, 0xFF);
                        SDL_RenderFillRect(renderer_, &r);
                        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
                        continue;
                    }
                    run_.push_back(t);
                }
                send();
            }
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderFlush(renderer_);
}

void GameWindow::Present() {
    if (!window_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN)) return;
    if (damage_.empty() && !showAll_) return;
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (!screen) return;
    if (showAll_ || screen->w != width_ || screen->h != height_) {
        SDL_BlitSurface(frame_, nullptr, screen, nullptr);
        SDL_UpdateWindowSurface(window_);
        showAll_ = false;
        return;
    }
    std::vector<SDL_Rect> rects;
    for (const Box& d : damage_) {
        SDL_Rect r{d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0};
        SDL_Rect to = r;
        SDL_BlitSurface(frame_, &r, screen, &to);
        rects.push_back(r);
    }
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

void GameWindow::Report() {
    for (auto& p : view_.TakeProblems()) engine::Log::Warn("window: " + p);
}

bool GameWindow::Capture(const std::string& path, std::string* error) {
    if (!Render(error)) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(frame_, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        if (error) *error = SdlError("screenshot");
        return false;
    }
    int ok = stbi_write_png(path.c_str(), rgba->w, rgba->h, 4, rgba->pixels, rgba->pitch);
    SDL_FreeSurface(rgba);
    if (!ok) {
        if (error) *error = "cannot write the screenshot " + path;
        return false;
    }
    // The layout check: a shot whose texts overflow or lie over one another fails (the
    // picture is written all the same, to be looked at).
    if (std::vector<std::string> faults = view_.TextFaults(); !faults.empty()) {
        if (error) {
            *error = "the screenshot " + path + " shows " + std::to_string(faults.size()) +
                     " text fault(s):";
            for (const std::string& f : faults) *error += "\n  " + f;
        }
        return false;
    }
    return true;
}

LoopStats GameWindow::Run(engine::QuitRequest* quit, const std::function<bool()>& stop) {
    using clock = std::chrono::steady_clock;
    using namespace std::chrono_literals;
    constexpr auto kIdleAfter = 3s;
    constexpr auto kActiveFrame = std::chrono::nanoseconds(16'666'667);
    constexpr auto kIdleFrame = 250ms;  // at most four frames a second when idle
    constexpr auto kIdleWake = 100ms;
    constexpr auto kHoverRead = 2 * kActiveFrame;

    LoopStats stats;
    EventWait wait(window_);
    const auto start = clock::now();
    // The steps follow the machine's monotonic clock; after a stall only a bounded burst
    // runs (the runtime's real clock, if it follows the same clock, shows the whole gap).
    engine::SteadyClock monotonic;
    engine::StepPacer pacer(monotonic.NowSeconds());
    auto lastInput = start;
    auto lastDraw = start - 1h;
    auto idleSteps = start;  // when an idle game's next steps are run
    std::uint64_t lastChange = runtime_ ? runtime_->changeCount() : 0;
    std::uint64_t lastSignature = 0;
    bool mustDraw = true;
    bool promptly = false;  // what input changed is drawn at the next frame, idle or not
    // Steps ran since the tree was last looked at: between steps only input, which
    // says so itself, changes what is shown.
    bool stepped = true;

    while (runtime_ && !closed_) {
        ++stats.wakes;
        const auto woke = clock::now();
        // One read of what the display sent, then the queue drained without reading
        // again per event.
        wait.Pump();
        const EventsRead read = HandleQueued();
        if (read.changed) {
            mustDraw = true;
            promptly = true;
        }
        // The pointer passing over changes a highlight at most: that is drawn, and the
        // game goes on at the pace of a window nobody uses.
        if (read.interacted) lastInput = clock::now();
        if (closed_ || (quit && quit->Requested()) || (stop && stop())) break;

        // An idle game steps in batches at its own wakes; the pointer passing over
        // wakes the window but not the game.
        const bool idle = clock::now() - lastInput > kIdleAfter;
        if (!idle || clock::now() >= idleSteps) {
            for (int steps = pacer.TakeDue(monotonic.NowSeconds()); steps > 0; --steps) {
                runtime_->Step();
                ++stats.steps;
                stepped = true;
                if (quit && quit->Requested()) break;
            }
            if (quit && quit->Requested()) break;
            idleSteps = clock::now() + kIdleWake;
        }

        auto now = clock::now();
        // The caret blinks while a field is focused.
        if (interaction_.focused) {
            bool on =
                (std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count() / 530) %
                    2 ==
                0;
            if (on != interaction_.caretOn) {
                interaction_.caretOn = on;
                mustDraw = true;
            }
        }
        if (now - lastDraw >= (idle && !promptly ? kIdleFrame : kActiveFrame)) {
            bool draw = mustDraw || runtime_->changeCount() != lastChange;
            if (!draw && (stepped || !idle))
                draw = view_.Signature(*runtime_, interaction_) != lastSignature;
            stepped = false;
            if (draw) {
                Render();
                ++stats.draws;
                lastDraw = now;
                mustDraw = false;
                promptly = false;
                lastChange = runtime_->changeCount();
                // What the drawing itself moved (a log following its end) counts as drawn.
                lastSignature = view_.Signature(*runtime_, interaction_);
            }
        }

        if (!idle) {
            const auto nextStep =
                now + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(
                          pacer.NextStepAt() - monotonic.NowSeconds()));
            wait.Until(nextStep);
        } else {
            // Idle: the next batch of steps, or the next frame for what the pointer
            // changed. While it only passes over, what it sends is read every other
            // frame at most: each read costs the window as much as a move's highlight.
            const auto until = promptly ? std::min(idleSteps, lastDraw + kActiveFrame) : idleSteps;
            wait.Until(until, read.onlyHovering ? woke + kHoverRead : clock::time_point{});
        }
    }
    return stats;
}

}  // namespace app::window
