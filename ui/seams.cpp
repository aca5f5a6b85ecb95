/*
 * Holds one process-wide callable for each hook and fills them all with defaults while the
 * program's static objects are being set up, so callers can invoke a hook without first testing it
 * for emptiness. Assigning a hook replaces its behaviour for every later call, until another
 * assignment or a reset.
 */
#include "ui/seams.hpp"

#include "engine/runtime.hpp"
#include "engine/services/platform.hpp"
#include "ui/hello_bmob.hpp"
#include "ui/ui_manager.hpp"

std::function<std::chrono::local_seconds()> CloudSeams::nowtime;
std::function<const PGSave*()> CloudSeams::notice;
std::function<const YCNotice*()> CloudSeams::kn;
std::function<int32_t()> CloudSeams::areaId;
std::function<int32_t(int32_t)> CloudSeams::Merge;
std::function<void(const SaveStrings&)> CloudSeams::UpdateRole;

std::function<PlayerCopy*()> PartnerSeams::livePartner;
std::function<void(bool)> PartnerSeams::SaveGame;

std::function<std::vector<Equipment>*()> BagSeams::equipmentList;
std::function<std::vector<Item>*()> BagSeams::itemList;
std::function<const Item*(const std::function<bool(const Item&)>&)> BagSeams::findLibraryItem;

std::function<void(Player&, float, int32_t)> ProgressionSeams::AddEnergy;
std::function<float(const Player&)> ProgressionSeams::CountHJ;

std::function<void(engine::Node&)> StartUpSeams::startGame;
std::function<void()> StartUpSeams::dailySign;
std::function<void(const std::string&)> StartUpSeams::selectOtherTab;
std::function<void()> StartUpSeams::ReqQuitGame;
std::function<std::string()> StartUpSeams::getDevideId;
std::function<bool()> StartUpSeams::backKeyDown;

// Every hook declared in the header needs an assignment here: one left out would start empty,
// throw std::bad_function_call when called, and keep a test's replacement after a reset.
void ResetUiSeams() {
    CloudSeams::nowtime = [] { return std::chrono::local_seconds{} + std::chrono::hours(8); };
    CloudSeams::notice = []() -> const PGSave* { return nullptr; };
    CloudSeams::kn = []() -> const YCNotice* { return nullptr; };
    CloudSeams::areaId = [] { return int32_t{0}; };
    CloudSeams::Merge = [](int32_t area) { return area; };
    CloudSeams::UpdateRole = [](const SaveStrings&) {};

    PartnerSeams::livePartner = []() -> PlayerCopy* { return nullptr; };
    // The manager is looked up at call time, so one created after this default was installed is
    // still found; with none, the request is dropped.
    PartnerSeams::SaveGame = [](bool cloud) {
        if (UIManager::instance) UIManager::instance->SaveGame(cloud);
    };

    BagSeams::equipmentList = []() -> std::vector<Equipment>* { return nullptr; };
    BagSeams::itemList = []() -> std::vector<Item>* { return nullptr; };
    // The test is never run, so callers must not rely on its side effects.
    BagSeams::findLibraryItem = [](const std::function<bool(const Item&)>&) -> const Item* {
        return nullptr;
    };

    ProgressionSeams::AddEnergy = [](Player& p, float count, int32_t type) { p.AddEnergy(count, type); };
    ProgressionSeams::CountHJ = [](const Player& p) { return p.CountHJ(); };

    StartUpSeams::startGame = [](engine::Node&) {};
    StartUpSeams::dailySign = [] {};
    StartUpSeams::selectOtherTab = [](const std::string&) {};
    // The runtime is fetched inside the lambda because the defaults are installed before main()
    // starts. Without a runtime or a quit service, nothing happens.
    StartUpSeams::ReqQuitGame = [] {
        engine::Runtime* rt = engine::Runtime::Current();
        if (rt && rt->services().quit) rt->services().quit->Request();
    };
    // An empty string means there is no runtime to ask.
    StartUpSeams::getDevideId = []() -> std::string {
        engine::Runtime* rt = engine::Runtime::Current();
        return rt ? rt->services().deviceId : std::string();
    };
    StartUpSeams::backKeyDown = [] {
        engine::Runtime* rt = engine::Runtime::Current();
        return rt != nullptr && rt->keys().GetBackKeyDown();
    };
}

namespace {
// Must stay below the hook definitions: objects in one source file are initialised in order, and
// the constructor assigns to hooks that must already exist.
struct Defaults {
    Defaults() { ResetUiSeams(); }
} g_defaults;
}  // namespace
