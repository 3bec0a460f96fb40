// The test program carries tests/resources/program as its own resources; tests/resources/Res040C
// and Res0407 are built into language libraries in QS_TEST_PACKAGES.
#include "Platform/WinResourceManager.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "Image/Memory/KVMemoryImg.h"
#include "native/Gdi.h"
#include "native/Gdiplus.h"
#include "Base/tests/TestText.h"

namespace {

using omString::IString;

IString package(const char* file) {
    return IString((std::string(QS_TEST_PACKAGES) + "/" + file).c_str(), omString::kUTF8Encoding);
}

std::string bytes(const omWinResourceData& data) {
    return data ? std::string(static_cast<const char*>(data.data), data.size) : std::string("(none)");
}

TEST(omWinResourceManager, LooksInTheLanguageLibraryFirst) {
    omWinResourceManager resources;
    EXPECT_EQ(units(resources.localizedString(u"Select_Invert")), u"Invert");

    ASSERT_TRUE(resources.loadLanguageLibrary(package("Res040C.rcc")));
    // The library's table replaces the program's whole table: keys it lacks give the key.
    EXPECT_EQ(units(resources.localizedString(u"Select_Invert")), u"Inverser");
    EXPECT_EQ(units(resources.localizedString(u"Only in the program")), u"Only in the program");
    // A table the library does not carry comes from the program.
    EXPECT_EQ(units(resources.localizedString(u"Disk full", omStringTableName(u"Errors"))),
              u"The disk is full.");
    // Names match in any letter case; the library stores its file as "Notes.txt".
    EXPECT_EQ(units(resources.dataText(u"NOTES.txt")), u"notes du paquet");

    native::HMODULE module = nullptr;
    EXPECT_TRUE(resources.findResource(u"7001", native::RT_DIALOG, &module));
    EXPECT_EQ(module, resources.languageLibrary());
    EXPECT_EQ(bytes(resources.loadDialogTemplate(native::MAKEINTRESOURCE(7001))),
              "<dialog id=\"7001\" caption=\"Paquet\"/>\n");
    EXPECT_TRUE(resources.findResource(u"1001", native::RT_MENU, &module));
    EXPECT_EQ(module, resources.programModule);

    // Freeing the library keeps the tables read from it until they are cleared.
    resources.freeLanguageLibrary();
    EXPECT_EQ(units(resources.localizedString(u"Select_Invert")), u"Inverser");
    resources.clearStringTables();
    EXPECT_EQ(units(resources.localizedString(u"Select_Invert")), u"Invert");

    // Loading another library drops the cached tables.
    ASSERT_TRUE(resources.loadLanguageLibrary(package("Res040C.rcc")));
    EXPECT_EQ(units(resources.localizedString(u"Select_Invert")), u"Inverser");
    ASSERT_TRUE(resources.loadLanguageLibrary(package("Res0407.rcc")));
    EXPECT_EQ(units(resources.localizedString(u"Select_Invert")), u"Umkehren");

    // A library that cannot be loaded leaves none: the program's resources answer.
    EXPECT_FALSE(resources.loadLanguageLibrary(package("missing.rcc")));
    EXPECT_EQ(resources.languageLibrary(), nullptr);
    EXPECT_EQ(units(resources.localizedString(u"Select_Invert")), u"Invert");
}

TEST(omWinResourceManager, KeysKeepTheirCaseWhereNamesDoNot) {
    omWinResourceManager resources;
    EXPECT_EQ(units(resources.localizedString(u"Case")), u"upper");
    EXPECT_EQ(units(resources.localizedString(u"case")), u"lower");
    EXPECT_EQ(units(resources.localizedString(u"CASE")), u"CASE");
    // The table "Localizable" is the resource "LOCALIZABLE.STRINGS"; the table name is the cache key.
    EXPECT_EQ(units(resources.localizedString(u"Case", omStringTableName(u"localizable"))), u"upper");
    ASSERT_TRUE(resources.loadLanguageLibrary(package("Res040C.rcc")));
    EXPECT_EQ(units(resources.localizedString(u"Case")), u"majuscules");
    EXPECT_EQ(units(resources.localizedString(u"case")), u"case");
}

TEST(omWinResourceManager, MissingKeysTablesAndBrokenTables) {
    omWinResourceManager resources;
    const omStringTableName broken(u"Broken"), missing(u"Missing");
    EXPECT_EQ(units(resources.localizedString(u"Select_Invert", broken)), u"Select_Invert");
    EXPECT_EQ(units(resources.localizedString(u"Select_Invert", broken, u"fallback")), u"fallback");
    EXPECT_EQ(units(resources.localizedString(u"Nothing", missing, u"fallback")), u"fallback");
    EXPECT_EQ(units(resources.localizedString(u"Nothing", u"fallback")), u"fallback");
    EXPECT_EQ(units(resources.localizedString(u"Nothing")), u"Nothing");

    // Tables that did not parse stay cached empty.
    const omStringTable& table = resources.stringTable(u"Broken");
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(&resources.stringTable(u"Broken"), &table);
    IString out(u"untouched");
    EXPECT_FALSE(resources.lookupString(u"Broken", u"Select_Invert", out));
    EXPECT_EQ(units(out), u"untouched");
    EXPECT_TRUE(resources.lookupString(u"Errors", u"Disk full", out));
    EXPECT_EQ(units(out), u"The disk is full.");
}

TEST(omWinResourceManager, FindsResourcesByTypeAndNameOrIdentifier) {
    omWinResourceManager resources;
    EXPECT_EQ(bytes(resources.loadDialogTemplate(native::MAKEINTRESOURCE(7001))),
              "<dialog id=\"7001\" caption=\"Program\"/>\n");
    EXPECT_EQ(bytes(resources.loadDialogTemplate(u"7001")), "<dialog id=\"7001\" caption=\"Program\"/>\n");
    EXPECT_EQ(bytes(resources.loadMenu(native::MAKEINTRESOURCE(1001))), "<menu id=\"1001\"/>\n");
    EXPECT_EQ(bytes(resources.loadAccelerators(u"idr_pindle_menu_accel")), "<accelerators/>\n");
    EXPECT_EQ(bytes(resources.loadCursor(u"Hand")), "cursor");
    // The type counts, and data resources keep their extension in the name.
    EXPECT_EQ(bytes(resources.loadMenu(native::MAKEINTRESOURCE(7001))), "(none)");
    EXPECT_EQ(bytes(resources.loadDialogTemplate(native::MAKEINTRESOURCE(7002))), "(none)");
    EXPECT_EQ(units(resources.dataText(u"notes")), u"");
    EXPECT_EQ(units(resources.dataText(u"Notes.txt")), u"program notes");
    EXPECT_FALSE(resources.findResource(nullptr, native::RT_DATA));
    EXPECT_FALSE(resources.findResource(u"NOTES.TXT", nullptr));
    EXPECT_FALSE(resources.findResource(u"NOTES.TXT", u"DIALOG"));
}

TEST(omWinResourceManager, ScaledNames) {
    struct Case {
        float scale;
        const char16_t* name;
        const char16_t* scaled;
    };
    const Case cases[] = {
        {1.0f, u"window_floating.png", u"window_floating.png"},
        {1.25f, u"icons/window_floating.png", u"icons/window_floating-2x.png"},
        {2.0f, u"window_floating.png", u"window_floating-2x.png"},
        {2.0f, u"window_floating-2x.png", u"window_floating-2x.png"},
        {2.0f, u"a-2xb.png", u"a-2xb.png"},       // "-2x" anywhere in the base name
        {2.0f, u"a-2X.png", u"a-2X-2x.png"},      // letter case counts
        {2.0f, u"x-2x/a.png", u"x-2x/a-2x.png"},  // only the base name counts
        {2.0f, u"readme", u"readme-2x."},
    };
    omWinResourceManager resources;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << IString(c.name).asUTF8());
        resources.scaleFactor = c.scale;
        EXPECT_EQ(resources.isHighDPI(), c.scale > 1.0f);
        IString name(c.name);
        resources.scaledName(name);
        EXPECT_EQ(units(name), c.scaled);
    }
    EXPECT_TRUE(omHasScaleSuffix(u"/a/b/pen-2x.png"));
    EXPECT_FALSE(omHasScaleSuffix(u"/a/b-2x/pen.png"));
    EXPECT_FALSE(omHasScaleSuffix(u"pen.-2x"));
}

// An image's width, height, channel count and first pixel, or {0} for none.
struct Loaded {
    int width = 0, height = 0, channels = 0;
    std::array<int, 4> first = {};
    bool operator==(const Loaded&) const = default;
};

Loaded loaded(const om::RefPtr<ilImage>& image) {
    Loaded result;
    auto* memory = dynamic_cast<ilKVMemoryImg*>(image.get());
    if (!memory || memory->validate() != 0) {
        return result;
    }
    result = {memory->getWidth(), memory->getHeight(), memory->size.c, {}};
    const auto* pixel = static_cast<const unsigned char*>(memory->pixelData);
    for (int c = 0; c < memory->size.c; ++c) {
        result.first[static_cast<std::size_t>(c)] = pixel[c];
    }
    return result;
}

std::ostream& operator<<(std::ostream& out, const Loaded& image) {
    return out << image.width << "x" << image.height << "x" << image.channels << " (" << image.first[0] << ","
               << image.first[1] << "," << image.first[2] << "," << image.first[3] << ")";
}

// The program holds window_floating.png (4 x 2, red), window_floating-2x.png (8 x 4, blue) and
// mmItemShadow.png (3 x 3, green); the French library its own window_floating.png (5 x 5, yellow).
constexpr std::array<int, 4> kRed = {255, 0, 0, 255}, kBlue = {0, 0, 255, 255}, kGreen = {0, 255, 0, 255},
                             kYellow = {255, 255, 0, 255};

TEST(omWinResourceManager, ImagesForTheDisplayScale) {
    struct Case {
        float scale;
        const char16_t* name;
        bool plainNameOnly;
        Loaded image;
    };
    const Case cases[] = {
        {2.0f, u"window_floating.png", false, {8, 4, 4, kBlue}},   // the "-2x" image as it is
        {1.5f, u"window_floating.png", false, {6, 3, 4, kBlue}},   // the "-2x" image by 0.75
        {1.25f, u"WINDOW_FLOATING.PNG", false, {5, 3, 4, kBlue}},  // (int)(8 x 0.625 + 0.5)
        {2.0f, u"mmItemShadow.png", false, {6, 6, 4, kGreen}},     // no "-2x" image: by 2
        {1.0f, u"window_floating.png", false, {4, 2, 4, kRed}},
        {1.0f, u"window_floating-2x.png", false, {4, 2, 4, kBlue}},  // by 0.5
        {2.0f, u"window_floating.png", true, {8, 4, 4, kRed}},       // the plain image by 2
        {0.1f, u"window_floating.png", false, {1, 1, 4, kRed}},      // at least one pixel
        {2.0f, u"missing.png", false, {}},
        {1.0f, u"NOTES.TXT", false, {}},  // found, but no picture
    };
    omWinResourceManager resources;
    for (const Case& c : cases) {
        resources.scaleFactor = c.scale;
        EXPECT_EQ(loaded(resources.loadImage(c.name, c.plainNameOnly)), c.image)
            << c.scale << " " << IString(c.name).asUTF8() << (c.plainNameOnly ? " plain" : "");
    }

    // The language library's image where it has one; the program's "-2x" image where it has none.
    ASSERT_TRUE(resources.loadLanguageLibrary(package("Res040C.rcc")));
    resources.scaleFactor = 1.0f;
    EXPECT_EQ(loaded(resources.loadImage(u"window_floating.png", false)), (Loaded{5, 5, 4, kYellow}));
    resources.scaleFactor = 2.0f;
    EXPECT_EQ(loaded(resources.loadImage(u"window_floating.png", false)), (Loaded{8, 4, 4, kBlue}));
}

TEST(omWinResourceManager, GreyImagesAndBitmaps) {
    omWinResourceManager resources;
    EXPECT_EQ(loaded(resources.loadImage(u"grey.png")), (Loaded{2, 2, 1, {128, 0, 0, 0}}));
    EXPECT_EQ(loaded(resources.loadImage(u"grey.png", false)), (Loaded{2, 2, 4, {128, 128, 128, 255}}));
    resources.scaleFactor = 2.0f;
    EXPECT_EQ(loaded(resources.loadImage(u"grey.png")), (Loaded{4, 4, 1, {128, 0, 0, 0}}));

    resources.scaleFactor = 1.5f;
    for (const bool rescale : {true, false}) {
        native::Gdiplus::Bitmap* bitmap = resources.loadBitmap(u"window_floating.png", rescale);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->GetWidth(), rescale ? 6u : 8u);
        EXPECT_EQ(bitmap->GetHeight(), rescale ? 3u : 4u);
        EXPECT_EQ(bitmap->GetPixelFormat(), native::Gdiplus::PixelFormat32bppARGB);
        delete bitmap;
    }
    EXPECT_EQ(resources.loadBitmap(u"missing.png", true), nullptr);

    const native::HBITMAP section = resources.loadHBitmap(u"window_floating.png");
    native::BITMAP info{};
    ASSERT_EQ(native::GetObject(section, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 8);  // as the resource holds it
    EXPECT_EQ(info.bmHeight, 4);
    native::DeleteObject(section);
    EXPECT_EQ(resources.loadHBitmap(u"missing.png"), nullptr);
}

TEST(omResourceManager, OneProcessWideInstance) {
    omResourceManager::current = nullptr;
    omWinResourceManager* manager = omWinResourceManager::current();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(omResourceManager::current, manager);
    omResourceManager::instance();
    EXPECT_EQ(omResourceManager::current, manager);
    EXPECT_EQ(omResourceManager::current->scaleFactor, 1.0f);
    EXPECT_EQ(units(omResourceManager::current->localizedString(u"Free Membership")), u"Free");
}

}  // namespace
