#include "items/services.hpp"

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/not_built.hpp"
#include "engine/node.hpp"
#include "items/equipment_make.hpp"
#include "items/knapsack.hpp"
#include "items/cave_workshop.hpp"
#include "items/shop.hpp"
#include "items/unique_gear.hpp"

namespace items {

namespace {

// The live bag of the context, while there is one.
Knapsack* LiveBag() { return services::Services().Live<Knapsack>(); }

// The bag of the game screen, while there is one.
class KnapsackBag : public services::Bag {
public:
    std::vector<core::Item>* itemList() override {
        Knapsack* bag = LiveBag();
        return bag ? &bag->itemList : nullptr;
    }
    std::vector<core::Equipment>* equipmentList() override {
        Knapsack* bag = LiveBag();
        return bag ? &bag->equipmentList : nullptr;
    }
    bool AddItem(const core::Item* item, bool add, int32_t count, int32_t source) override {
        Knapsack* bag = LiveBag();
        return bag ? bag->AddItem(item, add, count, source) : false;
    }
    bool HasRoomFor(const std::vector<core::Item>& grants, const std::string& refusal) override {
        Knapsack* bag = LiveBag();
        return bag && bag->HasRoomFor(grants, refusal);
    }
    void UseItem(core::Item& stack, int32_t count) override {
        if (Knapsack* bag = LiveBag()) bag->UseItem(true, stack, count);
    }
    bool AddEquipment(const core::Equipment& piece, bool add) override {
        Knapsack* bag = LiveBag();
        return bag && bag->AddEquipment(piece, add);
    }
    core::Item* GetBagItem(std::string_view name) override {
        Knapsack* bag = LiveBag();
        return bag ? bag->FindItem(name) : nullptr;
    }
    float BagCountById(std::string_view id) override {
        Knapsack* bag = LiveBag();
        if (!bag) return 0;
        for (const core::Item& stack : bag->itemList) {
            if (stack.id == id) return stack.count;
        }
        return 0;
    }
    void UseEquipment(core::Equipment& piece, bool use, bool refresh) override {
        if (Knapsack* bag = LiveBag()) bag->UseEquipment(piece, use, refresh);
    }
    void Customized(int32_t madeType, int32_t lv, int32_t made, int32_t suit) override {
        core::Equipment piece;
        items::Customized(piece, madeType, lv, made, suit);
    }
    void BaseEquipmentInit(core::Player& role, bool clear) override {
        items::BaseEquipmentInit(role, clear);
    }
    void BaseHiddenWeapon(core::Player& role, int32_t lv) override {
        items::BaseHiddenWeapon(role, lv);
    }
    void BaseArmor(core::Player& role, int32_t lv) override { items::BaseArmor(role, lv); }
    void BaseMounts(core::Player& role, int32_t lv) override { items::BaseMounts(role, lv); }
};

// The bag tab: `Knapsack.Register` at game start binds its tabs, sorts and pages;
// opening lists pieces or stacks (numbers: is-equipment, category, page argument).
class KnapsackPanel : public services::Panel {
public:
    void Register(engine::Node& canvas) override {
        if (Knapsack* bag = LiveBag()) bag->Register(canvas);
    }
    void Open(const services::PanelArgs& args) override {
        Knapsack* bag = LiveBag();
        if (!bag) return;
        const auto& n = args.numbers;
        bag->OpenKnapsack(!n.empty() && n[0] != 0, n.size() > 1 ? n[1] : 23,
                          n.size() > 2 ? n[2] : 1);
    }
};

// The item shop; numbers: category, page argument, sub-type list (0/1), sub-type.
class ShopPanel : public services::Panel {
public:
    void Register(engine::Node& canvas) override {
        // One shop for the panel's life: its list entries hold it.
        if (!shop_) shop_ = std::make_unique<Shop>();
        shop_->Register(canvas);
    }
    void Open(const services::PanelArgs& args) override {
        if (!shop_) return;
        const auto& n = args.numbers;
        shop_->OpenShop(n.size() > 0 ? n[0] : 2, n.size() > 1 ? n[1] : 1, n.size() > 2 && n[2] != 0,
                        n.size() > 3 ? n[3] : -1);
    }

    Shop* shop() { return shop_.get(); }

private:
    std::unique_ptr<Shop> shop_;
};

// The detail view, opened by others: text "close" closes it; text "OnBody" with the
// numbers {1, slot} shows the worn piece of a slot (the role panel); the number
// `OnBody` with a piece id as text shows that worn piece again (after an upgrade).
class DetailViewPanel : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs& args) override {
        Knapsack* bag = LiveBag();
        core::Player* role = core::LiveRole::Find();
        if (!bag || !role) return;
        if (args.text == "close") {
            bag->ShowEquipment(false, nullptr, nullptr, ItemState::Knapsack, false, false);
            return;
        }
        const core::Equipment* worn = nullptr;
        if (args.text == "OnBody" && args.numbers.size() > 1) {
            const int32_t slot = args.numbers[1];
            if (slot >= 0 && slot < static_cast<int32_t>(role->equipmentlist.size()))
                worn = &role->equipmentlist[static_cast<std::size_t>(slot)];
        } else if (!args.numbers.empty() &&
                   args.numbers[0] == static_cast<int32_t>(ItemState::OnBody)) {
            for (const core::Equipment& e : role->equipmentlist)
                if (!args.text.empty() && e.id == args.text) worn = &e;
        }
        if (!worn || !worn->use) return;
        const core::Equipment piece = *worn;
        bag->ShowEquipment(true, &piece, nullptr, ItemState::OnBody, false, false);
    }
};

// The workshop and merchants of the cave-abode tab: the component on the main interface
// node "Other", put there when the game screen starts. The recycling runs without it too.
class OtherWorkshop : public services::Workshop {
public:
    void ClearGemsAuto() override { Get().ClearGems(true); }
    void ClearEquipmentAuto() override { Get().ClearEquipment(true); }
    void Register() override {
        engine::Node* node = services::Services().screen().FindNode("Other");
        if (!node) return;
        CaveWorkshop* other = node->GetComponent<CaveWorkshop>();
        if (!other) other = node->AddComponent<CaveWorkshop>();
        registered_ = engine::NodeHandle(node);
        other->Register();
    }
    void OpenMake() override {
        if (CaveWorkshop* other = Registered()) other->OpenMake();
    }
    void EventALL() override {
        if (CaveWorkshop* other = Registered()) other->EventALL();
    }
    void HeadWeap_1(bool sure) override { Get().HeadWeap_1(sure); }
    void FunctionCoat_1(bool sure) override { Get().FunctionCoat_1(sure); }
    void Mounts_1(bool sure) override { Get().Mounts_1(sure); }

private:
    // The component registered on the game screen; null once its node is gone.
    CaveWorkshop* Registered() {
        engine::Node* node = registered_.get();
        return node ? node->GetComponent<CaveWorkshop>() : nullptr;
    }
    // The rules of the recycling read only the role and the bag.
    CaveWorkshop& Get() {
        CaveWorkshop* other = Registered();
        return other ? *other : detached_;
    }
    engine::NodeHandle registered_;
    CaveWorkshop detached_;
};

}  // namespace

void InstallItemsServices(services::GameServices& services) {
    services.Install(std::make_shared<KnapsackBag>());
    services.Install(std::make_shared<OtherWorkshop>());
    services.panels().Add("Knapsack", std::make_shared<KnapsackPanel>());
    services.panels().Add("Shop", std::make_shared<ShopPanel>());
    services.panels().Add("DetailView", std::make_shared<DetailViewPanel>());
}

Shop* FindShop() {
    auto* panel = dynamic_cast<items::ShopPanel*>(services::Services().panels().Find("Shop"));
    return panel ? panel->shop() : nullptr;
}

}  // namespace items
