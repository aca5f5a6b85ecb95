// The one door between the game's subsystems. Each subsystem shows the others a few
// faces (the hub's dialogs, the save trigger, the bag, the cloud, ...); each face is an
// interface here, implemented by the subsystem that owns it and installed into the
// context by one call from the app's composition. Nothing else crosses a subsystem's
// border: a lower library never includes a higher one, and a higher one reaches a lower
// one either directly or through these faces.
//
// A face whose subsystem is not built yet is served by its not-built implementation
// (not_built.hpp): it answers neutrally and says so through NotBuilt(), so the
// composition can list every missing connection instead of hiding it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/records/equipment.hpp"
#include "core/records/equipment2.hpp"
#include "core/records/item.hpp"
#include "core/records/item2.hpp"
#include "core/save/save_strings.hpp"
#include "data/services/build_settings.hpp"

namespace engine {
class Component;
class Node;
}  // namespace engine
namespace data {
class LoadConfig;
}  // namespace data
namespace core {
struct Gang;
}  // namespace core
namespace data {
class PlayerInfo;
}  // namespace data
namespace core {
struct Monster;
struct Player;
struct PlayerCopy;
struct PGSave;
struct YCNotice;
}  // namespace core

namespace services {

// How much of the subsystem behind a face is built.
enum class Built {
    Yes,
    // Built in part: what is built answers, the rest answers neutrally; the face is
    // listed with the not-built ones until the rest is there.
    Partly,
    // The stand-in of a subsystem not built yet.
    No,
};

// What every face can say about itself.
class Service {
public:
    virtual ~Service() = default;
    // The face's name in the not-built list ("activities", "panel Setting", ...).
    virtual std::string Name() const = 0;
    virtual Built Status() const { return Built::Yes; }
    // True while anything behind the face is missing (a stand-in or a partly built face).
    bool NotBuilt() const { return Status() != Built::Yes; }
};

// The hub of the current screen (`ScreenHub`): dialogs, toasts, the big log.
class Hub : public Service {
public:
    std::string Name() const override { return "hub"; }
    // A dialog; the dialog made, or null when none was (tips silenced, empty text, no
    // hub), so a caller never binds an older dialog by mistake.
    virtual engine::Node* ShowTip(const std::string& content, int color = 0) = 0;
    // A rolling tip, also a line of the big log.
    virtual void ShowRollTip(const std::string& content) = 0;
    // A dialog and a rolling tip of one text; the dialog made, or null.
    virtual engine::Node* ShowTipALL(const std::string& content) = 0;
    // The red error dialog with its three-digit code.
    virtual void QuestionLog(int32_t code, const std::string& content) = 0;
    // The coloured name of an item.
    virtual std::string GetQualityColor(const core::Item& item) = 0;
    // The hall-of-fame text of the player's area; "" without one.
    virtual std::string hof() = 0;
    // Recycling and sale tips are shown.
    virtual bool selllog() = 0;
    // Switches those tips (batch making runs with them off). A hub without the switch
    // keeps them on.
    virtual void SetSelllog(bool on) { (void)on; }
    // The silence switch `noshowtip`: while on, ShowTip and ShowRollTip show nothing.
    // The running hub's own switch, or one the face keeps while no hub runs.
    virtual bool noshowtip() = 0;
    virtual void SetNoshowtip(bool on) = 0;
    // The app's product name marks a test build.
    virtual bool productIsTest() = 0;
    // The back key, pressed this frame.
    virtual bool backKeyDown() = 0;
    // The object the hub of the current screen lives on; null when no hub runs.
    virtual engine::Node* hubNode() = 0;
    // Whether the hub's screen shows toasts (the game screen; the login screen has no
    // big log and no toast parent, so a toast there shows nothing).
    virtual bool showsToasts() = 0;
    // The screen's test text (`testSTR`), carried by every derived account after its "X".
    virtual std::string testSTR() = 0;
    // The developer tools' switch `test`: no save is written while it is set.
    virtual bool test() = 0;
    // The app's version against the notice's newest (`CheckVersion`): enters the game or
    // holds the player with the update dialog.
    virtual void CheckVersion(bool sign) = 0;
    // The quit button (`BtnQuitClick`): with `tip` it asks first.
    virtual void BtnQuitClick(bool tip) = 0;
    // 0.2 s later a toast of `show` and a trim of the big log (`AdjustmentLog`), run by
    // `runner`, so it stops with that component.
    virtual void AdjustmentLog(engine::Component& runner, const std::string& show) = 0;
};

// The save trigger and the switches of the interface manager (`UIManager`).
class SaveTrigger : public Service {
public:
    std::string Name() const override { return "save trigger"; }
    // `UIManager.SaveGame(cloud)` with every gate in front of the write.
    virtual void SaveGame(bool cloud) = 0;
    // Save requests are accepted only while set (`UIManager.save`).
    virtual bool save() = 0;
    virtual void SetSave(bool on) = 0;
};

// The game screen's manager (`UIManager`) as the rules see it.
class GameScreen : public Service {
public:
    std::string Name() const override { return "game screen"; }
    // The top bar; with `calculation` the live role's attributes are recomputed first
    // (also when the screen is not there).
    virtual void UpdateTopUI(bool down, bool calculation) = 0;
    virtual void UpdatePlayerInformation(bool details) = 0;
    // A number in myriad units with one decimal (`UIManager.ConvertNum2`).
    virtual std::string ConvertNum2(double number) = 0;
    // A node of the game screen by path (under the manager, else under "Canvas").
    virtual engine::Node* FindNode(std::string_view path) = 0;
    // The manager's own object ("Main Camera"), which carries the screen's own
    // components; null while no game screen runs.
    virtual engine::Node* ScreenNode() = 0;
    // A new piece id; raises the role's `makeitemcount`.
    virtual std::string GetID() = 0;
    // The units of a stack that may be taken at once.
    virtual int32_t LimitCount(const core::Item& item) = 0;
    // The click budget of manual level-ups (`UIManager.limitlvskill`).
    virtual int32_t limitlvskill() = 0;
    virtual void SetLimitlvskill(int32_t budget) = 0;
    // Side-feature multipliers read from the live role.
    virtual float GetSacraments() = 0;
    virtual float GetHolyAtt() = 0;
    virtual float GetFireInfinite() = 0;
    virtual float GetSzZhuling() = 0;
    // Opens a tab of the bottom bar ("Fight", "Role", ...).
    virtual void SelectDownFuction(const std::string& nowselect) = 0;
    // The mute button's mark ("MuteBG/Stop") shows whether the music is muted.
    virtual void ShowMuted(bool muted) = 0;
    // The game speed (`UIManager.SetTime`); a faster one is refused while the partner
    // fights.
    virtual void SetTime(int32_t timer) = 0;
    // The guild contribution taken into the role once for an older save
    // (`UIManager.InheritGX`).
    virtual void InheritGX() = 0;
    // The full-screen blocker of a long action (`UIManager.PanelState`); it saves locally
    // first. Without a screen only the save is made.
    virtual void PanelState(bool state);
};

// The item catalogue (`LoadConfig.library`) in the order the table was loaded.
class Catalogue : public Service {
public:
    std::string Name() const override { return "catalogue"; }
    // A fresh copy of the item with that trimmed name (type 0) or id (type 1).
    virtual std::optional<core::Item> GetItem(std::string_view key, int type) = 0;
    // The first item, in table order, that `accept` takes; null when none does.
    virtual const core::Item* FindItem(const std::function<bool(const core::Item&)>& accept) = 0;
    // The other tables of the game screen behind the catalogue (monsters, level costs,
    // stages, the partner's tables, packaged table texts); null before they are loaded.
    virtual data::LoadConfig* tables() = 0;
};

// The bag (`Knapsack`) and the equipment builders.
class Bag : public Service {
public:
    std::string Name() const override { return "bag"; }
    // The bag stacks and unworn pieces; null while no bag exists.
    virtual std::vector<core::Item>* itemList() = 0;
    virtual std::vector<core::Equipment>* equipmentList() = 0;
    // The one grant and spend path; true when the bag carried it out. A null item is
    // refused with the bag's own message.
    virtual bool AddItem(const core::Item* item, bool add, int32_t count, int32_t source) = 0;
    // Whether a grant of every one of `grants` (library copies) finds its place; a
    // refusal shows `refusal`, the places missing and "个空间". Nothing is changed.
    virtual bool HasRoomFor(const std::vector<core::Item>& grants, const std::string& refusal) = 0;
    // Uses `count` units of the bag's own stack, as the detail view's use button does.
    virtual void UseItem(core::Item& stack, int32_t count) = 0;
    // Puts a piece into the bag (`add`) or takes it out; true when the bag changed.
    virtual bool AddEquipment(const core::Equipment& piece, bool add) = 0;
    // The player's own stack of that name; null when the bag holds none.
    virtual core::Item* GetBagItem(std::string_view name) = 0;
    // The count of the stack with this id; 0 when the bag holds none.
    virtual float BagCountById(std::string_view id) = 0;
    // Wears (or takes off) a bag piece; with `refresh` recomputes the attributes.
    virtual void UseEquipment(core::Equipment& piece, bool use, bool refresh) = 0;
    // A starter piece of slot `madeType` at level `lv`, added to the bag.
    virtual void Customized(int32_t madeType, int32_t lv, int32_t made, int32_t suit) = 0;
    // The magic treasure of the role's level (slot 10); with `clear` every slot first.
    virtual void BaseEquipmentInit(core::Player& role, bool clear) = 0;
    virtual void BaseHiddenWeapon(core::Player& role, int32_t lv) = 0;
    virtual void BaseArmor(core::Player& role, int32_t lv) = 0;
    virtual void BaseMounts(core::Player& role, int32_t lv) = 0;
};

// The workshop and the merchants of the cave-abode tab (`CaveWorkshop`): its recycling, run by
// the bag when it is full, and the two pages the tab shell opens.
class Workshop : public Service {
public:
    std::string Name() const override { return "workshop"; }
    virtual void ClearGemsAuto() = 0;
    virtual void ClearEquipmentAuto() = 0;
    // Binds the workshop's and merchants' controls once, when the game screen starts.
    virtual void Register() = 0;
    // The "Make" page opened: rebinds its controls (`CaveWorkshop.OpenMake`).
    virtual void OpenMake() = 0;
    // The "Event" page opened: decides offer by offer what it shows (`CaveWorkshop.EventALL`).
    virtual void EventALL() = 0;
    // The level-1 appearance pieces built from their bag materials once the bag holds
    // enough (`sure` false: at once, without the offer's button): the hidden weapon of
    // slot 11, the coat of slot 8, the mount of slot 9.
    virtual void HeadWeap_1(bool sure) = 0;
    virtual void FunctionCoat_1(bool sure) = 0;
    virtual void Mounts_1(bool sure) = 0;
};

// One row of a server leaderboard (`GetRank`).
struct RankRow {
    int32_t rank = 0;
    int32_t roleId = 0;
    int32_t areaId = 0;
    std::string nickName;
    int32_t iconPath = 0;
    float value = 0;
    std::string artstr;
};

// The cloud service (`LoginRole`), the music player and the native bridge.
class Cloud : public Service {
public:
    std::string Name() const override { return "cloud"; }
    // The game clock `nowtime` (server seconds on the UTC+8 wall clock).
    virtual std::chrono::local_seconds nowtime() = 0;
    // The notice records; null until read after login.
    virtual const core::PGSave* notice() = 0;
    virtual const core::YCNotice* kn() = 0;
    // `pdd.areaId` and `pdd.roleId`.
    virtual int32_t areaId() = 0;
    virtual int32_t roleId() = 0;
    // `Merge`: the area as shown.
    virtual int32_t Merge(int32_t area) = 0;
    // Starts the upload of the three save strings as the player's cloud save.
    virtual void UpdateRole(const core::SaveStrings& strings) = 0;
    // The login's data written into the role.
    virtual void getDATA(core::Player& role) = 0;
    // The day count since the previous login.
    virtual int32_t lo() = 0;
    virtual void MuteMusic(bool change) = 0;
    virtual void PlayMusicByName(const std::string& name) = 0;
    virtual void GetTime(int32_t time, bool save) = 0;
    // The device identifier.
    virtual std::string getDevideId() = 0;
    // `Loading.startGame` of the loading component on the hub's object: loads the game
    // screen.
    virtual void startGame(engine::Node& hubNode) = 0;
    // Closes the app without saving (`NativeBridge.ReqQuitGame`).
    virtual void ReqQuitGame() = 0;
    // The activity hall's online check: fetches the server time; without a connection
    // the hall `gt` is hidden and "需要联网才参与活动" shown.
    virtual void GoSeverEquipStrong(engine::Node& gt) = 0;
    // What a server time request (`GET timeURL`) came back with: the seconds since 1970
    // of a time reply whose code is 200, or the text of what went wrong (a transport
    // error, an error reply, a reply that does not read).
    struct ServerTime {
        std::optional<int32_t> time;
        std::string error;
    };
    // Asks the server for its time; a time that came back sets the game clock before
    // `done` is told, anything else leaves the clock as it was. False (`done` never
    // called) when no request can start, as while no login has made the cloud service.
    virtual bool FetchServerTime(std::function<void(const ServerTime&)> done) {
        (void)done;
        return false;
    }

    // --- Settings of this run and the process's restore ---------------------------
    // The composition sets the settings from the command line before the first screen;
    // a context without the cloud service keeps none.
    // The base address that replaces the one packed in "T12" (`--server`, tests). Empty:
    // "T12" decides.
    virtual std::string serverOverride() { return {}; }
    virtual void SetServerOverride(std::string base) { (void)base; }
    // The password of a fixed account of the shared records (`--fixed-accounts`); none
    // for an account the run was not given.
    virtual std::optional<std::string> fixedPassword(const std::string& account) {
        (void)account;
        return std::nullopt;
    }
    virtual void SetFixedPasswords(std::map<std::string, std::string> passwords) {
        (void)passwords;
    }
    // A restore is under way (`LoginRole.cloud`, the settings panel's `Setting.cloud`):
    // set by the restore request, kept while the process runs; every later login
    // restores.
    virtual bool restoring() { return false; }
    virtual void SetRestoring(bool on) { (void)on; }

    // --- Account actions of the settings panel and the leaderboards ----------------
    // These answer neutrally by default, so a context without the cloud service keeps
    // every panel usable.
    // The highest area a player can choose (`LoginRole.MaxArea`).
    virtual int32_t MaxArea() { return 1; }
    // The cloud restore (`LoginRole.GetRoleInfoRead`); false when it could not start.
    virtual bool GetRoleInfoRead() { return false; }
    // The account wipe (`LoginRole.ResetGame`); false when it could not start.
    virtual bool ResetGame() { return false; }
    // Asks for leaderboard `type` (1 level, 2 ce, 3 pvp, 4 endles, 5 answer). When the
    // reply is read, `onRows` gets the type it was asked for and its rows, so replies
    // that cross each other can never be filed under another board. Errors are shown
    // by the cloud service and call nothing. False when no request could start.
    virtual bool GetRank(
        int32_t type, std::function<void(int32_t type, const std::vector<RankRow>& rows)> onRows) {
        (void)type;
        (void)onRows;
        return false;
    }
    // Uploads the player's own leaderboard row (`LoginRole.UpdateRankIEnumerator`).
    virtual bool UpdateRank() { return false; }
    // Uploads the three save strings as the cloud save and tells `done` whether the
    // server took them. False (and `done` never called) when no upload can start.
    virtual bool UploadRole(const core::SaveStrings& strings, std::function<void(bool ok)> done) {
        (void)strings;
        (void)done;
        return false;
    }
    // The cycle of a record all players share: log in as the fixed account (area, the
    // digit that names the routine in its messages), let change edit the record's JSON
    // the login returned (false: no upload), upload it under updateType with the login's
    // token (tag: the refused-upload tip's tag, "AAA\n" and so on). done is told whether
    // the server took it.
    struct SharedCycleRequest {
        std::string account;
        int32_t area = 0;
        int32_t updateType = 0;
        std::string digit;
        std::string tag;
        std::size_t minLength = 0;  // a shorter compressed record is not uploaded
        std::function<bool(std::string&)> change;
        std::function<void(bool)> done;
    };
    virtual void SharedCycle(SharedCycleRequest request) = 0;
    // The game screen's periodic check of the shared trumpet record: the maintenance
    // exit, then the trumpet poll while the broadcast switch is on.
    virtual void SharedRecordCheck() = 0;
    // The activity hall opened: the notice records are read again (`UpdateNotice`).
    virtual void UpdateNotice() {}
    // A new day's reset: the deification ranking's daily upload (`ResetDay`).
    virtual void ResetDay() {}
};

// Free arguments of a panel opened by name.
struct PanelArgs {
    std::vector<int32_t> numbers;
    std::string text;
};

// One feature panel of the game screen.
class Panel {
public:
    virtual ~Panel() = default;
    // Binds the panel's controls; called once by the game screen's start-up.
    virtual void Register(engine::Node& canvas) = 0;
    // Shows the panel (or a page of it).
    virtual void Open(const PanelArgs& args) = 0;
    virtual bool NotBuilt() const { return false; }
};

// The feature panels, registered and opened by name.
class Panels : public Service {
public:
    std::string Name() const override { return "panels"; }
    virtual void Add(const std::string& name, std::shared_ptr<Panel> panel) = 0;
    // Null when no panel of that name was added.
    virtual Panel* Find(std::string_view name) = 0;
    // The names of the added panels, in the order they were added.
    virtual std::vector<std::string> Names() const = 0;
    void Register(std::string_view name, engine::Node& canvas) {
        if (Panel* panel = Find(name)) panel->Register(canvas);
    }
    void Open(std::string_view name, PanelArgs args = {}) {
        if (Panel* panel = Find(name)) panel->Open(args);
    }
};

// The stage fight and the cultivation rules (`StartBattle`, `Heart`).
class Fight : public Service {
public:
    std::string Name() const override { return "fight"; }
    // Fights run on their own (`StartBattle.hangup`).
    virtual bool hangup() = 0;
    // Reopens a stage kind's list (`StartBattle.WaitSelect`), as a realm fight's playback
    // does; nothing without the fight screen.
    virtual void WaitSelect(const std::string& kind) = 0;
    // The equipment drop band after a breakthrough.
    virtual void SetEquipmentLV() = 0;
    // `Heart.Init` of the role's manual pages.
    virtual void HeartInit(core::Player& role, bool newgame) = 0;
    // `Heart.UpdateSkill`: the skill page's ten slot labels, filled from the role.
    virtual void UpdateSkill() = 0;
    // Whether one more essence of kind `state` may be used; a refusal shows its tip.
    virtual bool CheckMaxOri(const core::Player& role, int32_t state) = 0;
    // Rebuilds the fight screen's speed choices up to the role's fight speed.
    virtual void SetFightSpeed() = 0;
    // The realm breakthrough at the role's level (`Player.Transfer`): a missing
    // requirement is told to the player; true when the count was raised.
    virtual bool Transfer(core::Player& role) = 0;
    // The stage fight's chance texts of the role against a monster, as the fight shows
    // them: the role's hit, its critical hit and its dodge. Empty without the fight.
    struct Chances {
        std::string hit, crit, dodge;
    };
    virtual Chances ChanceTexts(const core::Player& role, const core::Monster& monster) {
        (void)role;
        (void)monster;
        return {};
    }
};

// The floating quick menu (`DragUI`).
class QuickMenu : public Service {
public:
    std::string Name() const override { return "quick menu"; }
    virtual void QueryMonster(const core::Monster& monster, const std::string& text,
                              engine::Node* input) = 0;
    // Eating for energy (`DragUI.QuickEatSure1(false)`).
    virtual void QuickEat() = 0;
};

// Names, portraits and the sect choice (`CharacterIdentity`).
class Identity : public Service {
public:
    std::string Name() const override { return "identity"; }
    // A random nickname.
    virtual std::string GetName() = 0;
    // The portrait of the item, or with none the default of the role's sex; false when
    // the portrait was refused.
    virtual bool ChangeIcon(core::Player& role, const core::Item* item, bool changeIcon) = 0;
    virtual void ResetSkill(core::Player& role) = 0;
    virtual void ChangeArt(int32_t mode) = 0;
    // Flips the role's sex (with its own dialog and save).
    virtual void ChangeSex() = 0;
    // Opens the rename panel.
    virtual void ChangenickName() = 0;
};

// Activities, sign-in and benefits (`Activitys`, `DailySignIn`).
class Activities : public Service {
public:
    std::string Name() const override { return "activities"; }
    virtual void Init() = 0;
    virtual void GS(bool flag) = 0;
    // The offline reward at game entry; may replace the live role.
    virtual void DecryptTimer() = 0;
    // The daily sign-in of the game clock's day.
    virtual void Sign() = 0;
    // The welfare buttons of the benefits page: the gift of the VIP page shown
    // (`GetGift`), the daily welfare bundle (`DayGift`) and the exchange of sign-reset
    // cards for talismans (`NewMethod1`).
    virtual void GetGift() = 0;
    virtual void DayGift() = 0;
    virtual void NewMethod1() = 0;
};

// Pets (`Pet`): the pet panel "Other/Pet" of the game screen.
class Pets : public Service {
public:
    std::string Name() const override { return "pets"; }
    // The game-screen start-up gives the panel the live role before it is used.
    virtual void PetAssign(core::Player& role) = 0;
    // Refreshes the panel (`Pet.UpdatePetUI`): the Other panel's Pet tab opens it with
    // (false, true), the training page with the commander.
    virtual void UpdatePetUI(bool save, bool jump) = 0;
};

// The immortal realm (`Soar`, `SoarFight`, `XianjieSc`): the gate, the soaring levels,
// the dungeon and the daily sweep. The stage screen hands over to it while the role has
// soared; the gate is its own door.
class Modes : public Service {
public:
    std::string Name() const override { return "modes"; }
    // The game screen's start stores the gate on "Fight/BigLog/Soar".
    virtual void StoreGate() = 0;
    // The immortal realm's content of a stage kind (`StartBattle.SoarGate`): while the
    // role has soared (`mo.soarState` above 0), the kinds "NormalLevel", "Copy", "Fam"
    // and "BOSS" open the soaring levels, the immortal-realm dungeon and the secret realm
    // instead of the ordinary stage lists, which the caller has hidden.
    virtual void SoarGate(const std::string& nowselect) = 0;
    // The daily sweep (`SoarFight.ClearSoar`), run once by every sign-in after the daily
    // reset; refused (and told) when the day's sweep is done.
    virtual void ClearSoar() = 0;
};

// The other side modes: the secret-realm tower (`XianJieMiJingBattle`), the immortal
// realm's upgrade panels, the tower of heaven, the dream realm and the mini-games.
class SideModes : public Service {
public:
    std::string Name() const override { return "side modes"; }
    // The fight screen's set-up gives its node the secret-realm tower component
    // (`XianJieMiJingBattle`) when it has none; the tower then runs by itself.
    virtual void EnsureTowerComponent(engine::Node& fight) = 0;
    // The immortal realm's secret-realm kind, for a role strong enough: shows the tower
    // panel "XianJieMiJingPanel" under the fight node with the live role.
    virtual void OpenSecretRealm(engine::Node& fight) = 0;
};

// The guild (`GangJoin`): the guild document the role belongs to, as last read from the
// server, and the role's post in it.
class Guild : public Service {
public:
    std::string Name() const override { return "guild"; }
    // The copy of the guild the role has joined; null without one. Its building levels
    // reach the role's attributes.
    virtual const core::Gang* joinedGang() = 0;
    // The role's id stands among the guild's masters.
    virtual bool IsMaster() = 0;
    // `all` times the factor of the role's post (guardian 1.08, elder 1.06, hall master
    // 1.04, elite 1.02, inner disciple 1.01); `all` itself without a post. Masters get
    // their 1.1 from the caller.
    virtual float GetATT(float all) = 0;
    // The contribution of the member row of that role id in the guild copy; none when
    // the id is not listed.
    virtual std::optional<int32_t> Contribution(const std::string& roleId) = 0;
    // `getATTSTR`: the role profile's line of the role's post ("\n帮派职务:..."), "" without
    // a post. Masters get their own line from the caller.
    virtual std::string getATTSTR() { return {}; }
    // What the guild sync of the cloud service hands over after each load or accepted
    // upload of the document: `NumPepole` (membership flag, caps, overview), `GetPost`
    // (posts from the last kill) and, after a refresh of a document with masters,
    // `NewMethod4` (a member sees the guild; a non-member's guild id is cleared).
    virtual void NumPepole() {}
    virtual void GetPost() {}
    virtual void NewMethod4() {}
    // `IsJoin`: the guild panel's overview, a refresh or the join, as the role stands.
    virtual void IsJoin() {}
};

// The outer domain (`OutCity`) and its peerage (`Nobility`).
class Domain : public Service {
public:
    std::string Name() const override { return "domain"; }
    // `c` plus the attack, defence and hit-point fractions of the role's three peerage
    // ranks (gold, then ingots, then demon coins, added in that order); `c` itself for
    // unranked tracks.
    virtual float GetNobilityATT(float c) = 0;
    // Adds the spirit-stone bonus fractions of the role's three peerage ranks to `c`
    // (`Nobility.GetLingshi`); nothing for unranked tracks.
    virtual void GetLingshi(float& c) = 0;
    // The stone balancing (`OutCity.NewMethod3`): the bag's whole stacks of "极冰石胆" and
    // "玄星石" are taken and given back in the outer domain's 1:5 proportion, told and
    // saved.
    virtual void NewMethod3() = 0;
    // The hub's entry (`OutCity.Enter`), from the tower of heaven's "Enter".
    virtual void Enter() {}
};

// The one-click card sweeps of the activity hall (`ScreenHub.CB`, `CC`, `CS`): each takes
// one batch of refresh cards and grants the rewards of a whole page of bosses, dungeons
// or secret-realm stages; with `talk` it asks for confirmation first.
class Sweeps : public Service {
public:
    std::string Name() const override { return "sweeps"; }
    virtual void CB(bool talk) = 0;
    virtual void CC(bool talk) = 0;
    virtual void CS(bool talk) = 0;
};

// The partner's bag: its item stacks and its unworn pieces, each list in the order the
// partner got them. The partner save packs them into the role as `Player.bagLoad` and
// `Player.equipmentLoad`; worn pieces stay in the partner record (`PlayerCopy.equipList`).
struct PartnerBag {
    std::vector<core::Item2> itemlist;
    std::vector<core::Equipment2> equipmentlist;
    // Pieces of the two strings that did not read at start-up, written back unchanged
    // after the records by every save, so nothing stored is ever lost.
    std::vector<std::string> keptEquipment;
    std::vector<std::string> keptItems;
    // While false the partner save does nothing (a speed item running, one batch of
    // socket changes).
    bool save = true;
    // A speed item is running.
    bool speedIn = false;
};

// The partner mode: the second character, open from level 70, played in its own
// interface under the game screen's node "Partner". Its record is `PlayerCopy`, saved
// inside the role as `Player.pc`, and it has no save of its own.
//
// The partner has no hub, manager or bag classes of its own: its dialogs and chat are the
// hub's, made under the partner root; its top bar and views are the manager's, drawn from
// the partner's record; its stacks go through the bag's grant path over `PartnerBag` and
// the partner record's logs. The partner mode adds its own rules and panels and serves
// this face with those classes, the partner's differences passed as parameters.
//
// Until the partner mode is built no partner interface runs: there is no live partner or
// bag, the record saved in the role stands for the partner, every interface call does
// nothing and the partner save is the main save.
class Partner : public Service {
public:
    std::string Name() const override { return "partner"; }

    // --- The partner's record and bag ------------------------------------------------
    // The live partner record (the partner fight's `player`); null until the partner
    // interface has started. Every main save copies it into `Player.pc`.
    virtual core::PlayerCopy* livePartner() = 0;
    // The partner's bag; null until the partner interface has started.
    virtual PartnerBag* bag() = 0;
    // The partner save (`Knapsack2.SaveGame`): packs the partner's bag into the role,
    // then the main save (a cloud save with `cloud`).
    virtual void SaveGame(bool cloud) = 0;
    // Packs the live partner bag into the role's two partner strings; nothing while no
    // bag exists. Every main save runs it, so the partner record and its bag always
    // go to the file together.
    virtual void PackBag(core::Player& role) = 0;

    // --- The partner interface -------------------------------------------------------
    // A dialog under the partner root (`ShowTip`), also a line of the partner chat. With
    // `clickExit` true it closes as every dialog does; false makes it a notice that only
    // its "Sure" closes. The dialog made, or null when none was.
    virtual engine::Node* ShowTip(const std::string& content, bool clickExit) = 0;
    // A line of the partner chat (`AddChat`), after the time prefix with `time`.
    virtual void AddChat(const std::string& content, bool time) = 0;
    // The one grant (`count` above 0) and spend path of the partner's stacks
    // (`Knapsack2.AddItem`): a copy of the item is stacked by id, the record's gained or
    // spent log grows, a toast tells it. It neither saves nor redraws. False when
    // nothing changed (a spend of a stack the partner does not hold, or no partner).
    virtual bool AddItem(const core::Item2& item, int64_t count) = 0;
    // Redraws the partner's top bar (`UpdateTopUI`), or every view of the partner's
    // sheet (`UpdateALLUI`).
    virtual void UpdateTopUI() = 0;
    virtual void UpdateALLUI() = 0;
    // Shows a node of the partner interface, by its path under "Partner".
    virtual void ShowNode(std::string_view path) = 0;
    // Turns a fresh piece into the level-1 magic treasure of "A_New_Config/Artifact"
    // (`Equipment2.CreatArtifact(true)`): slot "法宝", a new id from the live record.
    virtual void CreatArtifact(core::Equipment2& piece) = 0;
};

// A list of faces.
template <class... Faces>
struct FaceList {};

// The faces of the context, one entry each: the slots, Install and the not-built list
// are all made from this list. A face also needs its stand-in (`StandIn`, beside the
// stand-ins in not_built.hpp), or the context does not compile.
using AllFaces = FaceList<Hub, SaveTrigger, GameScreen, Catalogue, Bag, Workshop, Cloud, Panels,
                          Fight, QuickMenu, Identity, Activities, Pets, Modes, SideModes, Guild,
                          Domain, Sweeps, Partner>;

// The implementation a fresh context holds for a face until its owner installs its own.
template <class Face>
struct StandIn;

namespace detail {

template <class List>
struct Slots;
template <class... Faces>
struct Slots<FaceList<Faces...>> {
    using type = std::tuple<std::shared_ptr<Faces>...>;
};

// The index of the one face of the list that T implements; the list's length when T
// implements none or several.
template <class T, class... Faces>
constexpr std::size_t FaceIndex() {
    constexpr bool serves[] = {std::is_base_of_v<Faces, T>...};
    std::size_t found = sizeof...(Faces), count = 0;
    for (std::size_t i = 0; i < sizeof...(Faces); ++i) {
        if (serves[i]) {
            found = i;
            ++count;
        }
    }
    return count == 1 ? found : sizeof...(Faces);
}

template <class T, class List>
struct FaceOf;
template <class T, class... Faces>
struct FaceOf<T, FaceList<Faces...>> {
    static constexpr std::size_t kIndex = FaceIndex<T, Faces...>();
    static_assert(kIndex < sizeof...(Faces), "an installed implementation serves exactly one face");
    using type = std::tuple_element_t<kIndex, std::tuple<Faces...>>;
};

}  // namespace detail

// The live components of the running screens that code of their own library reaches
// (the game screen's manager, the hub, the bag, ...), at most one per class. A component
// attaches itself while it runs; code of another library reaches it through a face, never
// here. The context owns the table, so a test's scoped context sees only its own.
class LiveComponents {
public:
    template <class T>
    T* Find() const {
        auto it = live_.find(std::type_index(typeid(T)));
        return it == live_.end() ? nullptr : static_cast<T*>(it->second);
    }
    template <class T>
    void Attach(T* component) {
        live_[std::type_index(typeid(T))] = component;
    }
    // Only the component attached leaves: a newer one of the class stays.
    template <class T>
    void Detach(const T* component) {
        auto it = live_.find(std::type_index(typeid(T)));
        if (it != live_.end() && it->second == component) live_.erase(it);
    }

private:
    std::unordered_map<std::type_index, void*> live_;
};

// A component's attachment to the live table of the context it started in: detaches on
// Reset or destruction, from that same table, and does nothing once the context is gone.
template <class T>
class LiveAttachment {
public:
    LiveAttachment() = default;
    ~LiveAttachment() { Reset(); }
    LiveAttachment(const LiveAttachment&) = delete;
    LiveAttachment& operator=(const LiveAttachment&) = delete;

    void Attach(const std::shared_ptr<LiveComponents>& table, T* component) {
        Reset();
        table->Attach(component);
        table_ = table;
        component_ = component;
    }
    void Reset() {
        if (auto table = table_.lock()) table->Detach(component_);
        table_.reset();
        component_ = nullptr;
    }

private:
    std::weak_ptr<LiveComponents> table_;
    T* component_ = nullptr;
};

// The context: one slot per face. Every slot always holds an implementation: the
// stand-in until the owner installs its own.
class GameServices {
public:
    GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    template <class Face>
    Face& Get() {
        return *std::get<std::shared_ptr<Face>>(slots_);
    }

    // Shorthands of the faces reached most.
    Hub& hub() { return Get<Hub>(); }
    SaveTrigger& saves() { return Get<SaveTrigger>(); }
    GameScreen& screen() { return Get<GameScreen>(); }
    Catalogue& catalogue() { return Get<Catalogue>(); }
    Bag& bag() { return Get<Bag>(); }
    Workshop& workshop() { return Get<Workshop>(); }
    Cloud& cloud() { return Get<Cloud>(); }
    Panels& panels() { return Get<Panels>(); }
    Fight& fight() { return Get<Fight>(); }
    QuickMenu& quickMenu() { return Get<QuickMenu>(); }
    Identity& identity() { return Get<Identity>(); }
    Activities& activities() { return Get<Activities>(); }
    Pets& pets() { return Get<Pets>(); }
    Modes& modes() { return Get<Modes>(); }
    SideModes& sideModes() { return Get<SideModes>(); }
    Guild& guild() { return Get<Guild>(); }
    Domain& domain() { return Get<Domain>(); }
    Sweeps& sweeps() { return Get<Sweeps>(); }
    Partner& partner() { return Get<Partner>(); }

    // Puts the owner's implementation in the slot of the face it serves and hands back
    // the one it replaced, so a test can wrap it.
    template <class T>
    std::shared_ptr<typename detail::FaceOf<T, AllFaces>::type> Install(std::shared_ptr<T> s) {
        using Face = typename detail::FaceOf<T, AllFaces>::type;
        return std::exchange(std::get<std::shared_ptr<Face>>(slots_),
                             std::shared_ptr<Face>(std::move(s)));
    }

    // The settings of the running build (its version, platform and outside addresses):
    // the composition sets them from the build's options; a fresh context holds those a
    // release ships with.
    const BuildSettings& build() const { return build_; }
    void SetBuild(BuildSettings settings) { build_ = std::move(settings); }
    // The local save of this context's game: the save file and the strings cached
    // between the login and the game screen.
    data::PlayerInfo& localSave() { return *localSave_; }

    // The live component of class T, or null while none runs.
    template <class T>
    T* Live() const {
        return live_->Find<T>();
    }
    // Attaches `component` as the live one of its class until `attachment` is reset or
    // destroyed.
    template <class T>
    void Attach(LiveAttachment<T>& attachment, T* component) {
        attachment.Attach(live_, component);
    }

    // The names of every face not built or built in part, and of every panel still
    // served by a not-built implementation, sorted.
    std::vector<std::string> NotBuiltList() const;

    // The context every rule reaches. A process has one (the composition's); a test
    // scopes its own.
    static GameServices& Current();

    // Makes a fresh context (every face not built) current for the scope's lifetime and
    // restores the previous one, however the scope is left.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        GameServices& operator*() { return *services_; }
        GameServices* operator->() { return services_.get(); }

    private:
        std::unique_ptr<GameServices> services_;
        GameServices* previous_;
    };

private:
    detail::Slots<AllFaces>::type slots_;
    std::shared_ptr<LiveComponents> live_ = std::make_shared<LiveComponents>();
    BuildSettings build_;
    std::shared_ptr<data::PlayerInfo> localSave_;
};

// Sets the hub's silence switch for the scope's lifetime and puts back what it was,
// however the scope is left.
class TipsSilenced {
public:
    explicit TipsSilenced(Hub& hub, bool on = true) : hub_(hub), before_(hub.noshowtip()) {
        hub_.SetNoshowtip(on);
    }
    ~TipsSilenced() { hub_.SetNoshowtip(before_); }
    TipsSilenced(const TipsSilenced&) = delete;
    TipsSilenced& operator=(const TipsSilenced&) = delete;

private:
    Hub& hub_;
    bool before_;
};

// Sets the manager's save switch for the scope's lifetime and puts back what it was.
class SavesSwitched {
public:
    explicit SavesSwitched(SaveTrigger& saves, bool on = false)
        : saves_(saves), before_(saves.save()) {
        saves_.SetSave(on);
    }
    ~SavesSwitched() { saves_.SetSave(before_); }
    SavesSwitched(const SavesSwitched&) = delete;
    SavesSwitched& operator=(const SavesSwitched&) = delete;

private:
    SaveTrigger& saves_;
    bool before_;
};

// Shorthand for the current context.
inline GameServices& Services() { return GameServices::Current(); }

}  // namespace services
