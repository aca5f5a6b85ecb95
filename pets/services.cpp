#include "pets/services.hpp"

#include <memory>

#include "engine/node.hpp"
#include "pets/pet.hpp"

namespace pets {

namespace {

// The pet panel's controller on "Other/Pet", added to the node the first time it is
// needed.
Pet* PanelOfScreen() {
    engine::Node* node = services::Services().screen().FindNode("Other/Pet");
    if (!node) return nullptr;
    if (Pet* pet = node->GetComponent<Pet>()) return pet;
    return node->AddComponent<Pet>();
}

class PetsOfScreen : public services::Pets {
public:
    void PetAssign(core::Player&) override { PanelOfScreen(); }
    void UpdatePetUI(bool save, bool jump) override {
        if (Pet* pet = PanelOfScreen()) pet->UpdatePetUI(save, jump);
    }
};

}  // namespace

void InstallPetsServices(services::GameServices& services) {
    services.Install(std::make_shared<PetsOfScreen>());
}

}  // namespace pets
