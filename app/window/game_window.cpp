#include "app/window/game_window.hpp"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <stb_image_write.h>

#include <cstring>
#include <thread>

#include "engine/services/clock.hpp"
#include "engine/services/log.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/resources.hpp"
#include "engine/step_pacer.hpp"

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
    if (resources) w->fonts_.NeedCharacters(CharactersOfResources(resources->Root()));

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
    sprites_.Reset(renderer_, resources_);
    width_ = width;
    height_ = height;
    return true;
}

void GameWindow::DestroyFrame() {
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
    view_.Collect(*runtime_, w, h, interaction_);
    ImGuiIO& io = ImGui::GetIO();
    if (fonts_.Dirty() || !io.Fonts->IsBuilt()) {
        std::string why;
        if (!fonts_.Build(*io.Fonts, &why)) {
            if (error) *error = why;
            engine::Log::Error("window: " + why);
            return false;
        }
        if (rendererBackend_) ImGui_ImplSDLRenderer_DestroyFontsTexture();
    }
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
    constexpr auto kIdleAfter = 3s;
    constexpr auto kActiveFrame = std::chrono::nanoseconds(16'666'667);
    constexpr auto kIdleFrame = 250ms;  // at most four frames a second when idle
    constexpr auto kIdleWake = 100ms;

    LoopStats stats;
    const bool waits = DriverWaits();
    const auto start = clock::now();
    // The steps follow the machine's monotonic clock; after a stall only a bounded burst
    // runs (the runtime's real clock, if it follows the same clock, shows the whole gap).
    engine::SteadyClock monotonic;
    engine::StepPacer pacer(monotonic.NowSeconds());
    auto lastInput = start;
    auto lastDraw = start - 1h;
    std::uint64_t lastChange = runtime_ ? runtime_->changeCount() : 0;
    std::uint64_t lastSignature = 0;
    bool mustDraw = true;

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

        for (int steps = pacer.TakeDue(monotonic.NowSeconds()); steps > 0; --steps) {
            runtime_->Step();
            ++stats.steps;
            if (quit && quit->Requested()) break;
        }
        if (quit && quit->Requested()) break;

        auto now = clock::now();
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

        const auto nextStep =
            now + std::chrono::duration_cast<clock::duration>(
                      std::chrono::duration<double>(pacer.NextStepAt() - monotonic.NowSeconds()));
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
