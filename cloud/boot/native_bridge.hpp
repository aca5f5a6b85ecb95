// The native bridge: device identifier, quit, the enter-game hand-shake and the
// clipboard. On a phone these go to the app's native side; the desktop build has none,
// so every call is answered here at once, as on the platforms without a native kit:
// enter-game calls back straight away, quit ends the process through the engine's quit
// request, and the clipboard is the window's.
//
// The bridge lives on the kept object "sdk" (with the cloud service and the music),
// which survives screen loads; the native side addresses its answers to that object.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "data/services/game_services.hpp"
#include "engine/component.hpp"

namespace cloud {

class NativeBridge : public engine::Component {
public:
    // Registered under the type name its screens write.
    static constexpr const char* kTypeName = "SdkMng";
    std::string_view TypeName() const override { return kTypeName; }

    // Stored by ReqEnterGame until the native side answers.
    std::function<void(const std::string&)> delEnter;
    // An enter-game request is waiting for its answer.
    bool isLogining = false;
    // The native activity; there is none on the desktop.
    void* context = nullptr;

    ~NativeBridge() override;

    // The bridge in place: the live one of the context, unless it was destroyed or its
    // object is about to be (a restore destroys it in the frame that reloads the login
    // screen, and the next boot builds a new one); else null.
    static NativeBridge* Present();

    // Takes the bridge role when none is in place (attaching to the context's live
    // table): keeps the object across screen loads.
    void Init();
    void InitAndroid();

    // The device identifier: the stored "deviceUniqueIdentifier" when set, else the
    // system's, which is then stored. A stored value always wins.
    static std::string getDevideId();

    void ReqQuitGame();
    void RespQuitGame(const std::string& info);

    // An empty callback becomes one that does nothing.
    void ReqEnterGame(std::function<void(const std::string&)> callback);
    void RespEnterGame(const std::string& text);

    void RequestWriteClipboard(const std::string& text);
    // The clipboard's text; an empty one reads as "log".
    std::string RequestReadClipboard();

protected:
    void OnDestroyed() override;

private:
    services::LiveAttachment<NativeBridge> live_;
};

}  // namespace cloud
