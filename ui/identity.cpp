// The identity the naming screen needs: a random name and the default portraits. The
// rename, the portrait picker and the sect choice come with the identity panels.
#include <string_view>
#include <vector>

#include "core/codec/encryption_code.hpp"
#include "core/records/player.hpp"
#include "core/text/text.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"
#include "ui/services.hpp"
#include "ui/ui_manager.hpp"

namespace ui {

namespace {

class NamingIdentity : public services::Identity {
public:
    // The rename, the portrait picker and the sect choice are the cloud's identity.
    services::Built Status() const override { return services::Built::Partly; }
    // One entry, drawn with the engine's random source, of the packaged name list
    // (compressed, entries separated by "^"), trimmed; "" when the list cannot be read.
    std::string GetName() override {
        engine::Runtime* rt = engine::Runtime::Current();
        if (!rt || !rt->services().resources || !rt->services().random) return {};
        auto packed = rt->services().resources->LoadText("Config/Names");
        if (!packed) return {};
        auto text = core::EncryptionCode::TryDecompressString(*packed);
        if (!text.ok) return {};
        std::vector<std::string> names = core::SplitCopies(text.value, '^');
        if (names.empty()) return {};
        const int pick = rt->services().random->Range(0, static_cast<int>(names.size()));
        return TrimWhite(names[static_cast<std::size_t>(pick)]);
    }
    // With no item the default portrait of the role's sex (100 male, 200 female).
    bool ChangeIcon(core::Player& p, const core::Item* item, bool changeIcon) override {
        int32_t number = p.sex ? 100 : 200;
        if (item) {
            number = item->smalltype;
            if ((number >= 200) != !p.sex) return false;
        }
        if (changeIcon) p.iconpath = number;
        UIManager* ui = services::Services().Live<UIManager>();
        if (engine::Node* icon = ui ? ui->FindNode("Top/Icon") : nullptr) {
            if (auto* image = icon->GetComponent<engine::Image>())
                image->sprite = std::string(number >= 200 ? "icon/Girl/" : "icon/Boy/") +
                                std::to_string(number);
            if (engine::Runtime* rt = engine::Runtime::Current()) rt->MarkChanged();
        }
        return true;
    }
    // The first skill of the first manual learned and put into all five active slots.
    void ResetSkill(core::Player& role) override {
        role.heart1.skill1.use = true;
        role.skill.assign(5, role.heart1.skill1);
        if (role.level > 10) services::Services().hub().ShowTip("技能已经重置", 0);
    }
    void ChangeArt(int32_t) override {}
    void ChangeSex() override {}
    void ChangenickName() override {}
};

}  // namespace

std::shared_ptr<services::Identity> MakeNamingIdentity() {
    return std::make_shared<NamingIdentity>();
}

}  // namespace ui
