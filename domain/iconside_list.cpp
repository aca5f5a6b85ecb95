/*
 * Fills a page of head-frame entries and turns a press into one of three outcomes: an offer to put
 * the frame on, an offer to unlock it, or a tip naming the condition. Build binds the entries to
 * Press, and both offers pass their effect to kit::Confirm, so no frame is worn or unlocked before
 * the dialog's button is pressed. Owned ids live in the role's log.sidelist. The confirmed actions
 * look the role up again instead of keeping the pointer from the press.
 */
#include "domain/iconside_list.hpp"

#include <algorithm>

#include "cloud/identity/character_identity.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "domain/head_frames.hpp"
#include "domain/page_kit.hpp"
#include "engine/node.hpp"
#include "engine/widgets.hpp"
#include "ui/panel_kit.hpp"

namespace domain {

namespace {

services::GameServices& S() { return services::Services(); }

bool Owns(const core::Player& p, int32_t id) {
    return std::find(p.log.sidelist.begin(), p.log.sidelist.end(), id) != p.log.sidelist.end();
}

}  // namespace

void IconsideList::Build(int32_t iconstate) {
    core::Player* role = kit::Role();
    if (!role) return;
    // Owns searches linearly and does not depend on this order, so an id that NewMethod appends at
    // the end is found at once.
    std::sort(role->log.sidelist.begin(), role->log.sidelist.end());
    const int32_t first = frames::FirstOfPage(iconstate);
    const auto& entries = node()->children();
    engine::NodeHandle self(node());
    // Child order decides which frame an entry shows; the loop stops at the shorter of the page
    // size and the entries present.
    for (int32_t i = 0; i < frames::kPerPage && static_cast<std::size_t>(i) < entries.size(); ++i) {
        engine::Node* entry = entries[static_cast<std::size_t>(i)].get();
        const int32_t id = first + i;
        if (auto* image = entry->GetComponent<engine::Image>())
            image->sprite = "icon/Head Frames/" + std::to_string(id);
        // The label drops the 800000 base: id 800007 reads "ID:7".
        ui::kit::SetText(entry, "ID:" + std::to_string(id - 800000));
        if (engine::Node* lock = entry->Find("Image")) lock->SetActive(!Owns(*role, id));
        engine::NodeHandle tran(entry);
        ui::kit::Bind(
            entry,
            [self, id, tran] {
                engine::Node* n = self.get();
                if (IconsideList* list = n ? n->GetComponent<IconsideList>() : nullptr)
                    list->Press(id, tran.get());
            },
            true);
    }
    ui::kit::Changed();
}

void IconsideList::Press(int32_t id, engine::Node* tran) {
    core::Player* role = kit::Role();
    if (!role) return;
    const std::string condition = frames::Condition(*role, id);
    // Ownership is tested before the counter, because an owned frame whose counter is reached
    // would otherwise be offered for unlocking again.
    if (Owns(*role, id)) {
        UseNewIcon(id, condition);
    } else if (frames::Reached(*role, id)) {
        NewMethod(id, tran, condition);
    } else {
        S().hub().ShowTip("当前头像框未解锁\n解锁条件：\n" + condition);
    }
}

void IconsideList::UseNewIcon(int32_t id, const std::string& suffix) {
    engine::Node* dialog = S().hub().ShowTip(suffix + "\n已经解锁当前头像框,是否要使用");
    kit::Confirm(dialog, *this, [id] {
        core::Player* p = kit::Role();
        if (!p) return;
        p->iconside = id;
        cloud::CharacterIdentity{}.ChangeIconSide();
        S().saves().SaveGame(false);
        ui::kit::Changed();
    });
}

void IconsideList::NewMethod(int32_t id, engine::Node* tran, const std::string& suffix) {
    engine::Node* dialog =
        S().hub().ShowTip(suffix + "\n已经满足解锁条件\n解锁后增加全属性10000点,是否要解锁");
    engine::NodeHandle entry(tran);
    kit::Confirm(dialog, *this, [id, entry] {
        core::Player* p = kit::Role();
        if (!p) return;
        if (engine::Node* e = entry.get())
            if (engine::Node* lock = e->Find("Image")) lock->SetActive(false);
        // Checked again because the id may have been added while the dialog stood open; without
        // this it would enter the list twice.
        if (Owns(*p, id)) {
            S().hub().ShowTip("已经拥有该物品");
            return;
        }
        p->log.sidelist.push_back(id);
        S().screen().UpdateTopUI(false, true);
        S().saves().SaveGame(false);
        ui::kit::Changed();
    });
}

}  // namespace domain
