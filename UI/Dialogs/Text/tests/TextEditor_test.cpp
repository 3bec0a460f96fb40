// The edit-text-layer controller and the "Edit Text Layer" dialog over the real paint manager: new text
// becomes a text layer through the layer pane's Add Text Layer operation, an edit is one undo step,
// Cancel and the automatic closings store the settings and commit nothing, the font list keeps only
// outline families offered under their own name, pasted rich text arrives plain.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include "Canvas/Drawing/TextLayerImage.h"
#include "Commands/Actions/LayerActions.h"
#include "Commands/Actions/TextLayerRtf.h"
#include "XML/ValueTree.h"
#include "Commands/tests/DocumentTestSupport.h"
#include "Engine/Layers/Text/LayerTextObj.h"
#include "Tools/Framework/PindleToolManager.h"
#include "UI/Dialogs/Text/EditTextLayerController.h"
#include "UI/Dialogs/Text/TextEditorDialog.h"
#include "UI/Dialogs/Text/TextEditorSeams.h"
#include "UI/Dialogs/Text/TextLayerRtfConverter.h"

namespace {

std::vector<bool>& menuBarStates() {
    static std::vector<bool> states;
    return states;
}

// The layer pane's Add Text Layer: a text layer from the operation's RTF at the origin, made current.
class TextPane : public doctest::RecordingPane {
public:
    void executeLayersEditorOperation(int32_t operation, const std::vector<int32_t>& layers, int32_t stack,
                           const omString::IString& text) override {
        operations.push_back(operation);
        (void)layers, (void)stack;
        rtf = text;
        if (operation == 602) {
            const om::RefPtr<LayerTextObj> object = TpTextLayerRtf::fromRtf(text);
            PaintManager::Instance().AddTextLayer(object.get(), 0, 0);
        }
    }
    void refresh(bool, bool) override { ++refreshes; }
    std::vector<int32_t> operations;
    omString::IString rtf;
    int refreshes = 0;
};

class TextEditorTest : public doctest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        TpLayerPaneController::install(&textPane);
        installTextLayerRtf();
        installTextLayerRendering();
        menuBarStates().clear();
        textEditorHooks = TpTextEditorHooks{};
        textEditorHooks.hasMainWindow = [] { return true; };
        textEditorHooks.enableMenuBar = [](bool enabled) { menuBarStates().push_back(enabled); };
        controller().setFontFamily(u"Arial");
        controller().setFontSize(36);
        controller().setBold(false);
    }
    void TearDown() override {
        if (dialog().isOpen()) {
            dialog().reject();
        }
        textEditorHooks = TpTextEditorHooks{};
        DocumentTest::TearDown();
    }
    static TpEditTextLayerController& controller() { return TpEditTextLayerController::instance(); }
    static TpQTextEditorDialog& dialog() { return controller().editorDialog(); }
    static const TpQTextEditorDialog::Form& form() { return dialog().widgets(); }

    // The dialog shows itself from its timer; the event loop runs until it does.
    static bool waitShown() {
        QElapsedTimer clock;
        clock.start();
        while (!dialog().isVisible() && clock.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return dialog().isVisible();
    }

    LayerTextObj* currentText() {
        return pm.GetLayerTextObj(pm.GetLayerHandle(PaintManager::kCurrent, PaintManager::kCurrent, true),
                                  PaintManager::kCurrent);
    }

    static std::string textOf(const LayerTextObj* text) {
        std::string out;
        for (int i = 0; text != nullptr && i < text->runCount; ++i) {
            out += text->GetRunText(i);
        }
        return out;
    }

    // New text typed in bold red.
    void addBoldRedLayer(const char* typed) {
        controller().openEditorForNewLayer();
        ASSERT_TRUE(waitShown());
        form().bold->setChecked(true);
        textEditorActiveColorChangedCallbacks.emitArgs<const QColor&>(QColor(255, 0, 0));
        QTest::keyClicks(form().text, QString::fromUtf8(typed));
        form().buttonBox->button(QDialogButtonBox::Ok)->click();
        ASSERT_FALSE(dialog().isOpen());
    }

    TextPane textPane;
};

}  // namespace

TEST_F(TextEditorTest, FontListKeepsOutlineFamiliesUnderTheirOwnName) {
    dialog().enumerateFonts();
    QStringList offered;
    for (int i = 0; i < form().family->count(); ++i) {
        offered << form().family->itemText(i);
    }
    EXPECT_TRUE(offered.contains(QStringLiteral("DejaVu Sans"))) << offered.join(u',').toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("DejaVu Serif")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Bitmapped Test")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Arial")));
    // The stored "Arial" is not offered: the family that stands in for it is current, not the list's first.
    EXPECT_EQ(form().family->currentText(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(dialog().canRenderFontFamily(u"DejaVu Sans"));
    EXPECT_FALSE(dialog().canRenderFontFamily(u"Bitmapped Test"));
    EXPECT_FALSE(dialog().canRenderFontFamily(u"Arial"));
    // Without a main window nothing can be tested, so nothing is offered.
    textEditorHooks.hasMainWindow = nullptr;
    dialog().enumerateFonts();
    EXPECT_EQ(form().family->count(), 0);
}

TEST_F(TextEditorTest, NewTextBecomesATextLayerAndAnEditIsOneUndoStep) {
    const int32_t layersBefore = pm.GetLayerCount(PaintManager::kCurrent, true);
    addBoldRedLayer("Hi");
    EXPECT_EQ(menuBarStates(), (std::vector<bool>{false, true}));
    ASSERT_EQ(textPane.operations, std::vector<int32_t>{602});
    EXPECT_GE(textPane.refreshes, 1);
    ASSERT_EQ(pm.GetLayerCount(PaintManager::kCurrent, true), layersBefore + 1);
    ASSERT_TRUE(pm.IsTextLayer(PaintManager::kCurrent, PaintManager::kCurrent));
    LayerTextObj* made = currentText();
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->runCount, 1);
    EXPECT_STREQ(made->GetRunText(0), "Hi");
    const TextRunStyle& style = made->GetRunStyle(0);
    EXPECT_EQ(style.styleFlags[0], 1);
    EXPECT_EQ(style.color.red, 1.0f);
    EXPECT_EQ(style.color.green, 0.0f);
    EXPECT_EQ(style.fontSize, 36.0f);
    EXPECT_STREQ(style.fontName, form().family->currentText().toUtf8().constData());
    manager->clearAllGroups();

    // OK without a change leaves the text as it was.
    const std::string rtfBefore = TextLayerRtfConverter::instance().toRtf(*currentText()).asUTF8();
    controller().openEditorForCurrentLayer();
    ASSERT_TRUE(waitShown());
    EXPECT_EQ(form().text->toPlainText(), QStringLiteral("Hi"));
    EXPECT_TRUE(form().bold->isChecked());
    form().buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(TextLayerRtfConverter::instance().toRtf(*currentText()).asUTF8(), rtfBefore);

    // An edit is one undo step that brings back the old text and image.
    const doctest::DocumentPrint printBefore = print();
    controller().openEditorForCurrentLayer();
    ASSERT_TRUE(waitShown());
    form().text->selectAll();
    QTest::keyClicks(form().text, QStringLiteral("Longer text"));
    form().buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(textOf(currentText()), "Longer text");
    EXPECT_FALSE(print() == printBefore);
    ASSERT_TRUE(undo());
    EXPECT_EQ(textOf(currentText()), "Hi");
    EXPECT_TRUE(print() == printBefore) << doctest::describe(print()) << doctest::describe(printBefore);

    // The recorded edit keeps both texts as RTF and replays from its properties.
    const om::RefPtr<LayerTextObj> replacement = TextLayerRtfConverter::instance().fromRtfBytes(
        "{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset0 DejaVu Sans}}{\\colortbl ;\\red0\\green0\\blue255;}"
        "\\cf1\\f0\\fs48\\u82?\\u101?\\u112?\\u108?\\u97?\\u121?}");
    const TpEditTextLayerAction recorded(currentText(), replacement.get());
    std::unique_ptr<omDictionary> properties(recorded.writeProperties());
    ASSERT_TRUE(properties);
    TpEditTextLayerAction replayed;
    replayed.readProperties(*properties);
    ASSERT_TRUE(replayed.perform());
    EXPECT_EQ(textOf(currentText()), "Replay");
    EXPECT_EQ(currentText()->GetRunStyle(0).fontSize, 24.0f);
    EXPECT_EQ(currentText()->GetRunStyle(0).color.blue, 1.0f);
    ASSERT_TRUE(undo());
    EXPECT_EQ(textOf(currentText()), "Hi");
}

TEST_F(TextEditorTest, CancelAndAutomaticClosingsStoreTheSettingsAndCommitNothing) {
    controller().openEditorForNewLayer();
    ASSERT_TRUE(waitShown());
    form().family->setCurrentIndex(1);
    form().fontSize->setCurrentText(QStringLiteral("48"));
    form().bold->setChecked(true);
    QTest::keyClicks(form().text, QStringLiteral("dropped"));
    form().buttonBox->button(QDialogButtonBox::Cancel)->click();
    EXPECT_FALSE(dialog().isOpen());
    EXPECT_EQ(controller().fontFamily().asUTF8(), form().family->itemText(1).toStdString());
    EXPECT_EQ(controller().fontSize(), 48.0f);
    EXPECT_TRUE(controller().isBold());
    EXPECT_TRUE(textPane.operations.empty());
    EXPECT_EQ(menuBarStates(), (std::vector<bool>{false, true}));

    // A size the list does not hold leaves its first item current, which the closing then stores.
    controller().setFontSize(37);
    controller().openEditorForNewLayer();
    EXPECT_EQ(form().fontSize->currentText(), QStringLiteral("8"));
    ASSERT_TRUE(waitShown());
    // The brush and quick transform tools leave the dialog open; any other tool closes it as Cancel.
    TpPindleToolManager& tools = TpPindleToolManager::instance();
    tools.toolChangedCallbacks.emitInt(0);
    tools.toolChangedCallbacks.emitInt(32);
    EXPECT_TRUE(dialog().isOpen());
    tools.toolChangedCallbacks.emitInt(7);
    EXPECT_FALSE(dialog().isOpen());
    EXPECT_EQ(controller().fontSize(), 8.0f);

    controller().openEditorForNewLayer();
    ASSERT_TRUE(waitShown());
    textEditorBrushChangedCallbacks.emitVoid();
    EXPECT_FALSE(dialog().isOpen());
    EXPECT_TRUE(textPane.operations.empty());
    // Edit Text Layer on a paint layer does nothing.
    controller().openEditorForCurrentLayer();
    EXPECT_FALSE(dialog().isOpen());
}

TEST_F(TextEditorTest, ToolAndBrushChangesLeaveAClosedEditorAlone) {
    // Closing a closed editor would re-enable the menu bar, end a modal state and wake the colour editor
    // for its buttons on every tool switch.
    static int buttonCalls;
    static int endModalCalls;
    buttonCalls = endModalCalls = 0;
    textEditorHooks.setEditingButtonsVisible = [](bool) { ++buttonCalls; };
    textEditorHooks.endModal = [](QWidget*) { ++endModalCalls; };
    ASSERT_FALSE(dialog().isOpen());
    TpPindleToolManager& tools = TpPindleToolManager::instance();
    for (const int tool : {5, 7, 0}) {
        tools.toolChangedCallbacks.emitInt(tool);
    }
    textEditorBrushChangedCallbacks.emitVoid();
    EXPECT_FALSE(dialog().isOpen());
    EXPECT_TRUE(menuBarStates().empty());
    EXPECT_EQ(buttonCalls, 0);
    EXPECT_EQ(endModalCalls, 0);
}

TEST_F(TextEditorTest, PastedRichTextArrivesPlainAndTheClearButtonKeepsItsCorner) {
    controller().openEditorForNewLayer();
    ASSERT_TRUE(waitShown());
    form().bold->setChecked(false);
    auto* mime = new QMimeData();
    mime->setHtml(QStringLiteral("<b style=\"font-size:40pt\">rich</b><img src=\"x.png\">"));
    mime->setText(QStringLiteral("rich"));
    QApplication::clipboard()->setMimeData(mime);
    form().text->paste();
    EXPECT_EQ(form().text->toPlainText(), QStringLiteral("rich"));
    const QTextCharFormat pasted = form().text->document()->begin().begin().fragment().charFormat();
    EXPECT_NE(pasted.fontWeight(), 700);
    EXPECT_EQ(pasted.fontPointSize(), 36.0);

    QToolButton* clear = dialog().clearTextButton();
    dialog().resize(500, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(clear->x(), form().text->width() - clear->width() - 1);
    EXPECT_EQ(clear->y(), 1);
    form().text->setPlainText(QString(QStringLiteral("line\n")).repeated(80));
    QCoreApplication::processEvents();
    ASSERT_TRUE(form().text->verticalScrollBar()->isVisible());
    EXPECT_EQ(clear->x(), form().text->width() - clear->width() - 1 - form().text->verticalScrollBar()->width());
    clear->click();
    EXPECT_TRUE(form().text->toPlainText().isEmpty());

    form().text->setPlainText(QStringLiteral("Edit Text Layer"));
    const QString folder = qEnvironmentVariable("QS_TEST_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(folder);
    EXPECT_TRUE(dialog().grab().save(folder + QStringLiteral("/edit-text-layer.png")));
}
