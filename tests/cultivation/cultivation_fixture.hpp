// A live role over the packaged tables in a services context of the fixture's own: the
// composed game's faces, with the cultivation rules' neighbours replaced by recorders:
// dialogs and toasts go to `shown` ("tip:", "white:", "roll:", "error:"), saves and
// top-bar refreshes are counted, the bag is a plain list of stacks that can be told to
// refuse, and the pages' nodes are looked up in a small tree of the test's own when one
// is given.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/composition.hpp"
#include "combat/batch_hold.hpp"
#include "data/config/load_config.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "data/services/not_built.hpp"
#include "engine/node.hpp"
#include "engine/services/resources.hpp"
#include "tests/support/packaged_tables.hpp"
#include "tests/support/scripted_hub.hpp"

namespace cultivationtest {

// The packaged tables, loaded once for the whole test program.
inline data::LoadConfig& Tables() { return testsupport::PackagedTables(); }

// The cloud flag of each save that went through the save switch.
class RecordingSaves : public services::NotBuiltSaveTrigger {
public:
    explicit RecordingSaves(std::vector<bool>& saves) : saves_(saves) {}
    void SaveGame(bool cloud) override {
        if (save()) saves_.push_back(cloud);
    }

private:
    std::vector<bool>& saves_;
};

// Top-bar refreshes counted, nodes from the test's own tree (`screen`, none without one);
// every other answer is the composed game screen's (`base`).
class RecordingScreen : public services::GameScreen {
public:
    RecordingScreen(int& refreshes, engine::Node*& screen,
                    std::shared_ptr<services::GameScreen> base)
        : refreshes_(refreshes), screen_(screen), base_(std::move(base)) {}
    void UpdateTopUI(bool, bool) override { ++refreshes_; }
    void UpdatePlayerInformation(bool details) override { base_->UpdatePlayerInformation(details); }
    std::string ConvertNum2(double number) override { return base_->ConvertNum2(number); }
    engine::Node* FindNode(std::string_view path) override {
        return screen_ ? screen_->Find(path) : nullptr;
    }
    engine::Node* ScreenNode() override { return base_->ScreenNode(); }
    std::string GetID() override { return base_->GetID(); }
    int32_t LimitCount(const core::Item& item) override { return base_->LimitCount(item); }
    // The click budget the fixture's context keeps, as it is while no manager runs.
    int32_t limitlvskill() override { return limitlvskill_; }
    void SetLimitlvskill(int32_t budget) override { limitlvskill_ = budget; }
    float GetSacraments() override { return base_->GetSacraments(); }
    float GetHolyAtt() override { return base_->GetHolyAtt(); }
    float GetFireInfinite() override { return base_->GetFireInfinite(); }
    float GetSzZhuling() override { return base_->GetSzZhuling(); }
    void SelectDownFuction(const std::string& tab) override { base_->SelectDownFuction(tab); }
    void ShowMuted(bool muted) override { base_->ShowMuted(muted); }
    void SetTime(int32_t timer) override { base_->SetTime(timer); }
    void InheritGX() override { base_->InheritGX(); }

private:
    int& refreshes_;
    engine::Node*& screen_;
    std::shared_ptr<services::GameScreen> base_;
    int32_t limitlvskill_ = 10;
};

class CultivationFixture;

// The fixture's plain list of stacks as the bag; every grant and cost is a line of
// `spends` ("take name count #source" / "add ..."), and the fixture's `refuseCall`-th
// is refused. The equipment builders are the composed bag's (`base`).
class ListBag : public services::Bag {
public:
    ListBag(CultivationFixture& fixture, std::shared_ptr<services::Bag> base)
        : fixture_(fixture), base_(std::move(base)) {}
    std::vector<core::Item>* itemList() override;
    std::vector<core::Equipment>* equipmentList() override { return base_->equipmentList(); }
    bool AddItem(const core::Item* item, bool add, int32_t count, int32_t source) override;
    // The fixture's list has no capacity.
    bool HasRoomFor(const std::vector<core::Item>&, const std::string&) override { return true; }
    // Item use and pieces are the composed bag's.
    void UseItem(core::Item& stack, int32_t count) override { base_->UseItem(stack, count); }
    bool AddEquipment(const core::Equipment& piece, bool add) override {
        return base_->AddEquipment(piece, add);
    }
    core::Item* GetBagItem(std::string_view name) override;
    float BagCountById(std::string_view id) override;
    void UseEquipment(core::Equipment& piece, bool use, bool refresh) override {
        base_->UseEquipment(piece, use, refresh);
    }
    void Customized(int32_t madeType, int32_t lv, int32_t made, int32_t suit) override {
        base_->Customized(madeType, lv, made, suit);
    }
    void BaseEquipmentInit(core::Player& role, bool clear) override {
        base_->BaseEquipmentInit(role, clear);
    }
    void BaseHiddenWeapon(core::Player& role, int32_t lv) override {
        base_->BaseHiddenWeapon(role, lv);
    }
    void BaseArmor(core::Player& role, int32_t lv) override { base_->BaseArmor(role, lv); }
    void BaseMounts(core::Player& role, int32_t lv) override { base_->BaseMounts(role, lv); }

private:
    CultivationFixture& fixture_;
    std::shared_ptr<services::Bag> base_;
};

class CultivationFixture : public ::testing::Test {
    friend class ListBag;

protected:
    std::unique_ptr<services::GameServices::Scope> context;
    std::shared_ptr<core::Player> role = std::make_shared<core::Player>();
    std::unique_ptr<core::LiveRole::Scope> scope;
    std::vector<core::Item> bag;
    std::vector<std::string> shown;
    bool silenced = false;            // the hub's silence switch `noshowtip`
    std::vector<std::string> spends;  // "take name count #source" / "add ..."
    std::vector<bool> saves;          // cloud flag of each save that went through
    int topRefreshes = 0;
    // The bag refuses its n-th grant or cost (counted from 1); 0 never.
    int refuseCall = 0;
    int bagCalls = 0;
    // The pages' nodes; null: no screen.
    engine::Node* screen = nullptr;

    void SetUp() override {
        context = std::make_unique<services::GameServices::Scope>();
        app::ComposeGame(Context());
        std::shared_ptr<services::Hub> composedHub =
            Context().Install(std::shared_ptr<services::Hub>());
        // Dialogs and toasts as lines of `shown`; none while the hub is silenced or the
        // text is empty. The silence switch is the fixture's own, as the face keeps one
        // while no hub runs; the hub's other answers (item colours, the hall of fame, ...)
        // are the composed hub's.
        auto recorder = std::make_shared<testsupport::ScriptedHub>(composedHub);
        recorder->noshowtipFn = [this] { return silenced; };
        recorder->SetNoshowtipFn = [this](bool on) { silenced = on; };
        recorder->ShowTipFn = [this](const std::string& t, int color) -> engine::Node* {
            if (silenced || t.empty()) return nullptr;
            shown.push_back((color == 1 ? "white:" : "tip:") + t);
            return nullptr;
        };
        recorder->ShowRollTipFn = [this](const std::string& t) {
            if (silenced || t.empty()) return;
            shown.push_back("roll:" + t);
        };
        recorder->ShowTipALLFn = [hub = recorder.get()](const std::string& t) {
            engine::Node* dialog = hub->ShowTip(t, 0);
            hub->ShowRollTip(t);
            return dialog;
        };
        recorder->QuestionLogFn = [this](int32_t code, const std::string& t) {
            shown.push_back("error:" + std::to_string(code) + ":" + t);
        };
        Context().Install(recorder);
        Context().Install(std::make_shared<RecordingSaves>(saves));
        std::shared_ptr<services::GameScreen> composedScreen =
            Context().Install(std::shared_ptr<services::GameScreen>());
        Context().Install(std::make_shared<RecordingScreen>(topRefreshes, screen, composedScreen));
        std::shared_ptr<services::Bag> composedBag =
            Context().Install(std::shared_ptr<services::Bag>());
        Context().Install(std::make_shared<ListBag>(*this, composedBag));
        Tables().MakeCurrent();
        scope = std::make_unique<core::LiveRole::Scope>(role);
        // Manuals as a loaded role has them: names, ids and caps from the skill table.
        ASSERT_TRUE(Tables().LoadSkill(1)) << "skill table";
        // At the first level cap with room for experience: spending experience moves no
        // level and the experience cap clamps nothing a test holds.
        role->level = 59;
        role->MAXEXP = 1 << 30;
    }

    void TearDown() override {
        scope.reset();
        context.reset();
    }

    services::GameServices& Context() { return **context; }

    static core::Item Catalogue(const std::string& name) {
        for (const auto& [id, item] : Tables().library) {
            if (item.nickName == name) return item;
        }
        ADD_FAILURE() << "no catalogue item " << name;
        core::Item missing;
        missing.nickName = name;
        missing.id = "missing:" + name;
        return missing;
    }

    void Give(const std::string& name, float count) {
        for (core::Item& stack : bag) {
            if (stack.nickName == name) {
                stack.count += count;
                return;
            }
        }
        core::Item stack = Catalogue(name);
        stack.count = count;
        bag.push_back(stack);
    }

    float Held(const std::string& name) const {
        for (const core::Item& stack : bag) {
            if (stack.nickName == name) return stack.count;
        }
        return 0;
    }

    std::vector<std::string> Shown(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& s : shown) {
            if (s.rfind(prefix, 0) == 0) out.push_back(s.substr(prefix.size()));
        }
        return out;
    }
};

inline std::vector<core::Item>* ListBag::itemList() { return &fixture_.bag; }

inline core::Item* ListBag::GetBagItem(std::string_view name) {
    for (core::Item& stack : fixture_.bag) {
        if (stack.nickName == name) return &stack;
    }
    return nullptr;
}

inline float ListBag::BagCountById(std::string_view id) {
    for (const core::Item& stack : fixture_.bag) {
        if (stack.id == id) return stack.count;
    }
    return 0;
}

inline bool ListBag::AddItem(const core::Item* item, bool add, int32_t count, int32_t source) {
    if (item == nullptr) {
        // The bag's own refusal of no item at all.
        services::Services().hub().QuestionLog(27, "不存在的物品");
        return false;
    }
    std::vector<core::Item>& bag = fixture_.bag;
    fixture_.spends.push_back(std::string(add ? "add " : "take ") + item->nickName + " " +
                              std::to_string(count) + " #" + std::to_string(source));
    ++fixture_.bagCalls;
    if (fixture_.bagCalls == fixture_.refuseCall) return false;
    for (auto it = bag.begin(); it != bag.end(); ++it) {
        if (it->id != item->id) continue;
        if (add) {
            it->count += static_cast<float>(count);
        } else {
            if (it->count < static_cast<float>(count)) return false;
            it->count -= static_cast<float>(count);
            if (it->count < 1) bag.erase(it);
        }
        return true;
    }
    if (!add) return false;
    core::Item stack = *item;
    stack.count = static_cast<float>(count);
    bag.push_back(stack);
    return true;
}

}  // namespace cultivationtest
