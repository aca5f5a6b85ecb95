#include "items/services.hpp"

#include "data/records/player.hpp"
#include "data/services/not_built.hpp"
#include "engine/node.hpp"
#include "items/equipment_make.hpp"
#include "items/knapsack.hpp"
#include "items/other.hpp"
#include "items/unique_gear.hpp"

namespace items {

namespace {

// The bag of the game screen, while there is one.
class KnapsackBag : public services::Bag {
public:
    std::vector<Item>* itemList() override { return Knapsack::instance ? &Knapsack::instance->itemList : nullptr; }
    std::vector<Equipment>* equipmentList() override {
        return Knapsack::instance ? &Knapsack::instance->equipmentList : nullptr;
    }
    bool AddItem(const Item* item, bool add, int32_t count, int32_t source) override {
        return Knapsack::instance ? Knapsack::instance->AddItem(item, add, count, source) : false;
    }
    Item* GetBagItem(std::string_view name) override {
        return Knapsack::instance ? Knapsack::instance->FindItem(name) : nullptr;
    }
    float BagCountById(std::string_view id) override {
        if (!Knapsack::instance) return 0;
        for (const Item& stack : Knapsack::instance->itemList) {
            if (stack.id == id) return stack.count;
        }
        return 0;
    }
    void UseEquipment(Equipment& piece, bool use, bool refresh) override {
        if (Knapsack::instance) Knapsack::instance->UseEquipment(piece, use, refresh);
    }
    void Customized(int32_t madeType, int32_t lv, int32_t made, int32_t suit) override {
        Equipment piece;
        ::Customized(piece, madeType, lv, made, suit);
    }
    void BaseEquipmentInit(Player& role, bool clear) override { ::BaseEquipmentInit(role, clear); }
    void BaseHiddenWeapon(Player& role, int32_t lv) override { ::BaseHiddenWeapon(role, lv); }
    void BaseArmor(Player& role, int32_t lv) override { ::BaseArmor(role, lv); }
    void BaseMounts(Player& role, int32_t lv) override { ::BaseMounts(role, lv); }
};

// `Knapsack.Register` at game start. The bag panel's own pages and buttons are not built
// yet, so opening it shows nothing.
class KnapsackPanel : public services::Panel {
public:
    void Register(engine::Node& canvas) override {
        if (Knapsack::instance) Knapsack::instance->Register(canvas);
    }
    void Open(const services::PanelArgs&) override {}
    bool NotBuilt() const override { return true; }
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
        Other* other = node->GetComponent<Other>();
        if (!other) other = node->AddComponent<Other>();
        Other::instance = other;
        other->Register();
    }
    void OpenMake() override {
        if (Other::instance) Other::instance->OpenMake();
    }
    void EventALL() override {
        if (Other::instance) Other::instance->EventALL();
    }

private:
    // The rules of the recycling read only the role and the bag.
    Other& Get() { return Other::instance ? *Other::instance : detached_; }
    Other detached_;
};

}  // namespace

void InstallItemsServices(services::GameServices& services) {
    services.Install(std::make_shared<KnapsackBag>());
    services.Install(std::make_shared<OtherWorkshop>());
    services.panels().Add("Knapsack", std::make_shared<KnapsackPanel>());
    services.panels().Add("Shop", std::make_shared<services::NotBuiltPanel>());
    services.panels().Add("DetailView", std::make_shared<services::NotBuiltPanel>());
}

}  // namespace items
