// Rules of a bag stack that reach the catalogue and the bag: refreshing a stack from its
// catalogue entry, and recycling a gem stack for gem points.
#include <optional>
#include <string>

#include "core/progression/number_text.hpp"
#include "data/services/game_services.hpp"
#include "core/records/item.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/services/log.hpp"

namespace core {
Item& Item::SynChronization() {
    const std::optional<Item> entry = services::Services().catalogue().GetItem(id, 1);
    if (!entry) {
        // A stack whose id left the catalogue keeps what it has.
        engine::Log::Warn("item \"" + id + "\" (" + nickName +
                          ") is not in the item catalogue; stack kept as it is");
        return *this;
    }
    introduce = entry->introduce;
    use = entry->use;
    nickName = entry->nickName;
    quality = entry->quality;
    sale = entry->sale;
    yBprice = entry->yBprice;
    typeIntroduce = entry->typeIntroduce;
    bigtype = entry->bigtype;
    madeType = entry->madeType;
    return *this;
}

void Item::RecoveryGem() {
    // The points follow what the bag really took: a refused removal credits nothing, and
    // a large stack the bag trims credits the trimmed amount.
    const float before = services::Services().bag().BagCountById(id);
    const int32_t whole = count >= 2147483647.0f ? 2147483647
                          : count <= 0           ? 0
                                                 : static_cast<int32_t>(count);
    if (!services::Services().bag().AddItem(this, false, whole, 55)) return;
    const float removed = before - services::Services().bag().BagCountById(id);
    if (!(removed > 0)) return;
    const float v = yBprice * removed;
    services::Services().hub().ShowRollTip(
        "清理" + services::Services().hub().GetQualityColor(*this) + "共" +
        progression::FloatText(removed) + "件获得宝石积分" +
        services::Services().screen().ConvertNum2(v));
    if (Player* live = LiveRole::Find()) live->log.gemstoneScore += v;
}
}  // namespace core
