// The channel record: which group, contact and update buttons this channel shows, and the
// player group's number and join link. The boot script makes it from the selected line
// of the channel table and hands it to the hub (`ScreenHub.op`); the notice then
// overwrites the group number and link.
#pragma once

#include <string>

namespace ui {

struct ChannelRecord {
    std::string plat;
    std::string prefix;
    bool addGroup = false;      // the channel offers group joining
    bool addContackGM = false;  // the About page shows the group and update buttons
    std::string gmQQ;
    std::string ggroup;  // the player group's number, as shown
    std::string url;     // the player group's join link
    std::string up;
};

}  // namespace ui
