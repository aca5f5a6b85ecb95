// The guild's building page "Role/Gang/Build" (`GangDevelopment`): the seventeen
// buildings with their texts and next-level costs, a master's upgrade from the treasury,
// and a member's daily gold donation with its tiers.
//
// Both writes load the document, change it and upload it through the guild sync. The
// role pays only once the server took the upload: a donation's gold (with its
// contribution, its mark and its text) is taken in the upload's acceptance, and a
// refused or failed upload leaves the role as it was; an upgrade tells "升级成功" only then.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/component.hpp"
#include "engine/task.hpp"
#include "guild/gang_rules.hpp"

namespace guild {

class GangJoin;

class GangDevelopment : public engine::Component {
public:
    static constexpr const char* kTypeName = "GangDevelopment";
    std::string_view TypeName() const override { return kTypeName; }

    static constexpr const char* kPage = "Role/Gang/Build";
    static constexpr const char* kTopTier = "2000";

    GangJoin* gj = nullptr;
    std::string select = "LevelEvent";
    bool nogold = false;
    int32_t ll = 0;
    float all = 0;
    double upgradeGold = 0;
    int32_t CD = 20000;  // units of the top tier

    void FindGJ();
    void UseText();
    void UpgradeEvent();
    void DonateEvent();
    void DonateSure(int32_t state);
    // The tier buttons of the donation page.
    void TierAction(const DonationTier& tier);
    void TopTierAction();
    // The donation's side of the role, run once the server took the document.
    void ReDuceGOld();
    void ReturnEvent();
    engine::Task Upload(std::string content, bool upgrade);
    engine::Task GiftReduce();
    engine::Task UpgradeReduce();

private:
    void BindOnce();
    bool bound_ = false;
};

}  // namespace guild
