// The cave-abode tab ("Other"): its sub-tab bar, the About page and the settings page
// with the preferences it stores.
#pragma once

#include <array>
#include <string>

namespace ui {

class CaveTab {
public:
    static constexpr std::array<const char*, 7> kTabs = {"Make", "About", "Set", "Event",
                                                         "Fix",  "Pet",   "Farm"};
    static constexpr const char* kSet = "Other/Set/Viewport/Content/";
    // The reforge filter toggles' labels, toggles 0 to 20.
    static const std::array<const char*, 21> kRemakeLabels;
    // The stored toggles of the page, each kept under its own name.
    static constexpr std::array<const char*, 4> kStoredToggles = {
        "AddALLCount", "AutoEjectRefreshBoss", "AutoEjectRefreshCopy", "AutoEjectRefreshFam"};

    // Counts openings of the settings page and shown toggle messages.
    int selectC = 0;

    void Register();
    // Any name outside the seven tabs means "Make".
    void SelectNode(const std::string& nowselect);
    void AutoUseYB(bool state);
    void SetMapFilter(bool state);
    void SetLogSwitch(bool state);
    void SetSVIP(bool state);
    void EndResolution(const std::string& text);
    void EndLogCount(const std::string& text);
    void SetFam(bool state);

private:
    void FillSet();
};

}  // namespace ui
