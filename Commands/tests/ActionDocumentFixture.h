#pragma once
// The fixture of the action tests that need a document: the two-layer document of the document-command
// tests over the real paint manager, the recorder idle and on the test clock, image files for the image
// values of recordings, a fresh document on request, and the document's state as one text.

#include "ConcreteActionSupport.h"
#include "DocumentTestSupport.h"
#include "FileFormats/Framework/WinImageFileManager.h"

class DocumentActionTest : public doctest::DocumentTest {
protected:
    void SetUp() override {
        // Image values of recordings are image files.
        installImageFileManager();
        setActionTimeSource(&clock);
        recorder().setMessagePump(&pump);
        resetRecorder();
        doctest::DocumentTest::SetUp();
    }
    void TearDown() override {
        doctest::DocumentTest::TearDown();
        resetRecorder();
        recorder().setMessagePump(nullptr);
        setActionTimeSource(nullptr);
    }
    static omActionRecorder& recorder() { return omActionRecorder::instance(); }
    static void resetRecorder() { resetActionRecorder(); }
    // A fresh document of the same two layers (new stack, new history).
    void freshDocument() {
        doctest::DocumentTest::TearDown();
        host.bitmap = om::RefPtr<ilImage>(new ilKVMemoryImg(64, 48, 1, 4, ilUChar, ilInterleaved));
        document.setResolution(72, 0);
        pane.selected.clear();
        doctest::DocumentTest::SetUp();
    }

    // Everything an action may change: the print without the handles (a fresh document has new ones), the
    // current layer and the resolution.
    std::string state() {
        doctest::DocumentPrint p = print();
        for (doctest::LayerPrint& layer : p.layers) {
            layer.handle = 0;
            // Default names count the layers the process made.
            if (layer.name.rfind("PaintLayer-", 0) == 0)
                layer.name = "PaintLayer";
        }
        return doctest::describe(p) + "current " +
               std::to_string(pm.GetCurrentLayerIndex(PaintManager::kCurrent)) + " resolution " +
               std::to_string(document.resolution()) + " unit " + std::to_string(document.resolutionUnit()) +
               "\n";
    }
    int64_t handleOf(int32_t layer) { return pm.GetLayerHandle(layer, PaintManager::kCurrent, true); }

    FakeClock clock;
    FakePump pump{clock};
};
