#include "app/window/game_window.hpp"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <stb_image_write.h>

#include <cstring>
#include <thread>
#include <vector>

#include "engine/services/log.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/resources.hpp"

namespace app::window {

namespace {

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// Drivers whose event wait sleeps in the kernel; the others poll every millisecond
// inside SDL, so the loop sleeps on its own there.
bool DriverWaits() {
    const char* d = SDL_GetCurrentVideoDriver();
    return d && (std::strcmp(d, "x11") == 0 || std::strcmp(d, "wayland") == 0);
}

}  // namespace

std::unique_ptr<GameWindow> GameWindow::Open(const WindowConfig& config, const engine::Resources* resources,
                                             std::string* error) {
    std::unique_ptr<GameWindow> w(new GameWindow());
    w->resources_ = resources;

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
    w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                  config.height, flags);
    if (!w->window_) {
        if (error) *error = SdlError("window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->window_, 270, 480);
    SDL_StopTextInput();

    auto face = LocateFont(config.fontFile, config.fontFamily, error);
    if (!face || !w->fonts_.Load(*face, error)) return nullptr;

    IMGUI_CHECKVERSION();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    w->imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(w->imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    w->platformBackend_ = ImGui_ImplSDL2_InitForSDLRenderer(w->window_);
    if (!w->CreateFrame(config.width, config.height, error)) {
        ImGui::SetCurrentContext(previous ? previous : w->imgui_);
        return nullptr;
    }
    w->view_.SetSprites(&w->sprites_);
    w->input_.OnTextInput([win = w.get()](bool on, const Rect& field) {
        if (on) {
            SDL_Rect r{static_cast<int>(field.x), static_cast<int>(field.y), static_cast<int>(field.w),
                       static_cast<int>(field.h)};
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

GameWindow::~GameWindow() {
    if (imgui_) {
        ImGui::SetCurrentContext(imgui_);
        DestroyFrame();
        if (platformBackend_) ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(imgui_);
    }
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
    rendererBackend_ = ImGui_ImplSDLRenderer_Init(renderer_);
    // The glyph pages as textures of this renderer: white, the coverage as alpha, so
    // the vertex colour tints them.
    SDL_Renderer* renderer = renderer_;
    fonts_.SetTextures(GlyphTextures{
        [renderer](int w, int h) -> void* {
            SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
            if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            return t;
        },
        [](void* texture, const GlyphPage& page) {
            const int x = page.dirtyX0, y = page.dirtyY0, w = page.dirtyX1 - x, h = page.dirtyY1 - y;
            std::vector<Uint32> pixels(static_cast<std::size_t>(w) * h);
            for (int row = 0; row < h; ++row) {
                const std::uint8_t* from = &page.alpha[static_cast<std::size_t>(y + row) * page.width + x];
                Uint32* to = &pixels[static_cast<std::size_t>(row) * w];
                for (int col = 0; col < w; ++col) to[col] = (static_cast<Uint32>(from[col]) << 24) | 0x00FFFFFFu;
            }
            SDL_Rect r{x, y, w, h};
            SDL_UpdateTexture(static_cast<SDL_Texture*>(texture), &r, pixels.data(), w * 4);
        },
        [](void* texture) { SDL_DestroyTexture(static_cast<SDL_Texture*>(texture)); }});
    sprites_.Reset(renderer_, resources_);
    width_ = width;
    height_ = height;
    return true;
}

void GameWindow::DestroyFrame() {
    fonts_.SetTextures({});
    if (rendererBackend_) ImGui_ImplSDLRenderer_Shutdown();
    rendererBackend_ = false;
    sprites_.Reset(nullptr, resources_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (frame_) SDL_FreeSurface(frame_);
    frame_ = nullptr;
}

void GameWindow::Resize(int width, int height) {
    if (width == width_ && height == height_) return;
    ImGui::SetCurrentContext(imgui_);
    DestroyFrame();
    std::string error;
    if (!CreateFrame(width, height, &error)) engine::Log::Error("window: " + error);
}

void GameWindow::Attach(engine::Runtime& runtime) { runtime_ = &runtime; }

bool GameWindow::HandleEvent(const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
        closed_ = true;
        return false;
    }
    if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED: Resize(e.window.data1, e.window.data2); return true;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN: return true;
            case SDL_WINDOWEVENT_CLOSE: closed_ = true; return false;
            default: return false;
        }
    }
    ImGui::SetCurrentContext(imgui_);
    if (platformBackend_) ImGui_ImplSDL2_ProcessEvent(&e);
    input_.windowHeight = static_cast<float>(height_);
    input_.Forget();
    bool changed = input_.Handle(e);
    if (input_.TakeBack() && runtime_) runtime_->keys().PressBack();
    return changed;
}

bool GameWindow::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    return !closed_;
}

bool GameWindow::Render(std::string* error) {
    if (!runtime_ || !renderer_) {
        if (error) *error = "the window shows no game";
        return false;
    }
    ImGui::SetCurrentContext(imgui_);
    input_.Forget();
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    ImGuiIO& io = ImGui::GetIO();
    if (rendererBackend_) ImGui_ImplSDLRenderer_NewFrame();
    if (platformBackend_) ImGui_ImplSDL2_NewFrame();
    // The frame surface is the display, whatever the window reports (minimised,
    // hidden, a driver without drawable sizes).
    io.DisplaySize = ImVec2(w, h);
    io.DisplayFramebufferScale = ImVec2(1, 1);
    if (io.DeltaTime <= 0) io.DeltaTime = 1.f / 60.f;
    ImGui::NewFrame();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened_).count();
    view_.Build(*runtime_, w, h, interaction_);
    view_.Draw(ImGui::GetBackgroundDrawList(), interaction_, seconds);
    if (interaction_.hovered) {
        bool field = interaction_.hovered->GetComponent<engine::InputField>() != nullptr;
        ImGui::SetMouseCursor(field ? ImGuiMouseCursor_TextInput : ImGuiMouseCursor_Hand);
    }
    ImGui::Render();
    // Glyphs met for the first time in this frame go up before it is rasterised.
    fonts_.UploadPages();
    SDL_SetRenderDrawColor(renderer_, 11, 14, 21, 255);
    SDL_RenderClear(renderer_);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    SDL_RenderFlush(renderer_);
    Present();
    Report();
    return true;
}

void GameWindow::Present() {
    if (!window_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN)) return;
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (!screen) return;
    SDL_BlitSurface(frame_, nullptr, screen, nullptr);
    SDL_UpdateWindowSurface(window_);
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
    return true;
}

LoopStats GameWindow::Run(engine::QuitRequest* quit, const std::function<bool()>& stop) {
    using clock = std::chrono::steady_clock;
    using namespace std::chrono_literals;
    constexpr auto kStep = std::chrono::nanoseconds(16'666'667);
    constexpr auto kIdleAfter = 3s;
    constexpr auto kActiveFrame = std::chrono::nanoseconds(16'666'667);
    constexpr auto kIdleFrame = 250ms;  // at most four frames a second when idle
    constexpr auto kIdleWake = 100ms;
    constexpr std::int64_t kMaxCatchUp = 30;  // a stall drops game time instead of racing

    LoopStats stats;
    const bool waits = DriverWaits();
    const auto start = clock::now();
    auto lastInput = start;
    auto lastDraw = start - 1h;
    std::uint64_t lastChange = runtime_ ? runtime_->changeCount() : 0;
    std::uint64_t lastSignature = 0;
    bool mustDraw = true;
    std::int64_t due = 0;

    while (runtime_ && !closed_) {
        ++stats.wakes;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (HandleEvent(e)) {
                mustDraw = true;
                lastInput = clock::now();
            }
        }
        if (closed_ || (quit && quit->Requested()) || (stop && stop())) break;

        auto now = clock::now();
        std::int64_t target = (now - start) / kStep;
        if (target - due > kMaxCatchUp) due = target - kMaxCatchUp;
        while (due < target) {
            runtime_->Step();
            ++due;
            ++stats.steps;
            if (quit && quit->Requested()) break;
        }
        if (quit && quit->Requested()) break;

        now = clock::now();
        const bool idle = now - lastInput > kIdleAfter;
        // The caret blinks while a field is focused.
        if (interaction_.focused) {
            bool on = (std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count() / 530) % 2 == 0;
            if (on != interaction_.caretOn) {
                interaction_.caretOn = on;
                mustDraw = true;
            }
        }
        if (now - lastDraw >= (idle ? kIdleFrame : kActiveFrame)) {
            bool draw = mustDraw || runtime_->changeCount() != lastChange;
            std::uint64_t signature = view_.Signature(*runtime_, interaction_);
            draw = draw || signature != lastSignature;
            if (draw) {
                Render();
                ++stats.draws;
                lastDraw = now;
                mustDraw = false;
                lastChange = runtime_->changeCount();
                // What the drawing itself moved (a log following its end) counts as drawn.
                lastSignature = view_.Signature(*runtime_, interaction_);
            }
        }

        auto nextStep = start + (due + 1) * kStep;
        auto wake = idle ? std::max(nextStep, now + kIdleWake) : nextStep;
        if (waits) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wake - clock::now()).count();
            if (ms > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
        } else {
            std::this_thread::sleep_until(wake);
        }
    }
    return stats;
}

}  // namespace app::window
