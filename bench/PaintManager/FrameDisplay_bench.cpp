// The flipbook display at 1920 × 1080 with two onion frames on each side of the shown frame (five frames,
// each a painted full-size composite over a painted background).
//
// FrameDisplay/cold: every cache dropped first, so each view image, onion image, the onion composite and
// the display image are rebuilt.
// FrameDisplay/recompose: caches kept; the current stack's whole canvas is marked dirty, so only the
// display image is composed again from the cached layers.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "../BenchReport.h"
#include "Base/PlatformHooks.h"
#include "Image/Smart/SmartImage.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

int hostToken = 0;
std::vector<uint8_t> displayPixels(size_t(kWidth) * kHeight * 4, 0);

void paint(AnimFrame* frame, int32_t shift, uint8_t red) {
    const uint8_t zero[4] = {0, 0, 0, 0};
    om::RefPtr<ilImage> image(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
    const uint8_t colour[4] = {red, 40, 200, 255};
    image->fillTile(shift, shift / 2, 0, kWidth - 2 * shift, kHeight - shift, 1, colour, nullptr, nullptr);
    frame->compositeImage = image;
    frame->compositeVersion = frame->GetStackModCount();
}

std::unique_ptr<AnimFrameList> flipbook() {
    platformHooks.createHost = [](int32_t, void*) -> void* { return &hostToken; };
    platformHooks.hostViewerParms = [](void* host) -> void* { return host; };
    if (GetPntUndoDatabase() == nullptr) {
        InstallPntUndoList(nullptr);
    }
    PaintManager& pm = PaintManager::Instance();
    pm.SetUndoSuspended(true);
    auto list = std::make_unique<AnimFrameList>();
    list->InitBackground(&hostToken, -1, nullptr, true);
    list->Configure(kWidth, kHeight, 5, 24);
    for (uint32_t n = 2; n <= 5; ++n) {
        list->AddFrame(n, -1, nullptr, false, false);
    }
    list->GoToFrame(3, false, false, false, -1, -2, true, true);
    list->SetDisplaySize(displayPixels.data(), kWidth, kHeight);
    for (int32_t i = 0; i < list->FrameCount(); ++i) {
        paint(list->FrameAt(i), 40 * (i + 1), uint8_t(50 * i));
    }
    paint(list->BackgroundFrame(), 0, 255);
    list->SetOnionSkinOpacities({0.2f, 0.4f}, {0.4f, 0.2f});
    list->SetOnionSkinEnabled(true, true);
    return list;
}

void cold(benchmark::State& state) {
    auto list = flipbook();
    for (auto _ : state) {
        list->DropDisplayCaches();
        benchmark::DoNotOptimize(list->GetDisplayImage().get());
    }
}

void recompose(benchmark::State& state) {
    auto list = flipbook();
    PaintManager& pm = PaintManager::Instance();
    list->GetDisplayImage();
    for (auto _ : state) {
        pm.AddDirtyRect(ilTile{0, 0, 0, kWidth, kHeight, 1}, PaintManager::kCurrent);
        benchmark::DoNotOptimize(list->GetDisplayImage().get());
    }
}

}  // namespace

BENCHMARK(cold)->Name("FrameDisplay/cold")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(recompose)->Name("FrameDisplay/recompose")->Unit(benchmark::kMillisecond)->UseRealTime();

QS_BENCHMARK_MAIN_WITH_RATIOS();
