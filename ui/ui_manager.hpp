// The interface manager of the game screen, on the object "Main Camera": the one save
// request of the whole game (SaveGame, with every gate in front of the write), the
// per-frame energy tick and click budget, the periodic cloud save, and the small
// services every feature calls: numbers in Chinese myriad units, item lookups by name or
// id, ids for generated equipment, the clipboard, the shared events' day count, the cap
// on bulk item use and the side-feature multipliers.
//
// The game screen's start-up and navigation belong to this class too and live beside
// these parts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/records/item.hpp"
#include "data/save/save_strings.hpp"
#include "engine/component.hpp"
#include "engine/node.hpp"
#include "engine/widgets.hpp"

struct Player;

class UIManager : public engine::Component {
public:
    static constexpr const char* kTypeName = "UIManager";
    std::string_view TypeName() const override { return kTypeName; }

    // The one manager of the game screen; null when none is open.
    static UIManager* instance;
    // The live role was created in this process rather than loaded.
    static bool newgame;

    // Unit k stands for 10000 to the power k.
    static const std::array<const char*, 19> ChineseUnits;
    bool forceOneDecimal = true;

    engine::NodeHandle tran;  // the manager's own node; UseText paths are relative to it

    // --- Saving and the frame tick ---------------------------------------------------
    bool save = true;              // save requests are accepted only while set
    int32_t saveA = 0;             // count of accepted save requests
    float nextenergy = 50000;      // real time of the next energy tick; start-up sets 0
    float cTime = 0;               // real time of the previous frame
    int32_t limitlvskill = 10;     // click budget of manual level-ups
    // Real time in seconds since the app started; the engine's unscaled clock unless a
    // test puts its own here.
    std::function<double()> realTime;

    UIManager();
    ~UIManager() override;

    // The save request of the whole game.
    void SaveGame(bool cloud);
    // The periodic cloud save.
    void SSGame() { SaveGame(true); }
    // Starts SSGame on scaled time: first after 50 s, then every 300 s. Returns the
    // timer's id.
    int StartCloudSaveTimer();
    // Kept for callers that mark the end of a batch of changes; saving does not depend on it.
    void SetSaveTimer() {}
    // The three save strings of the live role and the bag.
    static SaveStrings GetSaveInfo();
    // The energy tick of one frame (run by Update).
    void EnergyTick();

    // --- Number formats --------------------------------------------------------------
    static std::string ConvertNum2(double number);
    static std::string ConvertNum4(double number);
    static std::string ConvertNum_Zero(double number);
    static std::string ConvertNum0(double value);
    static std::string FormatDecimal(double value);
    static std::string FormatDecimalDegetail(double value);
    static std::string FormatDecimaSmall(double value);
    static std::string NewMethod(double num);
    static std::string NewMethod(float num);
    static std::string ToPercent(float num);

    // --- Lookups and small services --------------------------------------------------
    // The item definition of the item table by name (type 0) or id, as a fresh copy.
    static std::optional<Item> GetItem(std::string_view nickname, int type);
    // The player's own bag stack by name (type 0) or id: the live entry.
    static Item* GetBagItem(std::string_view nickname, int type);
    // A new unique id for a generated equipment piece (raises the role's counter).
    static std::string GetID();
    void Copy(const std::string& info);
    std::string Paste();
    static int GetWeek(bool week);
    static int LimitCount(const Item& item);
    static float GetHolyAtt();
    static float GetSacraments();
    static float GetPetHelp();
    static float GetFireInfinite();
    static float GetSzZhuling();
    void UseText(std::string_view path, const std::string& content);
    static void UseText(engine::Node* path, const std::string& content);
    static void UseText(engine::Text* path, const std::string& content);

    // A node of the game screen by path: under the manager's node, else under the
    // main canvas "Canvas".
    engine::Node* FindNode(std::string_view path) const;

protected:
    void OnCreated() override;
    void Update() override;
    void OnDestroyed() override;

private:
    bool cTimeSet_ = false;
};

// Counter text of GetID: the value in decimal, padded with "0" to five characters.
std::string GetIDCounterText(int32_t counter);
// White space trimmed from both ends, as item names typed or pasted are.
std::string TrimWhite(std::string_view text);
