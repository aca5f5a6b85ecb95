// The one-click sweeps of the hub (`ScreenHub.CB`, `CC`, `CS`): each spends one batch of
// refresh or reset cards and pays, in one step, the fixed bundle that stands for that
// many fights. A role holding too many ingots has 2.5e8 of them turned into ingot tickets
// instead of a boss or secret-realm sweep. The role panel's exchange of sign-reset cards
// for "五行金刚符" lives here too.
#pragma once

#include <cstdint>

#include "data/services/game_services.hpp"

namespace activities {

// One batch of the boss (0), dungeon (1) or secret-realm (2) sweep; adds the batch size
// to `counter` when it ran. A refused batch shows its refusal and changes nothing.
void Batch(int32_t which, int32_t& counter);
// The sweeps themselves (`TCB`, `TCC`, `TCS`): run, report, save locally.
void TCB();
void TCC();
void TCS();
// The sign-reset card exchange dialog (`Player.NewMethod1`) and the exchange it binds.
void ExchangeDialog();
void Exchange();

// The face the workshop's quick-sweep controls call.
class SweepsService : public services::Sweeps {
public:
    void CB(bool talk) override;
    void CC(bool talk) override;
    void CS(bool talk) override;
};

}  // namespace activities
