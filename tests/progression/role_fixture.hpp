// A live role over the packaged tables in its own services context: the game's faces
// are composed as in the app, and every neighbour of the progression rules is replaced
// by a recorder over them: dialogs, rolling tips, refreshes and saves are written to
// `shown` / counted, the bag is a plain list of stacks, and the equipment builders, the
// sect choice and the partner mode write what they were asked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/composition.hpp"
#include "data/config/load_config.hpp"
#include "data/progression/attribute_tables.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/records/player_copy.hpp"
#include "data/services/game_services.hpp"
#include "data/services/not_built.hpp"
#include "engine/services/log.hpp"
#include "engine/services/resources.hpp"
#include "tests/support/packaged_tables.hpp"
#include "tests/support/scripted_hub.hpp"

namespace progressiontest {

// The packaged tables, loaded once for the whole test program.
inline data::LoadConfig& Tables() { return testsupport::PackagedTables(); }

inline std::optional<std::string> PackagedText(std::string_view path) {
    static engine::Resources resources(XIUXIAN_RESOURCE_DIR);
    return resources.LoadText(path);
}

class RoleFixture : public ::testing::Test {
protected:
    class RecordingSaves : public services::SaveTrigger {
    public:
        explicit RecordingSaves(RoleFixture& f) : f_(f) {}
        void SaveGame(bool cloud) override { f_.saves.push_back(cloud); }
        bool save() override { return real->save(); }
        void SetSave(bool on) override { real->SetSave(on); }

        std::shared_ptr<services::SaveTrigger> real;  // the face under this one

    protected:
        RoleFixture& f_;
    };

    // The top bar counts its refreshes and recomputes the role as the manager would;
    // the multipliers and lookups are the real screen's, read from the live role.
    class RecordingScreen : public services::GameScreen {
    public:
        explicit RecordingScreen(RoleFixture& f) : f_(f) {}
        void UpdateTopUI(bool, bool calculation) override {
            ++f_.topRefreshes;
            if (calculation) {
                ++f_.calculations;
                f_.role->CalculateBaseAttribute();
            }
        }
        void UpdatePlayerInformation(bool) override {}
        std::string ConvertNum2(double n) override {
            return "[" + std::to_string(static_cast<int64_t>(n)) + "]";
        }
        engine::Node* FindNode(std::string_view path) override { return real->FindNode(path); }
        engine::Node* ScreenNode() override { return real->ScreenNode(); }
        std::string GetID() override { return real->GetID(); }
        int32_t LimitCount(const core::Item& item) override { return real->LimitCount(item); }
        int32_t limitlvskill() override { return real->limitlvskill(); }
        void SetLimitlvskill(int32_t budget) override { real->SetLimitlvskill(budget); }
        float GetSacraments() override { return real->GetSacraments(); }
        float GetHolyAtt() override { return real->GetHolyAtt(); }
        float GetFireInfinite() override { return real->GetFireInfinite(); }
        float GetSzZhuling() override { return real->GetSzZhuling(); }
        void SelectDownFuction(const std::string& tab) override { real->SelectDownFuction(tab); }
        void ShowMuted(bool muted) override { real->ShowMuted(muted); }
        void SetTime(int32_t timer) override { real->SetTime(timer); }
        void InheritGX() override { real->InheritGX(); }

        std::shared_ptr<services::GameScreen> real;  // the face under this one

    protected:
        RoleFixture& f_;
    };

    // The bag is the fixture's plain list of stacks; the equipment builders write what
    // they were asked.
    class RecordingBag : public services::Bag {
    public:
        explicit RecordingBag(RoleFixture& f) : f_(f) {}
        std::vector<core::Item>* itemList() override { return &f_.bag; }
        std::vector<core::Equipment>* equipmentList() override { return &f_.pieces; }
        bool AddItem(const core::Item* item, bool add, int32_t count, int32_t type) override {
            f_.calls.push_back(std::string(add ? "add " : "take ") +
                               (item ? item->nickName : "(none)") + " " + std::to_string(count) +
                               " #" + std::to_string(type));
            if (!item || f_.bagRefuses) return false;
            for (auto it = f_.bag.begin(); it != f_.bag.end(); ++it) {
                if (it->id != item->id) continue;
                if (add) {
                    it->count += static_cast<float>(count);
                } else {
                    if (it->count < static_cast<float>(count)) return false;
                    it->count -= static_cast<float>(count);
                    if (it->count < 1) f_.bag.erase(it);
                }
                return true;
            }
            if (!add || count < 1) return false;
            core::Item stack = *item;
            stack.count = static_cast<float>(count);
            f_.bag.push_back(stack);
            return true;
        }
        // The plain list has no capacity: only a refusing bag refuses.
        bool HasRoomFor(const std::vector<core::Item>&, const std::string&) override {
            return !f_.bagRefuses;
        }
        core::Item* GetBagItem(std::string_view name) override {
            for (core::Item& stack : f_.bag) {
                if (stack.nickName == name) return &stack;
            }
            return nullptr;
        }
        float BagCountById(std::string_view id) override {
            for (const core::Item& stack : f_.bag) {
                if (stack.id == id) return stack.count;
            }
            return 0;
        }
        void UseItem(core::Item& stack, int32_t count) override {
            f_.calls.push_back("use " + stack.nickName + " " + std::to_string(count));
        }
        bool AddEquipment(const core::Equipment& piece, bool add) override {
            f_.calls.push_back(std::string(add ? "put " : "remove ") + piece.nickName);
            if (add) {
                f_.pieces.push_back(piece);
                return true;
            }
            for (auto it = f_.pieces.begin(); it != f_.pieces.end(); ++it) {
                if (it->id != piece.id) continue;
                f_.pieces.erase(it);
                return true;
            }
            return false;
        }
        void UseEquipment(core::Equipment& piece, bool, bool) override {
            f_.calls.push_back("wear " + piece.nickName);
        }
        void Customized(int32_t madeType, int32_t lv, int32_t made, int32_t suit) override {
            f_.calls.push_back("customized " + std::to_string(madeType) + " " + std::to_string(lv) +
                               " " + std::to_string(made) + " " + std::to_string(suit));
            core::Equipment piece;
            piece.id = "starter" + std::to_string(madeType);
            piece.nickName = "村里的装备" + std::to_string(madeType);
            f_.pieces.push_back(piece);
        }
        void BaseEquipmentInit(core::Player&, bool clear) override {
            f_.calls.push_back(std::string("treasure ") + (clear ? "clear" : "keep"));
        }
        void BaseHiddenWeapon(core::Player&, int32_t lv) override {
            f_.calls.push_back("hidden " + std::to_string(lv));
        }
        void BaseArmor(core::Player&, int32_t lv) override {
            f_.calls.push_back("armor " + std::to_string(lv));
        }
        void BaseMounts(core::Player&, int32_t lv) override {
            f_.calls.push_back("mounts " + std::to_string(lv));
        }

    protected:
        RoleFixture& f_;
    };

    class RecordingIdentity : public services::Identity {
    public:
        explicit RecordingIdentity(RoleFixture& f) : f_(f) {}
        std::string GetName() override { return real->GetName(); }
        bool ChangeIcon(core::Player& r, const core::Item* item, bool changeIcon) override {
            return real->ChangeIcon(r, item, changeIcon);
        }
        void ResetSkill(core::Player& r) override { real->ResetSkill(r); }
        void ChangeArt(int32_t mode) override {
            f_.calls.push_back("sect choice " + std::to_string(mode));
        }
        void ChangeSex() override { real->ChangeSex(); }
        void ChangenickName() override { real->ChangenickName(); }

        std::shared_ptr<services::Identity> real;  // the face under this one

    protected:
        RoleFixture& f_;
    };

    // The partner interface: its dialogs and chat lines go to `shown`, its grants,
    // saves, refreshes and nodes to `calls`.
    class RecordingPartner : public services::NotBuiltPartner {
    public:
        explicit RecordingPartner(RoleFixture& f) : f_(f) {}
        core::PlayerCopy* livePartner() override { return battle; }
        void SaveGame(bool cloud) override {
            f_.calls.push_back(std::string("partner save ") + (cloud ? "cloud" : "local"));
        }
        engine::Node* ShowTip(const std::string& t, bool clickExit) override {
            f_.shown.push_back(std::string(clickExit ? "tip2:" : "tip2 confirm:") + t);
            return nullptr;
        }
        void AddChat(const std::string& t, bool) override { f_.shown.push_back("chat:" + t); }
        bool AddItem(const core::Item2& item, int64_t count) override {
            f_.calls.push_back("partner add " + item.id + " " + std::to_string(count));
            return true;
        }
        void UpdateTopUI() override { f_.calls.push_back("partner top"); }
        void UpdateALLUI() override { f_.calls.push_back("partner all"); }
        void CreatArtifact(core::Equipment2& piece) override {
            piece.area = "法宝";
            f_.calls.push_back("partner artifact");
        }
        void ShowNode(std::string_view path) override {
            f_.calls.push_back("partner show " + std::string(path));
        }

        core::PlayerCopy* battle = nullptr;  // the partner battle screen's record, while it exists

    protected:
        RoleFixture& f_;
    };

    std::shared_ptr<core::Player> role = std::make_shared<core::Player>();
    // The test's own context: the game's real faces, with the recorders over them.
    services::GameServices::Scope context;
    std::unique_ptr<core::LiveRole::Scope> scope;
    std::vector<core::Item> bag;          // the item bag
    std::vector<core::Equipment> pieces;  // the bag's unworn pieces
    std::vector<std::string> shown;       // "tip:..", "roll:..", "all:..", "tip2:..", "chat:.."
    std::vector<std::string> calls;       // equipment builders, sect choice, partner calls
    int topRefreshes = 0;
    int calculations = 0;
    std::vector<bool> saves;  // cloud flag of each save
    bool bagRefuses = false;  // the bag refuses every grant and cost
    // The dialogs and rolling tips, recorded; everything else goes to the real hub.
    std::shared_ptr<testsupport::ScriptedHub> hub;
    std::string hofText;     // the hall of fame of the role's area
    bool testBuild = false;  // the product name of a test build
    std::shared_ptr<RecordingScreen> screen;
    std::shared_ptr<RecordingPartner> partner;

    void SetUp() override {
        app::ComposeGame(*context);
        Tables().MakeCurrent();
        data::progression::SetSectTableSource([] { return PackagedText("Config/PlayerArt"); });
        scope = std::make_unique<core::LiveRole::Scope>(role);

        hub = std::make_shared<testsupport::ScriptedHub>(
            context->Install(std::shared_ptr<services::Hub>()));
        hub->RecordTipsInto(shown);
        hub->ShowTipALLFn = [this](const std::string& content) -> engine::Node* {
            shown.push_back("all:" + content);
            return nullptr;
        };
        hub->GetQualityColorFn = [](const core::Item& item) { return "<" + item.nickName + ">"; };
        hub->hofFn = [this] { return hofText; };
        hub->productIsTestFn = [this] { return testBuild; };
        context->Install(hub);
        auto saveTrigger = std::make_shared<RecordingSaves>(*this);
        saveTrigger->real = context->Install(saveTrigger);
        screen = std::make_shared<RecordingScreen>(*this);
        screen->real = context->Install(screen);
        context->Install(std::make_shared<RecordingBag>(*this));
        auto identity = std::make_shared<RecordingIdentity>(*this);
        identity->real = context->Install(identity);
        partner = std::make_shared<RecordingPartner>(*this);
        context->Install(partner);
    }

    // Puts a test's own recorder over one face, on the same real face as the fixture's.
    template <class Fake>
    std::shared_ptr<Fake> Over(std::shared_ptr<Fake> fake) {
        if constexpr (std::is_base_of_v<RecordingScreen, Fake>) fake->real = screen->real;
        context->Install(fake);
        return fake;
    }

    void TearDown() override {
        scope.reset();
        data::progression::SetSectTableSource({});
    }

    // A catalogue stack of the packaged item table, by name.
    static core::Item Catalogue(const std::string& name) {
        for (const auto& [id, item] : Tables().library) {
            if (item.nickName == name) return item;
        }
        ADD_FAILURE() << "no catalogue item " << name;
        return core::Item();
    }

    void GiveBag(const std::string& name, float count) {
        core::Item stack = Catalogue(name);
        stack.count = count;
        bag.push_back(stack);
    }

    float BagCount(const std::string& name) const {
        for (const core::Item& stack : bag) {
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
