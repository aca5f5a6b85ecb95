/*
 * Checks how resource names become files below a root folder, and which names are turned away.
 * Names carry no suffix; the loading method supplies it, so one name can exist as one kind and be
 * missing as another. A missing resource is an ordinary, silent answer, while a refused path also
 * logs a warning. MemoryResources is held to the same separation of kinds without touching the
 * disk.
 */
#include "engine/services/resources.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/services/log.hpp"
#include "tests/engine_services/temp_folder.hpp"

namespace engine {
namespace {

using testing::TempFolder;

// Builds a new tree for each test, with res as the root. The file secret.txt lies beside res, so
// that an escaping path has something real to reach.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        TempFolder::WriteFile(dir / "res/Config/MonsterTable.txt", "1#怪#10\n");
        TempFolder::WriteFile(dir / "res/Config/Bom.txt", "\xEF\xBB\xBFid#name\n");
        TempFolder::WriteFile(dir / "res/Prefab/Dialog.xml", "<node name=\"Dialog\"/>");
        TempFolder::WriteFile(dir / "res/UI/Icon (1).png", "png");
        TempFolder::WriteFile(dir / "secret.txt", "outside");
    }
    TempFolder dir;
};

TEST_F(ResourcesTest, LoadsEachKindByItsSuffix) {
    Resources res(dir / "res/");
    // The trailing slash given to the constructor is dropped from the root.
    EXPECT_EQ(res.Root(), dir / "res");
    EXPECT_EQ(res.LoadText("Config/MonsterTable"), "1#怪#10\n");
    EXPECT_EQ(res.LoadXml("Prefab/Dialog"), "<node name=\"Dialog\"/>");
    EXPECT_TRUE(res.SpriteExists("UI/Icon (1)"));
    EXPECT_EQ(res.SpriteFile("UI/Icon (1)"), dir / "res/UI/Icon (1).png");
    // The kind decides the suffix: a table is not a screen, and the reverse.
    EXPECT_FALSE(res.LoadXml("Config/MonsterTable").has_value());
    EXPECT_FALSE(res.LoadText("Prefab/Dialog").has_value());
    EXPECT_FALSE(res.SpriteExists("Config/MonsterTable"));
}

TEST_F(ResourcesTest, ByteOrderMarkIsRemoved) {
    Resources res(dir / "res");
    EXPECT_EQ(res.LoadText("Config/Bom"), "id#name\n");
}

TEST_F(ResourcesTest, MissingResourceGivesNoneWithoutComplaint) {
    Resources res(dir / "res");
    // Captures the whole run of lookups so that the final check can prove none of them logged
    // anything.
    LogCapture log;
    EXPECT_FALSE(res.LoadText("Config/NoSuchTable").has_value());
    EXPECT_FALSE(res.LoadXml("Screens/None").has_value());
    EXPECT_FALSE(res.SpriteExists("UI/None"));
    EXPECT_FALSE(res.SpriteFile("UI/None").has_value());
    EXPECT_FALSE(res.LoadText("Config").has_value()) << "a folder is not a resource";
    EXPECT_EQ(log.Entries().size(), 0u) << log.Text();
}

TEST_F(ResourcesTest, PathsThatLeaveTheFolderAreRefused) {
    struct Case {
        const char* path;
        const char* reason;
    };
    // With .txt added, "../secret" and "Config/../../secret" both name the existing secret.txt, so
    // they would load if the path were not checked. In the second, "Config" goes one level down
    // and the two ".." go two up, ending above the root.
    const Case cases[] = {
        {"../secret", "path leaves the resource folder"},
        {"Config/../../secret", "path leaves the resource folder"},
        {"..", "path leaves the resource folder"},
        {"/etc/passwd", "absolute path"},
        {"Config\\..\\..\\secret", "path holds a backslash"},
        {"", "empty path"},
        {"Config//MonsterTable", "empty path element"},
        {"./Config/MonsterTable", "path holds a \".\" element"},
    };
    Resources res(dir / "res");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new capture for each case keeps a warning from an earlier path from satisfying this
        // one.
        LogCapture log;
        EXPECT_FALSE(res.LoadText(c.path).has_value());
        EXPECT_FALSE(res.SpriteExists(c.path));
        EXPECT_EQ(Resources::CheckPath(c.path), c.reason);
        EXPECT_TRUE(log.Contains(LogLevel::Warn, c.reason)) << log.Text();
    }
    // Names may hold dots, spaces and brackets as long as no element is "." or "..".
    EXPECT_EQ(Resources::CheckPath("A_New_Config/v1..2 (x)"), "");
}

TEST_F(ResourcesTest, ALinkOutOfTheFolderIsRefused) {
    // The name "Config/Linked" has nothing wrong in its spelling, so the refusal has to come from
    // where the link leads.
    std::filesystem::create_symlink(dir / "secret.txt", dir / "res/Config/Linked.txt");
    Resources res(dir / "res");
    LogCapture log;
    EXPECT_FALSE(res.LoadText("Config/Linked").has_value());
    EXPECT_TRUE(log.Contains(LogLevel::Warn, "leads outside")) << log.Text();
}

TEST(MemoryResources, ServesWhatWasAdded) {
    MemoryResources res;
    res.AddText("Config/LevelUp", "1#2");
    res.AddXml("Screens/Demo", "<screen/>");
    res.AddSprite("UI/Head");
    EXPECT_EQ(res.LoadText("Config/LevelUp"), "1#2");
    EXPECT_EQ(res.LoadXml("Screens/Demo"), "<screen/>");
    EXPECT_FALSE(res.LoadText("Screens/Demo").has_value());
    EXPECT_TRUE(res.SpriteExists("UI/Head"));
    EXPECT_FALSE(res.SpriteExists("UI/Other"));
}

// The packaged folder itself must be reachable the way the game reaches it.
TEST(Resources, PackagedFolderIsTheRoot) {
    Resources res(XIUXIAN_RESOURCE_DIR);
    // Root() drops a trailing slash, so the macro must be defined without one for this to hold.
    EXPECT_EQ(res.Root(), XIUXIAN_RESOURCE_DIR);
    EXPECT_TRUE(std::filesystem::is_directory(res.Root()));
}

}  // namespace
}  // namespace engine
