#include "domain/artifact_page.hpp"

#include <algorithm>
#include <limits>

#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "domain/artifacts.hpp"
#include "domain/page_kit.hpp"
#include "engine/node.hpp"
#include "engine/widgets.hpp"
#include "ui/panel_kit.hpp"

namespace domain {

namespace {

services::GameServices& S() { return services::Services(); }

constexpr int32_t kShardSource = 12;

engine::Button* ButtonAt(const std::string& path) { return ui::kit::ButtonOf(ui::kit::At(path)); }

}  // namespace

std::string ArtifactPage::Entry(int i) {
    return std::string(kRoot) + "/GemItem0 (" + std::to_string(i) + ")";
}

bool ArtifactPage::Open() {
    if (S().hub().hof().empty()) {
        S().hub().ShowTip("服务器异常\n重启游戏再进行此操作");
        return false;
    }
    if (!bound_) {
        bound_ = true;
        engine::NodeHandle self(node());
        auto call = [self](void (ArtifactPage::*step)()) {
            return [self, step] {
                engine::Node* n = self.get();
                if (ArtifactPage* page = n ? n->GetComponent<ArtifactPage>() : nullptr)
                    (page->*step)();
            };
        };
        ui::kit::Bind(std::string(kRoot) + "/Strong", call(&ArtifactPage::Strong), true);
        ui::kit::Bind(std::string(kRoot) + "/StrongOneKey", call(&ArtifactPage::StrongOneKey),
                      true);
    }
    core::Player* role = kit::Role();
    if (!role) return false;
    const bool tenth = artifacts::Active(role->YY, 9);
    for (int i = 0; i < artifacts::kCount; ++i) {
        const std::string button = Entry(i) + "/Button";
        const bool active = artifacts::Active(role->YY, i);
        if (active) ui::kit::SetText(button, tenth ? artifacts::StrongLabel(role->sY) : "已激活");
        if (engine::Button* b = ButtonAt(button)) b->interactable = !active;
        engine::NodeHandle self(node());
        ui::kit::Bind(
            button,
            [self, i] {
                engine::Node* n = self.get();
                if (ArtifactPage* page = n ? n->GetComponent<ArtifactPage>() : nullptr)
                    page->Activate(i);
            },
            true);
    }
    ui::kit::Changed();
    return true;
}

void ArtifactPage::Activate(int i) {
    core::Player* role = kit::Role();
    if (!role) return;
    const artifacts::Activation a = artifacts::Activate(*role, i, kit::Held(artifacts::kShard));
    if (!a.go) {
        if (!a.refusal.empty()) kit::Say(a.refusal, a.toast);
        return;
    }
    GetArt(i, a.take, a.free);
}

void ArtifactPage::GetArt(int ai, int32_t ta, bool vip) {
    core::Player* role = kit::Role();
    if (!role || ai < 0 || ai >= artifacts::kCount) return;
    if (ta >= artifacts::kLeastShards) {
        // The artifact is only activated once its shards have left the bag.
        if (!kit::Take(artifacts::kShard, ta, kShardSource)) return;
        kit::Say("失去物品" + kit::Colored(artifacts::kShard) + "*" + std::to_string(ta), true);
    } else if (!vip) {
        return;
    }
    const std::string button = Entry(ai) + "/Button";
    if (engine::Button* b = ButtonAt(button)) b->interactable = false;
    ui::kit::SetText(button, "已激活");
    if (!artifacts::Active(role->YY, ai)) role->YY += artifacts::Code(ai);
    S().saves().SaveGame(true);
    kit::Say("恭喜你！神器已经成功激活\n" + ui::kit::TextOf(Entry(ai) + "/Text (1)"), true);
    ui::kit::Changed();
}

void ArtifactPage::Strong() {
    core::Player* role = kit::Role();
    if (!role) return;
    const float held = kit::Held(artifacts::kShard);
    const bool stack = S().bag().GetBagItem(artifacts::kShard) != nullptr;
    const artifacts::Step step =
        artifacts::Strong(*role, stack, held, kit::Colored(artifacts::kShard));
    if (step.tooFew) {
        kit::Say(step.text, false);
        return;
    }
    if (step.raise) {
        if (kit::Take(artifacts::kShard, step.cost, kShardSource)) {
            role->sY += 1;
            Relabel();
            kit::Say(step.text, step.toast);
        }
    } else if (!step.text.empty()) {
        kit::Say(step.text, step.toast);
    }
    S().saves().SaveGame(true);
    ui::kit::Changed();
}

void ArtifactPage::StrongOneKey() {
    core::Player* role = kit::Role();
    if (!role) return;
    const bool stack = S().bag().GetBagItem(artifacts::kShard) != nullptr;
    const artifacts::Batch batch = artifacts::OneKey(*role, stack, kit::Held(artifacts::kShard),
                                                     kit::Colored(artifacts::kShard));
    if (batch.limit) kit::Say("强化等级已经上限", false);
    if (batch.steps <= 0) {
        if (!batch.text.empty()) kit::Say(batch.text, batch.toast);
        ui::kit::Changed();
        return;
    }
    const int64_t spent = std::min<int64_t>(batch.spent, std::numeric_limits<int32_t>::max());
    if (!kit::Take(artifacts::kShard, static_cast<int32_t>(spent), kShardSource)) return;
    role->sY += batch.steps;
    Relabel();
    kit::Say(batch.text, true);
    S().saves().SaveGame(true);
    ui::kit::Changed();
}

void ArtifactPage::Relabel() {
    core::Player* role = kit::Role();
    if (!role) return;
    for (int i = 0; i < artifacts::kCount; ++i)
        ui::kit::SetText(Entry(i) + "/Button", artifacts::StrongLabel(role->sY));
}

}  // namespace domain
