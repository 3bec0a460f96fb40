// The file dialog: filter indices, the preselection rules and a run answered like a user would.

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

#include "Platform/WinFileDialog.h"
#include "windowing/ThreadsEnded.h"

namespace {

constexpr const char16_t* kRecordings =
    u"Recording Files|*.zip;*.xml|ZIP Files (*.zip)|*.zip|XML Files (*.xml)|*.xml|All Files (*.*)|*.*||";

TEST(WinFileDialog, FilterIndexTable) {
    struct Case {
        const char16_t* filter;
        const char16_t* extension;
        int32_t index;
    };
    const Case cases[] = {
        {kRecordings, u"xml", 1},  // the first list that matches wins, not the XML filter
        {kRecordings, u".zip", 1},
        {kRecordings, u"XML", 1},
        {kRecordings, nullptr, 4},  // "*.*" matches only a missing extension
        {kRecordings, u"png", 0},
        {u"TIFF Files (*.tif)|*.tif|PNG|*.png||", u"tiff", 1},  // "tif" also matches "tiff"
        {u"TIFF Files (*.tiff)|*.tiff|PNG|*.png||", u"tif", 0},
        {u"PNG|*.png|JPEG Files (*.jpg,*.jpeg)|*.jpg;*.jpeg||", u"jpeg", 2},
        {u"Descriptions (*.png) do not count|*.bmp||", u"png", 0},
        {u"", u"png", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(omWinFindFilterIndex(c.filter, c.extension), c.index)
            << omString::IString(c.filter).asUTF8() << " / "
            << (c.extension ? omString::IString(c.extension).asUTF8() : "null");
    }
}

TEST(WinFileDialog, DefaultExtensionLosesItsDots) {
    omWinFileDialog dialog(nullptr);
    dialog.setDefaultExtension(u"..tif");
    EXPECT_EQ(dialog.defaultExtension.compare(u"tif"), 0);
}

// Runs the dialog; while it is open, answer() sees it and closes it.
bool runDialog(omWinFileDialog& dialog, bool open, const std::function<void(QFileDialog*)>& answer) {
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        answer(shown);
    });
    return dialog.show(open);
}

TEST(WinFileDialog, PreselectionIsKeptEvenWhenCancelled) {
    struct Case {
        const char16_t* fileName;
        const char16_t* defaultExtension;
        bool open;
        int32_t index;
    };
    const Case cases[] = {
        {u"take.xml", u"", true, 1},      {u"", u"", false, 4}, {u"", u"", true, 0}, {u"", u"zip", true, 1},
        {u"notes.txt", u"xml", false, 1},  // no filter for txt: the default extension decides
    };
    for (const Case& c : cases) {
        omWinFileDialog dialog(nullptr);
        dialog.filter = kRecordings;
        dialog.fileName = c.fileName;
        dialog.setDefaultExtension(c.defaultExtension);
        QString shownFilter;
        EXPECT_FALSE(runDialog(dialog, c.open, [&](QFileDialog* shown) {
            shownFilter = shown->selectedNameFilter();
            shown->reject();
        }));
        EXPECT_EQ(dialog.filterIndex, c.index) << omString::IString(c.fileName).asUTF8();
        EXPECT_EQ(dialog.fileName.compare(c.fileName), 0) << "a cancelled dialog leaves the name";
        EXPECT_TRUE(shownFilter.startsWith(c.index == 4 ? "All Files" : "Recording Files"))
            << shownFilter.toStdString();
    }
}

TEST(WinFileDialog, AChosenFileComesBackWithItsFilterAndTheReadOnlyBox) {
    QTemporaryDir dir;
    const QString path = dir.filePath("take.zip");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    omWinFileDialog dialog(nullptr);
    dialog.filter = kRecordings;
    dialog.initialFolder = reinterpret_cast<const char16_t*>(dir.path().utf16());
    dialog.showReadOnly = true;
    dialog.title = u"Load Recording";
    ASSERT_TRUE(runDialog(dialog, true, [&](QFileDialog* shown) {
        EXPECT_EQ(shown->windowTitle(), "Load Recording");
        shown->selectNameFilter(shown->nameFilters().at(1));
        shown->findChild<QCheckBox*>()->setChecked(true);
        shown->selectFile(path);
        QMetaObject::invokeMethod(shown, "accept");
    }));
    EXPECT_EQ(QString::fromUtf16(dialog.fileName.c_str()), path);
    EXPECT_EQ(dialog.filterIndex, 2);
    EXPECT_TRUE(dialog.readOnlyChosen);

    // A save dialog appends the default extension to a name typed without one.
    omWinFileDialog save(nullptr);
    save.filter = kRecordings;
    save.setDefaultExtension(u".xml");
    ASSERT_TRUE(runDialog(save, false, [&](QFileDialog* shown) {
        shown->selectFile(dir.filePath("new"));
        QMetaObject::invokeMethod(shown, "accept");
    }));
    EXPECT_EQ(QString::fromUtf16(save.fileName.c_str()), dir.filePath("new.xml"));
    EXPECT_FALSE(save.readOnlyChosen);
}

// The dialog's folder thread is waited for by Qt but still ending when the dialog returns; the programs
// wait for it at exit so that the leak check finds no thread it cannot stop.
TEST(WinFileDialog, ItsFolderThreadEndsBeforeTheProgramDoes) {
    omWinFileDialog dialog(nullptr);
    dialog.filter = kRecordings;
    EXPECT_FALSE(runDialog(dialog, true, [](QFileDialog* shown) { shown->reject(); }));
    EXPECT_TRUE(qs_test::waitForOtherThreadsToEnd());
    EXPECT_EQ(qs_test::threadCount(), 1);
}

}  // namespace
