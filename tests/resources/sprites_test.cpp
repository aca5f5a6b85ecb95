// The packaged sprites: every sprite a screen or template names, and every sprite the
// game puts on an image by itself, is a PNG under the resources. A missing one draws
// as a framed box with its name in the window, which no headless test would notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/services/resources.hpp"

namespace {

namespace fs = std::filesystem;

struct Named {
    std::string sprite;
    std::string where;  // file and node that name it
};

void Collect(const pugi::xml_node& node, const std::string& file, std::vector<Named>& out) {
    for (pugi::xml_node child : node.children()) {
        if (pugi::xml_attribute a = child.attribute("sprite"); a && *a.value()) {
            out.push_back(
                {a.value(), file + " node \"" + child.parent().attribute("name").value() + "\""});
        }
        Collect(child, file, out);
    }
}

std::vector<Named> SpritesNamedByScreens(std::vector<std::string>* errors) {
    std::vector<Named> out;
    for (const auto& entry : fs::recursive_directory_iterator(XIUXIAN_RESOURCE_DIR)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
        pugi::xml_document doc;
        pugi::xml_parse_result parsed = doc.load_file(entry.path().c_str());
        const std::string file = fs::relative(entry.path(), XIUXIAN_RESOURCE_DIR).string();
        if (!parsed) {
            errors->push_back(file + ": " + parsed.description());
            continue;
        }
        Collect(doc, file, out);
    }
    return out;
}

// A PNG's signature and the size in its header chunk; {0, 0} when it is not a PNG.
std::array<std::uint32_t, 2> PngSize(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> head(24);
    if (!in.read(reinterpret_cast<char*>(head.data()), 24)) return {0, 0};
    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(std::begin(kSignature), std::end(kSignature), head.begin())) return {0, 0};
    if (std::string(head.begin() + 12, head.begin() + 16) != "IHDR") return {0, 0};
    auto be = [&](int at) {
        return std::uint32_t(head[at]) << 24 | std::uint32_t(head[at + 1]) << 16 |
               std::uint32_t(head[at + 2]) << 8 | std::uint32_t(head[at + 3]);
    };
    return {be(16), be(20)};
}

void ExpectSprite(const engine::Resources& res, const std::string& sprite,
                  const std::string& where) {
    auto file = res.SpriteFile(sprite);
    ASSERT_TRUE(file.has_value()) << "sprite \"" << sprite << "\" named by " << where
                                  << " is not under resources/";
    auto [w, h] = PngSize(*file);
    EXPECT_TRUE(w > 0 && h > 0 && w <= 2048 && h <= 2048)
        << "sprite \"" << sprite << "\" (" << *file << ") is not a PNG of a sensible size: " << w
        << " x " << h;
}

TEST(PackagedSprites, EverySpriteAScreenOrTemplateNamesIsThere) {
    engine::Resources res{XIUXIAN_RESOURCE_DIR};
    std::vector<std::string> errors;
    const std::vector<Named> named = SpritesNamedByScreens(&errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    // The game screen alone names several; finding none means the scan is broken.
    ASSERT_GE(named.size(), 5u);
    for (const Named& n : named) ExpectSprite(res, n.sprite, n.where);
}

TEST(PackagedSprites, EverySpriteTheGameSetsByItselfIsThere) {
    engine::Resources res{XIUXIAN_RESOURCE_DIR};
    // The sub-tab faces (mortal and immortal realm), the information sheet's two
    // backgrounds and the default portraits of a new male and female character.
    const std::vector<Named> set = {
        {"Picture/blue", "the fight sub-tabs"},
        {"Picture/yellow2", "the fight sub-tabs in the immortal realm"},
        {"Picture/showItem", "the information sheet"},
        {"_A_UI/Test/role_bg", "the information sheet in the immortal realm"},
        {"icon/Boy/100", "a new male character's portrait"},
        {"icon/Girl/200", "a new female character's portrait"},
        {"ActiveJpg/white", "a white piece of the flip-board puzzle"},
        {"ActiveJpg/black", "a black piece of the flip-board puzzle"},
    };
    for (const Named& n : set) ExpectSprite(res, n.sprite, n.where);
    // The pictures of the eight gear slots in the bag's list.
    for (int slot = 0; slot < 8; ++slot)
        ExpectSprite(res, "icon/Equipment/" + std::to_string(slot),
                     "the bag's entry of a piece of slot " + std::to_string(slot));
}

TEST(PackagedSprites, ScanReportsASpriteThatIsNotThere) {
    // The check itself: a sprite that is not packaged fails with its name and user.
    engine::Resources res{XIUXIAN_RESOURCE_DIR};
    EXPECT_FALSE(res.SpriteFile("UI/NoSuchSprite").has_value());
    EXPECT_EQ(PngSize(std::string(XIUXIAN_RESOURCE_DIR) + "/Screens/Demo.xml"),
              (std::array<std::uint32_t, 2>{0, 0}));
}

}  // namespace
