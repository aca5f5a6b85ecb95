/*
 * Turns resource paths into files under one root folder and reads them, with an in-memory variant
 * that looks paths up in its own tables. On the disk side every lookup passes through Resolve,
 * which checks the text of the path first and then where the file really lies once links are
 * followed. Text and XML are then read with any byte-order mark removed, while a sprite yields
 * only its file path.
 */
#include "engine/services/resources.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "engine/services/files.hpp"
#include "engine/services/log.hpp"

namespace engine {
namespace fs = std::filesystem;

namespace {

// The casts matter where char is signed: a byte of 0xEF would then be negative and never equal the
// constant.
void StripBom(std::string& text) {
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF) {
        text.erase(0, 3);
    }
}

// stat follows links, so a link to a file counts. A missing path and a folder both give false.
bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Resolve adds its own slash, so trailing ones are dropped: "data//" becomes "data". A root of "/"
// alone is kept.
Resources::Resources(std::string root) : root_(std::move(root)) {
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

std::string Resources::CheckPath(std::string_view path) {
    if (path.empty()) return "empty path";
    if (path.find('\0') != std::string_view::npos) return "path holds a NUL character";
    if (path.find('\\') != std::string_view::npos) return "path holds a backslash";
    if (path.front() == '/') return "absolute path";
    std::size_t start = 0;
    // The <= lets the loop see the empty element after a trailing slash. For "a/" the second pass
    // starts at 2, the size of the path, finds an empty part and refuses it.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty()) return "empty path element";
        if (part == "..") return "path leaves the resource folder";
        if (part == ".") return "path holds a \".\" element";
        start = end + 1;
    }
    return {};
}

std::optional<std::string> Resources::Resolve(std::string_view path,
                                              std::string_view suffix) const {
    if (std::string why = CheckPath(path); !why.empty()) {
        Log::Warn("resource \"" + std::string(path) + "\" refused: " + why);
        return std::nullopt;
    }
    // The suffix is added after the check, so callers pass the path without one.
    std::string file = root_ + "/" + std::string(path) + std::string(suffix);
    // A link inside the folder may still point outside it.
    std::error_code ec1, ec2;
    // weakly_canonical accepts a path whose last parts do not exist, so a missing file is still
    // compared with the root.
    const fs::path real = fs::weakly_canonical(file, ec1);
    const fs::path realRoot = fs::weakly_canonical(root_.empty() ? "." : root_, ec2);
    if (!ec1 && !ec2) {
        auto r = realRoot.begin();
        auto f = real.begin();
        // Comparing element by element keeps "/data/res2" from passing as part of "/data/res",
        // which a comparison of text prefixes would allow.
        for (; r != realRoot.end(); ++r, ++f) {
            if (f == real.end() || *f != *r) {
                Log::Warn("resource \"" + std::string(path) + "\" refused: it leads outside " +
                          root_);
                return std::nullopt;
            }
        }
    }
    // The path is returned as joined, not in its canonical form.
    return file;
}

std::optional<std::string> Resources::LoadFile(std::string_view path,
                                               std::string_view suffix) const {
    std::optional<std::string> file = Resolve(path, suffix);
    // A missing file gives none without an error in the log; only a file that exists and cannot be
    // read is reported below.
    if (!file || !IsRegularFile(*file)) return std::nullopt;
    DiskFiles disk;
    std::string why;
    std::optional<std::string> text = disk.Read(*file, &why);
    if (!text) {
        Log::Error("resource \"" + std::string(path) + "\": " + why);
        return std::nullopt;
    }
    StripBom(*text);
    return text;
}

std::optional<std::string> Resources::LoadText(std::string_view path) const {
    return LoadFile(path, ".txt");
}

std::optional<std::string> Resources::LoadXml(std::string_view path) const {
    return LoadFile(path, ".xml");
}

bool Resources::SpriteExists(std::string_view path) const { return SpriteFile(path).has_value(); }

std::optional<std::string> Resources::SpriteFile(std::string_view path) const {
    std::optional<std::string> file = Resolve(path, ".png");
    if (!file || !IsRegularFile(*file)) return std::nullopt;
    return file;
}

std::optional<std::string> MemoryResources::LoadText(std::string_view path) const {
    // The path must equal the stored key exactly; neither CheckPath nor a suffix is involved. The
    // tables' std::less<> allows a search by string_view without building a string.
    auto it = texts_.find(path);
    if (it == texts_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> MemoryResources::LoadXml(std::string_view path) const {
    auto it = xml_.find(path);
    if (it == xml_.end()) return std::nullopt;
    return it->second;
}

bool MemoryResources::SpriteExists(std::string_view path) const {
    return sprites_.find(path) != sprites_.end();
}

std::optional<std::string> MemoryResources::SpriteFile(std::string_view path) const {
    if (!SpriteExists(path)) return std::nullopt;
    return std::string(path);
}

}  // namespace engine
