// The character's identity on screen: the nickname with its banned-word filter and
// random default names, the sex, the portrait and head frame of the top bar, and the
// sect choice with what depends on the sect. `CharacterIdentity` keeps no state: every call
// reads the role and the packaged lists afresh, so any number of them may exist.
//
// Nodes under the main canvas:
//   TopPanel/BGClick               the shared input dialog (Title, InputField, Rand, Sure)
//   Top/Icon, Top/iconSide(2)      the portrait and the two head-frame slots
//   SelectArt                      the sect panel: SelectArt/<Gold|Wood|Water|Fire|Soil|All>,
//                                  GameObject/MapProgress (1..7)/Image (growth bars),
//                                  SureJoin/Tip&Introduce and SureJoin/Sure
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/records/enums.hpp"
#include "data/services/game_services.hpp"

namespace core {
struct Item;
struct Player;
}  // namespace core

namespace cloud {

class CharacterIdentity {
public:
    // Opens the rename dialog.
    void ChangenickName();
    // The rename's confirm: true when the name was taken (the dialog then closes).
    bool ConfirmName(const std::string& text);
    // A random default name, trimmed; "" when the list cannot be read.
    std::string GetName();
    // The decompressed default-name list; "" when it cannot be read.
    std::string NewMethod();
    bool ContainDefaultName(std::string_view nick);
    // Swaps the live role's sex and gives it the default portrait of the new sex.
    void ChangeSex();
    // Shows the portrait of `item` (its `smalltype`; none: the default of the sex) for
    // the role `p` (none: the live role). With `changeIcon` it becomes that role's
    // portrait in the top bar; otherwise it is shown at `path` only. False when it was
    // refused (other sex) or has no sprite; nothing changes then.
    bool ChangeIcon(const core::Item* item, bool changeIcon, std::string_view path,
                    core::Player* p);
    // Shows the live role's head frame in the slot its id belongs to.
    void ChangeIconSide();

    // The sect panel: `prop` 0 the first choice, 2 a change by item.
    void ChangeArt(int32_t prop);
    // Previews the sect of button `index` (0 to 5) and binds the confirm to it. The
    // preview changes nothing of the role.
    void SelectArt(int32_t index, int32_t prop);
    // The confirm of the panel: joins the sect.
    void Join(core::Art art, int32_t index, int32_t prop);
    // Rebuilds the magic treasure, hidden weapon, mount and fashion at their worn levels.
    void SpeInit();
    // The first skill of the first manual into all five active slots.
    void ResetSkill(core::Player& role);

    // The sect of a button index: 0 to 4 the element sects, anything else the beggars.
    static core::Art SectOf(int32_t index);
    // The description the panel shows for a sect.
    static std::string Description(core::Art art);
    // The gem of the same kind in the element `element` (1 to 5) for a socketed gem id
    // in 9008001-9012014 or 9018001-9022014; "" for any other id.
    static std::string ConvertedGemId(const std::string& id, int32_t element);
    // The rename's length in UTF-16 units.
    static std::size_t Utf16Length(std::string_view text);
};

// The identity face of the services context, over `CharacterIdentity`.
std::shared_ptr<services::Identity> MakeIdentity();
// The panels of the identity: the portrait picker ("IconList").
void InstallIdentityPanels(services::GameServices& services);

}  // namespace cloud
