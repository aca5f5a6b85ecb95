#pragma once
// The player window: an SDL2 window showing the running tree, built as a draw list of
// Dear ImGui and rasterised with SDL's software renderer into a frame surface that is
// copied to the window. The frame surface is also what a screenshot writes, so a screenshot is
// exactly what the player sees, and with SDL_VIDEODRIVER=offscreen it works without a display.
//
// A draw rasterises only the part of the frame that changed: the draw lists are
// compared with the previous frame's tile by tile, and the changed tiles, merged into
// a few rectangles, are cleared, drawn again under a clip and copied to the window.
//
// The loop runs the 60 Hz step against the wall clock and draws only when something
// changed (input, a structural or widget change, or a change of anything visible). A
// few seconds after the last input it also caps drawing to a few frames a second and
// wakes ten times a second, running the steps that fell due meanwhile, so an idle game
// costs next to nothing. The pointer passing over is no input: its highlight is drawn
// at once, but it neither steps the game nor is read more than every other frame.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/window/fonts.hpp"
#include "app/window/input.hpp"
#include "app/window/scene_view.hpp"
#include "app/window/services.hpp"
#include "app/window/sprites.hpp"
#include "engine/runtime.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Cursor;
struct ImDrawData;
struct ImDrawList;
struct ImDrawListSharedData;
struct SDL_Rect;

namespace engine {
class Resources;
class QuitRequest;
}  // namespace engine

namespace app::window {

struct WindowConfig {
    int width = 540;
    int height = 960;
    std::string title = "修仙";
    std::string fontFile;  // empty: fontconfig's "WenQuanYi Micro Hei"
    std::string fontFamily = "WenQuanYi Micro Hei";
    std::string fontCacheFile;  // where the found face is remembered; empty: nowhere
    bool hidden = false;        // no window on screen (screenshots, tests)
};

struct LoopStats {
    std::int64_t steps = 0;
    std::int64_t draws = 0;
    std::int64_t wakes = 0;
};

class GameWindow {
public:
    // None, with the reason, when SDL, the window or the font cannot be had.
    static std::unique_ptr<GameWindow> Open(const WindowConfig& config,
                                            const engine::Resources* resources, std::string* error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    engine::Clipboard* clipboard() { return &clipboard_; }
    engine::UrlOpener* urlOpener() { return &urlOpener_; }
    engine::ScreenCapture* capture() { return &capture_; }
    engine::PointerProbe* pointer() { return &probe_; }

    // The runtime whose tree is shown and which gets the back key.
    void Attach(engine::Runtime& runtime);

    // Handles the waiting events; false once the window was closed.
    bool PumpEvents();
    // What one read of the queued events did.
    struct EventsRead {
        bool changed = false;       // what is shown may have changed
        bool interacted = false;    // a press, a drag, a key or text: someone uses the window
        bool onlyHovering = false;  // every event read was the pointer passing over
    };
    // Handles the events in SDL's queue (without reading the display again). Moves
    // queued together while no press is held count as the last of them.
    EventsRead HandleQueued();
    // Draws the current tree into the frame and shows it.
    bool Render(std::string* error = nullptr);
    // Forgets what the frame holds: the next draw rasterises and shows all of it.
    void Invalidate() {
        fullFrame_ = true;
        showAll_ = true;
    }
    // Draws the current tree and writes the frame as a PNG file.
    bool Capture(const std::string& path, std::string* error);

    // Runs the game in real time until it asks to quit, the window is closed or `stop`
    // says so (checked every wake). Returns the number of the frames stepped.
    LoopStats Run(engine::QuitRequest* quit, const std::function<bool()>& stop = {});

    SceneView& view() { return view_; }
    InputRouter& input() { return input_; }
    Interaction& interaction() { return interaction_; }
    FontBank& fonts() { return fonts_; }
    SDL_Surface* frame() { return frame_; }
    SDL_Window* sdlWindow() { return window_; }
    // Pixels rasterised so far: what redrawing only the changed part saves.
    std::int64_t pixelsDrawn() const { return pixelsDrawn_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void Resize(int width, int height);

private:
    GameWindow();
    bool CreateFrame(int width, int height, std::string* error);
    void DestroyFrame();
    bool HandleEvent(const SDL_Event& event);
    // The changed part of the frame since the last one drawn, from the draw lists
    // compared tile by tile; then only that part is rasterised and shown.
    void FindDamage(const ImDrawData& data);
    void Rasterise(const ImDrawData& data);
    void Present();
    void Report();

    struct Box {
        int x0, y0, x1, y1;  // pixels, x1/y1 past the end; empty when x1 <= x0
    };
    // Marks what of the frame's draws in the area opaque fills after them paint over
    // wholly (`hidden_`, and `clearHidden_` for the area's clearing).
    void FindHidden(const ImDrawData& data, const Box& area);
    static constexpr int kTile = 32;
    std::vector<std::uint64_t> tiles_;  // per tile of the frame: what was drawn there
    std::vector<std::uint64_t> nextTiles_;
    std::vector<Box> triangles_;  // this frame's triangles' boxes, in draw order
    // Per triangle: an index into solids_ when it starts an opaque whole-pixel
    // rectangle of one colour, kSecondHalf for the rectangle's other triangle, else -1.
    static constexpr int kSecondHalf = -2;
    std::vector<int> solidOf_;
    struct Solid {
        int x, y, w, h;
        std::uint32_t colour;  // ImGui's packed colour
    };
    std::vector<Solid> solids_;
    std::vector<Box> damage_;  // this frame's changed rectangles
    std::vector<int> indices_;
    std::vector<char> hidden_;  // per triangle: painted over in the area drawn
    bool clearHidden_ = false;
    std::vector<std::uint64_t> painted_;  // per pixel of that area: painted over
    std::vector<std::size_t> run_;        // triangles between two fills, in order
    bool fullFrame_ = true;               // the frame surface holds nothing to keep
    bool showAll_ = true;                 // the window needs the whole frame again
    std::int64_t pixelsDrawn_ = 0;

    SDL_Window* window_ = nullptr;
    SDL_Surface* frame_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* white_ = nullptr;  // what the shapes sample
    std::unique_ptr<ImDrawListSharedData> shapes_;
    std::unique_ptr<ImDrawList> list_;
    SDL_Cursor* cursors_[3] = {};  // arrow, hand, caret
    int cursorShown_ = 0;
    bool closed_ = false;
    int width_ = 0, height_ = 0;
    const engine::Resources* resources_ = nullptr;
    engine::Runtime* runtime_ = nullptr;

    FontBank fonts_;
    SpriteCache sprites_;
    Interaction interaction_;
    SceneView view_;
    InputRouter input_;
    SdlClipboard clipboard_;
    DesktopUrlOpener urlOpener_;
    FrameCapture capture_{
        [this](const std::string& path, std::string* error) { return Capture(path, error); }};
    ScenePointerProbe probe_{
        view_, interaction_, [this] {
            return std::pair{static_cast<float>(width_), static_cast<float>(height_)};
        }};
    std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
};

}  // namespace app::window
