// The workshop and the merchants of the cave-abode tab (`CaveWorkshop`), a component on the main
// interface node "Other": the Make page (making from cloth, the cloth exchange,
// reforging with its filter, god gear, suits, the recycling of pieces and gems, the
// one-key gem upgrade) and the Event page (the magic box, the realm breakthrough, the
// skill-book and rock recyclers, the two exchange shops, the gem merchant, the
// appearance pieces, the magic treasure, the quick upgrades and the card sweeps).
//
// The tab shell of the interface binds the sub-tab bar and calls OpenMake and EventALL
// when their page opens. The recycling also runs without the panel: the bag calls it in
// its automatic mode when it is full.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/records/equipment.hpp"
#include "core/records/item.hpp"
#include "engine/component.hpp"
#include "engine/task.hpp"

namespace engine {
class Node;
class Dropdown;
}  // namespace engine
namespace core {
struct Player;
}  // namespace core

namespace items {

class CaveWorkshop : public engine::Component {
public:
    // Registered under the type name its screens write.
    static constexpr const char* kTypeName = "Other";
    std::string_view TypeName() const override { return kTypeName; }
    ~CaveWorkshop() override;

    // Once, when the game screen starts: the controls bound for good, the two recycling
    // lists and the filter labels; every child of the Event page hidden.
    void Register();

    // --- Make page ------------------------------------------------------------------
    void OpenMake();
    void MakeEquipment();
    engine::Task MakeEquipment(engine::Dropdown* level, engine::Dropdown* type,
                               engine::Dropdown* material);
    void CallMat(int32_t state);
    void ReMake();
    void SelectAll(bool state);
    void CloseSelectEquipment(bool selectequipment, bool additional);
    void DecomposeButton(bool state);
    void ComposeGems();
    void ComposeMat();
    void MakeGod();
    void ArtifactChange();
    void MakeSuit();
    void MakeSuit2();
    void NewMethod1(core::Equipment& e);
    // Recycles the bag's unworn pieces up to a star count; `auto` takes the saved limit.
    void ClearEquipment(bool autoMode);
    void ClearGems(bool autoMode);
    void SetAutoClearEquipment(int32_t state);
    void SetAutoClearGems(int32_t state);
    static int32_t GetDropLV(const std::string& caption, int32_t c);
    void OneGem();
    void SuitTransfer();

    // --- Event page -----------------------------------------------------------------
    void EventALL();
    void MagicBox();
    void Transfer();
    void RecoverySkillBook();
    void MagicStoneMan();
    void SuperBook();
    void StoneMan();
    void GemsMan();
    void CloseTransfer();
    void RegisterStoneShop(bool magicShop, int64_t shift);
    void RegisterGemsMan(int64_t shift);
    void AddDic(int32_t lv, int64_t shift);
    void Gem(int32_t lv, int32_t index);
    void NewMethod7(int64_t shift, const std::string& nick);

    // Appearance pieces, the treasure, the quick upgrades and the card sweeps.
    void HeadWeap_1(bool sure);
    void FunctionCoat_1(bool sure);
    void Mounts_1(bool sure);
    void HeadWeap_2(bool reduce);
    void FuctionCoat_2(bool reduce);
    void Mounts_2(bool reduce);
    void MagicWeaponLV(bool reduce);
    void NewMethod3(int64_t need);
    void Quick(bool talk);
    void NewMethod12();
    void QuickOrgan();
    void NewMethod11();
    void QuickBOSS();
    void QuickCopy();
    void QuickSpe();
    void QBOSS(bool talk);
    void QCopy(bool talk);
    void QSpe(bool talk);
    void VBos();
    void Vcopy();
    void VSpe();

    // One of the three appearance pieces (hidden weapon, fashion, mount).
    struct Appearance;

    // The Make page's stepped task runs; a test waits for it.
    bool Making() const { return making_; }

private:
    bool why = false;
    int32_t limitlv = 1999999990;
    bool making_ = false;
    // The shared shop panel's shop and batch.
    bool magicShop_ = true;
    int64_t shopShift_ = 1;
    int64_t gemShift_ = 1;

    void Unlock(const Appearance& a, bool sure);
    void LevelUp(const Appearance& a, bool reduce);
    void BuyOffer(bool magicShop, int64_t shift, const std::string& nick, int64_t price);
    void PayOffer(bool magicShop, int64_t shift, const std::string& nick, int64_t price);
    void GodExchange(int32_t slot, const core::Equipment& offer, int32_t k);
    void Reforge(int32_t slot, int32_t count);
    void Decompose(int32_t slot);
    void Sweep(int32_t which, bool talk);
    void SweepBatch(int32_t which);
};

}  // namespace items
