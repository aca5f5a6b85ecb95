#pragma once
// The window's font: one CJK TrueType face (the player's choice, else found through
// fontconfig) rasterised into the ImGui atlas at exactly the pixel sizes on screen, for
// exactly the characters that can be shown. The character set starts with ASCII, the
// CJK punctuation and every character of the resource texts, and grows whenever a
// label holds a character not seen before; the atlas is then rebuilt before the frame
// that shows it, so no label is ever drawn with a missing glyph.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/text_layout.hpp"

struct ImFont;
struct ImFontAtlas;

namespace app::window {

struct FontFace {
    std::string file;
    int index = 0;  // face in a collection (.ttc)
};

// The face to use: `overrideFile` when given (it must exist), else fontconfig's match
// for `family`, else its best match for Chinese text. None with the reason.
std::optional<FontFace> LocateFont(const std::string& overrideFile, const std::string& family, std::string* error);

// Every character above ASCII in the texts, screens and templates under `folder`
// (".txt" and ".xml" files, recursively).
std::set<char32_t> CharactersOfResources(const std::string& folder);

class FontBank : public GlyphMetrics {
public:
    FontBank();
    ~FontBank() override;
    FontBank(const FontBank&) = delete;
    FontBank& operator=(const FontBank&) = delete;

    bool Load(const FontFace& face, std::string* error);
    const FontFace& face() const { return face_; }

    // What the next frame needs. Returns true when the atlas must be rebuilt.
    void NeedText(std::string_view utf8);
    void NeedCharacters(const std::set<char32_t>& characters);
    void NeedSize(float px);
    bool Dirty() const { return dirty_; }
    // Rebuilds `atlas` with every size and character needed so far. The caller then
    // uploads the atlas texture again.
    bool Build(ImFontAtlas& atlas, std::string* error);

    // The font of the nearest built size (exact once the size was needed and built).
    ImFont* Font(float px) const;
    static int Quantize(float px);

    float Advance(char32_t codepoint, float px) override;
    float Ascent(float px) override;
    float LineHeight(float px) override;

    std::size_t CharacterCount() const { return characters_.size(); }
    const std::set<int>& Sizes() const { return sizes_; }
    int builds() const { return builds_; }

private:
    FontFace face_;
    std::vector<unsigned char> data_;
    std::set<char32_t> characters_;
    std::set<int> sizes_;
    std::vector<std::pair<int, ImFont*>> fonts_;
    std::vector<unsigned short> ranges_;
    bool dirty_ = true;
    int builds_ = 0;
};

}  // namespace app::window
