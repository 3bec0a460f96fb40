// Pixel conversions between engine images, platform bitmaps and packed DIBs on a 4K picture, in
// Mpixels/s, each against the outside reference of the same amount of work: QImage::rgbSwapped for the
// conversions that swap red and blue, memcpy for those that only move rows.

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstring>
#include <memory>
#include <vector>

#include "../BenchReport.h"
#include "Base/MemoryHooks.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Platform/WinDIB.h"
#include "Platform/WinImage.h"

namespace {

// Every case works on 3840 x 2160 = 8,294,400 pixels of four bytes, about 33 MB, so the rates
// compare directly. kPixels is a double because rate() multiplies it by the iteration count.
constexpr int kWidth = 3840, kHeight = 2160;
constexpr double kPixels = double{kWidth} * kHeight;

// The pixel memory is written straight through pixelData, so validate() has to come first.
om::RefPtr<ilKVMemoryImg> picture() {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(kWidth, kHeight, 1, 4, ilUChar, ilInterleaved));
    image->validate();
    auto* p = static_cast<uint8_t*>(image->pixelData);
    for (size_t i = 0; i < size_t{kWidth} * kHeight * 4; ++i) {
        // i * 31 alone repeats every 256 bytes; i >> 12 shifts the pattern by one every 4096
        // bytes. Byte 0 is 0, while byte 4096 is 1.
        p[i] = static_cast<uint8_t>(i * 31 + (i >> 12));
    }
    return image;
}

void rate(benchmark::State& state) {
    state.counters["Mpixels/s"] = benchmark::Counter(kPixels * static_cast<double>(state.iterations()) / 1e6,
                                                     benchmark::Counter::kIsRate);
}

QImage qtPicture() {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 200));
    return image;
}

void BM_ImageToBitmap_ours(benchmark::State& state) {
    auto image = picture();
    for (auto _ : state) {
        // The bitmap dies at the end of each pass, so its allocation and release are timed along
        // with the conversion.
        std::unique_ptr<native::Gdiplus::Bitmap> bitmap(omWinBitmapFromImage(image.get(), false, false));
        benchmark::DoNotOptimize(bitmap.get());
    }
    rate(state);
}

void BM_BitmapToImage_ours(benchmark::State& state) {
    auto image = picture();
    // Made once outside the loop, so only the way back is timed.
    std::unique_ptr<native::Gdiplus::Bitmap> bitmap(omWinBitmapFromImage(image.get(), false, false));
    for (auto _ : state) {
        om::RefPtr<ilImage> back =
            omWinImageFromBitmap(bitmap.get(), {}, nullptr, nullptr, true, false, false);
        benchmark::DoNotOptimize(back.get());
    }
    rate(state);
}

// One swapping pass over the same picture.
void BM_SwapReference(benchmark::State& state) {
    // Const, so rgbSwapped() leaves it untouched and returns a new image; each pass pays for an
    // allocation, as the conversions that make a new object do.
    const QImage image = qtPicture();
    for (auto _ : state) {
        QImage swapped = image.rgbSwapped();
        benchmark::DoNotOptimize(swapped.constBits());
    }
    rate(state);
}

void BM_SwapRedBlue_ours(benchmark::State& state) {
    auto image = picture();
    for (auto _ : state) {
        // Swaps in the picture's own memory, so red and blue are exchanged on one pass and back on
        // the next, with the same work each time. ClobberMemory makes the compiler treat the
        // writes as seen.
        ilKVMemoryImg::swapRedBlue(image.get());
        benchmark::ClobberMemory();
    }
    rate(state);
}

void BM_SwapRedBlue_reference(benchmark::State& state) {
    QImage image = qtPicture();
    for (auto _ : state) {
        // The move selects the rvalue overload, which reuses the pixel buffer. Without it each
        // pass would allocate a second image and no longer match the in-place swap it is measured
        // against.
        image = std::move(image).rgbSwapped();  // in place
        benchmark::ClobberMemory();
    }
    rate(state);
}

void BM_ImageToDib_ours(benchmark::State& state) {
    auto image = picture();
    for (auto _ : state) {
        native::HGLOBAL dib = omWinDIBFromImage(image.get());
        benchmark::DoNotOptimize(dib);
        // The caller owns the handle. Freeing it inside the loop keeps 33 MB blocks from piling
        // up, at the price of timing the free.
        native::GlobalFree(dib);
    }
    rate(state);
}

void BM_DibToImage_ours(benchmark::State& state) {
    auto image = picture();
    native::HGLOBAL dib = omWinDIBFromImage(image.get());
    for (auto _ : state) {
        // The same DIB is read on every pass, so it must outlive the loop and is freed once after
        // it.
        om::RefPtr<ilImage> back = omWinImageFromDIB(dib);
        benchmark::DoNotOptimize(back.get());
    }
    native::GlobalFree(dib);
    rate(state);
}

void BM_CopyReference(benchmark::State& state) {
    // Both buffers are filled here, so their pages are already touched before the first timed
    // copy.
    std::vector<uint8_t> from(size_t{kWidth} * kHeight * 4, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    rate(state);
}

// An off-screen buffer drawn into another section, as a window's paint copies its back buffer.
void BM_DibDraw_ours(benchmark::State& state) {
    void* bits = nullptr;
    auto* dib = new omWinDIB(32, kWidth, kHeight, &bits);
    // Held by a raw pointer, so this retain is paired with the release() after the loop.
    dib->retain();
    void* targetBits = nullptr;
    native::BITMAPINFO* header = nullptr;
    native::HBITMAP target = omCreateDIBSection(kWidth, kHeight, 32, &header, &targetBits);
    native::HDC dc = native::CreateCompatibleDC(nullptr);
    native::HGDIOBJ previous = native::SelectObject(dc, target);
    for (auto _ : state) {
        benchmark::DoNotOptimize(dib->draw(dc, 0, 0, 0, 0, kWidth, kHeight));
    }
    // The order matters: GDI does not delete a bitmap that is still selected into a device
    // context, so the previous one goes back first. The header is a separate allocation and is
    // freed with omFree.
    native::SelectObject(dc, previous);
    native::DeleteDC(dc);
    native::DeleteObject(target);
    omFree(header);
    dib->release();
    rate(state);
}

BENCHMARK(BM_ImageToBitmap_ours)->Name("ImageToBitmap/ours")->Unit(benchmark::kMillisecond);
// One swapping pass stands as reference for four conversions, registered again under each one's
// name so that every "/ours" has a "/reference" with the same prefix.
BENCHMARK(BM_SwapReference)->Name("ImageToBitmap/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BitmapToImage_ours)->Name("BitmapToImage/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwapReference)->Name("BitmapToImage/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwapRedBlue_ours)->Name("SwapRedBlue/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwapRedBlue_reference)->Name("SwapRedBlue/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageToDib_ours)->Name("ImageToDib/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwapReference)->Name("ImageToDib/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DibToImage_ours)->Name("DibToImage/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwapReference)->Name("DibToImage/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DibDraw_ours)->Name("DibDraw/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyReference)->Name("DibDraw/reference")->Unit(benchmark::kMillisecond);

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS();
