// Every character the game can show has a glyph in the window's font chain: the texts
// of the screens, templates and tables in resources/, and the program's own texts (the
// literals of its sources, where the messages it builds come from).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "app/window/fonts.hpp"
#include "app/window/text_layout.hpp"
#include "core/text/text.hpp"

namespace {

namespace fs = std::filesystem;
using app::window::FontBank;

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Marks drawn as nothing (joiners, variation selectors, the byte-order mark): no face
// needs a glyph for them.
bool Invisible(char32_t c) {
    return c < 0x20 || (c >= 0x200B && c <= 0x200F) || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFEFF || c == 0x2060;
}

// Each character met, with the first file it was met in.
void Collect(const fs::path& root, const std::set<std::string>& extensions,
             std::map<char32_t, std::string>& seen) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || !extensions.count(entry.path().extension().string()))
            continue;
        for (char32_t c : app::window::DecodeUtf8(Slurp(entry.path()))) {
            if (c < 0x80 || Invisible(c)) continue;
            seen.emplace(c, fs::relative(entry.path(), root.parent_path()).string());
        }
    }
}

TEST(FontChain, EveryTextOfTheGameHasAGlyph) {
    std::string error;
    auto face = app::window::LocateFont("", "WenQuanYi Micro Hei", &error);
    ASSERT_TRUE(face) << error;
    FontBank fonts;
    ASSERT_TRUE(fonts.Load(*face, &error)) << error;
    ASSERT_EQ(app::window::LoadFallbackFonts(fonts),
              static_cast<int>(std::size(app::window::kFallbackFamilies)))
        << "every fallback face is installed by scripts/setup.sh";

    const fs::path resources = XIUXIAN_RESOURCE_DIR;
    const fs::path source = resources.parent_path();
    std::map<char32_t, std::string> seen;
    Collect(resources, {".xml", ".txt", ".json"}, seen);
    for (const char* dir : {"app", "engine", "ui", "combat", "items", "cloud", "activities", "pets",
                            "modes", "guild", "domain", "partner", "data"}) {
        if (fs::is_directory(source / dir)) Collect(source / dir, {".cpp", ".hpp"}, seen);
    }
    ASSERT_GT(seen.size(), 1000u) << "the game's Chinese texts were read";
    std::string missing;
    for (const auto& [c, file] : seen) {
        if (fonts.Covers(c)) continue;
        std::string ch;
        core::AppendUtf8(ch, c);
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        missing += "  " + ch + " " + code + " (" + file + ")\n";
    }
    EXPECT_TRUE(missing.empty()) << "characters no face draws:\n" << missing;
}

// The symbols the main face lacks come from the faces after it, and a character none
// has still falls back to the question mark's room.
TEST(FontChain, SymbolsTheMainFaceLacksComeFromTheFallbacks) {
    std::string error;
    auto face = app::window::LocateFont("", "WenQuanYi Micro Hei", &error);
    ASSERT_TRUE(face) << error;
    FontBank fonts;
    ASSERT_TRUE(fonts.Load(*face, &error)) << error;
    const char32_t symbols[] = {U'✿', U'❤', U'▿', U'✽', U'˘'};
    bool mainLacksOne = false;
    for (char32_t c : symbols) mainLacksOne = mainLacksOne || !fonts.Covers(c);
    EXPECT_TRUE(mainLacksOne) << "the main face alone draws them all: the test shows nothing";
    app::window::LoadFallbackFonts(fonts);
    for (char32_t c : symbols) {
        EXPECT_TRUE(fonts.Covers(c)) << static_cast<unsigned>(c);
        EXPECT_GT(fonts.Advance(c, 24), 0);
    }
    EXPECT_FALSE(fonts.Covers(0x10FFFD)) << "a private-use character";
    EXPECT_EQ(fonts.Advance(0x10FFFD, 24), fonts.Advance(U'?', 24));
}

// The fallbacks looked up only when the first character the main face lacks is met
// draw the same glyphs as those loaded up front, and are asked for once.
TEST(FontChain, FallbacksFoundWhenFirstNeededDrawTheSame) {
    std::string error;
    auto face = app::window::LocateFont("", "WenQuanYi Micro Hei", &error);
    ASSERT_TRUE(face) << error;
    FontBank eager, lazy;
    ASSERT_TRUE(eager.Load(*face, &error)) << error;
    ASSERT_TRUE(lazy.Load(*face, &error)) << error;
    app::window::LoadFallbackFonts(eager);
    int asked = 0;
    lazy.FindFallbacksWith([&] {
        ++asked;
        return app::window::LocateFallbackFonts();
    });
    const std::u32string before = U"修仙第三回合获得灵石";
    for (char32_t c : before) {
        EXPECT_EQ(lazy.Advance(c, 24), eager.Advance(c, 24));
        lazy.Draw(c, 24);
    }
    EXPECT_EQ(asked, 0) << "the main face has them all";
    EXPECT_EQ(lazy.FaceCount(), 1u);
    const std::u32string mixed = U"✿修❤仙▿✽˘灵石\U0010FFFD";
    for (float px : {18.f, 24.f, 36.f}) {
        for (char32_t c : before + mixed) {
            EXPECT_EQ(lazy.Covers(c), eager.Covers(c)) << static_cast<unsigned>(c);
            EXPECT_EQ(lazy.Advance(c, px), eager.Advance(c, px)) << static_cast<unsigned>(c);
            const app::window::Glyph& a = lazy.Draw(c, px);
            const app::window::Glyph& b = eager.Draw(c, px);
            EXPECT_EQ(a.x0, b.x0);
            EXPECT_EQ(a.y0, b.y0);
            EXPECT_EQ(a.x1, b.x1);
            EXPECT_EQ(a.y1, b.y1);
            EXPECT_EQ(a.page < 0, b.page < 0) << static_cast<unsigned>(c);
        }
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(lazy.FaceCount(), eager.FaceCount());
}

}  // namespace
