/*
 * Switches to the screen named by loadName, either directly or under guard. The guarded path takes
 * the isLoading flag, checks that the screen file loads, requests the screen and starts a
 * coroutine that polls once a frame until the screen is current or time runs out. ResetLoadState()
 * gives the flag back on success, failure, timeout and destruction, which lets the next guarded
 * load in.
 */
#include "cloud/boot/loading.hpp"

#include <cmath>
#include <cstdio>

#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/resources.hpp"

namespace cloud {

namespace {

// snprintf bounds the text to 63 characters and a terminator, so a longer number is cut, not
// overrun.
std::string Fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// Percent of a 0-to-1 progress, rounded to the nearest integer with halves to even.
std::string Percent(float progress) {
    // In the default rounding mode 0.125 gives 12.5 and then "12", while 0.375 gives 37.5 and then
    // "38".
    return std::to_string(static_cast<long>(std::nearbyint(static_cast<double>(progress) * 100.0)));
}

}  // namespace

// Stops at the first unknown key; a loadName read before it stays applied.
bool Loading::Configure(const engine::Attributes& attributes, std::string* error) {
    for (const auto& [key, value] : attributes) {
        if (key == "loadName") {
            loadName = value;
        } else {
            if (error) *error = "Loading: unknown attribute \"" + key + "\"";
            return false;
        }
    }
    return true;
}

void Loading::startGame() {
    if (loadName.empty()) {
        engine::Log::Error("目标场景名未赋值！");
        return;
    }
    runtime().LoadScreen(loadName);
}

void Loading::startGame2() {
    if (isLoading) {
        engine::Log::Warn("已在加载场景，请勿重复点击");
        ShowSimpleTip("加载中，请稍候...");
        return;
    }
    if (loadName.empty()) {
        engine::Log::Error("目标场景名未赋值！");
        ShowSimpleTip("场景加载异常，请重试");
        return;
    }
    _loadTimer = 0;
    _lastProgress = 0;
    isLoading = true;
    ShowSimpleTip("正在进入游戏...");
    // What would make starting the load fail: no screen file of that name.
    engine::Resources* resources = runtime().services().resources;
    // Checked before the request, so a missing file ends here with the flag released and no
    // monitor started.
    if (!resources || !resources->LoadXml("Screens/" + loadName)) {
        engine::Log::Error("场景加载异常：screen \"" + loadName + "\" not found");
        ShowSimpleTip("加载失败，请重试");
        ResetLoadState();
        return;
    }
    pending_ = true;
    ++generation_;
    runtime().LoadScreen(loadName);
    StartCoroutine(MonitorLoadProgress());
}

float Loading::Progress() const {
    engine::Runtime* rt = engine::Runtime::Current();
    // Compares names only, so it is already 1 if the current screen bears the requested name.
    return rt && rt->screenName() == loadName ? 1.0f : 0.0f;
}

engine::Task Loading::MonitorLoadProgress() {
    const int watched = generation_;
    // The engine loads at the end of the frame; the first look is on the next one.
    co_await engine::NextFrame{};
    // ResetLoadState() ends the loop through either flag; the generation covers a reset followed
    // by a new load, which sets both again.
    while (isLoading && pending_ && watched == generation_) {
        // Unscaled time keeps the timeout independent of the game's time scale.
        _loadTimer += static_cast<float>(runtime().time().unscaledDeltaTime);
        const float progress = Progress();
        if (progress >= 1.0f) {
            OnSceneLoadCompleted(true);
            co_return;
        }
        if (_loadTimer >= _maxLoadTime) {
            engine::Log::Error("加载超时（" + Fixed(_maxLoadTime, 0) +
                               "秒），强制终止！最后进度：" + Fixed(progress, 2));
            ShowSimpleTip("加载超时超时，请重启游戏或检查网络");
            ResetLoadState();
            co_return;
        }
        // Only warns: polling goes on until the screen appears or _maxLoadTime is reached.
        if (_loadTimer > _freezeCheckInterval && std::fabs(progress - _lastProgress) < 0.01f) {
            engine::Log::Error("加载卡住！当前进度：" + Fixed(progress, 2) + "，已耗时：" +
                               Fixed(_loadTimer, 1) + "秒");
            ShowSimpleTip("加载中（" + Percent(progress) + "%），若长时间无响应请重试");
        }
        if (std::fabs(progress - _lastProgress) >= 0.01f) {
            _lastProgress = progress;
            engine::Log::Info("加载进度：" + Percent(progress) + "%（耗时：" +
                              Fixed(_loadTimer, 1) + "秒）");
        }
        co_await engine::NextFrame{};
    }
}

void Loading::OnSceneLoadCompleted(bool done) {
    ResetLoadState();
    if (done) {
        engine::Log::Info("场景「" + loadName + "」加载完成");
    } else {
        engine::Log::Error("场景「" + loadName + "」加载失败");
        ShowSimpleTip("加载失败，可能是网络或账号问题");
    }
}

void Loading::ResetLoadState() {
    isLoading = false;
    pending_ = false;
    _loadTimer = 0;
    _lastProgress = 0;
}

void Loading::ShowSimpleTip(const std::string& tip) { engine::Log::Info("[提示] " + tip); }

// Clears both flags, so a monitor resumed afterwards would leave its loop.
void Loading::OnDestroyed() { ResetLoadState(); }

}  // namespace cloud
