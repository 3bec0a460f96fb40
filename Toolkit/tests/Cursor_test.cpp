/*
 * Exercises cursors made from a named kind, a file or an image, the header check for .cur files,
 * and the factory that caches cursors. Validity has two stages: construction judges by the source,
 * and apply then lets the platform implementation decide. FakeFactory takes the platform's place
 * and is the current factory while it lives, so its scope decides whether apply finds a factory,
 * and its flags decide whether implementations are made and whether they load.
 */
#include "Toolkit/Platform/Cursor.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Toolkit/Core/Errors.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Platform/CursorFile.h"
#include "ToolkitTestSupport.h"

namespace {

using omLinear::Point2d;
using omLinear::Vector2d;
using omUI::Cursor;
using toolkit_test::FakeFactory;

// Opening for writing empties a file left by an earlier run, so a case sees just its own bytes. An
// empty vector still produces a file, of length 0.
omString::IString writeFile(const std::string& name, const std::vector<unsigned char>& bytes) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!bytes.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    }
    std::fclose(file);
    return omString::IString(path.c_str(), omString::kUTF8Encoding);
}

// Header (reserved, type, count), then width, height, colours, reserved and the hot spot.
std::vector<unsigned char> curFile(int reserved, int type, int count, int width, int height, int x, int y) {
    // Two-byte fields go low byte first. reserved, type and count have a high byte of 0, so their
    // arguments must stay below 256. The result is 18 bytes, with x at offset 10 and y at offset
    // 12.
    return {static_cast<unsigned char>(reserved), 0, static_cast<unsigned char>(type), 0,
            static_cast<unsigned char>(count), 0, static_cast<unsigned char>(width),
            static_cast<unsigned char>(height), 0, 0, static_cast<unsigned char>(x & 0xFF),
            static_cast<unsigned char>(x >> 8), static_cast<unsigned char>(y & 0xFF),
            static_cast<unsigned char>(y >> 8), 1, 0, 32, 0};
}

TEST(CursorFile, HeaderCheck) {
    std::vector<unsigned char> truncated = curFile(0, 2, 1, 32, 32, 1, 1);
    // The 12 bytes left still hold x but nothing of y.
    truncated.resize(12);  // ends inside the hot spot
    // The hot spot must lie strictly inside the picture: for a size of 32, 31 passes and 32 does
    // not. A type of 1, a count of 2 and a reserved field of 1 are refused as well.
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        bool valid;
    } cases[] = {
        {"good.CUR", curFile(0, 2, 1, 32, 32, 5, 4), true},
        {"hotspot-beyond.cur", curFile(0, 2, 1, 32, 32, 5, 40), false},
        {"hotspot-on-edge.cur", curFile(0, 2, 1, 32, 32, 32, 0), false},
        {"hotspot-last.cur", curFile(0, 2, 1, 32, 32, 31, 31), true},
        {"zero-width.cur", curFile(0, 2, 1, 0, 32, 0, 0), false},
        {"icon.cur", curFile(0, 1, 1, 32, 32, 0, 0), false},
        {"two-images.cur", curFile(0, 2, 2, 32, 32, 0, 0), false},
        {"reserved.cur", curFile(1, 2, 1, 32, 32, 0, 0), false},
        {"truncated.cur", truncated, false},
        {"empty.cur", {}, false},
    };
    for (const auto& c : cases) {
        const omString::IString path = writeFile(c.name, c.bytes);
        Point2d hotspot(-1, -1);
        Vector2d size(-1, -1);
        EXPECT_EQ(omUI::checkCursorFile(path, hotspot, size), c.valid) << c.name;
        // The 9, 9 tells the two sources apart: a valid file replaces it with its own hot spot, a
        // refused one leaves it in place.
        const Cursor cursor(u"test", path, Point2d(9, 9));
        EXPECT_EQ(cursor.isValid(), c.valid) << c.name;
        EXPECT_EQ(cursor.kind(), Cursor::kFile);
        EXPECT_EQ(cursor.resourceName(), path);
        if (c.valid) {
            EXPECT_EQ(cursor.hotspot(), hotspot) << c.name;
            EXPECT_EQ(cursor.size(), Vector2d(32, 32)) << c.name;
        } else {
            EXPECT_EQ(cursor.hotspot(), Point2d(9, 9)) << c.name;
        }
    }
    Point2d hotspot;
    Vector2d size;
    EXPECT_FALSE(omUI::checkCursorFile(u"/nonexistent/missing.cur", hotspot, size));
}

TEST(CursorKinds, ValidityByExtensionAndKindNames) {
    // Nothing has to exist at these paths. The .png and .tiff names are accepted by their
    // extension alone, in capitals too for .PNG, while a .cur needs a header that can be read and
    // checked.
    const struct {
        const char16_t* file;
        bool valid;
    } files[] = {{u"/nowhere/arrow.png", true}, {u"/nowhere/arrow.PNG", true}, {u"/nowhere/arrow.tiff", true},
                 {u"/nowhere/arrow.bmp", false}, {u"/nowhere/arrow", false}, {u"/nowhere/missing.cur", false}};
    for (const auto& f : files) {
        const Cursor cursor(u"c", f.file, Point2d(1, 2));
        EXPECT_EQ(cursor.isValid(), f.valid);
        EXPECT_TRUE(cursor.loadsFromFile());
        EXPECT_EQ(cursor.hotspot(), Point2d(1, 2));
    }

    const Cursor arrow(Cursor::kArrow);
    EXPECT_EQ(arrow.name(), omString::IString(u"com.hlvn.qsp.cursors.arrow"));
    EXPECT_FALSE(arrow.isValid()) << "not valid until its implementation exists";
    EXPECT_TRUE(arrow.resourceName().isEmpty());
    EXPECT_EQ(Cursor::kindName(Cursor::kDont), omString::IString(u"com.hlvn.qsp.cursors.dont"));
    EXPECT_EQ(Cursor::kindName(Cursor::kUpDownResize), omString::IString(u"com.hlvn.qsp.cursors.upDownResize"));
    EXPECT_TRUE(Cursor::kindName(Cursor::kFile).isEmpty());
    EXPECT_TRUE(Cursor::kindName(9).isEmpty());
    EXPECT_TRUE(Cursor::kindName(-1).isEmpty());
    // This cursor is named by kind, yet it counts as loaded from a file, so the answer does not
    // depend on the constructor used.
    EXPECT_TRUE(Cursor(Cursor::kDont).loadsFromFile());

    const om::RefPtr<omUI::Image> picture = omUI::Image::create(4, 4);
    const Cursor image(u"picture", picture.get(), Point2d(4, 4));
    EXPECT_TRUE(image.isValid());
    EXPECT_TRUE(image.isImageCursor());
    EXPECT_EQ(image.image(), picture.get());
    // One reference is the test's and the other the cursor's, which keeps the picture alive for as
    // long as the cursor needs it.
    EXPECT_EQ(picture->refCount(), 2);
}

TEST(CursorApply, ImplementationDecidesValidity) {
    {
        // Has to run before the factory below is declared. restore is called here with no
        // implementation behind the cursor and must cope with that.
        const std::unique_ptr<Cursor> cursor(new Cursor(Cursor::kCross));
        EXPECT_FALSE(cursor->apply()) << "no factory";
        EXPECT_FALSE(cursor->isValid());
        cursor->restore();
    }
    FakeFactory factory;
    factory.cursorImplementations = false;
    Cursor none(Cursor::kCross);
    EXPECT_FALSE(none.apply());
    EXPECT_FALSE(none.isValid());

    factory.cursorImplementations = true;
    // A fresh cursor, so that the refusal just seen cannot influence the result.
    Cursor cross(Cursor::kCross);
    EXPECT_TRUE(cross.apply());
    EXPECT_TRUE(cross.apply());
    cross.restore();
    // The cast holds because the fake factory made this implementation.
    auto* platform = static_cast<toolkit_test::FakeCursorImpl*>(cross.implementation());
    EXPECT_EQ(platform->loads, 1) << "the implementation is made and loaded once";
    EXPECT_EQ(platform->sets, 2);
    EXPECT_EQ(platform->restores, 1);

    factory.cursorsLoad = false;
    // Valid by its extension until apply asks the platform; the failed load then turns isValid to
    // false.
    Cursor png(u"p", u"/nowhere/p.png", Point2d());
    EXPECT_TRUE(png.isValid());
    EXPECT_FALSE(png.apply()) << "the platform's load answers last";
    EXPECT_FALSE(png.isValid());
}

TEST(Factory, OneCachedCursorPerKindAndPerFile) {
    FakeFactory factory;
    EXPECT_EQ(omUI::Factory::instance(), &factory);
    EXPECT_EQ(factory.mainWindow(), nullptr);
    EXPECT_EQ(factory.secondWindow(), nullptr);
    for (int kind : {0, 1, 2, 3, 4, 5, 8}) {
        Cursor* cursor = factory.namedCursor(kind);
        ASSERT_NE(cursor, nullptr) << kind;
        EXPECT_EQ(factory.namedCursor(kind), cursor);
        EXPECT_EQ(cursor->kind(), kind);
        EXPECT_EQ(cursor->refCount(), 1) << "held by the cache alone";
        EXPECT_EQ(factory.findCursor(cursor->name()), cursor);
    }
    // 6 and 7 lie between kinds that work, so a caller looping over the numbers must expect null.
    EXPECT_EQ(factory.namedCursor(6), nullptr);
    EXPECT_EQ(factory.namedCursor(7), nullptr);
    EXPECT_EQ(factory.namedCursor(42), nullptr);
    EXPECT_EQ(factory.findCursor(omString::IString()), nullptr) << "a kind without a name caches nothing";

    Cursor* dont = factory.cursorFromFile(u"dont.cur", Point2d(0, 0));
    // The path alone is the cache key: the second call gets the cursor made first, and its
    // different hot spot makes no new one.
    EXPECT_EQ(factory.cursorFromFile(u"dont.cur", Point2d(3, 3)), dont);
    EXPECT_EQ(dont->resourceName(), omString::IString(u"dont.cur"));
    EXPECT_EQ(dont->name(), omString::IString(u"dont.cur"));
    EXPECT_NE(factory.namedCursor(Cursor::kDont), dont);

    const int before = omUI::Entity::liveEntityCount();
    factory.clearCursorCache();
    // Seven kinds and one file make 8. The cache held the only references, so the cursor pointers
    // obtained above, dont included, must not be used from here on.
    EXPECT_EQ(omUI::Entity::liveEntityCount(), before - 8);
    EXPECT_EQ(factory.findCursor(u"dont.cur"), nullptr);
}

TEST(Factory, ASecondFactoryThrowsAndTheFirstStaysInstalled) {
    const int before = omUI::Entity::liveEntityCount();
    {
        FakeFactory first;
        // The constructor throws, so there is no second object to destroy, only the parts already
        // built. Taking those down must not clear the pointer to first, which the next check
        // confirms.
        EXPECT_THROW(FakeFactory second, omUI::ImplError);
        EXPECT_EQ(omUI::Factory::instance(), &first);
        EXPECT_EQ(omUI::Entity::liveEntityCount(), before + 1) << "the refused one is dismantled";
        first.namedCursor(Cursor::kArrow);
    }
    EXPECT_EQ(omUI::Factory::instance(), nullptr);
    EXPECT_EQ(omUI::Entity::liveEntityCount(), before) << "the cached cursors go with the factory";
    // Can be installed because destroying the first factory left the place empty.
    FakeFactory again;
    EXPECT_EQ(omUI::Factory::instance(), &again);
}

}  // namespace
