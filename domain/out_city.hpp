// The outer-domain hub (`OutCity`) on "Fight/OutCity": its doors open the pages of the
// city panel "Fight/CityPanel". Pages other subsystems drive open through the services
// context's panels by the page's name; the hall of fame ("Hof"), the divine-beast page
// ("Baby") and the fixed pages ("GiveMagic", "Degenerate", "PVP") are the hub's own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"

namespace domain {

class OutCity : public engine::Component {
public:
    static constexpr const char* kTypeName = "OutCity";
    std::string_view TypeName() const override { return kTypeName; }

    // The dream-realm warning has not been shown in this run of the game screen.
    bool tipd = true;

    // The entry rule: opens the hub, or shows the rules text "T01".
    void Enter();
    // Shows the hub; its doors are wired on the first showing.
    void EnterOutCity();
    // A door's press: its level gate, then the page.
    void PressDoor(const std::string& door);
    // Shows the city panel on `page`. A page whose panel is not built says so in one line
    // and leaves the screen as it was.
    void OpenCity(const std::string& page);
    // A dream realm's card on the dream-realm page ("DreamExp", ...).
    void EnterDream(const std::string& state);
    void FengYunPanel();
    // Binds the button `parent`/`path` to hide its own parent node.
    void ReturnLast(const std::string& path, engine::Node* parent);
    void PVPLand() {}
    // The worship of the hall of fame's entry `i`: once a day, one "攻击秘术".
    void Worship(int i);

    // The hall-of-fame rows last shown (title, description, honoured name), skipped rows
    // left out; for the page and its tests.
    struct FameRow {
        int entry = 0;
        std::string title, description, name;
    };
    const std::vector<FameRow>& fame() const { return fame_; }

private:
    void Wire();
    engine::Node* Fight();
    void FillHof(const std::string& hof);
    void FillBaby();

    bool wired_ = false;
    std::vector<FameRow> fame_;
    // The head-frame page the next "Icon" page shows: 1 the frames, 2 the titles.
    int iconstate_ = 1;
};

void RegisterOutCity();

}  // namespace domain
