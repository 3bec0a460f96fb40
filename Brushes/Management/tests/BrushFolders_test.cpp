// Icons and brush textures outside the library: the folders searched and their order, the icon cache,
// resource names, and the palette icon names and display names of older brushes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../../Database/tests/LibraryFixture.h"
#include "BrushXmlTestSupport.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Management/BrushPresetIconManager.h"
#include "Brushes/Management/CustomBrushManager.h"
#include "Brushes/Management/LegacyBrushPresets.h"
#include "Platform/ShellFolders.h"

using brushtest::TempFolder;
using brushtest::u16;
using brushtest::u8;
using omString::IString;

namespace {

// Makes missing parent folders first, because opening a stream does not create them. The single
// byte is no image, so the file exists but cannot be decoded.
void touch(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "x";
}

// A program folder and a per-user data folder of the test's own; fake image files served by path.
class FoldersTest : public ::testing::Test {
protected:
    // The folder is resolved and emptied before a test constructs its managers, which create the
    // subfolders they need. The setting gets the relative name while the checks use the absolute
    // one, so the managers must arrive at the same place below the application data folder.
    void SetUp() override {
        relative = std::string("qs-brushfolders-tests/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        IString absolute;
        ASSERT_TRUE(omWinGetSpecialFolderPath(CSIDL_APPDATA, u16(relative), absolute, true));
        data = u8(absolute);
        std::filesystem::remove_all(data);
        setBrushDataFolderSetting(u16(relative));
        TpBrushLibraryManager::setProgramFolder(u16(program.path()));
    }
    void TearDown() override {
        // The program folder is static and outlives the fixture. Left set, it would point later
        // tests at a temporary folder that is gone.
        TpBrushLibraryManager::setProgramFolder(IString());
        std::filesystem::remove_all(data);
    }

    // A readable image at path: the file exists and the image-file manager serves it.
    void image(const std::string& path, int width) {
        touch(path);
        files.files[path] = brushxmltest::solidImage(width, 1, 1, 2, 3, 255);
    }

    TempFolder program;
    std::string relative;
    std::string data;
    // Records the paths it was asked for in files.asked, which lets tests prove that a lookup
    // touched no image file.
    brushxmltest::FakeImageFiles files;
};

TEST_F(FoldersTest, IconFoldersAreSearchedUserFirstAndFoundIconsAreCached) {
    TpWinBrushPresetIconManager icons;
    EXPECT_EQ(u8(icons.userIconFolder()), data + "/BrushPresetIcons");
    EXPECT_TRUE(std::filesystem::is_directory(data + "/BrushPresetIcons"));
    EXPECT_EQ(u8(icons.userTextureIconFolder()), data + "/BrushTextureIcons");
    EXPECT_EQ(u8(icons.programIconFolder()), program.path() + "/BrushPresetIcons");

    image(data + "/BrushPresetIcons/both.png", 1);
    image(program.path() + "/BrushPresetIcons/both.png", 2);
    image(data + "/BrushTextureIcons/texture.png", 3);
    image(program.path() + "/BrushPresetIcons/program.png", 4);
    touch(data + "/BrushPresetIcons/broken.png");  // a file the image-file manager cannot read

    // The width names the folder that won: both.png exists twice and gives 1, the user's copy. The
    // name with a folder part gives nothing although it would lead to an existing file, so names
    // must be plain file names.
    struct Case {
        const char* name;
        int width;  // 0: none
    } cases[] = {{"both.png", 1}, {"texture.png", 3}, {"program.png", 4}, {"broken.png", 0},
                 {"missing.png", 0}, {"", 0}, {"../BrushPresetIcons/both.png", 0}};
    for (const Case& c : cases) {
        const om::RefPtr<ilImage> found = icons.iconImage(u16(c.name));
        EXPECT_EQ(found ? found->size.x : 0, c.width) << c.name;
    }
    // Seven names were asked for and three were found. The failures left no entry, which is what
    // allows a later retry.
    EXPECT_EQ(icons.cacheSize(), 3u);

    // Cached names load once; a failed name is tried again and found once its file exists.
    files.asked.clear();
    EXPECT_TRUE(icons.iconImage(u"both.png"));
    EXPECT_TRUE(files.asked.empty());
    EXPECT_FALSE(icons.iconImage(u"missing.png"));
    image(data + "/BrushPresetIcons/missing.png", 5);
    const om::RefPtr<ilImage> late = icons.iconImage(u"missing.png");
    ASSERT_TRUE(late);
    EXPECT_EQ(late->size.x, 5);
    // The cache keys names exactly: another letter case is another entry (and another file here).
    EXPECT_FALSE(icons.iconImage(u"BOTH.png"));
    // The three earlier names and missing.png, which was found on its second try, make four. The
    // failed BOTH.png adds none.
    EXPECT_EQ(icons.cacheSize(), 4u);
}

TEST_F(FoldersTest, ResourceNamesNeverReachTheIconFolders) {
    TpWinBrushPresetIconManager icons;
    // The file really exists in the user's folder, so the failures below come from the name alone
    // and not from a missing file.
    image(data + "/BrushPresetIcons/palette_pen.png", 1);
    for (const char* name : {"palette_pen.png", "PALETTE_pen.png", "Bk_mm_normal.png"}) {
        EXPECT_TRUE(TpBrushPresetIconManager::isResourceIconName(u16(name))) << name;
        EXPECT_FALSE(icons.iconImage(u16(name))) << name;  // no resource manager here
    }
    // The prefix is matched in any letter case but has to be complete and at the start: bk alone
    // is too short, and my_palette_pen.png has it in the middle.
    EXPECT_FALSE(TpBrushPresetIconManager::isResourceIconName(u"bk"));
    EXPECT_FALSE(TpBrushPresetIconManager::isResourceIconName(u"my_palette_pen.png"));
    EXPECT_TRUE(files.asked.empty());
    EXPECT_EQ(icons.cacheSize(), 0u);
}

// The order is the reverse of the icon search: Both.tif lies in both folders and gives width 1,
// the program's copy, where an icon of that kind would come from the user's folder.
TEST_F(FoldersTest, TexturesComeFromTheProgramFolderFirst) {
    TpWinCustomBrushManager textures;
    EXPECT_EQ(u8(textures.userTextureFolder()), data + "/BrushTextures");
    EXPECT_EQ(u8(textures.userCustomBrushFolder()), data + "/CustomBrushes");
    EXPECT_TRUE(std::filesystem::is_directory(data + "/CustomBrushes"));
    EXPECT_EQ(u8(textures.programTextureFolder()), program.path() + "/BrushPresetTextures");

    image(program.path() + "/BrushPresetTextures/Both.tif", 1);
    image(data + "/BrushTextures/Both.tif", 2);
    image(data + "/BrushTextures/User.tif", 3);
    touch(data + "/BrushTextures/NotAnImage.tif");
    struct Case {
        const char* name;
        int width;
    } cases[] = {{"Both.tif", 1}, {"User.tif", 3}, {"NotAnImage.tif", 0}, {"Missing.tif", 0},
                 {"../BrushTextures/User.tif", 0}};
    for (const Case& c : cases) {
        const om::RefPtr<ilImage> found = textures.loadTexture(u16(c.name));
        EXPECT_EQ(found ? found->size.x : 0, c.width) << c.name;
    }
    files.asked.clear();
    // An empty name is turned away before any file is asked for. Joined to a folder it would name
    // the folder itself.
    EXPECT_FALSE(textures.loadTexture(IString()));
    EXPECT_TRUE(files.asked.empty());

    // A failed search still fills the path, with the place in the user's folder where the texture
    // would be. Callers must go by the result and not by whether the path is empty.
    IString path;
    EXPECT_FALSE(textures.findTextureFile(u"Missing.tif", path));
    EXPECT_EQ(u8(path), data + "/BrushTextures/Missing.tif");
}

// The texture icon is switched off so that icon names fall through to the media type, unless a
// test turns it on again.
om::RefPtr<TpBrushPresetItem> olderBrush(std::int32_t mediaType, std::int32_t id = 0) {
    om::RefPtr<TpBrushPresetItem> item(new TpBrushPresetItem());
    item->current().mediaType = mediaType;
    item->current().cmdId = id;
    item->current().useTextureIcon = false;
    return item;
}

TEST(OlderBrushNames, PaletteIconNamesByMediaTypeAndBuiltInBrush) {
    // In the rows with id 0 the media type alone decides. For 20, 21 and 22 the built-in number
    // picks the name as well: 21 with 100 is the soft round brush, while 21 with 10005, which is
    // outside the built-in range, has no icon.
    struct Case {
        std::int32_t media;
        std::int32_t id;
        const char* expected;
    } cases[] = {
        {0, 0, "palette_pencil.png"},        {6, 0, "palette_hardEraser.png"},
        {13, 0, "palette_brushSharpen.png"}, {14, 0, ""},
        {20, 150, "palette_Smudge_Flat_brush3.png"}, {21, 100, "palette_Soft_round_brush.png"},
        {21, 10005, ""},                     {22, 157, "palette_Smudge_Soft_flat_brush.png"},
        {23, 0, "palette_Smudge_Web_Brush.png"}, {24, 0, ""},
        {25, 104, "palette_Smudge_Web_Brush.png"}, {26, 0, "palette_InkingPen.png"},
        {27, 0, "palette_customBrush.png"},  {28, 0, ""},
        {-1, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(u8(TpBrushPresetIconManager::paletteIconFileName(*olderBrush(c.media, c.id))), c.expected)
            << c.media << "/" << c.id;
    }
    // This table gives the name without the file ending, and an empty text for a number it lacks.
    EXPECT_EQ(u8(TpBrushPresetIconManager::paintIconName(117)), "palette_Angular_flat_brush");
    EXPECT_EQ(u8(TpBrushPresetIconManager::paintIconName(118)), "");
}

TEST(OlderBrushNames, DisplayAndIconNamesOfAnOlderBrush) {
    auto diy = olderBrush(27);
    EXPECT_EQ(u8(diy->displayName(false)), "Do-It-Yourself Brush");
    EXPECT_EQ(u8(olderBrush(2)->displayName(false)), "brush");
    // With true the default taken from the media type is left out, so a brush without a name of
    // its own gives an empty text instead of Do-It-Yourself Brush.
    EXPECT_EQ(u8(diy->displayName(true)), "");
    diy->setName(u"Mine");
    EXPECT_EQ(u8(diy->displayName(false)), "Mine");
    // The display name wins over the name set before it, which in turn won over the media type's
    // default.
    diy->setDisplayName(u"Shown");
    EXPECT_EQ(u8(diy->displayName(false)), "Shown");
    EXPECT_EQ(u8(diy->displayName(true)), "Shown");

    // The cases go down the order of choice: the brush's own icon, then its texture if the texture
    // icon is switched on, then the palette icon of its media type.
    struct Case {
        std::int32_t media;
        const char* icon;
        const char* texture;
        bool textureIcon;
        const char* expected;
    } cases[] = {
        {2, "own.png", "Grain.tif", true, "own.png"},
        {2, "", "Grain.tif", true, "Grain.tif"},
        {2, "", "Grain.tif", false, "palette_brush.png"},
        {-1, "", "", false, "kept"},
        {40, "", "", false, "kept"},
    };
    for (const Case& c : cases) {
        auto item = olderBrush(c.media);
        item->current().personalizedIcon = u16(c.icon);
        item->current().customBrushName = u16(c.texture);
        item->current().useTextureIcon = c.textureIcon;
        // Filled beforehand because iconName leaves its argument alone when it finds nothing.
        // Media types -1 and 40 have no palette icon, so the old text must survive.
        IString name(u"kept");
        item->iconName(name);
        EXPECT_EQ(u8(name), c.expected) << c.media << " " << c.icon << " " << c.texture;
    }
    for (std::int32_t media : {10, 11, 12}) {
        // Media types 10 and 11 are flood fills and 12, the next one, is not, which pins the upper
        // end.
        EXPECT_EQ(olderBrush(media)->isFloodFill(), media != 12) << media;
    }
}

}  // namespace
