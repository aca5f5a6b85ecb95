#include "app/window/fonts.hpp"

#include <fontconfig/fontconfig.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace app::window {

namespace {

constexpr float kLeading = 1.22f;  // line height over the glyph height

bool HasChinese(FcPattern* font) {
    FcCharSet* set = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch || !set) return false;
    // 修 and 仙: a face without them is no use to this game.
    return FcCharSetHasChar(set, 0x4FEE) && FcCharSetHasChar(set, 0x4ED9);
}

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
        face = FontFace{reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(match);
    return face;
}

}  // namespace

std::optional<FontFace> LocateFont(const std::string& overrideFile, const std::string& family, std::string* error) {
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

std::set<char32_t> CharactersOfResources(const std::string& folder) {
    std::set<char32_t> out;
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied,
                                                    ec);
    if (ec) return out;
    for (auto end = std::filesystem::recursive_directory_iterator(); it != end; it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file(ec)) continue;
        auto ext = it->path().extension().string();
        if (ext != ".txt" && ext != ".xml") continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (char32_t c : DecodeUtf8(text)) {
            if (c >= 0x80 && c != 0xFFFD && c != 0xFEFF) out.insert(c);
        }
    }
    return out;
}

FontBank::FontBank() {
    // Printable ASCII, the Latin-1 signs and the CJK punctuation are always there.
    for (char32_t c = 0x20; c < 0x7F; ++c) characters_.insert(c);
    for (char32_t c = 0xA0; c <= 0xFF; ++c) characters_.insert(c);
    for (char32_t c = 0x2010; c <= 0x2027; ++c) characters_.insert(c);
    for (char32_t c = 0x3000; c <= 0x303F; ++c) characters_.insert(c);
    for (char32_t c = 0xFF01; c <= 0xFF5E; ++c) characters_.insert(c);
    for (char32_t c : {U'★', U'☆', U'●', U'○', U'■', U'□', U'▲', U'▼', U'◆', U'→', U'←', U'↑', U'↓', U'×', U'√'}) {
        characters_.insert(c);
    }
}

FontBank::~FontBank() = default;

bool FontBank::Load(const FontFace& face, std::string* error) {
    std::ifstream in(face.file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read font file \"" + face.file + "\"";
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12) {
        if (error) *error = "font file \"" + face.file + "\" is too short to be a font";
        return false;
    }
    data_ = std::move(bytes);
    face_ = face;
    dirty_ = true;
    return true;
}

void FontBank::NeedText(std::string_view utf8) {
    // Only text above ASCII can hold new characters.
    if (std::none_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) return;
    for (char32_t c : DecodeUtf8(utf8)) {
        // The atlas holds the basic plane only.
        if (c > 0xFFFF || c < 0x20 || c == 0xFFFD) continue;
        if (characters_.insert(c).second) dirty_ = true;
    }
}

void FontBank::NeedCharacters(const std::set<char32_t>& characters) {
    for (char32_t c : characters) {
        if (c > 0xFFFF || c < 0x20) continue;
        if (characters_.insert(c).second) dirty_ = true;
    }
}

int FontBank::Quantize(float px) {
    if (!(px > 0)) px = 1;
    return std::clamp(static_cast<int>(std::lround(px)), 6, 200);
}

void FontBank::NeedSize(float px) {
    if (sizes_.insert(Quantize(px)).second) dirty_ = true;
}

bool FontBank::Build(ImFontAtlas& atlas, std::string* error) {
    if (data_.empty()) {
        if (error) *error = "no font loaded";
        return false;
    }
    if (sizes_.empty()) sizes_.insert(16);
    atlas.Clear();
    fonts_.clear();
    ranges_.clear();
    // Ranges of consecutive characters, as pairs, zero-terminated.
    for (auto it = characters_.begin(); it != characters_.end();) {
        char32_t first = *it, last = *it;
        ++it;
        while (it != characters_.end() && *it == last + 1) last = *it++;
        ranges_.push_back(static_cast<unsigned short>(first));
        ranges_.push_back(static_cast<unsigned short>(last));
    }
    ranges_.push_back(0);
    for (int px : sizes_) {
        ImFontConfig cfg;
        cfg.FontDataOwnedByAtlas = false;
        cfg.FontNo = face_.index;
        // The software renderer samples the nearest texel: glyphs are rasterised at the
        // size they are drawn, one texel a pixel.
        cfg.OversampleH = 1;
        cfg.OversampleV = 1;
        cfg.PixelSnapH = true;
        ImFont* f = atlas.AddFontFromMemoryTTF(data_.data(), static_cast<int>(data_.size()), static_cast<float>(px),
                                               &cfg, reinterpret_cast<const ImWchar*>(ranges_.data()));
        if (!f) {
            if (error) *error = "font \"" + face_.file + "\" could not be read at size " + std::to_string(px);
            return false;
        }
        fonts_.emplace_back(px, f);
    }
    if (!atlas.Build()) {
        if (error) *error = "the font atlas could not be built from \"" + face_.file + "\"";
        fonts_.clear();
        return false;
    }
    dirty_ = false;
    ++builds_;
    return true;
}

ImFont* FontBank::Font(float px) const {
    if (fonts_.empty()) return nullptr;
    int want = Quantize(px);
    ImFont* best = fonts_.front().second;
    int bestDiff = std::abs(fonts_.front().first - want);
    for (auto& [size, font] : fonts_) {
        int d = std::abs(size - want);
        if (d < bestDiff) {
            best = font;
            bestDiff = d;
        }
    }
    return best;
}

float FontBank::Advance(char32_t codepoint, float px) {
    ImFont* f = Font(px);
    if (!f) return px * (codepoint < 0x80 ? 0.5f : 1.f);
    float scale = static_cast<float>(Quantize(px)) / f->FontSize;
    ImWchar c = codepoint > 0xFFFF ? static_cast<ImWchar>('?') : static_cast<ImWchar>(codepoint);
    return f->GetCharAdvance(c) * scale;
}

float FontBank::LineHeight(float px) { return std::round(static_cast<float>(Quantize(px)) * kLeading); }

float FontBank::Ascent(float px) {
    float q = static_cast<float>(Quantize(px));
    ImFont* f = Font(px);
    float ascent = f ? f->Ascent * q / f->FontSize : q * 0.8f;
    return std::round(ascent + (LineHeight(px) - q) / 2);
}

}  // namespace app::window
