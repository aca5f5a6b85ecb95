// The guild panel "Role/Gang" (`GangJoin`): its ten tabs, the overview and the join, the
// posts of the last boss kill and their bonus, the member list with a member's profile,
// and the masters' settings with the guild update task. The shared document itself is
// the cloud service's copy (`LoginRole.gang`), which every load and upload of the guild
// sync replaces; this component reads it at every use and never keeps a pointer to it.
//
// Writes to the document follow one rule: what the player pays (a seal) and every
// success text come only after the server took the upload.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/component.hpp"
#include "engine/task.hpp"
#include "guild/gang_rules.hpp"

namespace cloud {
class LoginRole;
}
namespace core {
struct Player;
}
namespace core {
struct Item;
}

namespace guild {

class GangJoin : public engine::Component {
public:
    static constexpr const char* kTypeName = "GangJoin";
    std::string_view TypeName() const override { return kTypeName; }

    static constexpr const char* kRoot = "Role/Gang";
    // The tabs, in the order the tab switch visits them; the first is the fallback.
    static constexpr const char* kTabs[10] = {"Sign",     "Content", "Member",  "GangRank", "Build",
                                              "Practice", "Set",     "Endless", "Boss",     "Shop"};
    static constexpr const char* kMemberContent = "Member/Viewport/Content";
    static constexpr const char* kRowTemplate = "_ItemPrefab/GangGroupItem";
    static constexpr float kRowHeight = 72;
    static constexpr const char* kSeal = "传帮玉玺";

    // --- Fields (none saved) ---------------------------------------------------------
    std::string pid;  // the role id when first shown
    Posts posts;      // `hf`, `zl`, `tz`, `jy`, `nm`
    bool jg = false;  // the document lists the role's server role id
    bool op = true;   // the guild shop may open (cleared by a donation)
    int32_t atd = 1;  // minutes after midnight that refuse donations and purchases
    int32_t cCyc = 0;
    std::string clound;  // the last guild cloud action's message

    // The document as last loaded (null while absent) and the cloud service holding it.
    core::Gang* gang() const;
    static cloud::LoginRole* Cloud();

    // Algorithm A, once: the random minute, the role id, the tab buttons.
    void FirstShow();
    void SelectNode(std::string name);

    // --- Membership -------------------------------------------------------------------
    void IsJoin();
    bool IsMaster() const;
    bool IsElite() const;
    const core::GangGroup* NewMethod3() const;
    void NewMethod4();
    void NumPepole();
    void GetPost();
    void UpdatePanel();
    engine::Task AddGangGroup();
    float GetATT(float all) const;
    std::string getATTSTR() const;

    // --- Member list and profile ----------------------------------------------------------
    void Member();
    engine::Task MemberInfo(std::string objectid);

    // --- Settings ----------------------------------------------------------------------------
    void Set();
    void Notice(const std::string& s);
    void ChangeLimitLV(const std::string& s);
    void UpdateGang(int32_t state, std::string content);
    engine::Task NewMethod7(int32_t state, std::string content);

    // --- The other tab buttons ---------------------------------------------------------------
    void Builds();
    void AddGroup();
    void Help();

    // --- The boss tab, the reward, the opening (gang_join_boss.cpp) -----------------------
    static constexpr const char* kBossSkill = "BOSSSkill";
    static constexpr const char* kPayerSkill = "PayerSkill";
    void BossTab();
    std::string NewMethod1(bool show);
    engine::Task GetFightInfo();
    engine::Task QueryMy(bool tip);
    engine::Task GetReward();
    void ChangBossLV(const std::string& s);
    engine::Task OpenBoss(int32_t lv);

    // --- The shop (gang_join_boss.cpp) -------------------------------------------------------
    void GangShop(int32_t buyCount);
    void UpdateScore();
    void ResetShopBuy();
    // The purchase dialog of entry `index` with this shop build's buy count.
    void ShopDialog(int32_t index, int32_t buyCount);

protected:
    void OnCreated() override;

private:
    // The seal in the bag, or null.
    static const core::Item* SealStack();
    std::string SealName() const;
    // Confirms with the dialog's "Return": its listeners replaced by `action`.
    void Confirm(engine::Node* dialog, std::function<void(GangJoin&)> action);

    bool shown_ = false;
};

// The guild panel of the game screen, added to "Role/Gang" the first time it is needed;
// null without the screen.
GangJoin* PanelOfScreen();

}  // namespace guild
