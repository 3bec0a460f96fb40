// The wait cursor over the application: shown on creation and again on request, the cursor it
// replaced remembered the first time only, and restored on release on every path.

#include "XML/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// The shape on top of the application's override stack; ArrowCursor stands for none.
Qt::CursorShape current() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr ? cursor->shape() : Qt::ArrowCursor;
}

TEST(omWaitCursor, ShownUntilReleasedAndShownAgainOnRequest) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    EXPECT_EQ(current(), Qt::WaitCursor);

    QGuiApplication::changeOverrideCursor(QCursor(Qt::CrossCursor));  // something else took over
    wait->show();
    EXPECT_EQ(current(), Qt::WaitCursor);
    wait->show();

    omWaitCursor::release(wait);
    EXPECT_EQ(wait, nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor from before the first show";
}

TEST(omWaitCursor, NestedOperationsAndDroppedOwners) {
    std::unique_ptr<omWaitCursor> outer = omWaitCursor::create();
    {
        std::unique_ptr<omWaitCursor> inner = omWaitCursor::create();
        EXPECT_EQ(current(), Qt::WaitCursor);
        // An early return lets the owner go: the same as a release.
    }
    EXPECT_EQ(current(), Qt::WaitCursor) << "the outer operation still runs";
    omWaitCursor::release(outer);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
