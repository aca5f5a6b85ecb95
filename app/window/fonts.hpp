#pragma once
// The window's font: a CJK TrueType face (the player's choice, else found through
// fontconfig) followed by faces for the symbols it lacks, and a glyph cache over them. A glyph is
// rasterised the first time it is drawn at a pixel size, and only at that size, into a texture page
// kept in the cache; a page that fills up gets a new page beside it, so what was packed before
// never moves and nothing is ever rebuilt whole. Metrics (advances, ascent) come from
// the face without rasterising, so laying out text costs no texture space.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/window/text_layout.hpp"

namespace app::window {

struct FontFace {
    std::string file;
    int index = 0;  // face in a collection (.ttc)
};

// The face to use: `overrideFile` when given (it must exist), else fontconfig's match
// for `family`, else its best match for Chinese text. None with the reason.
std::optional<FontFace> LocateFont(const std::string& overrideFile, const std::string& family,
                                   std::string* error);

// The faces that draw what the CJK face lacks, in the order they are asked: DejaVu
// Sans (fonts-dejavu-core: marks, arrows, dingbats), Symbola (fonts-symbola: the
// remaining symbols and pictographs), and the scripts whose letters the sign-in's
// little faces borrow: Gujarati (fonts-lohit-gujr), Odia (fonts-lohit-orya) and Yi
// (fonts-sil-nuosusil).
inline constexpr const char* kFallbackFamilies[] = {"DejaVu Sans", "Symbola", "Lohit Gujarati",
                                                    "Lohit Odia", "Nuosu SIL"};
// Those of them that are installed, found through fontconfig.
std::vector<FontFace> LocateFallbackFonts();
class FontBank;
// Adds the installed fallback faces to a loaded bank; returns how many.
int LoadFallbackFonts(FontBank& fonts);
// Has the bank look the fallback faces up the first time it meets a character its main
// face lacks: fontconfig takes milliseconds, and most screens need none of them.
void FallBackWhenNeeded(FontBank& fonts);

// Fontconfig takes milliseconds to read its configuration, which the first screen
// waits on: the face it found is remembered in `cacheFile` with what it depended on
// (the family asked for, the face file's size and time, fontconfig's configuration
// files' times and its environment), and used again while all of that is unchanged.
std::optional<FontFace> RememberedFont(const std::string& cacheFile, const std::string& family);
// Writes the cache (atomically); false when it cannot be written.
bool RememberFont(const std::string& cacheFile, const std::string& family, const FontFace& face);
// The cache's place: $XDG_CACHE_HOME/xiuxian/font, else ~/.cache/xiuxian/font; empty
// without either.
std::string DefaultFontCacheFile();

// One rasterised glyph at one size: its box from the pen position (x at the pen, y at
// the top of the glyph cell), where it lies on its page, and the pen's advance.
struct Glyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;
    int page = -1;  // -1: nothing to draw (a space)
};

// A texture page of coverage values. The window turns the changed part into its
// texture before the frame is rasterised.
struct GlyphPage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> alpha;
    int used = 0;  // rows from the top that hold glyphs
    // The part written since the texture was last brought up to date (empty: none).
    int dirtyX0 = 0, dirtyY0 = 0, dirtyX1 = 0, dirtyY1 = 0;
    void* texture = nullptr;
    bool Dirty() const { return dirtyX1 > dirtyX0 && dirtyY1 > dirtyY0; }
};

// How the cache gets its page textures: made on first use of a page, brought up to
// date from the page's changed part, and dropped with the cache or the renderer.
struct GlyphTextures {
    std::function<void*(int width, int height)> create;
    std::function<void(void* texture, const GlyphPage& page)> update;
    std::function<void(void* texture)> destroy;
};

class FontBank : public GlyphMetrics {
public:
    static constexpr int kPageSize = 512;

    FontBank();
    ~FontBank() override;
    FontBank(const FontBank&) = delete;
    FontBank& operator=(const FontBank&) = delete;

    bool Load(const FontFace& face, std::string* error);
    // A face asked for the characters that the faces before it lack (symbols, marks).
    bool AddFallback(const FontFace& face, std::string* error);
    // Where the faces after the loaded ones come from when a character none of them has
    // is first met: asked once per load, they go after the others. The characters met
    // before all came from the main face, which stays first, so nothing measured or
    // rasterised changes.
    void FindFallbacksWith(std::function<std::vector<FontFace>()> find) {
        findFallbacks_ = std::move(find);
    }
    // Whether some face of the chain has a glyph for the character.
    bool Covers(char32_t codepoint);
    std::size_t FaceCount() const { return loaded_ ? faces_.size() : 0; }
    bool Loaded() const { return loaded_; }
    const FontFace& face() const { return face_; }

    // The glyph to draw for a character at a size, rasterised now if it is new there,
    // from the first face of the chain that has it. A character none has draws as '?'.
    const Glyph& Draw(char32_t codepoint, float px);

    static int Quantize(float px);

    float Advance(char32_t codepoint, float px) override;
    float Ascent(float px) override;
    float LineHeight(float px) override;
    // The top of a glyph cell above the baseline: the face's ascent at the size, as
    // whole pixels.
    float CellAscent(float px);

    // The texture of a page, made on first use; null without texture functions.
    void* PageTexture(int page);
    void SetTextures(GlyphTextures textures);
    // Drops every page texture (the renderer goes); they are made again on next use.
    void DropTextures();
    // Brings the page textures up to date with what was rasterised since.
    void UploadPages();

    std::size_t GlyphCount() const { return rasterised_; }
    std::size_t SizeCount() const { return sizes_.size(); }
    const std::vector<GlyphPage>& pages() const { return pages_; }
    // Whether a character has been rasterised at a size.
    bool Rasterised(char32_t codepoint, float px) const;

private:
    struct Entry {
        Glyph glyph;
        bool drawn = false;  // rasterised (else only measured)
    };
    struct Size {
        float scale = 0;            // the main face's
        std::vector<float> scales;  // each face's, 0 until asked
        float ascent = 0;
        std::unordered_map<char32_t, Entry> glyphs;
    };
    struct Shelf {
        int page, y, height, x;
    };
    struct Face;
    // Where a character's glyph is: the face and its glyph index (0: nowhere).
    struct Located {
        int face = 0;
        int index = 0;
    };
    Size& SizeOf(int px);
    Entry& Measure(Size& size, char32_t codepoint, int px);
    Located Locate(char32_t codepoint);
    float ScaleOf(Size& size, int face, int px);
    static bool OpenFace(const FontFace& face, Face& out, std::string* error);
    bool Place(int w, int h, int* page, int* x, int* y);

    std::vector<std::unique_ptr<Face>> faces_;  // the main face first, then the fallbacks
    FontFace face_;
    bool loaded_ = false;
    std::unordered_map<int, Size> sizes_;
    std::unordered_map<char32_t, Located> indices_;
    std::vector<GlyphPage> pages_;
    std::vector<Shelf> shelves_;
    GlyphTextures textures_;
    std::size_t rasterised_ = 0;
    std::function<std::vector<FontFace>()> findFallbacks_;
    bool fallbacksFound_ = false;  // asked since the main face was loaded
};

}  // namespace app::window
