// The local save file "data2.xml" and the three save strings cached between the
// login and the game screen. The services context holds the one local save of its game
// (`services::Services().localSave()`); a test's scoped context holds its own.
//
//   <PLAYER>
//     <messages id="1">
//       <contents Equipment="2">equipment-bag string</contents>
//       <mission Player="1">role string</mission>
//       <mission Bag="3">item-bag string</mission>
//     </messages>
//   </PLAYER>
//
// The reader finds the holders by their attributes alone. Every write goes through the
// engine's files service: a temporary file beside the save ("data2.xml.tmp"), flushed
// and synced, then renamed over the save, so a crash or a full disk at any moment
// leaves the previous save readable. Failures are reported to the caller; a failed
// read never writes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/services/files.hpp"

namespace engine {
class Settings;
}

namespace data {

// Outcome of a save-file operation. `notice` carries what the caller may want to log
// even on success (no file yet, a damaged file set aside).
struct SaveFileResult {
    bool ok = true;
    std::string error;
    std::string notice;

    static SaveFileResult Fail(std::string e) { return SaveFileResult{false, std::move(e), {}}; }
    explicit operator bool() const { return ok; }
};

// The stored settings the save file touches: the legacy copies of the strings and the
// selected area. The game plugs its settings service in here.
class SaveSettings {
public:
    virtual ~SaveSettings() = default;
    virtual std::string GetString(const std::string& key, const std::string& fallback) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void SetInt(const std::string& key, std::int32_t value) = 0;
};

class PlayerInfo {
public:
    PlayerInfo() = default;
    PlayerInfo(const PlayerInfo&) = delete;
    PlayerInfo& operator=(const PlayerInfo&) = delete;

    // The cached save strings: role, equipment bag, item bag.
    std::string player;
    std::string equipment;
    std::string bag;

    // The app's persistent data folder and the services to use. Called by each test with
    // its own folder. settings and files must outlive their use; files null means the
    // real file system.
    void Configure(std::string dataFolder, SaveSettings* settings, engine::Files* files = nullptr);
    // The same for the running app, at each boot of the login screen: its data folder, its
    // stored settings (null: none) and its files. The save file keeps its own view of
    // those settings, so the caller has nothing to keep alive but the app's services.
    void ConfigureApp(std::string dataFolder, engine::Settings* settings, engine::Files* files);

    // Fills the cached strings from the save file. Clears them (and sets the legacy
    // settings "PlayerInformation", "equipmentList", "itemList" to "99") when an old
    // copy is still stored in the settings. No file: ok, the strings keep their values.
    // A file that exists but yields no role (it cannot be read or parsed, has no root
    // "PLAYER", no role holder Player="1" under an element with id="1", or only white
    // space in it): an error naming the file and the fault; the strings keep their
    // values and the file is not touched. An emptied save is no file at all (Delete),
    // so a file without a role is always damage and never a new player.
    // Every call reads the file and records the outcome as this start's read.
    SaveFileResult ReadGame(bool changePath);

    // The one read of the save file per start, shared by the login and the game screen:
    // the first call reads ("data2.xml" of the data folder), later calls answer what
    // that read found without reading again, so both agree on a damaged file. After
    // Adopt the answer is success: the strings came from the cloud.
    SaveFileResult ReadOnce();
    // A new start (the login screen booting, also again within a process after a
    // restore): the next ReadOnce reads the file afresh, as the game may have saved.
    void BeginStart() {
        readDone = false;
        readOutcome = {};
    }
    // Whether this start has read the file (or adopted strings) yet.
    bool ReadThisStart() { return readDone; }
    // Strings from the cloud (an adopted or restored cloud save) replace what the file
    // held, a damaged file included: they are what this start plays.
    void Adopt(std::string pler, std::string equient, std::string bg);

    // Points the save path at dataFolder + "/" + filename and returns it.
    std::string GetFilepath(const std::string& filename);

    // Writes the three strings into the holders of the save file (creating it when
    // missing). A file whose content is unusable (not XML, no root "PLAYER", a holder
    // missing) would swallow every later save: it is copied aside to "<save>.corrupt"
    // (or ".corrupt.N", the first number not yet taken, so no earlier copy is ever
    // replaced) and a fresh file written over it; the notice says so. The cached
    // strings are not touched.
    SaveFileResult SaveGame(const std::string& pler, const std::string& equient,
                            const std::string& bg);

    // Copies the save file as it stands to "<save>.<tag>" (or ".<tag>.N", the first
    // number not yet taken, so no earlier copy is ever replaced); success with nothing
    // done when there is no file. The notice names the copy.
    SaveFileResult KeepCopy(const std::string& tag);

    // Clears the cached strings and forgets this start's read (a new process).
    void Reset();
    // Empties the save: every cached string becomes " ", the selected area "SERVER"
    // becomes 0 and the file is removed, so the next start is a new player's.
    SaveFileResult Delete();
    void SetPath(const std::string& newpath);
    SaveFileResult DeletePath();

    // The current save path ("" until GetFilepath or SetPath).
    const std::string& Filepath() { return filepath; }

private:
    SaveFileResult ReadFile(bool changePath);
    engine::Files& Files() { return files_ != nullptr ? *files_ : disk_; }
    std::string filepath;
    bool readDone = false;
    SaveFileResult readOutcome;
    std::string dataFolder_;
    SaveSettings* settings_ = nullptr;
    std::shared_ptr<SaveSettings> ownSettings_;  // the view ConfigureApp made, or null
    engine::Files* files_ = nullptr;
    engine::DiskFiles disk_;  // files_ null: the real file system
};

}  // namespace data
