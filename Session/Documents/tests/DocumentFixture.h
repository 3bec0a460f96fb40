#pragma once
// The document's tests run against the real format plug-ins and the process-wide paint manager: a
// private data folder, a layer stack attached as the canvas view attaches one (the display bitmap of the
// loaded canvas size), and pattern layers to tell documents apart.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "Session/Documents/StillDocument.h"
#include "Engine/PaintManager/tests/PaintManagerTestHost.h"
#include "FileFormats/Flipbook/ImageSequenceFileIO.h"
#include "FileFormats/Flipbook/QSAnimFileIO.h"
#include "FileFormats/Framework/GdiPlusStartup.h"
#include "FileFormats/Framework/WinZIPFile.h"
#include "FileFormats/Framework/PaintManagerAccessImpl.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "FileFormats/Psd/PsdFileIO.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "FileFormats/Tiff/tests/TiffTestSupport.h"
#include "PaintManager/Manager/PaintManager.h"
#include "XML/UserPreferences.h"

#include <QImage>

namespace doctest {

using tifftest::readBytes;
using tifftest::TempFolder;
using tifftest::wide;

// The plug-ins register before the image-file manager's first use.
inline void installFormats() {
    static const bool once = [] {
        omLayeredTiffIO::registerPlugin();
        omPsdFileIO::registerPlugin();
        omQSAnimFileIO::registerPlugin();
        omImageSequenceFileIO::registerPlugin();
        installZIPFiles();
        installImageFileManager();
        acquireGdiPlus();
        return true;
    }();
    (void)once;
}

// The files a folder holds, sorted.
inline std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    const std::string listing = tifftest::run("ls -A '" + folder + "' 2>/dev/null");
    size_t start = 0;
    while (start < listing.size()) {
        const size_t end = listing.find('\n', start);
        const std::string name = listing.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!name.empty())
            names.push_back(name);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return names;
}

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        installFormats();
        installPaintManagerAccess();
        host.pixels.reserve(size_t(512) * 512 * 4);
        TpStillDocument::setDataFolderForTesting(wide(data.path()));
        omUserPreference::registerBool(u"New Canvas Size From Window", true, 0) = false;
        omUserPreference::registerBool(u"Create Backup File", false, 0) = false;
        omUserPreference::registerBool(u"Save Validation", false, 0) = true;
    }
    void TearDown() override {
        documents.clear();
        omUserPreference::resetByName(u"New Canvas Size From Window");
        omUserPreference::resetByName(u"New Canvas Width");
        omUserPreference::resetByName(u"New Canvas Height");
        omUserPreference::resetByName(u"New Canvas Width Unit");
        omUserPreference::resetByName(u"New Canvas Height Unit");
        omUserPreference::resetByName(u"New Canvas Resolution");
        omUserPreference::resetByName(u"New Canvas Resolution Unit");
        setPaintManagerAccess(nullptr);
        TpStillDocument::setDataFolderForTesting(omString::IString());
    }

    // A document prepared for the path (empty: a blank canvas of the requested size) and loaded into a
    // new stack as the canvas view does it.
    TpStillDocument& open(const std::string& path, int32_t width = 64, int32_t height = 48) {
        auto document = std::make_unique<TpStillDocument>();
        document->prepareNew(wide(path));
        document->setRequestedSize(width, height);
        attach(*document);
        documents.push_back(std::move(document));
        return *documents.back();
    }
    void attach(TpStillDocument& document) {
        const int32_t stack = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(stack);
        bool loaded = false;
        om::RefPtr<ilImage> canvas = document.load(stack, loaded);
        lastLoaded = loaded;
        if (canvas != nullptr) {
            canvas->validate();
            bind(stack, canvas->getWidth(), canvas->getHeight());
        }
    }
    // The canvas plane of the stack takes the host's size at binding; the host's pixels never move, as
    // the planes of earlier stacks still point into them.
    void bind(int32_t stack, int32_t width, int32_t height) {
        ASSERT_LE(size_t(width) * size_t(height) * 4, host.pixels.capacity());
        host.width = width;
        host.height = height;
        host.pixels.resize(size_t(width) * size_t(height) * 4);
        pm.BindDisplayBitmap(&host, stack);
    }
    // A pattern layer over the whole canvas of the document's stack.
    void paint(TpStillDocument& document, int32_t seed) {
        int32_t x = 0, y = 0, w = 0, h = 0;
        pm.GetCanvasRect(x, y, w, h, document.layerStackIndex());
        om::RefPtr<ilSmartImage> image = tifftest::patternLayer(0, 0, w, h / 2 + seed % 7, seed);
        pm.AddLayer(image.get(), nullptr, false, 0, false, document.layerStackIndex(), 0, 0, false, false, -2, false,
                    -1, true);
        document.setModified(true);
    }
    std::vector<uint8_t> composite(TpStillDocument& document) {
        om::RefPtr<ilImage> flat = pm.FlattenLayerStack(document.layerStackIndex(), 0);
        if (flat == nullptr)
            return {};
        flat->validate();
        return tifftest::pixelsOf(flat.get(), 0, 0, flat->getWidth(), flat->getHeight());
    }
    // The largest difference of two pixel lists of one size (256 when the sizes differ).
    static int difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        if (a.size() != b.size() || a.empty())
            return 256;
        int worst = 0;
        for (size_t k = 0; k < a.size(); ++k)
            worst = std::max(worst, std::abs(int(a[k]) - int(b[k])));
        return worst;
    }
    int32_t layerCount(TpStillDocument& document) { return pm.GetLayerCount(document.layerStackIndex(), true); }

    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    TempFolder data;
    TempFolder files;
    std::vector<std::unique_ptr<TpStillDocument>> documents;
    bool lastLoaded = false;
};

}  // namespace doctest
