#include "data/save/player_info.hpp"

#include <cstring>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <sstream>

#include "engine/services/settings.hpp"

namespace data {

namespace {

constexpr const char* kSaveFileName = "data2.xml";
constexpr const char* kRoot = "PLAYER";
constexpr const char* kNoPath =
    "no save path is set (no data folder configured, or no GetFilepath yet)";
// Old builds kept the strings in the stored settings under these keys.
constexpr const char* kLegacyKeys[] = {"PlayerInformation", "equipmentList", "itemList"};

// The legacy copies and the selected area read and written through the stored settings
// of the running app.
class AppSaveSettings final : public SaveSettings {
public:
    explicit AppSaveSettings(engine::Settings* settings) : settings_(settings) {}
    std::string GetString(const std::string& key, const std::string& fallback) override {
        return settings_ ? settings_->GetString(key, fallback) : fallback;
    }
    void SetString(const std::string& key, const std::string& value) override {
        if (settings_) settings_->SetString(key, value);
    }
    void SetInt(const std::string& key, std::int32_t value) override {
        if (settings_) settings_->SetInt(key, value);
    }

private:
    engine::Settings* settings_;
};

// Length as the settings' own strings count it (UTF-16 units).
std::size_t TextLength(const std::string& text) {
    std::size_t length = 0;
    for (const unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++length;
        if (c >= 0xF0) ++length;  // a character beyond the basic plane takes two units
    }
    return length;
}

// Which save string a holder element carries: the same precedence when reading and
// writing, so a save always reads back what it wrote.
enum class Holder { None, Equipment, Player, Bag };

Holder HolderOf(const pugi::xml_node& node) {
    if (std::strcmp(node.attribute("Equipment").value(), "2") == 0) return Holder::Equipment;
    if (std::strcmp(node.attribute("Player").value(), "1") == 0) return Holder::Player;
    if (std::strcmp(node.attribute("Bag").value(), "3") == 0) return Holder::Bag;
    return Holder::None;
}

bool IsMessages(const pugi::xml_node& node) {
    return node.type() == pugi::node_element && std::strcmp(node.attribute("id").value(), "1") == 0;
}

// Only white space (or nothing): what an emptied holder holds, never a role.
bool IsBlankText(const std::string& text) {
    for (const unsigned char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return false;
    }
    return true;
}

// All text inside an element, as the document's inner text.
void AppendInnerText(const pugi::xml_node& node, std::string& out) {
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            out += child.value();
        } else if (child.type() == pugi::node_element) {
            AppendInnerText(child, out);
        }
    }
}

void SetInnerText(pugi::xml_node node, const std::string& text) {
    while (pugi::xml_node child = node.first_child()) node.remove_child(child);
    if (!text.empty()) node.append_child(pugi::node_pcdata).set_value(text.c_str());
}

// A whitespace-only text that is the sole content of a holder (" " after Delete) is
// kept; whitespace between elements is layout and dropped.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

std::string ParseError(const std::string& path, const pugi::xml_parse_result& parsed) {
    return "\"" + path + "\" is not well-formed XML: " + parsed.description() + " at byte " +
           std::to_string(parsed.offset);
}

std::string Serialize(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

void BuildFresh(pugi::xml_document& doc, const std::string& pler, const std::string& equient,
                const std::string& bg) {
    doc.reset();
    pugi::xml_node messages = doc.append_child(kRoot).append_child("messages");
    messages.append_attribute("id") = "1";
    pugi::xml_node contents = messages.append_child("contents");
    contents.append_attribute("Equipment") = "2";
    SetInnerText(contents, equient);
    pugi::xml_node role = messages.append_child("mission");
    role.append_attribute("Player") = "1";
    SetInnerText(role, pler);
    pugi::xml_node items = messages.append_child("mission");
    items.append_attribute("Bag") = "3";
    SetInnerText(items, bg);
}

// Fills the holders of an existing document; the text is empty when every string found
// a holder, else it names what is missing.
std::string FillHolders(pugi::xml_document& doc, const std::string& pler,
                        const std::string& equient, const std::string& bg) {
    bool hasPlayer = false, hasEquipment = false, hasBag = false;
    for (pugi::xml_node messages : doc.child(kRoot).children()) {
        if (!IsMessages(messages)) continue;
        for (pugi::xml_node holder : messages.children()) {
            if (holder.type() != pugi::node_element) continue;
            switch (HolderOf(holder)) {
                case Holder::Equipment:
                    SetInnerText(holder, equient);
                    hasEquipment = true;
                    break;
                case Holder::Player:
                    SetInnerText(holder, pler);
                    hasPlayer = true;
                    break;
                case Holder::Bag:
                    SetInnerText(holder, bg);
                    hasBag = true;
                    break;
                case Holder::None:
                    break;
            }
        }
    }
    std::string missing;
    if (!hasPlayer) missing += " Player=\"1\"";
    if (!hasEquipment) missing += " Equipment=\"2\"";
    if (!hasBag) missing += " Bag=\"3\"";
    return missing.empty() ? "" : "no holder with" + missing + " under an element with id=\"1\"";
}

// Writes the whole text to path through the temporary file and a rename.
SaveFileResult WriteAtomically(engine::Files& files, const std::string& path,
                               const std::string& text) {
    std::string why;
    if (!files.WriteAtomic(path, text, &why)) {
        return SaveFileResult::Fail("the save was not written, \"" + path +
                                    "\" keeps the previous save: " + why);
    }
    return {};
}

// The first of "<save>.<tag>", "<save>.<tag>.1", ... not yet taken. Counting on
// without a limit means an earlier copy is never replaced, however many there are.
std::string AsideName(engine::Files& files, const std::string& path,
                      const std::string& tag = "corrupt") {
    std::string aside = path + "." + tag;
    for (unsigned long long n = 1; files.Exists(aside); ++n)
        aside = path + "." + tag + "." + std::to_string(n);
    return aside;
}

}  // namespace

// -------------------------------------------------------------------------------------
// PlayerInfo

void PlayerInfo::Configure(std::string dataFolder, SaveSettings* settings, engine::Files* files) {
    dataFolder_ = std::move(dataFolder);
    settings_ = settings;
    files_ = files;
    ownSettings_.reset();
}

void PlayerInfo::ConfigureApp(std::string dataFolder, engine::Settings* settings,
                              engine::Files* files) {
    auto own = std::make_shared<AppSaveSettings>(settings);
    Configure(std::move(dataFolder), own.get(), files);
    ownSettings_ = std::move(own);
}

std::string PlayerInfo::GetFilepath(const std::string& filename) {
    // Without a configured folder the path would be the file system's root: leave the
    // path unset, so every read and save reports it instead.
    filepath = dataFolder_.empty() ? std::string() : dataFolder_ + "/" + filename;
    return filepath;
}

void PlayerInfo::SetPath(const std::string& newpath) { filepath = newpath; }

void PlayerInfo::Reset() {
    player.clear();
    equipment.clear();
    bag.clear();
    readDone = false;
    readOutcome = {};
}

SaveFileResult PlayerInfo::ReadOnce() {
    if (!readDone) ReadGame(true);
    return readOutcome;
}

void PlayerInfo::Adopt(std::string pler, std::string equient, std::string bg) {
    player = std::move(pler);
    equipment = std::move(equient);
    bag = std::move(bg);
    readDone = true;
    readOutcome = {};
    readOutcome.notice = "the save strings came from the cloud";
}

SaveFileResult PlayerInfo::ReadGame(bool changePath) {
    SaveFileResult result = ReadFile(changePath);
    readDone = true;
    readOutcome = result;
    return result;
}

SaveFileResult PlayerInfo::ReadFile(bool changePath) {
    if (changePath) GetFilepath(kSaveFileName);
    if (SaveSettings* settings = settings_) {
        if (TextLength(settings->GetString(kLegacyKeys[0], "")) > 3) {
            Reset();
            for (const char* key : kLegacyKeys) settings->SetString(key, "99");
        }
    }
    if (filepath.empty()) return SaveFileResult::Fail(kNoPath);

    engine::Files& files = Files();
    if (!files.Exists(filepath)) {
        SaveFileResult none;
        none.notice = "no save file at \"" + filepath + "\"";
        return none;
    }
    std::string why;
    const std::optional<std::string> read = files.Read(filepath, &why);
    if (!read) return SaveFileResult::Fail("cannot read the save: " + why);
    const std::string& text = *read;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
    if (!parsed) return SaveFileResult::Fail(ParseError(filepath, parsed));
    const pugi::xml_node root = doc.child(kRoot);
    if (!root) return SaveFileResult::Fail("\"" + filepath + "\" has no root element \"PLAYER\"");

    // The holders are read aside and taken only when the file yields a role: a file
    // that does not is damage, and the cached strings stay as they were.
    std::optional<std::string> role, pieces, stacks;
    for (const pugi::xml_node& messages : root.children()) {
        if (!IsMessages(messages)) continue;
        for (const pugi::xml_node& holder : messages.children()) {
            if (holder.type() != pugi::node_element) continue;
            std::optional<std::string>* target = nullptr;
            switch (HolderOf(holder)) {
                case Holder::Equipment:
                    target = &pieces;
                    break;
                case Holder::Player:
                    target = &role;
                    break;
                case Holder::Bag:
                    target = &stacks;
                    break;
                case Holder::None:
                    break;
            }
            if (target == nullptr) continue;
            target->emplace();
            AppendInnerText(holder, **target);
        }
    }
    if (!role)
        return SaveFileResult::Fail(
            "\"" + filepath + "\" has no role holder Player=\"1\" under an element with id=\"1\"");
    if (IsBlankText(*role))
        return SaveFileResult::Fail("\"" + filepath + "\" has an empty role holder Player=\"1\"");
    player = std::move(*role);
    if (pieces) equipment = std::move(*pieces);
    if (stacks) bag = std::move(*stacks);
    return {};
}

SaveFileResult PlayerInfo::KeepCopy(const std::string& tag) {
    if (filepath.empty()) return SaveFileResult::Fail(std::string(kNoPath) + "; no copy was kept");
    engine::Files& files = Files();
    if (!files.Exists(filepath)) return SaveFileResult{true, {}, {}};
    std::string why;
    std::optional<std::string> text = files.Read(filepath, &why);
    if (!text) return SaveFileResult::Fail("no copy was kept: cannot read the save: " + why);
    const std::string copy = AsideName(files, filepath, tag);
    if (!files.WriteAtomic(copy, *text, &why))
        return SaveFileResult::Fail("no copy was kept: cannot write \"" + copy + "\": " + why);
    SaveFileResult kept{true, {}, {}};
    kept.notice = "the save was copied to \"" + copy + "\"";
    return kept;
}

SaveFileResult PlayerInfo::SaveGame(const std::string& pler, const std::string& equient,
                                    const std::string& bg) {
    if (filepath.empty())
        return SaveFileResult::Fail(std::string(kNoPath) + "; the save was not written");
    engine::Files& files = Files();
    pugi::xml_document doc;
    std::string damage;
    std::optional<std::string> text;
    if (files.Exists(filepath)) {
        std::string why;
        // A file that exists but cannot be read may still be fine: leave it alone.
        text = files.Read(filepath, &why);
        if (!text) return SaveFileResult::Fail("the save was not written: cannot read it: " + why);
        const pugi::xml_parse_result parsed =
            doc.load_buffer(text->data(), text->size(), kParseOptions, pugi::encoding_utf8);
        if (!parsed) {
            damage = ParseError(filepath, parsed);
        } else if (!doc.child(kRoot)) {
            damage = "\"" + filepath + "\" has no root element \"PLAYER\"";
        } else if (std::string missing = FillHolders(doc, pler, equient, bg); !missing.empty()) {
            damage = "\"" + filepath + "\" has " + missing;
        }
    }
    if (damage.empty()) {
        if (!doc.child(kRoot)) BuildFresh(doc, pler, equient, bg);
        return WriteAtomically(files, filepath, Serialize(doc));
    }

    // Keep the unusable file for a later look instead of losing it or every later save.
    // It is copied aside (both writes atomic) rather than moved, so the save's name
    // holds the old file or the new one at every moment, a crash between the two
    // writes included; a second copy of a damaged file is the worst that can happen.
    BuildFresh(doc, pler, equient, bg);
    const std::string aside = AsideName(files, filepath);
    std::string why;
    if (!files.WriteAtomic(aside, *text, &why)) {
        return SaveFileResult::Fail(damage +
                                    "; the save was not written: cannot set it aside: " + why);
    }
    if (!files.WriteAtomic(filepath, Serialize(doc), &why)) {
        return SaveFileResult::Fail(damage + "; a copy was kept as \"" + aside +
                                    "\" but the save was not written, \"" + filepath +
                                    "\" keeps the damaged file: " + why);
    }
    SaveFileResult result;
    result.notice = damage + "; it was kept as \"" + aside + "\" and a new save file written";
    return result;
}

SaveFileResult PlayerInfo::Delete() {
    GetFilepath(kSaveFileName);
    player = " ";
    equipment = " ";
    bag = " ";
    if (SaveSettings* settings = settings_) settings->SetInt("SERVER", 0);
    // Blank holders would read as a damaged save next time: an emptied save is no file.
    return DeletePath();
}

SaveFileResult PlayerInfo::DeletePath() {
    if (filepath.empty()) return SaveFileResult::Fail(kNoPath);
    std::string why;
    if (!Files().Delete(filepath, &why)) return SaveFileResult::Fail(why);
    return {};
}

}  // namespace data
