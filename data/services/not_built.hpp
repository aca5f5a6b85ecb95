// The stand-ins of faces whose subsystem is not built yet. Each answers neutrally
// (nothing shown, nothing granted, the role left as it is) and reports Built::No, so
// the composition can list it. A fresh context holds one of each until the owners
// install their own.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "data/services/game_services.hpp"

namespace services {

class NotBuiltHub : public Hub {
public:
    Built Status() const override { return Built::No; }
    engine::Node* ShowTip(const std::string&, int) override { return nullptr; }
    void ShowRollTip(const std::string&) override {}
    engine::Node* ShowTipALL(const std::string&) override { return nullptr; }
    void QuestionLog(int32_t, const std::string&) override {}
    std::string GetQualityColor(const core::Item& item) override { return item.nickName; }
    std::string hof() override { return {}; }
    bool selllog() override { return true; }
    bool noshowtip() override { return noshowtip_; }
    void SetNoshowtip(bool on) override { noshowtip_ = on; }
    bool productIsTest() override { return false; }
    bool backKeyDown() override { return false; }
    engine::Node* hubNode() override { return nullptr; }
    bool showsToasts() override { return false; }
    std::string testSTR() override { return {}; }
    bool test() override { return false; }
    void CheckVersion(bool) override {}
    void BtnQuitClick(bool) override {}
    void AdjustmentLog(engine::Component&, const std::string&) override {}

private:
    bool noshowtip_ = false;
};

class NotBuiltSaveTrigger : public SaveTrigger {
public:
    Built Status() const override { return Built::No; }
    void SaveGame(bool) override {}
    bool save() override { return save_; }
    void SetSave(bool on) override { save_ = on; }

private:
    bool save_ = true;
};

class NotBuiltGameScreen : public GameScreen {
public:
    Built Status() const override { return Built::No; }
    // The recomputation a refresh asks for still happens without a screen.
    void UpdateTopUI(bool down, bool calculation) override;
    void UpdatePlayerInformation(bool) override {}
    std::string ConvertNum2(double number) override;
    engine::Node* FindNode(std::string_view) override { return nullptr; }
    engine::Node* ScreenNode() override { return nullptr; }
    std::string GetID() override { return {}; }
    int32_t LimitCount(const core::Item& item) override;
    int32_t limitlvskill() override { return limitlvskill_; }
    void SetLimitlvskill(int32_t budget) override { limitlvskill_ = budget; }
    float GetSacraments() override { return 1.0f; }
    float GetHolyAtt() override { return 1.0f; }
    float GetFireInfinite() override { return 1.0f; }
    float GetSzZhuling() override { return 0.0f; }
    void SelectDownFuction(const std::string&) override {}
    void ShowMuted(bool) override {}
    void SetTime(int32_t) override {}
    void InheritGX() override {}

private:
    int32_t limitlvskill_ = 10;
};

class NotBuiltCatalogue : public Catalogue {
public:
    Built Status() const override { return Built::No; }
    std::optional<core::Item> GetItem(std::string_view, int) override { return std::nullopt; }
    const core::Item* FindItem(const std::function<bool(const core::Item&)>&) override {
        return nullptr;
    }
    data::LoadConfig* tables() override { return nullptr; }
};

class NotBuiltBag : public Bag {
public:
    Built Status() const override { return Built::No; }
    std::vector<core::Item>* itemList() override { return nullptr; }
    std::vector<core::Equipment>* equipmentList() override { return nullptr; }
    bool AddItem(const core::Item*, bool, int32_t, int32_t) override { return false; }
    bool HasRoomFor(const std::vector<core::Item>&, const std::string&) override { return false; }
    void UseItem(core::Item&, int32_t) override {}
    bool AddEquipment(const core::Equipment&, bool) override { return false; }
    core::Item* GetBagItem(std::string_view) override { return nullptr; }
    float BagCountById(std::string_view) override { return 0; }
    void UseEquipment(core::Equipment&, bool, bool) override {}
    void Customized(int32_t, int32_t, int32_t, int32_t) override {}
    void BaseEquipmentInit(core::Player&, bool) override {}
    void BaseHiddenWeapon(core::Player&, int32_t) override {}
    void BaseArmor(core::Player&, int32_t) override {}
    void BaseMounts(core::Player&, int32_t) override {}
};

class NotBuiltWorkshop : public Workshop {
public:
    Built Status() const override { return Built::No; }
    void ClearGemsAuto() override {}
    void ClearEquipmentAuto() override {}
    void Register() override {}
    void OpenMake() override {}
    void EventALL() override {}
    void HeadWeap_1(bool) override {}
    void FunctionCoat_1(bool) override {}
    void Mounts_1(bool) override {}
};

class NotBuiltCloud : public Cloud {
public:
    Built Status() const override { return Built::No; }
    // 1970-01-01 08:00, the clock before any reply has set it.
    std::chrono::local_seconds nowtime() override {
        return std::chrono::local_seconds{} + std::chrono::hours(8);
    }
    const core::PGSave* notice() override { return nullptr; }
    const core::YCNotice* kn() override { return nullptr; }
    int32_t areaId() override { return 0; }
    int32_t roleId() override { return 0; }
    int32_t Merge(int32_t area) override { return area; }
    void UpdateRole(const core::SaveStrings&) override {}
    void getDATA(core::Player&) override {}
    int32_t lo() override { return 30; }
    void MuteMusic(bool) override {}
    void PlayMusicByName(const std::string&) override {}
    void GetTime(int32_t, bool) override {}
    // The platform's own identifier.
    std::string getDevideId() override;
    void startGame(engine::Node&) override {}
    // The platform's own quit.
    void ReqQuitGame() override;
    // Without the cloud there is no connection: the hall closes.
    void GoSeverEquipStrong(engine::Node& gt) override;
    // Without the cloud nothing is uploaded.
    void SharedCycle(SharedCycleRequest request) override {
        if (request.done) request.done(false);
    }
    void SharedRecordCheck() override {}
};

// The name-to-panel table. Real in every context: only the panels in it can be built
// or not.
class PanelRegistry : public Panels {
public:
    void Add(const std::string& name, std::shared_ptr<Panel> panel) override;
    Panel* Find(std::string_view name) override;
    std::vector<std::string> Names() const override { return order_; }

private:
    std::map<std::string, std::shared_ptr<Panel>, std::less<>> panels_;
    std::vector<std::string> order_;
};

// A panel whose Part is not built yet: registering and opening it do nothing.
class NotBuiltPanel : public Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const PanelArgs&) override {}
    bool NotBuilt() const override { return true; }
};

class NotBuiltFight : public Fight {
public:
    Built Status() const override { return Built::No; }
    bool hangup() override { return false; }
    void WaitSelect(const std::string&) override {}
    void SetEquipmentLV() override {}
    void HeartInit(core::Player&, bool) override {}
    void UpdateSkill() override {}
    // Without the cultivation rules no essence may be taken.
    bool CheckMaxOri(const core::Player&, int32_t) override { return false; }
    void SetFightSpeed() override {}
    // Without the cultivation rules no breakthrough is made.
    bool Transfer(core::Player&) override { return false; }
};

class NotBuiltQuickMenu : public QuickMenu {
public:
    Built Status() const override { return Built::No; }
    void QueryMonster(const core::Monster&, const std::string&, engine::Node*) override {}
    void QuickEat() override {}
};

class NotBuiltIdentity : public Identity {
public:
    Built Status() const override { return Built::No; }
    std::string GetName() override { return {}; }
    bool ChangeIcon(core::Player&, const core::Item*, bool) override { return false; }
    void ResetSkill(core::Player&) override {}
    void ChangeArt(int32_t) override {}
    void ChangeSex() override {}
    void ChangenickName() override {}
};

class NotBuiltActivities : public Activities {
public:
    Built Status() const override { return Built::No; }
    void Init() override {}
    void GS(bool) override {}
    void DecryptTimer() override {}
    void Sign() override {}
    void GetGift() override {}
    void DayGift() override {}
    void NewMethod1() override {}
};

class NotBuiltPets : public Pets {
public:
    Built Status() const override { return Built::No; }
    void PetAssign(core::Player&) override {}
    void UpdatePetUI(bool, bool) override {}
};

class NotBuiltModes : public Modes {
public:
    Built Status() const override { return Built::No; }
    void StoreGate() override {}
    void SoarGate(const std::string&) override {}
    void ClearSoar() override {}
};

// The secret realm's door says that it is not open and leaves the screen as it was.
class NotBuiltSideModes : public SideModes {
public:
    Built Status() const override { return Built::No; }
    void EnsureTowerComponent(engine::Node&) override {}
    void OpenSecretRealm(engine::Node&) override;
};

// Without the guild the role has joined none.
class NotBuiltGuild : public Guild {
public:
    Built Status() const override { return Built::No; }
    const core::Gang* joinedGang() override { return nullptr; }
    bool IsMaster() override { return false; }
    float GetATT(float all) override { return all; }
    std::optional<int32_t> Contribution(const std::string&) override { return std::nullopt; }
};

// Without the outer domain the role holds no peerage.
class NotBuiltDomain : public Domain {
public:
    Built Status() const override { return Built::No; }
    float GetNobilityATT(float c) override { return c; }
    void GetLingshi(float&) override {}
    void NewMethod3() override {}
    // The hub's door says that it is not open and leaves the screen as it was.
    void Enter() override;
};

// Without the activity hall a card sweep takes no card and grants nothing.
class NotBuiltSweeps : public Sweeps {
public:
    Built Status() const override { return Built::No; }
    void CB(bool) override {}
    void CC(bool) override {}
    void CS(bool) override {}
};

// Without the partner mode no partner interface runs: no live partner or bag, nothing
// shown or granted, and the partner save is the main save.
class NotBuiltPartner : public Partner {
public:
    Built Status() const override { return Built::No; }
    core::PlayerCopy* livePartner() override { return nullptr; }
    PartnerBag* bag() override { return nullptr; }
    void SaveGame(bool cloud) override;
    void PackBag(core::Player&) override {}
    engine::Node* ShowTip(const std::string&, bool) override { return nullptr; }
    void AddChat(const std::string&, bool) override {}
    bool AddItem(const core::Item2&, int64_t) override { return false; }
    void UpdateTopUI() override {}
    void UpdateALLUI() override {}
    void ShowNode(std::string_view) override {}
    void CreatArtifact(core::Equipment2&) override {}
};

// The stand-in of each face; a face listed in AllFaces without one here does not compile.
template <>
struct StandIn<Hub> {
    using type = NotBuiltHub;
};
template <>
struct StandIn<SaveTrigger> {
    using type = NotBuiltSaveTrigger;
};
template <>
struct StandIn<GameScreen> {
    using type = NotBuiltGameScreen;
};
template <>
struct StandIn<Catalogue> {
    using type = NotBuiltCatalogue;
};
template <>
struct StandIn<Bag> {
    using type = NotBuiltBag;
};
template <>
struct StandIn<Workshop> {
    using type = NotBuiltWorkshop;
};
template <>
struct StandIn<Cloud> {
    using type = NotBuiltCloud;
};
template <>
struct StandIn<Panels> {
    using type = PanelRegistry;
};
template <>
struct StandIn<Fight> {
    using type = NotBuiltFight;
};
template <>
struct StandIn<QuickMenu> {
    using type = NotBuiltQuickMenu;
};
template <>
struct StandIn<Identity> {
    using type = NotBuiltIdentity;
};
template <>
struct StandIn<Activities> {
    using type = NotBuiltActivities;
};
template <>
struct StandIn<Pets> {
    using type = NotBuiltPets;
};
template <>
struct StandIn<Modes> {
    using type = NotBuiltModes;
};
template <>
struct StandIn<SideModes> {
    using type = NotBuiltSideModes;
};
template <>
struct StandIn<Guild> {
    using type = NotBuiltGuild;
};
template <>
struct StandIn<Domain> {
    using type = NotBuiltDomain;
};
template <>
struct StandIn<Sweeps> {
    using type = NotBuiltSweeps;
};
template <>
struct StandIn<Partner> {
    using type = NotBuiltPartner;
};

}  // namespace services
