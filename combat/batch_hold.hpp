// Batches of changes (sweeps and their drop collections) and the short forms of the
// hub's messages that the cultivation rules use. The switches a batch holds (the hub's
// silence and the manager's save switch) are reached through the services context, so
// a batch behaves the same with or without a screen.
#pragma once

#include <cstdint>
#include <string>

#include "core/records/item.hpp"
#include "data/services/game_services.hpp"

namespace engine {
class Node;
}

// A batch of changes (a sweep, a continuous sweep, a one-key sweep, the drop collection
// of a sweep): while any batch is held, the manager refuses every save request, and
// while any silent batch is held no message is shown. When the last batch ends, however
// it ends (a task stopped half way included), both switches get back the values they
// had before the first one began, and one save is made if any batch asked for it and
// saving was on before.
class BatchHold {
public:
    explicit BatchHold(bool silence, bool saveAtEnd = true);
    ~BatchHold();
    BatchHold(const BatchHold&) = delete;
    BatchHold& operator=(const BatchHold&) = delete;
    // Ends the silence of this batch early (the batch's save hold stays).
    void EndSilence();
    // Batches held right now.
    static int Depth();

private:
    bool silence_;
};

// Shorthands used throughout the rules.
engine::Node* CultivationTip(const std::string& content, int color = 0);
void CultivationRollTip(const std::string& content);
// A dialog and a toast of the same text (`ShowTipALL`); the dialog made, or null.
engine::Node* CultivationTipAll(const std::string& content);
// The whole amount a bag stack holds (0 without a stack).
int64_t BagCount(const Item* stack);
