// Support Options over the real paint manager: the golden report of a document with nested groups (the
// spacing between sections, the indents, one line per screen), the first report still collecting, the
// diagnostics replacing what the user edited, a tool that cannot start, closing before the tool ends, the
// working directory never changed, and Copy taking the whole report.
#include <unistd.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTextStream>

#include <gtest/gtest.h>

#include "Commands/CommandManager/DocumentSlot.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Session/Documents/StillDocument.h"
#include "UI/Dialogs/Small/SupportOptions.h"
#include "UI/Dialogs/Small/tests/SmallShots.h"

namespace {

// Gives an empty string when getcwd fails, for example because the path does not fit the buffer.
std::string cwd() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

// Everything these tests change lives outside the fixture: the document slot, the layer stacks of
// the one PaintManager and the diagnostic tool's command. TearDown therefore resets all three, so
// that a test does not start with what an earlier one left.
class SupportOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before a dialog can start a tool; TearDown compares the directory with it.
        startDirectory = cwd();
        // No outside tool unless a test names one.
        DxDiag::setTool(QStringLiteral("/nonexistent/tool"), {});
    }
    void TearDown() override {
        // The slot holds a plain pointer to a document that is a local of the test body. That
        // document is already destroyed when TearDown runs, so the pointer is cleared before
        // anything else is touched.
        currentDocumentSlot()->document = nullptr;
        PaintManager& pm = PaintManager::Instance();
        // Goes through all slots by index, so a test need not hand over the stack it created, even
        // when an assertion ended it early.
        for (int32_t s = 0; s < pm.GetSlotCount(); ++s) {
            pm.DeleteLayerStack(s);
        }
        DxDiag::setTool(QStringLiteral("/usr/bin/glxinfo"), {QStringLiteral("-B")});
        EXPECT_EQ(cwd(), startDirectory) << "the working directory changed";
    }
    // Waits for the diagnostics to arrive.
    static void waitForDiagnostics(TpQSupportOptionsDialog& dialog) {
        // At most 500 waits of 10 ms, about 5 seconds. qWait runs the event loop, which the
        // process needs to report its end to the dialog; a plain sleep would leave the text empty.
        for (int i = 0; i < 500 && dialog.diagnosticsText().isEmpty(); ++i) {
            QTest::qWait(10);
        }
        // A failed ASSERT returns from this helper only; the calling test carries on with its next
        // line.
        ASSERT_FALSE(dialog.diagnosticsText().isEmpty());
    }
    // Builds the expected screen lines from the same QScreen values the report is to show, so the
    // golden text fits whatever screens the platform offers. Each line ends in a blank before its
    // line break.
    static QString screenLines() {
        QString text;
        QTextStream out(&text);
        for (QScreen* s : QGuiApplication::screens()) {
            const QRect g = s->geometry();
            out << "  name: " << s->name() << " manufacturer: " << s->manufacturer() << " model: " << s->model()
                << " device pixel ratio: " << s->devicePixelRatio() << " log DPI: " << s->logicalDotsPerInch()
                << " log DPI x: " << s->logicalDotsPerInchX() << " log DPI y: " << s->logicalDotsPerInchY()
                << " phys DPI: " << s->physicalDotsPerInch() << " phys DPI x: " << s->physicalDotsPerInchX()
                << " phys DPI y: " << s->physicalDotsPerInchY() << " geometry: " << g.x() << " " << g.y() << " "
                << g.width() << "x" << g.height() << " \n";
        }
        out.flush();
        return text;
    }
    std::string startDirectory;
};

// The line of 70 dashes under each section title of the report.
const QString kRule = QString(70, QLatin1Char('-'));

TEST_F(SupportOptionsTest, TheReportOfADocumentWithNestedGroups) {
    PaintManager& pm = PaintManager::Instance();
    const int32_t stack = pm.CreateLayerStack(nullptr);
    pm.SetCurrentLayerStack(stack);
    TpStillDocument document;
    document.setLayerStackIndex(stack);
    // The dialog's constructor takes no document; it finds it through this slot, so the slot must
    // be filled before the dialog is made.
    currentDocumentSlot()->document = &document;
    // Top: "Back" layer, then group "Outer" holding "Inner" (a group holding "Deep") and "Side".
    PaintManager::LayerAddDesc desc;
    desc.stackIndex = stack;
    // The first argument is the handle of the group that takes the layer, and -1 means the top
    // level. Groups must therefore be created before what they hold, and their handles kept.
    const int64_t back = pm.AddLayerAt(-1, nullptr, false, desc);
    pm.SetLayerNameByHandle(u"Back", back, stack);
    const int64_t outer = pm.AddLayerGroup(u"Outer", false, stack, -1, -1, true);
    const int64_t inner = pm.AddLayerGroup(u"Inner", false, stack, outer, -1, true);
    const int64_t deep = pm.AddLayerAt(inner, nullptr, false, desc);
    pm.SetLayerNameByHandle(u"Deep", deep, stack);
    const int64_t side = pm.AddLayerAt(outer, nullptr, false, desc);
    pm.SetLayerNameByHandle(u"Side", side, stack);
    // Only "Side" gets a tag, so the report shows both forms: "meta:sketch" here and a bare
    // "meta:" for the others.
    pm.SetLayerTag("sketch", side, stack);

    TpQSupportOptionsDialog dialog;
    // Read before the event loop runs again, so the diagnostics cannot have been delivered and the
    // report still says it is collecting.
    const QString first = dialog.information()->toPlainText();
    // Header lines, then the layers, the empty undo list, the screens and the diagnostics.
    int32_t cx = 0, cy = 0, cw = 0, ch = 0;
    // The canvas, the working folder and the two display flags are asked of the manager and the
    // document, so the golden text does not depend on their defaults.
    pm.GetCanvasRect(cx, cy, cw, ch, stack);
    const QString canvas = QStringLiteral("%1 %2 %3x%4").arg(cx).arg(cy).arg(cw).arg(ch);
    const QString working = QString::fromStdString(document.workingFolder().asUTF8());
    QStringList lines = first.split(QLatin1Char('\n'));
    std::string layerLines;
    // indexOf compares whole lines, so "Document has 5 layers" is not taken for the title. It
    // gives -1 when the title is missing, which the assertion below catches.
    int layersAt = lines.indexOf(QStringLiteral("Layers"));
    ASSERT_GT(layersAt, 0) << first.toStdString();
    for (int i = layersAt + 3; i < lines.size() && !lines[i].isEmpty(); ++i) {
        layerLines += lines[i].toStdString() + "\n";
    }
    // Groups and nested layers count too: Back, Outer, Inner, Deep and Side make 5.
    EXPECT_EQ(layerLines, "Document has 5 layers\n");
    // A section is its title, the rule, a blank line and its content, with two line breaks before
    // the next title. The empty undo list therefore leaves four line breaks in a row after its
    // rule. The layer lines are filled in later at the __LAYERS__ mark.
    const QString expected =
        QStringLiteral("Regular document\n") + kRule + QStringLiteral("\n\npath: \nworking path: ") + working +
        QStringLiteral("\nread only: 0\ncancelled: 0\ndirty: 0\nundoing: 0\nfrom snapshot: 0\nfrom template: 0\n"
                       "new document: 1\nresolution: 100 pixels/inch\npen mode: 0\nread save for iOS: 4\n"
                       "redo available: 0\nundo available: 0\nundo suspended: 0\nbg color on: ") +
        QString::number(pm.IsBackgroundVisible(stack) ? 1 : 0) + QStringLiteral("\ndisplay update: ") +
        QString::number(pm.IsHostDrawingStack(stack) ? 1 : 0) +
        QStringLiteral("\nin brush stroke: 0\nrecoverable: 0\ncanvas: ") + canvas +
        QStringLiteral("\n\n\nLayers\n") + kRule +
        QStringLiteral("\n\nDocument has 5 layers\n\n"
                       "__LAYERS__"
                       "\n\nUndo Stack\n") +
        kRule + QStringLiteral("\n\n\n\nScreens\n") + kRule + QStringLiteral("\n\n") + screenLines() +
        QStringLiteral("\n\nDxDiag\n") + kRule + QStringLiteral("\n\nCollecting dxdiag information\n\n");
    QString layers;
    // The indent stands before the name and also between the fields, so a deeper layer has wider
    // gaps all along its line: at the second level "  Side  meta:sketch  offset:".
    auto layerLine = [&](int64_t handle, const char* indent) {
        // Name, position and bounds are asked by index but the tag by handle, so the handle is
        // turned into an index first.
        const int32_t index = pm.GetLayerIndex(handle, stack, 0, true);
        int32_t x = 0, y = 0;
        pm.GetLayerPosition(x, y, index, stack);
        const ilTile b = pm.GetLayerBounds(index, stack, false, false, false);
        const char* tag = pm.GetLayerTag(handle, stack);
        const QString i = QString::fromLatin1(indent);
        return i + QString::fromStdString(pm.GetLayerName(index, stack).asUTF8()) + i + "meta:" +
               QString::fromLatin1(tag != nullptr ? tag : "") + i + "offset:" + QString::number(x) + " " +
               QString::number(y) + i + "bounds:" + QString::number(b.x) + " " + QString::number(b.y) + " " +
               QString::number(b.nx) + "x" + QString::number(b.ny) + "\n";
    };
    // Stack order from the top; each level one more blank.
    for (int32_t i = 1; i <= pm.GetLayerCount(stack, true); ++i) {
        // Indices start at 1 and run up to the count itself. A handle other than Back or Outer
        // matches neither branch; nested layers are written from the group loop below, right after
        // their parent.
        const int64_t h = pm.GetLayerHandle(i, stack, true);
        if (h == back) layers += layerLine(back, " ");
        if (h == outer) {
            layers += layerLine(outer, " ");
            for (int32_t n = 1; n <= pm.GetGroupChildCount(outer, stack, false); ++n) {
                const int64_t c = pm.GetGroupChildHandle(n, outer, stack, false);
                layers += layerLine(c, "  ");
                // "Deep" follows directly on its group "Inner", before "Outer" goes on to its next
                // child.
                if (c == inner) layers += layerLine(deep, "   ");
            }
        }
    }
    QString golden = expected;
    golden.replace(QStringLiteral("__LAYERS__"), layers);
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(first.toStdString(), golden.toStdString());
    // The golden text gets its names and tags from the manager, so these two lines pin the indents
    // and the tag with fixed text.
    EXPECT_TRUE(first.contains(QStringLiteral("  Side  meta:sketch  offset:")));
    EXPECT_TRUE(first.contains(QStringLiteral("   Deep   meta:")));

    // The user edits the text; the diagnostics replace the whole report and keep the caret.
    dialog.information()->setPlainText(QStringLiteral("edited"));
    waitForDiagnostics(dialog);
    const QString second = dialog.information()->toPlainText();
    EXPECT_FALSE(second.contains(QStringLiteral("edited")));
    // The test's tool does not exist, yet the section is filled: the lines collected in the
    // process start with the Qt version.
    EXPECT_TRUE(second.contains(QStringLiteral("DxDiag\n") + kRule + QStringLiteral("\n\nQt: ") + qVersion()));
    EXPECT_FALSE(second.contains(QStringLiteral("Collecting dxdiag information")));

    // Copy takes all of it, whatever was selected, and leaves it selected.
    QTextCursor cursor = dialog.information()->textCursor();
    // Selects six characters, 3 up to 9, so a Copy that took only the selection would fail the
    // comparison below.
    cursor.setPosition(3);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    dialog.information()->setTextCursor(cursor);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("copy")), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), second);
    // Only the lengths are compared, because selectedText gives paragraph separators where the
    // plain text has line breaks.
    EXPECT_EQ(dialog.information()->textCursor().selectedText().size(), second.size());
    dialog.resize(900, 600);
    saveShot(&dialog, "support-options");
}

TEST_F(SupportOptionsTest, WithoutADocumentTheOtherSectionsStay) {
    TpQSupportOptionsDialog dialog;
    const QString text = dialog.information()->toPlainText();
    // Without a document there is neither a header rule nor a "Layers" section; the undo list
    // follows at once.
    EXPECT_TRUE(text.startsWith(QStringLiteral("No current document\n\nUndo Stack\n"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\nDxDiag\n") + kRule + QStringLiteral("\n\nCollecting dxdiag information\n\n")));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Support Options"));
    // Close accepts.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(SupportOptionsTest, TheToolsReportAStartFailureAndAnEarlyClose) {
    // The tool's output follows the in-process lines; it runs in its own folder, not the program's.
    const QString script = QDir::temp().filePath(QStringLiteral("qs-support-tool-%1.sh").arg(getpid()));
    {
        // The block closes the file, so the script is completely written before a dialog runs it.
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Prints the first 8 characters of the name of the folder it runs in, which cuts off
        // whatever follows "QsDxDiag".
        file.write("#!/bin/sh\necho \"tool ran in $(basename \"$(pwd)\" | cut -c1-8)\"\n");
    }
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Set before the dialog is made, since making the dialog starts the collecting.
    DxDiag::setTool(script, {});
    {
        TpQSupportOptionsDialog dialog;
        waitForDiagnostics(dialog);
        EXPECT_TRUE(dialog.diagnosticsText().endsWith(QStringLiteral("\ntool ran in QsDxDiag\n")))
            << dialog.diagnosticsText().toStdString();
    }
    // A tool that cannot be started says so.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        // The tool is still the same script, now without the right to execute, so starting it
        // fails although the file exists.
        TpQSupportOptionsDialog dialog;
        waitForDiagnostics(dialog);
        EXPECT_TRUE(dialog.diagnosticsText().endsWith(QStringLiteral("starting the diagnostic tool failed\n")))
            << dialog.diagnosticsText().toStdString();
    }
    QFile::remove(script);
    // Closed before the tool ends: the tool is ended and its folder goes.
    DxDiag::setTool(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    QString folder;
    {
        TpQSupportOptionsDialog dialog;
        ASSERT_NE(dialog.diagnostics(), nullptr);
        // Copied while the dialog lives, because the folder is looked for again after the dialog
        // is gone.
        folder = dialog.diagnostics()->folder();
        ASSERT_FALSE(folder.isEmpty());
        EXPECT_TRUE(QDir(folder).exists());
        // Starting a process takes a moment, so this waits up to 200 times 5 ms, one second, for
        // it to run.
        for (int i = 0; i < 200 && dialog.diagnostics()->state() != QProcess::Running; ++i) {
            QTest::qWait(5);
        }
        EXPECT_EQ(dialog.diagnostics()->state(), QProcess::Running);
        // The text stays empty while the tool runs; nothing is handed over in part.
        EXPECT_TRUE(dialog.diagnosticsText().isEmpty());
    }
    // Leaving the block destroyed the dialog long before the 30 seconds were over, and that alone
    // has to remove the folder.
    EXPECT_FALSE(QDir(folder).exists());
}

}  // namespace
