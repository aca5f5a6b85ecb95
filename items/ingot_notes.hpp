// The ingot conversion (`ScreenHub.NewMethod6`): ingots that pile up are turned into
// ingot notes "元宝票" (id 6001339, 10000 ingots each) in the bag, 250,000,000 ingots into
// 25,000 notes at a time. The shop converts when it opens with more than 2,000,000,000
// ingots; the sweeps convert instead of sweeping above their own limit.
#pragma once

namespace items {

constexpr float kShopIngotLimit = 2000000000.0f;

// One conversion. The ingots are taken only once the bag has taken the notes; false
// (with the bag's refusal shown) when it did not.
bool NewMethod6();

}  // namespace items
