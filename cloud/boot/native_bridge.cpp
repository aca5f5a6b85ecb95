/*
 * Answers requests for the device identifier, quitting, entering the game and the clipboard. The
 * enter-game and quit requests come in pairs: a Req method starts one and the matching Resp method
 * finishes it. An enter-game callback either runs at once or waits in delEnter until RespEnterGame
 * arrives, with isLogining set meanwhile. Init has to attach the bridge before Present can find
 * it.
 */
#include "cloud/boot/native_bridge.hpp"

#include "cloud/boot/game_config.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/clipboard.hpp"
#include "engine/services/device.hpp"
#include "engine/services/log.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/settings.hpp"

namespace cloud {

NativeBridge::~NativeBridge() = default;

// Leaves the live table, so that Present no longer finds this bridge.
void NativeBridge::OnDestroyed() { live_.Reset(); }

NativeBridge* NativeBridge::Present() {
    NativeBridge* bridge = services::Services().Live<NativeBridge>();
    if (!bridge || bridge->IsDestroyed() || !bridge->node() || bridge->node()->IsDestroyPending())
        return nullptr;
    return bridge;
}

void NativeBridge::Init() {
    if (Present()) return;
    services::Services().Attach(live_, this);
    node()->SetKept(true);
    if (GameConfig::isAndroid()) InitAndroid();
}

void NativeBridge::InitAndroid() {
    // The desktop build has no native activity to reach; the context stays empty.
    context = nullptr;
}

std::string NativeBridge::getDevideId() {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) return {};
    engine::Settings* settings = rt->services().settings;
    if (settings) {
        std::string stored = settings->GetString(engine::kDeviceIdSetting, "");
        if (!stored.empty()) return stored;
    }
    const std::string system = rt->services().deviceId;
    // An empty system identifier is not stored, so a later call asks the system again.
    if (settings && !system.empty()) settings->SetString(engine::kDeviceIdSetting, system);
    return system;
}

void NativeBridge::ReqQuitGame() {
    // Both paths end in RespQuitGame, which makes the engine's quit request.
    if (!GameConfig::isAndroid() || !GameConfig::androidHaveSdk()) {
        RespQuitGame("");
        return;
    }
    engine::Log::Warn("QuitGame: no native side to ask");
    RespQuitGame("");
}

void NativeBridge::RespQuitGame(const std::string& info) {
    (void)info;
    if (engine::QuitRequest* quit = runtime().services().quit) quit->Request();
}

void NativeBridge::ReqEnterGame(std::function<void(const std::string&)> callback) {
    if (!callback) callback = [](const std::string&) {};
    if (GameConfig::isIos()) {
        delEnter = std::move(callback);
        isLogining = true;
        return;
    }
    // A second request while one is waiting replaces the callback, so the latest caller gets the
    // answer.
    if (GameConfig::androidHaveSdk()) {
        delEnter = std::move(callback);
        if (isLogining) return;
        isLogining = true;
        return;
    }
    callback("");
}

void NativeBridge::RespEnterGame(const std::string& text) {
    isLogining = false;
    if (delEnter) {
        if (GameConfig::isIos()) {
            delEnter(text);
        } else if (GameConfig::isAndroid() && text != "1") {
            delEnter(text);
        }
    }
    // Clearing the callback keeps a repeated answer from running it twice.
    delEnter = nullptr;
}

void NativeBridge::RequestWriteClipboard(const std::string& text) {
    if (GameConfig::isIos()) return;
    if (engine::Clipboard* clipboard = runtime().services().clipboard) clipboard->Set(text);
}

std::string NativeBridge::RequestReadClipboard() {
    std::string text;
    if (engine::Clipboard* clipboard = runtime().services().clipboard) text = clipboard->Get();
    return text.empty() ? "log" : text;
}

}  // namespace cloud
