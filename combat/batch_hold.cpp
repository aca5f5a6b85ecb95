#include "combat/batch_hold.hpp"

#include "engine/node.hpp"
#include "items/knapsack.hpp"

namespace {

int gSaveDepth = 0;
int gSilenceDepth = 0;
bool gSaveBefore = true;
bool gSilenceBefore = false;
bool gSaveWanted = false;

}  // namespace

BatchHold::BatchHold(bool silence, bool saveAtEnd) : silence_(silence) {
    if (gSaveDepth++ == 0) {
        gSaveBefore = services::Services().saves().save();
        gSaveWanted = false;
        services::Services().saves().SetSave(false);
    }
    gSaveWanted = gSaveWanted || saveAtEnd;
    if (silence_ && gSilenceDepth++ == 0) {
        gSilenceBefore = services::Services().hub().noshowtip();
        services::Services().hub().SetNoshowtip(true);
    }
}

void BatchHold::EndSilence() {
    if (!silence_) return;
    silence_ = false;
    if (--gSilenceDepth == 0) services::Services().hub().SetNoshowtip(gSilenceBefore);
}

BatchHold::~BatchHold() {
    EndSilence();
    if (--gSaveDepth == 0) {
        services::Services().saves().SetSave(gSaveBefore);
        if (gSaveWanted && gSaveBefore) services::Services().saves().SaveGame(false);
    }
}

int BatchHold::Depth() { return gSaveDepth; }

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

int64_t BagCount(const Item* stack) {
    if (!stack) return 0;
    const int64_t whole = WholeAmount(stack->count);
    return whole < 0 ? 0 : whole;
}
