// The game's save path in a loop, for the kill test: loads the role from "data2.xml"
// in the data folder, reports "loaded N" (N the save counter kept in the role, 0 for no
// save), then saves again and again with the counter one higher each time, reporting
// "saved N" after each save that reported success. Any failure is reported as
// "error ..." and ends the process with a non-zero status.
//   save_loop_child DATA_FOLDER
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "data/save/player_info.hpp"
#include "core/save/save_strings.hpp"
#include "tests/save/late_game_role.hpp"
#include "tests/save/save_test_support.hpp"

namespace {

// Unbuffered, one write a line, so every line the parent reads was finished before the
// process could be killed.
void Report(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(1, text.data() + done, text.size() - done);
        if (n <= 0) ::_exit(5);
        done += static_cast<std::size_t>(n);
    }
}

constexpr int kPieces = 40;
constexpr int kStacks = 40;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: save_loop_child DATA_FOLDER\n");
        return 2;
    }
    savetest::MemorySaveSettings settings;
    data::PlayerInfo save;
    save.Configure(argv[1], &settings);
    const data::SaveFileResult read = save.ReadGame(true);
    if (!read.ok) {
        Report("error read: " + read.error);
        return 3;
    }
    const core::LoadedSave loaded =
        core::ReadSaveStrings(core::SaveStrings{save.player, save.equipment, save.bag});
    if (!loaded.ok) {
        Report("error load: " + loaded.error);
        return 3;
    }
    std::int64_t counter = 0;
    if (loaded.player) {
        counter = static_cast<std::int64_t>(loaded.player->vipscore);
        // A loaded role must be whole: the bags saved with it came back with it.
        if (loaded.equipmentList.size() != kPieces || loaded.itemList.size() != kStacks ||
            loaded.player->nickName != "逍遥子") {
            Report("error load: a partial role (" + std::to_string(loaded.equipmentList.size()) +
                   " pieces, " + std::to_string(loaded.itemList.size()) + " stacks)");
            return 3;
        }
    }
    Report("loaded " + std::to_string(counter));

    core::Player role = savetest::MakeLateGameRole();
    const std::vector<core::Equipment> pieces = savetest::MakeEquipmentBag(kPieces);
    const std::vector<core::Item> stacks = savetest::MakeItemBag(kStacks);
    for (;;) {
        ++counter;
        // The counter rides in a score field the save keeps exactly (a double).
        role.vipscore = static_cast<double>(counter);
        const core::SaveStrings strings = core::BuildSaveStrings(role, pieces, stacks);
        const data::SaveFileResult saved =
            save.SaveGame(strings.player, strings.equipment, strings.bag);
        if (!saved.ok) {
            Report("error save: " + saved.error);
            return 4;
        }
        if (!saved.notice.empty()) {
            // A notice means a damaged file was set aside: a kill must never cause that.
            Report("error save: " + saved.notice);
            return 4;
        }
        Report("saved " + std::to_string(counter));
    }
}
