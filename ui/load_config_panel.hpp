// The table loader of the game screen as it sits beside the interface manager on
// "Main Camera", and the new-character screen it opens: when start-up finds no stored
// role, the player picks a nickname (a random one is proposed) and a sex and presses
// "StartGame/Enter"; the name is tested, the character gets its portrait, the playing
// screen is built, the starter sword is worn and the first save after naming is made.
//
// Nodes of the naming panel, under the main canvas:
//   StartGame/Enter                          the enter button (locked 1.5 s at opening)
//   StartGame/Enter/SEX                      toggle: on is male
//   StartGame/SureNickname                   the name panel
//   StartGame/SureNickname/InputFieldName    the name input
//   StartGame/SureNickname/RandomSelectName  a new random name each press
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/config/load_config.hpp"
#include "engine/component.hpp"
#include "engine/node.hpp"
#include "engine/task.hpp"
#include "engine/widgets.hpp"

namespace ui {

class LoadConfigPanel : public engine::Component {
public:
    static constexpr const char* kTypeName = "LoadConfig";
    std::string_view TypeName() const override { return kTypeName; }

    LoadConfigPanel();
    ~LoadConfigPanel() override;

    // The data loader; reads the packaged tables through the engine's resources.
    data::LoadConfig& loader() { return *config_; }
    // Loads the tables into the loader once: the loader refuses keys it already holds,
    // so start-up running again (the player starting anew over an unreadable save)
    // gets the first load's outcome instead of a second load.
    const data::ConfigResult& LoadTables();
    bool TablesLoaded() const { return tablesLoaded_.has_value(); }

    engine::NodeHandle tran;  // the main canvas, taken when the panel opens

    // Opens the naming panel for the live role.
    void NewGame();
    // The "Enter" action: tests and applies the name.
    void Register();
    // Closes the panel and continues into the playing screen.
    void EnterGame3();
    // Builds the playing screen for the new character and saves.
    void WaitMBU();
    // Locks the button for 1.5 s.
    engine::Task WaitRegister(engine::NodeHandle button);

    // The name rule: 1 to 7 characters (code points), not all of them white space.
    static bool NameLengthOk(std::string_view name);
    // Whether every character of the name is white space (an empty name too).
    static bool IsAllWhiteSpace(std::string_view name);
    // The banned words of the packaged list "Config/Names2" (compressed, "+" between
    // words; empty entries dropped). Empty, with the reason in `error`, when the list
    // cannot be read.
    static std::vector<std::string> BannedWords(std::string* error);
    // Whether the name holds "<" or ">": a rich-text tag in a name would restyle every
    // screen that shows it, other players' too.
    static bool HasMarkup(std::string_view name);
    // The first banned word the name contains, or "" when none.
    static std::string FindBannedWord(std::string_view name, const std::vector<std::string>& words);

private:
    engine::Node* Find(std::string_view path) const;
    std::unique_ptr<data::LoadConfig> config_;
    std::optional<data::ConfigResult> tablesLoaded_;
};

}  // namespace ui
