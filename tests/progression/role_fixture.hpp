// A live role over the packaged tables, with every neighbour of the progression rules
// replaced by a recorder: dialogs, rolling tips, refreshes and saves are written to
// `shown` / counted, the bag is a plain list of stacks, and the equipment builders, the
// sect choice and the partner mode write what they were asked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/config/load_config.hpp"
#include "data/progression/attribute_tables.hpp"
#include "data/progression/role_hooks.hpp"
#include "data/records/live_role.hpp"
#include "data/records/player.hpp"
#include "engine/services/log.hpp"
#include "engine/services/resources.hpp"

namespace progressiontest {

// The packaged tables, loaded once for the whole test program.
inline LoadConfig& Tables() {
    static engine::Resources resources(XIUXIAN_RESOURCE_DIR);
    static LoadConfig* config = [] {
        auto* c = new LoadConfig([](std::string_view path) { return resources.LoadText(path); });
        ConfigResult result = c->Init();
        if (!result) ADD_FAILURE() << "packaged tables: " << result.error;
        return c;
    }();
    return *config;
}

inline std::optional<std::string> PackagedText(std::string_view path) {
    static engine::Resources resources(XIUXIAN_RESOURCE_DIR);
    return resources.LoadText(path);
}

class RoleFixture : public ::testing::Test {
protected:
    std::shared_ptr<Player> role = std::make_shared<Player>();
    std::unique_ptr<LiveRole::Scope> scope;
    std::vector<Item> bag;           // the item bag
    std::vector<Equipment> pieces;   // the bag's unworn pieces
    std::vector<std::string> shown;  // "tip:..", "roll:..", "all:..", "tip2:..", "chat:.."
    std::vector<std::string> calls;  // equipment builders, sect choice, partner calls
    int topRefreshes = 0;
    int calculations = 0;
    std::vector<bool> saves;  // cloud flag of each save
    bool bagRefuses = false;  // the bag refuses every grant and cost

    void SetUp() override {
        ResetRoleHooks();
        LoadConfig::instance = &Tables();
        progression::SetSectTableSource([] { return PackagedText("Config/PlayerArt"); });
        scope = std::make_unique<LiveRole::Scope>(role);

        RoleHooks::ShowTip = [this](const std::string& t) -> engine::Node* {
            shown.push_back("tip:" + t);
            return nullptr;
        };
        RoleHooks::ShowRollTip = [this](const std::string& t) { shown.push_back("roll:" + t); };
        RoleHooks::ShowTipALL = [this](const std::string& t, int) -> engine::Node* {
            shown.push_back("all:" + t);
            return nullptr;
        };
        RoleHooks::GetQualityColor = [](const Item& item) { return "<" + item.nickName + ">"; };
        RoleHooks::hof = [] { return std::string(); };
        RoleHooks::productIsTest = [] { return false; };
        RoleHooks::UpdateTopUI = [this](bool, bool calculation) {
            ++topRefreshes;
            if (calculation) {
                ++calculations;
                role->CalculateBaseAttribute();
            }
        };
        RoleHooks::UpdatePlayerInformation = [](bool) {};
        RoleHooks::SaveGame = [this](bool cloud) { saves.push_back(cloud); };
        RoleHooks::ConvertNum2 = [](double n) {
            return "[" + std::to_string(static_cast<int64_t>(n)) + "]";
        };
        RoleHooks::GetBagItem = [this](std::string_view name) -> const Item* {
            for (const Item& stack : bag) {
                if (stack.nickName == name) return &stack;
            }
            return nullptr;
        };
        RoleHooks::BagCountById = [this](std::string_view id) -> float {
            for (const Item& stack : bag) {
                if (stack.id == id) return stack.count;
            }
            return 0;
        };
        RoleHooks::AddItem = [this](const Item* item, bool add, int32_t count, int32_t type) {
            calls.push_back(std::string(add ? "add " : "take ") +
                            (item ? item->nickName : "(none)") + " " + std::to_string(count) +
                            " #" + std::to_string(type));
            if (!item || bagRefuses) return false;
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
            if (!add || count < 1) return false;
            Item stack = *item;
            stack.count = static_cast<float>(count);
            bag.push_back(stack);
            return true;
        };
        RoleHooks::equipmentList = [this]() { return &pieces; };
        RoleHooks::UseEquipment = [this](Equipment& piece, bool, bool) {
            calls.push_back("wear " + piece.nickName);
        };
        RoleHooks::Customized = [this](int32_t madeType, int32_t lv, int32_t made, int32_t suit) {
            calls.push_back("customized " + std::to_string(madeType) + " " + std::to_string(lv) +
                            " " + std::to_string(made) + " " + std::to_string(suit));
            Equipment piece;
            piece.id = "starter" + std::to_string(madeType);
            piece.nickName = "村里的装备" + std::to_string(madeType);
            pieces.push_back(piece);
        };
        RoleHooks::BaseEquipmentInit = [this](Player&, bool clear) {
            calls.push_back(std::string("treasure ") + (clear ? "clear" : "keep"));
        };
        RoleHooks::BaseHiddenWeapon = [this](Player&, int32_t lv) {
            calls.push_back("hidden " + std::to_string(lv));
        };
        RoleHooks::BaseArmor = [this](Player&, int32_t lv) {
            calls.push_back("armor " + std::to_string(lv));
        };
        RoleHooks::BaseMounts = [this](Player&, int32_t lv) {
            calls.push_back("mounts " + std::to_string(lv));
        };
        RoleHooks::ChangeArt = [this](int32_t mode) {
            calls.push_back("sect choice " + std::to_string(mode));
        };
        RoleHooks::ShowTip2 = [this](const std::string& t, bool clickExit) -> engine::Node* {
            shown.push_back(std::string(clickExit ? "tip2:" : "tip2 confirm:") + t);
            return nullptr;
        };
        RoleHooks::AddChat = [this](const std::string& t, bool) { shown.push_back("chat:" + t); };
        RoleHooks::AddItem2 = [this](const Item2& item, int64_t count) {
            calls.push_back("partner add " + item.id + " " + std::to_string(count));
        };
        RoleHooks::SaveGame2 = [this](bool cloud) {
            calls.push_back(std::string("partner save ") + (cloud ? "cloud" : "local"));
        };
        RoleHooks::UpdateTopUI2 = [this] { calls.push_back("partner top"); };
        RoleHooks::UpdateALLUI2 = [this] { calls.push_back("partner all"); };
        RoleHooks::CreatArtifact = [this](Equipment2& piece) {
            piece.area = "法宝";
            calls.push_back("partner artifact");
        };
        RoleHooks::ShowPartnerNode = [this](std::string_view path) {
            calls.push_back("partner show " + std::string(path));
        };
    }

    void TearDown() override {
        scope.reset();
        ResetRoleHooks();
    }

    // A catalogue stack of the packaged item table, by name.
    static Item Catalogue(const std::string& name) {
        for (const auto& [id, item] : Tables().library) {
            if (item.nickName == name) return item;
        }
        ADD_FAILURE() << "no catalogue item " << name;
        return Item();
    }

    void GiveBag(const std::string& name, float count) {
        Item stack = Catalogue(name);
        stack.count = count;
        bag.push_back(stack);
    }

    float BagCount(const std::string& name) const {
        for (const Item& stack : bag) {
            if (stack.nickName == name) return stack.count;
        }
        return 0;
    }

    // Texts shown with this prefix ("roll:"), in order.
    std::vector<std::string> Shown(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& s : shown) {
            if (s.rfind(prefix, 0) == 0) out.push_back(s.substr(prefix.size()));
        }
        return out;
    }
};

}  // namespace progressiontest
