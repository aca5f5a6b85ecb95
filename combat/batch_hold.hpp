// Batches of changes (sweeps and their drop collections) and the short forms of the
// hub's messages that the cultivation rules use. The switches a batch holds (the hub's
// silence and the manager's save switch) are reached through the services context, so
// a batch behaves the same with or without a screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/records/item.hpp"
#include "data/services/game_services.hpp"

namespace engine {
class Node;
}

namespace combat {

// The batches of one owner (the sweeps of the game screen): how many are held, and what
// the switches were before the first one began.
class BatchHolds {
public:
    // Batches held right now.
    int Depth() const { return saveDepth_; }

private:
    friend class BatchHold;
    int saveDepth_ = 0;
    int silenceDepth_ = 0;
    bool saveBefore_ = true;
    bool silenceBefore_ = false;
    bool saveWanted_ = false;
};

// A batch of changes (a sweep, a continuous sweep, a one-key sweep, the drop collection
// of a sweep): while any batch of its owner is held, the manager refuses every save
// request, and while any silent one is held no message is shown. When the last batch
// ends, however it ends (a task stopped half way included), both switches get back the
// values they had before the first one began, and one save is made if any batch asked
// for it and saving was on before. A batch keeps its owner's count alive, so a task
// ended after its owner still puts the switches back.
class BatchHold {
public:
    BatchHold(std::shared_ptr<BatchHolds> holds, bool silence, bool saveAtEnd = true);
    ~BatchHold();
    BatchHold(const BatchHold&) = delete;
    BatchHold& operator=(const BatchHold&) = delete;
    // Ends the silence of this batch early (the batch's save hold stays).
    void EndSilence();

private:
    std::shared_ptr<BatchHolds> holds_;
    bool silence_;
};

// Shorthands used throughout the rules.
engine::Node* CultivationTip(const std::string& content, int color = 0);
void CultivationRollTip(const std::string& content);
// A dialog and a toast of the same text (`ShowTipALL`); the dialog made, or null.
engine::Node* CultivationTipAll(const std::string& content);
// The whole amount a bag stack holds (0 without a stack).
int64_t BagCount(const core::Item* stack);

}  // namespace combat
