// A live role over the packaged tables with the cultivation rules' neighbours replaced
// by recorders: dialogs and toasts go to `shown` ("tip:", "white:", "roll:", "error:"),
// saves and top-bar refreshes are counted, the bag is a plain list of stacks that can
// be told to refuse, and the pages' nodes are looked up in a small tree of the test's
// own when one is given.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combat/cultivation_seams.hpp"
#include "data/config/load_config.hpp"
#include "data/progression/role_hooks.hpp"
#include "data/records/live_role.hpp"
#include "data/records/player.hpp"
#include "engine/node.hpp"
#include "engine/services/resources.hpp"

namespace cultivationtest {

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

class CultivationFixture : public ::testing::Test {
protected:
    std::shared_ptr<Player> role = std::make_shared<Player>();
    std::unique_ptr<LiveRole::Scope> scope;
    std::vector<Item> bag;
    std::vector<std::string> shown;
    std::vector<std::string> spends;  // "take name count #source" / "add ..."
    std::vector<bool> saves;          // cloud flag of each save that went through
    int topRefreshes = 0;
    // The bag refuses its n-th grant or cost (counted from 1); 0 never.
    int refuseCall = 0;
    int bagCalls = 0;
    // The pages' nodes; null: no screen.
    engine::Node* screen = nullptr;

    void SetUp() override {
        ResetRoleHooks();
        ResetCultivationSeams();
        LoadConfig::instance = &Tables();
        scope = std::make_unique<LiveRole::Scope>(role);
        // Manuals as a loaded role has them: names, ids and caps from the skill table.
        ASSERT_TRUE(Tables().LoadSkill(1)) << "skill table";
        // At the first level cap with room for experience: spending experience moves no
        // level and the experience cap clamps nothing a test holds.
        role->level = 59;
        role->MAXEXP = 1 << 30;

        CultivationSeams::ShowTip = [this](const std::string& t, int color) -> engine::Node* {
            if (CultivationSeams::noshowtip() || t.empty()) return nullptr;
            shown.push_back((color == 1 ? "white:" : "tip:") + t);
            return nullptr;
        };
        CultivationSeams::ShowRollTip = [this](const std::string& t) {
            if (CultivationSeams::noshowtip() || t.empty()) return;
            shown.push_back("roll:" + t);
        };
        CultivationSeams::QuestionLog = [this](int code, const std::string& t) {
            shown.push_back("error:" + std::to_string(code) + ":" + t);
        };
        CultivationSeams::SaveGame = [this](bool cloud) {
            if (CultivationSeams::save()) saves.push_back(cloud);
        };
        CultivationSeams::UpdateTopUI = [this](bool, bool) { ++topRefreshes; };
        CultivationSeams::FindNode = [this](std::string_view path) -> engine::Node* {
            return screen ? screen->Find(path) : nullptr;
        };
        CultivationSeams::GetBagItem = [this](std::string_view name) -> Item* {
            for (Item& stack : bag) {
                if (stack.nickName == name) return &stack;
            }
            return nullptr;
        };
        CultivationSeams::AddItem = [this](const Item& item, bool add, int32_t count,
                                           int32_t source) {
            spends.push_back(std::string(add ? "add " : "take ") + item.nickName + " " +
                             std::to_string(count) + " #" + std::to_string(source));
            ++bagCalls;
            if (bagCalls == refuseCall) return false;
            for (auto it = bag.begin(); it != bag.end(); ++it) {
                if (it->id != item.id) continue;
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
            Item stack = item;
            stack.count = static_cast<float>(count);
            bag.push_back(stack);
            return true;
        };
    }

    void TearDown() override {
        scope.reset();
        ResetCultivationSeams();
        ResetRoleHooks();
    }

    static Item Catalogue(const std::string& name) {
        for (const auto& [id, item] : Tables().library) {
            if (item.nickName == name) return item;
        }
        ADD_FAILURE() << "no catalogue item " << name;
        Item missing;
        missing.nickName = name;
        missing.id = "missing:" + name;
        return missing;
    }

    void Give(const std::string& name, float count) {
        for (Item& stack : bag) {
            if (stack.nickName == name) {
                stack.count += count;
                return;
            }
        }
        Item stack = Catalogue(name);
        stack.count = count;
        bag.push_back(stack);
    }

    float Held(const std::string& name) const {
        for (const Item& stack : bag) {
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

}  // namespace cultivationtest
