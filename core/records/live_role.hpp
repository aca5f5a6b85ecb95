// The one live role record of the running game. The fight screen owns it in the
// game's own terms (its static `player`); every record getter that needs the live role
// (VIP getters, a guild member row built for the player) reaches it here, so a test
// can put a role of its own in place.
#pragma once

#include <memory>
#include <utility>

namespace core {

struct Player;

class LiveRole {
public:
    // The live role; a contract check stops the program when none is set.
    static Player& Get();
    // The live role, or null when none is set (before the game screen has started).
    static Player* Find();
    static const std::shared_ptr<Player>& Shared();
    static void Set(std::shared_ptr<Player> player);

    // Puts a role in place for the lifetime of the scope and restores the previous one.
    class Scope {
    public:
        explicit Scope(std::shared_ptr<Player> player) : previous_(Shared()) {
            Set(std::move(player));
        }
        ~Scope() { Set(std::move(previous_)); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<Player> previous_;
    };
};

}  // namespace core
