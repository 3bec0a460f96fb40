/*
 * Checks one progress record on a single thread, from its initial values through a published
 * detail and a cancellation to a final state.
 */
#include "Base/Utility/AsyncTaskProgress.h"

#include <gtest/gtest.h>

using omUtil::AsyncTaskProgress;

TEST(AsyncTaskProgress, NewRecordCancelAndDetail) {
    AsyncTaskProgress progress;
    EXPECT_EQ(progress.fraction(), 0.0f);
    EXPECT_EQ(progress.state(), AsyncTaskProgress::kNoResult);
    EXPECT_EQ(progress.state(), 3);
    EXPECT_TRUE(progress.canCancel());
    EXPECT_FALSE(progress.hasDetail());
    EXPECT_FALSE(progress.isCancelled());

    progress.setDetail(4000, 3000, 12);
    EXPECT_TRUE(progress.hasDetail());
    const AsyncTaskProgress::Detail detail = *progress.detail();
    EXPECT_EQ(detail.width, 4000);
    EXPECT_EQ(detail.height, 3000);
    EXPECT_EQ(detail.count, 12);

    progress.setFraction(0.5f);
    EXPECT_EQ(progress.fraction(), 0.5f);
    progress.cancel();
    EXPECT_TRUE(progress.isCancelled());
    // One cancel both sets the state and withdraws the permission to cancel again.
    EXPECT_FALSE(progress.canCancel());
    EXPECT_EQ(progress.state(), 2);
    // Cancellation is read from the state, so a body that still reports success after a cancel
    // replaces it and the record no longer counts as cancelled.
    progress.setState(AsyncTaskProgress::kSucceeded);
    EXPECT_FALSE(progress.isCancelled());
}
