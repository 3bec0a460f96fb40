#pragma once
// Pictures of the windows the tests show, written to the test artifacts folder to be looked at.

#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

inline void saveShot(QWidget* widget, const char* name) {
    const QString folder = qEnvironmentVariable("QS_TEST_ARTIFACTS");
    if (folder.isEmpty() || widget == nullptr) {
        return;
    }
    QDir().mkpath(folder);
    EXPECT_TRUE(widget->grab().save(folder + QStringLiteral("/small-%1.png").arg(QString::fromUtf8(name))));
}
