// The artifact page "Fight/CityPanel/Artifact" of the outer domain: the ten artifacts'
// buttons, their activation, and the strengthening buttons "Strong" (one level) and
// "StrongOneKey" (a batch). The rules are domain/artifacts.hpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/component.hpp"

namespace domain {

class ArtifactPage : public engine::Component {
public:
    static constexpr const char* kTypeName = "ArtifactPage";
    std::string_view TypeName() const override { return kTypeName; }
    static constexpr const char* kRoot = "Fight/CityPanel/Artifact";

    // The artifact list, built when the page opens; false (and the server dialog) while
    // the hall-of-fame text is missing.
    bool Open();
    // A press of artifact i's button.
    void Activate(int i);
    // Activates artifact `ai`, taking `ta` shards (0 when free by VIP score).
    void GetArt(int ai, int32_t ta, bool vip);
    // "Strong" and "StrongOneKey".
    void Strong();
    void StrongOneKey();

    static std::string Entry(int i);

private:
    void Relabel();
    bool bound_ = false;
};

}  // namespace domain
