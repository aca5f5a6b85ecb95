// The screen loader on the hub's object: the login flow and the version check hand over
// to the game screen through it.
//
// The engine loads a requested screen at the end of the frame, all at once, so a load
// either completes by the next frame or fails there; the guarded load keeps the loader's
// watch over progress and time all the same, so a screen that fails to appear is told
// apart from one still loading. Loader messages go to the debug log only.
#pragma once

#include <string>
#include <string_view>

#include "engine/component.hpp"

namespace cloud {

class Loading : public engine::Component {
public:
    static constexpr const char* kTypeName = "Loading";
    std::string_view TypeName() const override { return kTypeName; }

    // Screen to load; the screen file may set it (attribute loadName).
    std::string loadName = "Start 2";
    bool isLoading = false;

    float _loadTimer = 0;
    float _lastProgress = 0;
    float _freezeCheckInterval = 3;
    float _maxLoadTime = 120;

    bool Configure(const engine::Attributes& attributes, std::string* error) override;

    // Starts loading loadName, without any guard.
    void startGame();
    // The guarded load: one at a time, with the watch over its progress.
    void startGame2();
    void ResetLoadState();
    // Writes "[提示] " and the tip to the debug log; the player sees nothing.
    void ShowSimpleTip(const std::string& tip);

    // 0 until the requested screen is the current one, then 1.
    float Progress() const;
    // Whether a guarded load is set.
    bool LoadPending() const { return pending_; }

protected:
    void OnDestroyed() override;

private:
    engine::Task MonitorLoadProgress();
    void OnSceneLoadCompleted(bool done);

    bool pending_ = false;
    // Which load the monitor watches, so a stale monitor ends when a new load starts.
    int generation_ = 0;
};

}  // namespace cloud
