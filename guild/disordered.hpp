// The three-sect brawl's panel on "Fight/CityPanel/Disordered" (`Disordered`) with the
// brawl's routines: the fetch and show of the shared record by state (1 show, and on the
// match day the match; 2 worship; 3 the reward with the bet's settlement; 5 ranking; 6
// the match text), the sign-up, the storing of the match's result, and the bet on a
// sect. Every routine logs in as the brawl account and works on the copy it fetched.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/records/shared_world.hpp"
#include "engine/component.hpp"
#include "engine/task.hpp"

namespace cloud {
class LoginRole;
}

namespace guild {

class Disordered : public engine::Component {
public:
    static constexpr const char* kTypeName = "Disordered";
    std::string_view TypeName() const override { return kTypeName; }

    static constexpr const char* kRoot = "Fight/CityPanel/Disordered";
    static constexpr const char* kAccount = "SanGUO";
    static constexpr int32_t kArea = 7;
    static constexpr int32_t kUpdateType = 12;

    // --- Fields (none saved) ---------------------------------------------------------
    std::optional<core::ZhaTianBang> zhatian;  // the last record fetched
    std::string gangstate;                     // the coloured sect chosen for a bet
    std::string lastText;                      // the last text shown (tests read it)

    void FirstShow();
    void OpenNow();
    void SignUp();
    void ALLIN(const std::string& state);
    void YaZhu(int32_t stake);
    void ConfirmBet(int32_t stake);

    engine::Task WorshipKingIE(int32_t state);
    engine::Task SignUpDisorderedIE();
    // Stores the result of `matched`, the record the match was run on (made from the
    // fetch tagged `base`); a later fetch never replaces it.
    engine::Task UpdateSanGuoIE(core::ZhaTianBang matched, std::string base);
    // The reward of a place; false when nothing was paid.
    bool GetRewardSanGuo(int place, int32_t score, const std::string& gang);

    static cloud::LoginRole* Cloud();

private:
    struct Fetch {
        bool ok = false;
        core::ZhaTianBang record;
        std::string token;
        std::string base;
    };
    // The brawl access: the level gate, the login as the brawl account (digit: the
    // number its messages end in), the record decoded.
    engine::Task Access(std::string digit, std::shared_ptr<Fetch> out);
    // Uploads a record with the fetch's token; true in *accepted when taken.
    engine::Task Upload(const core::ZhaTianBang& record, std::string token, std::string base,
                        std::shared_ptr<bool> accepted);
    void Tell(const std::string& text);  // a rolling dialog
    void SetBetButtons(bool interactable);
    bool shown_ = false;
};

// The panel's component, added to its node the first time it is needed; null without
// the screen.
Disordered* DisorderedOfScreen();

}  // namespace guild
