/*
 * Gives the engine its clipboard, its way to open web addresses and its pointer questions. An
 * address is handed to a spawned process only after IsOpenableUrl accepts it. Centre and TopAt
 * first call Refresh, which rebuilds the view's items, so both give nothing until Attach has set
 * the runtime. The view works in pixels with y growing downwards and the engine in canvas units
 * with y growing upwards, so both convert with the item's scale and the height kept by that
 * rebuild.
 */
#include "app/window/services.hpp"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <thread>

#include "app/window/game_window.hpp"
#include "engine/services/log.hpp"

extern char** environ;

namespace app::window {

std::string SdlClipboard::Get() {
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

void SdlClipboard::Set(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        engine::Log::Warn(std::string("clipboard: ") + SDL_GetError());
    }
}

bool IsOpenableUrl(const std::string& url, std::string* why) {
    auto fail = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0)
        return fail("not an http or https address");
    size_t host = url.find("://") + 3;
    if (host >= url.size() || url[host] == '/') return fail("no host");
    // Read as unsigned, so UTF-8 bytes of 0x80 and above pass instead of comparing as negative
    // numbers.
    for (unsigned char c : url) {
        if (c < 0x21 || c == 0x7f) return fail("holds a space or a control character");
    }
    return true;
}

void DesktopUrlOpener::Open(const std::string& url) {
    std::string why;
    if (!IsOpenableUrl(url, &why)) {
        engine::Log::Warn("open-url refused (" + why + "): " + url);
        return;
    }
    // Recorded before the start, so Opened() also lists an address whose opener could not be
    // started.
    opened_.push_back(url);
    const char* opener = std::getenv("XIUXIAN_URL_OPENER");
    std::string program = opener && *opener ? opener : "xdg-open";
    std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        engine::Log::Warn("open-url: cannot start " + program + " for " + url);
        return;
    }
    engine::Log::Info("open-url: " + url);
    // The opener is reaped when it ends, without holding up the frames.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

bool ScenePointerProbe::Refresh() {
    if (!runtime_) return false;
    auto [w, h] = size_();
    height_ = h;
    view_.Build(*runtime_, w, h, interaction_);
    return true;
}

std::optional<engine::Vec2> ScenePointerProbe::Centre(const engine::Node& node) {
    if (!Refresh()) return std::nullopt;
    const ViewItem* item = view_.Find(&node);
    if (!item || item->scale <= 0) return std::nullopt;
    // The centre is that of the visible part: a node from x 0 to 100 clipped at 40 answers 20.
    Rect shown = item->rect.Intersect(item->clip);
    if (shown.Empty()) return std::nullopt;
    const float px = shown.x + shown.w / 2, py = shown.y + shown.h / 2;
    // With height 720 and scale 2, pixel (200, 120) becomes (100, 300); TopAt does the reverse.
    return engine::Vec2{px / item->scale, (height_ - py) / item->scale};
}

engine::Node* ScenePointerProbe::TopAt(engine::Vec2 point) {
    if (!Refresh() || view_.items().empty()) return nullptr;
    // The screen's canvas gives the scale (every canvas of the game shares it).
    const float scale = view_.items().front().scale;
    const ViewItem* hit = view_.Hit(point.x * scale, height_ - point.y * scale);
    return hit ? hit->node : nullptr;
}

std::unique_ptr<HeadlessPointer> HeadlessPointer::Create(const std::string& fontFile, int width,
                                                         int height, std::string* error) {
    WindowConfig config;
    auto face = LocateFont(fontFile, config.fontFamily, error);
    if (!face) return nullptr;
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<HeadlessPointer> pointer(
        new HeadlessPointer(static_cast<float>(width), static_cast<float>(height)));
    if (!pointer->fonts_.Load(*face, error)) return nullptr;
    FallBackWhenNeeded(pointer->fonts_);
    return pointer;
}

}  // namespace app::window
