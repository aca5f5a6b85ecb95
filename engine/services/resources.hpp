#pragma once
// Packaged resources by path. "Config/MonsterTable" names a file under the resource
// folder with the suffix of its kind: ".txt" for a text table, ".xml" for a screen or a
// template, ".png" for a sprite. A missing resource gives none and the caller decides;
// a path that would leave the folder ("..", an absolute path) is refused and gives
// none too.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace engine {

class Resources {
public:
    explicit Resources(std::string root);
    virtual ~Resources() = default;

    // The text of "<path>.txt" (a leading UTF-8 byte-order mark removed).
    virtual std::optional<std::string> LoadText(std::string_view path) const;
    // The raw text of the screen or template "<path>.xml" (byte-order mark removed).
    virtual std::optional<std::string> LoadXml(std::string_view path) const;
    virtual bool SpriteExists(std::string_view path) const;
    // The full file path of the sprite "<path>.png", for the window to load.
    virtual std::optional<std::string> SpriteFile(std::string_view path) const;
    const std::string& Root() const { return root_; }

    // The file under the root for a path and suffix; none when the path is refused.
    std::optional<std::string> Resolve(std::string_view path, std::string_view suffix) const;
    // Empty when the path is an acceptable resource path, else the reason.
    static std::string CheckPath(std::string_view path);

private:
    std::optional<std::string> LoadFile(std::string_view path, std::string_view suffix) const;
    std::string root_;
};

// Resources held in memory, for tests that want a table or a screen without a folder.
class MemoryResources : public Resources {
public:
    MemoryResources() : Resources("") {}
    void AddText(const std::string& path, std::string text) { texts_[path] = std::move(text); }
    void AddXml(const std::string& path, std::string text) { xml_[path] = std::move(text); }
    void AddSprite(const std::string& path) { sprites_.insert(path); }

    std::optional<std::string> LoadText(std::string_view path) const override;
    std::optional<std::string> LoadXml(std::string_view path) const override;
    bool SpriteExists(std::string_view path) const override;
    // The path itself: there is no file behind a sprite held in memory.
    std::optional<std::string> SpriteFile(std::string_view path) const override;

private:
    std::map<std::string, std::string, std::less<>> texts_;
    std::map<std::string, std::string, std::less<>> xml_;
    std::set<std::string, std::less<>> sprites_;
};

}  // namespace engine
