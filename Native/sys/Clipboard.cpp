#include "native/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>
#include <map>
#include <vector>

#include "native/Gdi.h"

namespace native {

namespace {

constexpr auto kBmpMime = "image/bmp";
constexpr auto kTiffMime = "image/tiff";
constexpr auto kPngMime = "image/png";

bool g_clipboardOpen = false;
std::map<UINT, QByteArray> g_ours;  // what this program put there since EmptyClipboard
std::vector<HGLOBAL> g_handedOut;   // blocks returned by GetClipboardData, freed at close

QClipboard* clipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
               ? QGuiApplication::clipboard()
               : nullptr;
}

void freeHandedOut() {
    for (HGLOBAL block : g_handedOut) {
        GlobalFree(block);
    }
    g_handedOut.clear();
}

HGLOBAL blockFrom(const QByteArray& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<std::uint64_t>(bytes.size()));
    if (block != nullptr && !bytes.isEmpty()) {
        std::memcpy(GlobalLock(block), bytes.constData(), bytes.size());
        GlobalUnlock(block);
    }
    return block;
}

// BMP file bytes to a packed DIB: the file header removed, and the pixels moved up to the table's end
// when the file leaves a gap.
QByteArray packedFromBmp(const QByteArray& file) {
    PackedDibLayout layout;
    if (!checkBmpFile(file.constData(), static_cast<std::uint64_t>(file.size()), &layout)) {
        return {};
    }
    const auto* dib = file.constData() + sizeof(BITMAPFILEHEADER);
    const std::uint64_t tableEnd = sizeof(BITMAPINFOHEADER) + layout.tableBytes;
    QByteArray packed(dib, static_cast<qsizetype>(tableEnd));
    packed.append(dib + layout.pixelOffset, static_cast<qsizetype>(layout.pixelBytes));
    return packed;
}

// A picture in any other image format as a 32-bit bottom-up packed DIB.
QByteArray packedFromImage(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32).mirrored(false, true);
    if (image.isNull() || image.width() > kMaxBitmapSide || image.height() > kMaxBitmapSide ||
        std::int64_t{image.width()} * image.height() > kMaxBitmapArea) {
        return {};
    }
    const BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER),
                                  image.width(),
                                  image.height(),
                                  1,
                                  32,
                                  0,
                                  static_cast<DWORD>(image.sizeInBytes()),
                                  0,
                                  0,
                                  0,
                                  0};
    QByteArray packed(reinterpret_cast<const char*>(&header), sizeof header);
    packed.append(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    return packed;
}

// Most programs on the desktop read pictures only as PNG: the TIFF (which keeps transparency), else the
// bitmap, is offered as PNG too.
QByteArray pngFrom(const QByteArray& bytes, const char* mime) {
    QImage image;
    if (!image.loadFromData(bytes, mime == kTiffMime ? "TIFF" : "BMP")) {
        return {};
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? png : QByteArray();
}

// A PNG that another program offers goes on as TIFF, which keeps its transparency; the bitmap form
// would lose it.
QByteArray tiffFromPng(const QByteArray& png) {
    QImage image;
    if (!image.loadFromData(png, "PNG")) {
        return {};
    }
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "TIFF") ? tiff : QByteArray();
}

void publish() {
    auto* mime = new QMimeData;
    for (const auto& [format, bytes] : g_ours) {
        mime->setData(format == CF_DIB ? kBmpMime : kTiffMime, bytes);
    }
    const auto tiff = g_ours.find(CF_TIFF);
    const auto dib = g_ours.find(CF_DIB);
    const QByteArray png = tiff != g_ours.end() ? pngFrom(tiff->second, kTiffMime)
                           : dib != g_ours.end() ? pngFrom(dib->second, kBmpMime)
                                                 : QByteArray();
    if (!png.isEmpty()) {
        mime->setData(kPngMime, png);
    }
    clipboard()->setMimeData(mime);
}

}  // namespace

bool OpenClipboard(HWND) {
    if (g_clipboardOpen || clipboard() == nullptr) {
        return false;
    }
    g_clipboardOpen = true;
    return true;
}

bool CloseClipboard() {
    if (!g_clipboardOpen) {
        return false;
    }
    g_clipboardOpen = false;
    freeHandedOut();
    return true;
}

bool EmptyClipboard() {
    if (!g_clipboardOpen) {
        return false;
    }
    freeHandedOut();
    g_ours.clear();
    clipboard()->clear();
    return true;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL block) {
    if (!g_clipboardOpen || (format != CF_DIB && format != CF_TIFF)) {
        return nullptr;
    }
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    const std::uint64_t size = GlobalSize(block);
    if (bytes == nullptr) {
        return nullptr;
    }
    QByteArray data;
    if (format == CF_DIB) {
        PackedDibLayout layout;
        if (!checkPackedDib(bytes, size, &layout)) {
            GlobalUnlock(block);
            return nullptr;
        }
        const BITMAPFILEHEADER header{BMP_FILE_TYPE, static_cast<DWORD>(size + sizeof(BITMAPFILEHEADER)), 0,
                                      0, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + layout.pixelOffset)};
        data.append(reinterpret_cast<const char*>(&header), sizeof header);
    }
    data.append(bytes, static_cast<qsizetype>(size));
    GlobalUnlock(block);
    g_ours[format] = data;
    publish();
    GlobalFree(block);
    return block;  // identifies the data; the block itself is gone
}

bool IsClipboardFormatAvailable(UINT format) {
    QClipboard* board = clipboard();
    const QMimeData* mime = board != nullptr ? board->mimeData() : nullptr;
    if (mime == nullptr) {
        return false;
    }
    if (format == CF_TIFF) {
        return mime->hasFormat(kTiffMime) || mime->hasFormat(kPngMime);
    }
    return format == CF_DIB && (mime->hasFormat(kBmpMime) || mime->hasImage());
}

HGLOBAL GetClipboardData(UINT format) {
    QClipboard* board = clipboard();
    const QMimeData* mime = board != nullptr ? board->mimeData() : nullptr;
    if (!g_clipboardOpen || mime == nullptr) {
        return nullptr;
    }
    QByteArray data;
    if (format == CF_TIFF && mime->hasFormat(kTiffMime)) {
        data = mime->data(kTiffMime);
    } else if (format == CF_TIFF && mime->hasFormat(kPngMime)) {
        data = tiffFromPng(mime->data(kPngMime));
    } else if (format == CF_DIB && mime->hasFormat(kBmpMime)) {
        data = packedFromBmp(mime->data(kBmpMime));
    } else if (format == CF_DIB && mime->hasImage()) {
        data = packedFromImage(qvariant_cast<QImage>(mime->imageData()));
    }
    if (data.isEmpty()) {
        return nullptr;
    }
    HGLOBAL block = blockFrom(data);
    if (block != nullptr) {
        g_handedOut.push_back(block);
    }
    return block;
}

}  // namespace native
