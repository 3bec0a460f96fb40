// A brush dragged out of the palette over a small real library: dropped outside every set it is deleted
// only after OK (Cancel brings it back), dropped on the grid it moves to the place under the pointer, and
// a move the library refuses brings the half-transparent brush back as well.
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "UI/Panes/Brushes/BrushDragLogic.h"
#include "UI/Panes/Brushes/BrushItemButton.h"
#include "UI/Panes/Brushes/BrushPalette.h"
#include "UI/Panes/Brushes/InstallBrushWindows.h"
#include "UI/Qt/DragOverlay.h"
#include "UI/Qt/QtWindowMgr.h"
#include "native/MessageBox.h"

using namespace brushmanagertest;

namespace {

// Label of the button that answer() picks. SetUp does not reset it, so a test whose drop raises a
// box sets it first.
const char* g_answer = "OK";
int g_boxes = 0;

QAbstractButton* answer(QMessageBox& box) {
    ++g_boxes;
    for (QAbstractButton* button : box.buttons()) {
        // A button's text can carry an ampersand marking its shortcut key; without removing it,
        // "&OK" would not match "OK".
        if (button->text().remove(QLatin1Char('&')) == QLatin1String(g_answer)) {
            return button;
        }
    }
    return nullptr;
}

class BrushItemDrag : public ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        // Every brush shows the library's one icon, so that a ghost and an icon can be told apart.
        {
            // The thumbnails are changed straight in the factory file, and the connection is
            // closed again, before initializeLibrary opens the library on it.
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(factoryFile.c_str(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, "UPDATE Brush SET thumbnail='palette_custombrush'", nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(db);
        }
        ASSERT_TRUE(manager().initializeLibrary(omOS::Filename(u16(preferences))));
        manager().registerBrushCommands();
        manager().setCurrentBrushSet(manager().brushSet(0)->name);
        native::setMessageBoxAnswerer(&answer);
        g_boxes = 0;
        installBrushWindows();
        // The makers have to be registered by now: the palette comes from its controller, and a
        // null one stops the set-up here.
        palette = TpBrushPaletteControllerImpl::instance().palette();
        ASSERT_NE(palette, nullptr);
        palette->buildContent();
        // The tests' points depend on this size: 82 pixels give a grid of two columns, and a point
        // 400 pixels to the right lies outside the window.
        palette->setGeometry(100, 100, 82, 524);
        palette->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        palette->hide();
        native::setMessageBoxAnswerer(nullptr);
        manager().close();
        ManagerFixture::TearDown();
    }
    static TpBrushLibraryManager& manager() { return TpBrushLibraryManager::instance(); }

    // Looked up afresh on each call, because a move or a deletion rebuilds the group and place i
    // may then hold another button.
    TpQBrushItemButton* item(int i) const { return dynamic_cast<TpQBrushItemButton*>(palette->group()->items()[i]); }
    // Reads the order from the library and not from the buttons, so a test sees what was really
    // stored.
    std::vector<std::string> setA() const {
        std::vector<std::string> ids;
        for (std::size_t b = 0; b < manager().brushCountInSet(0); ++b) {
            ids.push_back(u8(manager().brushSet(0)->brushAt(b)->getId()));
        }
        return ids;
    }
    // Press on the button, hold, move the pointer to each global point, release there.
    void dragTo(TpQBrushItemButton* button, const std::vector<QPoint>& path) {
        const QPoint centre(20, 20);
        // The real cursor moves along with the events, so code that asks QCursor and code that
        // reads the event get the same point.
        QCursor::setPos(button->mapToGlobal(centre));
        QTest::mousePress(button, Qt::LeftButton, {}, centre);
        // Runs the hold timer's slot by name instead of waiting for it; this is what turns the
        // press into a drag.
        QMetaObject::invokeMethod(button, "dragItemTimer");
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_EQ(button->dragState(), TpQBrushItemButton::kDragging);
        for (const QPoint& p : path) {
            QCursor::setPos(p);
            // A move is caused by no button, hence NoButton, while the left one is listed as held.
            QMouseEvent move(QEvent::MouseMove, QPointF(button->mapFromGlobal(p)), QPointF(p), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(button, &move);
        }
        // The release falls on the last point, so the path must not be empty.
        QTest::mouseRelease(button, Qt::LeftButton, {}, button->mapFromGlobal(path.back()));
    }
    bool showsItsIcon(TpQBrushItemButton* button) const {
        // Compared as images, since a QPixmap has no comparison by content. A half-transparent
        // ghost differs from the full icon.
        return button->icon().pixmap(QSize(40, 40)).toImage() == button->iconPixmap().toImage();
    }

    TpBrushPalette* palette = nullptr;
};

TEST_F(BrushItemDrag, DroppedOutsideTheBrushGoesOnlyAfterOk) {
    TpQBrushItemButton* a2 = item(1);
    // Two null images compare equal, so without a real icon showsItsIcon would pass and prove
    // nothing.
    ASSERT_FALSE(a2->iconPixmap().isNull());
    const QPoint outside = palette->mapToGlobal(QPoint(400, 200));
    g_answer = "Cancel";
    dragTo(a2, {outside + QPoint(5, 0), outside});
    EXPECT_EQ(g_boxes, 1) << "the badge shows outside the sets, and the release asks";
    EXPECT_EQ(setA(), (std::vector<std::string>{"a1", "a2", "a3"}));
    EXPECT_TRUE(showsItsIcon(a2)) << "Cancel brings the brush back";
    EXPECT_EQ(TpQDragOverlay::instance().currentLogic(), nullptr);

    g_answer = "OK";
    // The button is fetched again instead of reusing a2, and the same drop now gets OK.
    dragTo(item(1), {outside + QPoint(5, 0), outside});
    EXPECT_EQ(setA(), (std::vector<std::string>{"a1", "a3"}));
    EXPECT_EQ(palette->group()->items().size(), 2) << "the palette shows the set without it";
}

TEST_F(BrushItemDrag, DroppedOnTheGridItMovesToThePlaceUnderThePointer) {
    TpQBrushItemButton* a1 = item(0);
    // Two columns: a1 a2 / a3 and an empty cell, where a drop appends.
    const QPoint emptyCell = palette->group()->mapToGlobal(QPoint(item(1)->geometry().center().x(),
                                                                  item(2)->geometry().center().y()));
    // The cell takes its x from a2 and its y from a3. Dropped there, a1 leaves the first place and
    // follows a3, which gives a2 a3 a1.
    dragTo(a1, {emptyCell + QPoint(1, 0), emptyCell});
    EXPECT_EQ(setA(), (std::vector<std::string>{"a2", "a3", "a1"}));
    // The palette was rebuilt with the new order.
    QApplication::processEvents();
    const QPoint onFirst = palette->group()->mapToGlobal(item(0)->geometry().center());
    // After the first move the third button is a1, so this drag restores the starting order.
    dragTo(item(2), {onFirst + QPoint(1, 0), onFirst});
    EXPECT_EQ(setA(), (std::vector<std::string>{"a1", "a2", "a3"})) << "dropped on the first cell it goes first";
    EXPECT_EQ(g_boxes, 0);
}

TEST_F(BrushItemDrag, AMoveTheLibraryRefusesBringsTheBrushBack) {
    TpQBrushItemButton* a1 = item(0);
    const QPoint onA3 = palette->group()->mapToGlobal(item(2)->geometry().center() - QPoint(15, 0));
    {
        // The lock on the user's file lasts until the closing brace: the library cannot store the
        // move during the drop, and the checks run after the lock is gone.
        WriteLock lock(userFile());
        dragTo(a1, {onA3 + QPoint(1, 0), onA3});
    }
    EXPECT_EQ(setA(), (std::vector<std::string>{"a1", "a2", "a3"}));
    ASSERT_FALSE(a1->iconPixmap().isNull());
    EXPECT_TRUE(showsItsIcon(a1)) << "the refused brush is not left half-transparent";
    EXPECT_EQ(palette->group()->pendingItem(), nullptr);
}

}  // namespace
