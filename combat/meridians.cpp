/*
 * Turns herbs into meridian progress and draws the result on the panel. The role's Progress counts
 * herbs spent in the current tier and mo.jinmai counts finished tiers; GetStage derives stage,
 * node, price and gain from Progress, so none of these is stored. A click goes through Press,
 * which changes and saves the role, and then Refresh redraws text and nodes from the role's new
 * state. Init must have filled imagelist before nodes can be coloured.
 */
#include "combat/meridians.hpp"

#include <array>

#include "combat/batch_hold.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/widgets.hpp"
#include "data/services/game_services.hpp"
#include "ui/screen_hub.hpp"
#include "ui/number_format.hpp"
#include "ui/ui_manager.hpp"

namespace combat {

namespace {

// Both bounds are inclusive. A row must span its nodes times needCount, and the next row starts
// right after it: stage 3 has 4 nodes of 5 herbs, 20 in all, hence 13 to 32. The last row has to
// end at kTierHerbs - 1, because GetStage treats kTierHerbs itself as the finished tier.
struct StageRow {
    int32_t first;  // first Progress value of the stage
    int32_t last;
    int32_t needCount;
    float effect;
};

// Stage j+1 of a tier: nodes j+2, each of needCount herbs.
constexpr std::array<StageRow, 8> kStages{{
    {0, 3, 2, 0.003f},
    {4, 12, 3, 0.005f},
    {13, 32, 5, 0.007f},
    {33, 67, 7, 0.011f},
    {68, 133, 11, 0.013f},
    {134, 259, 18, 0.017f},
    {260, 515, 32, 0.019f},
    {516, 1028, 57, 0.023f},
}};

// Indexed by tier, so its length has to match kTiers.
constexpr std::array<const char*, 10> kHerbs{"阴阳玄龙丹", "落葵", "佩兰", "风藤", "蝉衣",
                                             "莲心",       "淡竹", "风茄", "茱萸", "龙葵"};

// Refresh spells out the same text itself; a change here needs the same change there.
constexpr const char* kBadProgress = "意外的错误\n请联系游戏管理员";

// The herb's name in its quality colour: from the bag's stack, else the catalogue,
// else plain.
std::string ColouredHerb(std::string_view herb) {
    {
        if (const core::Item* stack = services::Services().bag().GetBagItem(herb))
            return ui::ScreenHub::GetQualityColor(*stack);
    }
    {
        if (auto item = services::Services().catalogue().GetItem(herb, 0))
            return ui::ScreenHub::GetQualityColor(*item);
    }
    return std::string(herb);
}

}  // namespace

Stage GetStage(int32_t progress) {
    for (std::size_t j = 0; j < kStages.size(); ++j) {
        const StageRow& r = kStages[j];
        if (progress >= r.first && progress <= r.last) {
            // Integer division counts fully paid nodes: progress 20 lies in stage 3, and (20 - 13)
            // / 5 gives one open node.
            return {static_cast<int32_t>(j) + 1, (progress - r.first) / r.needCount, r.needCount,
                    r.effect, true};
        }
    }
    if (progress == kTierHerbs) return {9, 9, 57, 0.0f, true};
    return {0, 0, 1, 0.0f, false};
}

std::string_view HerbOf(int32_t tier) {
    // Finishing tier 9 leaves jinmai at 10, and TipText still asks for a herb then, so the index
    // must be caught here.
    if (tier < 0 || tier >= kTiers) return kHerbs[0];
    return kHerbs[static_cast<std::size_t>(tier)];
}

MeridianOutcome Press(core::Player& role, int32_t& max) {
    const int32_t tier = role.mo.jinmai;
    if (tier < 0 || tier >= kTiers) {
        max = 8;
        return MeridianOutcome::PastLastTier;
    }
    const Stage st = GetStage(role.Progress());
    if (!st.valid) {
        // A damaged progress would swallow a herb a press and never finish the tier.
        CultivationTip(kBadProgress);
        return MeridianOutcome::BadProgress;
    }
    // The running stage total through this tier, eight per tier: tier 2 shows 24.
    max = tier * 8 + 8;
    const std::string_view herb = HerbOf(tier);
    // Holds only for the 9/9 pair that GetStage returns at 1029, since stage 8 reaches at most 8
    // open nodes. Buying the last node therefore does not end the tier; one more press does, and
    // it costs no herbs.
    const bool complete = !(st.index < 8 || st.cindex < 9);
    if (complete) {
        CultivationTip("突破成功，当前筋脉已经达到第" + std::to_string(tier + 1) + "阶段");
        max = 0;
        // Progress and tier change together before the save, so the stored role does not pair the
        // new tier with the old tier's full progress.
        role.Progress(0);
        role.mo.jinmai += 1;
        services::Services().saves().SaveGame(false);
        services::Services().panels().Open("Role", {{}, "Meridians"});
        return MeridianOutcome::TierDone;
    }

    core::Item* stack = services::Services().bag().GetBagItem(herb);
    if (!stack || BagCount(stack) < st.needCount) {
        const std::string coloured = ColouredHerb(herb);
        CultivationTip("突破材料不足\n需要" + coloured + "*" + std::to_string(st.needCount) + "\n" +
                       coloured + "只能在战功商店兑换");
        return MeridianOutcome::NoHerbs;
    }
    // Copied before the spend, because the tip below still needs the item after its stack may have
    // left the bag.
    const core::Item herbs = *stack;
    // Paid before anything is raised, so a refusal leaves progress and bonus as they were.
    if (!services::Services().bag().AddItem(&herbs, false, st.needCount, 201)) {
        return MeridianOutcome::SpendRefused;
    }
    CultivationRollTip("突破成功,消耗" + ui::ScreenHub::GetQualityColor(herbs) + "*" +
                       std::to_string(st.needCount) + "，综合素质得到提升");
    role.Progress(role.Progress() + st.needCount);
    // Uses the stage read before the payment: going from 2 to 4 herbs adds stage 1's 0.003,
    // although 4 already belongs to stage 2.
    role.Originpoint(role.Originpoint() + st.effect);
    services::Services().saves().SaveGame(false);
    services::Services().screen().UpdateTopUI(false, true);
    return MeridianOutcome::Opened;
}

std::string TipText(const core::Player& role, int32_t max) {
    const Stage st = GetStage(role.Progress());
    const std::string p = ui::FormatFixedFloat(role.Originpoint() * 100.0f, 2) + "%";
    const std::string_view herb = HerbOf(role.mo.jinmai);
    const std::string coloured = ColouredHerb(herb);
    const core::Item* stack = services::Services().bag().GetBagItem(herb);
    // Counts finished stages, hence the minus one for the stage in progress: stage 3 of tier 1
    // gives 3 + 8 - 1 = 10. A complete tier 0 has index 9 and gives 8.
    return "已通经脉:" + std::to_string(st.index + role.mo.jinmai * 8 - 1) + "/" +
           std::to_string(max) + "\n力量本质:" + p + "\n体力本质:" + p + "\n身法本质:" + p +
           "\n耐力本质:" + p + "\n打通经脉100%成功\n需要" + coloured + ":" +
           std::to_string(st.needCount) + "\n拥有" + coloured + ":" +
           std::to_string(BagCount(stack));
}

// Starts from an empty list and drops old listeners, so a repeated run neither doubles the images
// nor makes one click count twice.
void Meridians::Init() {
    imagelist.clear();
    engine::Node* self = node();
    for (int32_t j = 1; j <= 8; ++j) {
        std::vector<engine::NodeHandle> images;
        for (int32_t i = 1; i <= j + 1; ++i) {
            const std::string path =
                "Node_" + std::to_string(j) + "/Image (" + std::to_string(i) + ")";
            // A missing image still takes its place as a null handle, so later images keep the
            // positions SetInterface compares with cindex.
            images.emplace_back(self ? self->Find(path) : nullptr);
        }
        imagelist.push_back(std::move(images));
    }
    if (engine::Node* click = self ? self->Find("Click") : nullptr) {
        if (auto* b = click->GetComponent<engine::Button>()) {
            b->onClick.RemoveAllListeners();
            b->onClick.AddListener([this] { Click(); });
        }
    }
}

void Meridians::OnEnabled() {
    if (core::LiveRole::Find()) Refresh();
}

void Meridians::Refresh() {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    const combat::Stage st = combat::GetStage(role->Progress());
    if (!st.valid) CultivationTip("意外的错误\n请联系游戏管理员");
    if (engine::Node* tip = node() ? node()->Find("Tip") : nullptr) {
        ui::UIManager::UseText(tip, combat::TipText(*role, max));
    }
    // Damaged progress arrives as index 0 and cindex 0, which draws the whole panel unlit.
    SetInterface(st.index, st.cindex);
}

// Lights whole stages below index and the first cindex images of stage index: with 3 and 1, stages
// 1 and 2 and one image of stage 3. Index 9 lights all eight stages.
void Meridians::SetInterface(int32_t index, int32_t cindex) {
    const engine::Color white{1, 1, 1, 1};
    for (int32_t j = 1; j <= 8 && static_cast<std::size_t>(j) <= imagelist.size(); ++j) {
        // The lit colour is taken from the stage's own text; without one it stays white and lit
        // nodes look like unlit ones.
        engine::Color opened = white;
        if (engine::Node* stage = node() ? node()->Find("Node_" + std::to_string(j)) : nullptr) {
            if (auto* text = stage->GetComponentInChildren<engine::Text>(true))
                opened = text->color;
        }
        const auto& images = imagelist[static_cast<std::size_t>(j - 1)];
        for (std::size_t i = 1; i <= images.size(); ++i) {
            engine::Node* n = images[i - 1].get();
            auto* image = n ? n->GetComponent<engine::Image>() : nullptr;
            if (!image) continue;
            const bool lit = j < index || (j == index && static_cast<int32_t>(i) <= cindex);
            image->color = lit ? opened : white;
        }
    }
}

// Makes the same change to the role as the completed branch of Press, but without looking at
// progress, so the decision that the tier is done rests with the caller.
void Meridians::UpdateJinmai() {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    max = 0;
    role->Progress(0);
    role->mo.jinmai += 1;
    services::Services().saves().SaveGame(false);
    Refresh();
    services::Services().panels().Open("Role", {{}, "Meridians"});
}

void Meridians::Click() {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    Refresh();
    // Press writes the panel's max by reference, so the Refresh after a success shows the new
    // total along with the new nodes.
    const combat::MeridianOutcome outcome = combat::Press(*role, max);
    if (outcome == combat::MeridianOutcome::Opened || outcome == combat::MeridianOutcome::TierDone)
        Refresh();
}

void RegisterMeridians() {
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Instance();
    // The check makes repeated calls register the type just once.
    if (!registry.Has(Meridians::kTypeName)) registry.Register<Meridians>();
}

}  // namespace combat
