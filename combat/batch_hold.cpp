/*
 * Keeps one count of nested batches per owner, so that the first batch to start records the save
 * and silence switches and the last to end puts them back. Saving and silence are counted apart,
 * because a batch may be loud or end its silence early. The destructor drops the silence first,
 * then the save hold.
 */
#include "combat/batch_hold.hpp"

#include <utility>

#include "engine/node.hpp"
#include "items/knapsack.hpp"

namespace combat {

BatchHold::BatchHold(std::shared_ptr<BatchHolds> holds, bool silence, bool saveAtEnd)
    : holds_(std::move(holds)), silence_(silence) {
    BatchHolds& h = *holds_;
    if (h.saveDepth_++ == 0) {
        h.saveBefore_ = services::Services().saves().save();
        h.saveWanted_ = false;
        services::Services().saves().SetSave(false);
    }
    // One batch asking is enough: an outer batch with false and an inner one with true still lead
    // to one save.
    h.saveWanted_ = h.saveWanted_ || saveAtEnd;
    if (silence_ && h.silenceDepth_++ == 0) {
        h.silenceBefore_ = services::Services().hub().noshowtip();
        services::Services().hub().SetNoshowtip(true);
    }
}

void BatchHold::EndSilence() {
    if (!silence_) return;
    silence_ = false;
    if (--holds_->silenceDepth_ == 0)
        services::Services().hub().SetNoshowtip(holds_->silenceBefore_);
}

BatchHold::~BatchHold() {
    EndSilence();
    BatchHolds& h = *holds_;
    if (--h.saveDepth_ == 0) {
        services::Services().saves().SetSave(h.saveBefore_);
        // The switch must be back on before this call, since saves are refused while it is off.
        if (h.saveWanted_ && h.saveBefore_) services::Services().saves().SaveGame(false);
    }
}

engine::Node* CultivationTip(const std::string& content, int color) {
    return services::Services().hub().ShowTip(content, color);
}

void CultivationRollTip(const std::string& content) {
    services::Services().hub().ShowRollTip(content);
}

engine::Node* CultivationTipAll(const std::string& content) {
    engine::Node* dialog = CultivationTip(content);
    CultivationRollTip(content);
    return dialog;
}

int64_t BagCount(const core::Item* stack) {
    if (!stack) return 0;
    const int64_t whole = items::WholeAmount(stack->count);
    return whole < 0 ? 0 : whole;
}

}  // namespace combat
