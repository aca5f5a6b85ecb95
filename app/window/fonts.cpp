/*
 * Finds font files through fontconfig, keeps the answer in a small cache file, and turns
 * characters into measured metrics and coverage bitmaps packed on pages. In FontBank a character
 * is first resolved to a face and glyph index, then measured at a whole pixel size, and gets room
 * on a page only when drawn. The three results are cached separately, so layout can run without
 * touching the pages. Bitmaps reach the renderer in two steps: PageTexture makes a page's texture
 * and UploadPages then sends the changed rectangle. Loading a main face empties these caches, so
 * glyph references taken earlier must not be kept across it.
 */
#include "app/window/fonts.hpp"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>

namespace app::window {

namespace {

constexpr float kLeading = 1.22f;  // line height over the glyph height

// The character set belongs to the pattern, so it is not freed here. A font that reports no set
// counts as lacking Chinese.
bool HasChinese(FcPattern* font) {
    FcCharSet* set = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch || !set) return false;
    // 修 and 仙: a face without them is no use to this game.
    return FcCharSetHasChar(set, 0x4FEE) && FcCharSetHasChar(set, 0x4ED9);
}

// Fontconfig returns its nearest font even for a family that is not installed, so the HasChinese
// test is what turns a useless substitute into no result. The two substitution calls apply the
// configuration's rules and fill in defaults, which FcFontMatch expects to have been done.
std::optional<FontFace> Match(const char* pattern) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return std::nullopt;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return std::nullopt;
    std::optional<FontFace> face;
    FcChar8* file = nullptr;
    int index = 0;
    if (result == FcResultMatch && HasChinese(match) &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        // The file name points into the match, so it is copied into the face before the pattern is
        // destroyed. The index stays 0 when the pattern has none.
        face = FontFace{reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(match);
    return face;
}

}  // namespace

// An override is final: if it is not a regular file the call fails and does not go on to
// fontconfig. Only that much is checked here; whether it parses as a font shows in OpenFace.
std::optional<FontFace> LocateFont(const std::string& overrideFile, const std::string& family,
                                   std::string* error) {
    if (!overrideFile.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(overrideFile, ec)) {
            if (error) *error = "font file \"" + overrideFile + "\" not found";
            return std::nullopt;
        }
        return FontFace{overrideFile, 0};
    }
    if (!FcInit()) {
        if (error) *error = "fontconfig could not be initialised";
        return std::nullopt;
    }
    auto face = Match(family.c_str());
    // This pattern names no family, only the language, so fontconfig is free to choose among the
    // fonts that support it.
    if (!face) face = Match(":lang=zh-cn");
    // Only the file name was wanted: fontconfig's configuration goes again (it would
    // otherwise stay allocated for the life of the process).
    FcFini();
    if (face) return face;
    if (error) {
        *error = "no font with Chinese characters found (wanted \"" + family +
                 "\"; install fonts-wqy-microhei or pass --font FILE)";
    }
    return std::nullopt;
}

// Keeps the order of kFallbackFamilies, which becomes the order in which the bank asks the faces.
// A family that is not installed is left out, and without fontconfig the list is empty.
std::vector<FontFace> LocateFallbackFonts() {
    std::vector<FontFace> faces;
    if (!FcInit()) return faces;
    for (const char* family : kFallbackFamilies) {
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family));
        if (!pat) continue;
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pat, &result);
        FcPatternDestroy(pat);
        if (!match) continue;
        FcChar8* found = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        // Fontconfig answers every name with some face: only the family asked for counts.
        if (result == FcResultMatch &&
            FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch && found &&
            std::string_view(reinterpret_cast<const char*>(found)) == family &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            faces.push_back({reinterpret_cast<const char*>(file), index});
        }
        FcPatternDestroy(match);
    }
    FcFini();
    return faces;
}

// A face that cannot be opened is passed over and its reason dropped, since the fallbacks are
// optional. A bank with no main face refuses them, which gives 0.
int LoadFallbackFonts(FontBank& fonts) {
    int added = 0;
    for (const FontFace& face : LocateFallbackFonts()) {
        std::string error;
        if (fonts.AddFallback(face, &error)) ++added;
    }
    return added;
}

// Only stores the function. The fontconfig lookup runs later, inside Locate, on the thread that
// first measures or draws a character the loaded faces lack.
void FallBackWhenNeeded(FontBank& fonts) { fonts.FindFallbacksWith(LocateFallbackFonts); }

// The face's file mapped read-only: only the tables and outlines in use are ever
// paged in, and nothing is copied.
namespace {

// What a remembered face depends on, as one line: the face file's size and time, and
// the times of fontconfig's configuration and its environment.
std::string FontStamp(const std::string& family, const FontFace& face) {
    // A missing path gives "-", so creating a configuration file later changes the line just as
    // editing one does. A file of 5000 bytes gives "5000:" followed by its modification seconds, a
    // dot and the nanoseconds.
    auto stamp = [](const std::string& path) {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) return std::string("-");
        return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec);
    };
    auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::string(v) : std::string();
    };
    std::string home = env("HOME");
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty()) config = home + "/.config";
    std::string line =
        family + "|" + face.file + "|" + std::to_string(face.index) + "|" + stamp(face.file);
    for (const std::string& p :
         {std::string("/etc/fonts/fonts.conf"), std::string("/etc/fonts/conf.d"),
          std::string("/etc/fonts/local.conf"), config + "/fontconfig",
          config + "/fontconfig/fonts.conf", home + "/.fonts.conf"}) {
        line += "|" + stamp(p);
    }
    line += "|" + env("FONTCONFIG_FILE") + "|" + env("FONTCONFIG_PATH") + "|" +
            env("FONTCONFIG_SYSROOT");
    // The cache file is read line by line with the stamp on the third line, so a line break in a
    // path or variable would cut the stamp short and it would never compare equal.
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return line;
}

}  // namespace

// A relative XDG_CACHE_HOME or HOME is ignored, as it would move the cache with the working
// directory. An empty result switches the cache off: RememberedFont finds nothing and RememberFont
// returns false.
std::string DefaultFontCacheFile() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/xiuxian/font";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.cache/xiuxian/font";
    return {};
}

// Expects three lines: file, index and stamp. The stamp is computed afresh for the remembered face
// and compared as a whole, so a changed file, another family or an edited configuration reads as
// nothing remembered. A damaged cache does too: std::stoi throws on text that is no number or is
// out of range, and that is caught.
std::optional<FontFace> RememberedFont(const std::string& cacheFile, const std::string& family) {
    if (cacheFile.empty()) return std::nullopt;
    std::ifstream in(cacheFile);
    std::string file, index, stamp;
    if (!std::getline(in, file) || !std::getline(in, index) || !std::getline(in, stamp))
        return std::nullopt;
    FontFace face{file, 0};
    try {
        face.index = std::stoi(index);
    } catch (...) {
        return std::nullopt;
    }
    if (face.file.empty() || face.index < 0 || stamp != FontStamp(family, face))
        return std::nullopt;
    return face;
}

bool RememberFont(const std::string& cacheFile, const std::string& family, const FontFace& face) {
    if (cacheFile.empty()) return false;
    std::error_code ec;
    std::filesystem::path path(cacheFile);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // The temporary file lies beside the cache, so the rename stays on one file system and
    // replaces the old file in one step. The process id keeps two running copies from writing the
    // same temporary file.
    const std::string temp = cacheFile + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::trunc);
        out << face.file << "\n" << face.index << "\n" << FontStamp(family, face) << "\n";
        // Flushing before the test brings out write errors such as a full disk, while the old
        // cache is still in place. The enclosing block then closes the file before it is renamed.
        out.flush();
        if (!out) {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    if (std::rename(temp.c_str(), cacheFile.c_str()) != 0) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

// Owns the mapping of one font file. stb_truetype keeps pointers into these bytes and copies
// nothing, so the mapping has to last as long as info is used.
struct FontBank::Face {
    stbtt_fontinfo info{};
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
    ~Face() {
        if (bytes) munmap(const_cast<unsigned char*>(bytes), size);
    }
};

// One empty Face keeps faces_.front() valid before anything is loaded. Its bytes are null, so
// Locate skips it, and loaded_ stays false.
FontBank::FontBank() { faces_.push_back(std::make_unique<Face>()); }

// Calls the renderer's destroy function for the textures still held, so whatever that function
// uses must outlive the bank, or DropTextures must have run before.
FontBank::~FontBank() { DropTextures(); }

// The new face is opened on the side first, so a failed load leaves the bank working as it was. A
// successful one discards the old fallbacks too, and clearing fallbacksFound_ lets the lookup run
// again for the new main face.
bool FontBank::Load(const FontFace& face, std::string* error) {
    auto fresh = std::make_unique<Face>();
    if (!OpenFace(face, *fresh, error)) return false;
    // The textures go while the pages still hold their handles.
    DropTextures();
    faces_.clear();
    faces_.push_back(std::move(fresh));
    face_ = face;
    loaded_ = true;
    fallbacksFound_ = false;
    sizes_.clear();
    indices_.clear();
    pages_.clear();
    shelves_.clear();
    rasterised_ = 0;
    return true;
}

bool FontBank::AddFallback(const FontFace& face, std::string* error) {
    // Before a load the list holds just the empty Face, and a fallback put behind it would be
    // thrown away by the next Load.
    if (!loaded_) {
        if (error) *error = "no main font to fall back from";
        return false;
    }
    auto fresh = std::make_unique<Face>();
    if (!OpenFace(face, *fresh, error)) return false;
    faces_.push_back(std::move(fresh));
    // What was measured before may now come from the new face.
    sizes_.clear();
    indices_.clear();
    pages_.clear();
    shelves_.clear();
    DropTextures();
    rasterised_ = 0;
    return true;
}

bool FontBank::OpenFace(const FontFace& face, Face& out, std::string* error) {
    int fd = open(face.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = "cannot read font file \"" + face.file + "\"";
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        if (error) *error = "cannot read font file \"" + face.file + "\"";
        return false;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    // An sfnt font begins with a 12-byte header, so anything shorter cannot be parsed.
    if (size < 12 || size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        close(fd);
        if (error) *error = "font file \"" + face.file + "\" is too short to be a font";
        return false;
    }
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (mapped == MAP_FAILED) {
        if (error) *error = "cannot read font file \"" + face.file + "\"";
        return false;
    }
    // Stored before the font is parsed, so that the Face's destructor unmaps the file if parsing
    // fails below.
    out.bytes = static_cast<const unsigned char*>(mapped);
    out.size = size;
    int offset = stbtt_GetFontOffsetForIndex(out.bytes, face.index);
    if (offset < 0 || !stbtt_InitFont(&out.info, out.bytes, offset)) {
        if (error) *error = "font \"" + face.file + "\" could not be read";
        return false;
    }
    return true;
}

// Sizes are whole pixels from 6 to 200, which bounds how many sets of glyphs the cache can hold:
// 15.6 becomes 16, 2 becomes 6 and 500 becomes 200. The negated test also catches NaN.
int FontBank::Quantize(float px) {
    if (!(px > 0)) px = 1;
    return std::clamp(static_cast<int>(std::lround(px)), 6, 200);
}

// A miss is remembered as well, with index 0, so a character that no face has does not search the
// chain again. Glyph 0 is a font's missing-glyph shape, which is why it can mean "not found".
FontBank::Located FontBank::Locate(char32_t c) {
    auto it = indices_.find(c);
    if (it != indices_.end()) return it->second;
    // The first face of the chain that has the character draws it.
    Located found;
    auto search = [&](std::size_t from) {
        for (std::size_t f = from; f < faces_.size() && found.index == 0; ++f) {
            if (!faces_[f]->bytes) continue;
            const int index = stbtt_FindGlyphIndex(&faces_[f]->info, static_cast<int>(c));
            if (index != 0) found = {static_cast<int>(f), index};
        }
    };
    if (c <= 0x10FFFF) {
        search(0);
        if (found.index == 0 && loaded_ && !fallbacksFound_ && findFallbacks_) {
            // Set before the lookup, so it is made once per load even if it finds nothing.
            fallbacksFound_ = true;
            const std::size_t first = faces_.size();
            for (const FontFace& face : findFallbacks_()) {
                auto fresh = std::make_unique<Face>();
                std::string error;
                if (OpenFace(face, *fresh, &error)) faces_.push_back(std::move(fresh));
            }
            // The earlier faces have already failed for this character, so only the new ones are
            // searched.
            search(first);
        }
    }
    indices_.emplace(c, found);
    return found;
}

bool FontBank::Covers(char32_t c) { return loaded_ && Locate(c).index != 0; }

// The chain can grow after a size was first used, so the list of scales is extended on demand.
// Each face needs its own scale because fonts differ in units and height; 0 marks one not yet
// computed.
float FontBank::ScaleOf(Size& size, int face, int px) {
    if (size.scales.size() < faces_.size()) size.scales.resize(faces_.size(), 0.f);
    float& scale = size.scales[static_cast<std::size_t>(face)];
    if (scale <= 0)
        scale = stbtt_ScaleForPixelHeight(&faces_[static_cast<std::size_t>(face)]->info,
                                          static_cast<float>(px));
    return scale;
}

// Reads the main face's metrics, so callers check loaded_ first. With an ascent of 880 units and a
// descent of -120, 16 pixels give a scale of 0.016 and a cell ascent of floor(14.08 + 1) = 15.
FontBank::Size& FontBank::SizeOf(int px) {
    auto it = sizes_.find(px);
    if (it != sizes_.end()) return it->second;
    Size& s = sizes_[px];
    s.scale = ScaleOf(s, 0, px);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&faces_.front()->info, &ascent, &descent, &gap);
    // The cell's top a whole pixel above the face's ascent, as the text has always
    // been placed.
    s.ascent = std::floor(static_cast<float>(ascent) * s.scale + (ascent > 0 ? 1.f : -1.f));
    return s;
}

// Gives the entry without rasterising it. References to entries stay valid while others are added,
// since an unordered_map does not move its elements.
FontBank::Entry& FontBank::Measure(Size& size, char32_t c, int px) {
    auto it = size.glyphs.find(c);
    if (it != size.glyphs.end()) return it->second;
    const Located at = Locate(c);
    // The test for '?' ends the recursion: if even that is missing, it is measured as glyph 0 of
    // the main face.
    if (at.index == 0 && c != U'?') {
        // No face of the chain has it: it draws, and takes the room, of a question mark.
        Entry& fallback = Measure(size, U'?', px);
        return size.glyphs.emplace(c, fallback).first->second;
    }
    Entry e;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&faces_[static_cast<std::size_t>(at.face)]->info, at.index, &advance,
                           &bearing);
    // Whole-pixel advances: the software renderer samples the nearest texel, so every
    // glyph starts on a pixel.
    e.glyph.advance = std::round(static_cast<float>(advance) * ScaleOf(size, at.face, px));
    return size.glyphs.emplace(c, e).first->second;
}

bool FontBank::Place(int w, int h, int* page, int* x, int* y) {
    // Shelves: rows of one height band, filled left to right; a glyph takes the first
    // shelf it fits that wastes under a third of its height.
    constexpr int kPad = 1;
    // The spare pixel to the right and below stays blank, so neighbours do not bleed into each
    // other when sampled. A 14 by 16 glyph takes 15 by 17.
    const int pw = w + kPad, ph = h + kPad;
    if (pw > kPageSize || ph > kPageSize) return false;
    for (auto& shelf : shelves_) {
        if (shelf.height >= ph && shelf.height <= ph + ph / 3 + 1 && shelf.x + pw <= kPageSize) {
            *page = shelf.page;
            *x = shelf.x;
            *y = shelf.y;
            shelf.x += pw;
            return true;
        }
    }
    // No shelf fits, so a new one opens under the lowest shelf of the last page. Earlier pages get
    // no new shelves, though the loop above still fills the room left on theirs.
    int top = 0;
    int last = pages_.empty() ? -1 : static_cast<int>(pages_.size()) - 1;
    for (auto& shelf : shelves_) {
        if (shelf.page == last) top = std::max(top, shelf.y + shelf.height);
    }
    if (last < 0 || top + ph > kPageSize) {
        GlyphPage p;
        p.width = kPageSize;
        p.height = kPageSize;
        p.alpha.assign(static_cast<std::size_t>(kPageSize) * kPageSize, 0);
        pages_.push_back(std::move(p));
        last = static_cast<int>(pages_.size()) - 1;
        top = 0;
    }
    // A new shelf a little taller than the glyph, so near sizes share it.
    int height = std::min(kPageSize - top, ph + ph / 8);
    shelves_.push_back({last, top, height, pw});
    pages_[static_cast<std::size_t>(last)].used = top + height;
    *page = last;
    *x = 0;
    *y = top;
    return true;
}

// Measures first, then fills in the box and page position in the same entry, so later calls return
// at once. The reference lasts until the caches are cleared.
const Glyph& FontBank::Draw(char32_t c, float pxF) {
    static const Glyph kNone{};
    if (!loaded_) return kNone;
    const int px = Quantize(pxF);
    Size& size = SizeOf(px);
    Entry& e = Measure(size, c, px);
    if (e.drawn) return e.glyph;
    const Located at = Locate(c);
    const int index = at.index;
    if (index == 0 && c != U'?') {
        // Drawn as the question mark, once that is rasterised.
        const Glyph& q = Draw(U'?', pxF);
        // The character gets its own copy of the question mark's glyph, pointing at the same
        // pixels, so no second bitmap is packed.
        Entry& again = size.glyphs[c];
        again.glyph = q;
        again.drawn = true;
        return again.glyph;
    }
    // Set before the early returns, so a space or an oversized glyph is not tried again at each
    // draw; both keep page -1.
    e.drawn = true;
    const stbtt_fontinfo& info = faces_[static_cast<std::size_t>(at.face)]->info;
    const float scale = ScaleOf(size, at.face, px);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info, index, scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return e.glyph;  // a space: advance only
    int page = 0, x = 0, y = 0;
    if (!Place(w, h, &page, &x, &y)) return e.glyph;  // larger than a page: not drawn
    // Taken only after Place, which may add a page and move the others in memory.
    GlyphPage& p = pages_[static_cast<std::size_t>(page)];
    stbtt_MakeGlyphBitmap(&info, &p.alpha[static_cast<std::size_t>(y) * p.width + x], w, h, p.width,
                          scale, scale, index);
    // The changed part is one rectangle around everything new, so two glyphs far apart also send
    // what lies between them.
    if (p.Dirty()) {
        p.dirtyX0 = std::min(p.dirtyX0, x);
        p.dirtyY0 = std::min(p.dirtyY0, y);
        p.dirtyX1 = std::max(p.dirtyX1, x + w);
        p.dirtyY1 = std::max(p.dirtyY1, y + h);
    } else {
        p.dirtyX0 = x;
        p.dirtyY0 = y;
        p.dirtyX1 = x + w;
        p.dirtyY1 = y + h;
    }
    const float inv = 1.f / static_cast<float>(kPageSize);
    e.glyph.x0 = static_cast<float>(x0);
    e.glyph.x1 = static_cast<float>(x1);
    // The bitmap box is measured from the baseline with y downwards; adding the cell ascent
    // measures it from the cell's top. A top of -12 with an ascent of 15 becomes 3.
    e.glyph.y0 = static_cast<float>(y0) + size.ascent;
    e.glyph.y1 = static_cast<float>(y1) + size.ascent;
    e.glyph.u0 = static_cast<float>(x) * inv;
    e.glyph.v0 = static_cast<float>(y) * inv;
    e.glyph.u1 = static_cast<float>(x + w) * inv;
    e.glyph.v1 = static_cast<float>(y + h) * inv;
    e.glyph.page = page;
    ++rasterised_;
    return e.glyph;
}

// Looks only, and creates no size or entry. It is also true for a space once drawn, though that
// took no room on a page.
bool FontBank::Rasterised(char32_t c, float px) const {
    auto s = sizes_.find(Quantize(px));
    if (s == sizes_.end()) return false;
    auto g = s->second.glyphs.find(c);
    return g != s->second.glyphs.end() && g->second.drawn;
}

// Call it before UploadPages in a frame: a texture made here is blank until that sends the rows in
// use. With 19 rows used, the changed part becomes the full width by 19. If create returns null,
// the next call tries again.
void* FontBank::PageTexture(int page) {
    if (page < 0 || page >= static_cast<int>(pages_.size()) || !textures_.create) return nullptr;
    GlyphPage& p = pages_[static_cast<std::size_t>(page)];
    if (!p.texture) {
        p.texture = textures_.create(p.width, p.height);
        // A new texture is clear: what the page holds so far goes up.
        p.dirtyX0 = 0;
        p.dirtyY0 = 0;
        p.dirtyX1 = p.used > 0 ? p.width : 0;
        p.dirtyY1 = p.used;
    }
    return p.texture;
}

void FontBank::SetTextures(GlyphTextures textures) {
    // The old textures must go through the old destroy function, before it is replaced.
    DropTextures();
    textures_ = std::move(textures);
}

void FontBank::DropTextures() {
    for (auto& p : pages_) {
        if (p.texture && textures_.destroy) textures_.destroy(p.texture);
        p.texture = nullptr;
    }
}

void FontBank::UploadPages() {
    for (auto& p : pages_) {
        // A page without a texture keeps its changed part; PageTexture marks all its used rows
        // when it makes one.
        if (!p.texture || !p.Dirty()) continue;
        if (textures_.update) textures_.update(p.texture, p);
        p.dirtyX0 = p.dirtyY0 = p.dirtyX1 = p.dirtyY1 = 0;
    }
}

// Without a font, layout still gets a rough width: half the size for ASCII and the full size for
// the rest.
float FontBank::Advance(char32_t codepoint, float px) {
    if (!loaded_) return px * (codepoint < 0x80 ? 0.5f : 1.f);
    const int q = Quantize(px);
    return Measure(SizeOf(q), codepoint, q).glyph.advance;
}

// Depends on the size alone and not on the face: 16 pixels give round(19.52) = 20.
float FontBank::LineHeight(float px) {
    return std::round(static_cast<float>(Quantize(px)) * kLeading);
}

float FontBank::CellAscent(float px) {
    if (!loaded_) return static_cast<float>(Quantize(px)) * 0.8f;
    return SizeOf(Quantize(px)).ascent;
}

// Centres the glyph height in the line by putting half the extra leading above it. At 16 pixels
// with a cell ascent of 15, the baseline lies at 15 + (20 - 16) / 2 = 17 from the line's top.
float FontBank::Ascent(float px) {
    float q = static_cast<float>(Quantize(px));
    return std::round(CellAscent(px) + (LineHeight(px) - q) / 2);
}

}  // namespace app::window
