// Handle tables, device contexts and palettes.
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "Native/gdi/GdiObjects.h"
#include "native/Constants.h"
#include "native/LastError.h"

namespace native {

namespace {

// Hands out bitmaps, palettes and device contexts as plain pointers and looks each handle up in a
// set of live objects before using it, so a stale or foreign handle resolves to null without being
// dereferenced. Creation adds to a set, and deletion removes from it before freeing. Selection
// links a memory DC and its bitmap in both directions, while a null bitmap or palette in a DC
// stands for the shared default. This mutex guards the sets, not the objects found through them,
// and it is not recursive, so the lookup and register functions must not be called while it is
// held.
std::mutex g_deviceContextMutex;
std::unordered_set<GdiObject*>& liveObjects() {
    // A function-local static is built on first use, so registration does not depend on the order
    // in which globals are initialised.
    static std::unordered_set<GdiObject*> objects;
    return objects;
}
std::unordered_set<DeviceContext*>& liveDCs() {
    static std::unordered_set<DeviceContext*> dcs;
    return dcs;
}

GdiObject* liveObject(HGDIOBJ handle) {
    std::lock_guard lock(g_deviceContextMutex);
    // The handle is compared as an address only; its fields are not read until it is known to be
    // live.
    return handle != nullptr && liveObjects().count(handle) != 0 ? handle : nullptr;
}

HDC newDC(DeviceContext::Kind kind) {
    auto* dc = new DeviceContext;
    dc->kind = kind;
    std::lock_guard lock(g_deviceContextMutex);
    liveDCs().insert(dc);
    return dc;
}

// What a memory DC holds before a bitmap is selected into it: a 1 × 1 monochrome bitmap.
BitmapObject* defaultBitmap() {
    // Built once, on first use. The initialiser calls registerObject, which locks the mutex, so
    // this function must not be called with that lock held.
    static BitmapObject* const bitmap = [] {
        auto* b = new BitmapObject;
        b->width = b->height = 1;
        b->bitCount = 1;
        b->stride = 4;
        b->bits = new std::uint8_t[4]();
        b->ownsBits = false;
        // The resize zero-fills, which leaves colour 0 black; only colour 1 is then written, as
        // white. The single pixel is 0, so it shows black.
        b->info.resize(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
        BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 1, 1, 1, 1, BI_RGB, 4, 0, 0, 2, 0};
        std::memcpy(b->info.data(), &header, sizeof header);
        const RGBQUAD white{255, 255, 255, 0};
        std::memcpy(b->info.data() + sizeof header + sizeof(RGBQUAD), &white, sizeof white);
        // Stock objects last as long as the program: DeleteObject reports success for them and
        // frees nothing.
        b->stock = true;
        registerObject(b);
        return b;
    }();
    return bitmap;
}

PaletteObject* makePalette(std::vector<PALETTEENTRY> entries, bool stock) {
    auto* palette = new PaletteObject;
    palette->entries = std::move(entries);
    palette->stock = stock;
    registerObject(palette);
    return palette;
}

}  // namespace

// Makes the object reachable through its handle, so it should be fully set up by then.
void registerObject(GdiObject* object) {
    std::lock_guard lock(g_deviceContextMutex);
    liveObjects().insert(object);
}

BitmapObject* bitmapFromHandle(HGDIOBJ handle) {
    GdiObject* object = liveObject(handle);
    // The kind is tested before the cast, so a palette handle passed as a bitmap gives null.
    return object != nullptr && object->kind == GdiObject::Kind::Bitmap ? static_cast<BitmapObject*>(object)
                                                                        : nullptr;
}

PaletteObject* paletteFromHandle(HGDIOBJ handle) {
    GdiObject* object = liveObject(handle);
    return object != nullptr && object->kind == GdiObject::Kind::Palette ? static_cast<PaletteObject*>(object)
                                                                         : nullptr;
}

DeviceContext* dcFromHandle(HDC handle) {
    std::lock_guard lock(g_deviceContextMutex);
    return handle != nullptr && liveDCs().count(handle) != 0 ? handle : nullptr;
}

// The twenty reserved colours of a palette display.
PaletteObject* defaultPalette() {
    static PaletteObject* const palette = makePalette(
        {{0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
         {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
         {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
         {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}},
        true);
    return palette;
}

// The painter is stored as a plain pointer, so it has to stay valid while anything is drawn
// through this DC.
DeviceContext* newPainterDC(QPainter* painter) {
    HDC dc = newDC(DeviceContext::Kind::Window);
    dc->painter = painter;
    return dc;
}

COLORREF SetTextColor(HDC handle, COLORREF color) {
    DeviceContext* dc = dcFromHandle(handle);
    if (dc == nullptr) {
        return CLR_INVALID;
    }
    const COLORREF previous = dc->textColor;
    dc->textColor = color;
    dc->textColorSet = true;
    return previous;
}

// Makes a new DC on each call; ReleaseDC must be called for each one, as it is what deletes it.
HDC GetDC(HWND) {
    return newDC(DeviceContext::Kind::Screen);
}

int ReleaseDC(HWND, HDC dc) {
    return DeleteDC(dc) ? 1 : 0;
}

HDC CreateCompatibleDC(HDC) {
    return newDC(DeviceContext::Kind::Memory);
}

bool DeleteDC(HDC handle) {
    DeviceContext* dc = dcFromHandle(handle);
    if (dc == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // Unlinks the bitmap, which outlives the DC and can afterwards be selected elsewhere or
    // deleted.
    if (dc->bitmap != nullptr) {
        dc->bitmap->selectedInto = nullptr;
    }
    {
        std::lock_guard lock(g_deviceContextMutex);
        // Leaves the live set before the delete, so a lookup cannot return a freed DC.
        liveDCs().erase(dc);
    }
    delete dc;
    return true;
}

HBITMAP currentBitmap(HDC handle) {
    DeviceContext* dc = dcFromHandle(handle);
    return dc != nullptr && dc->kind == DeviceContext::Kind::Memory
               ? (dc->bitmap != nullptr ? dc->bitmap : defaultBitmap())
               : nullptr;
}

// Takes bitmaps only; palettes go through SelectPalette. A bitmap may be in one DC at a time, but
// selecting it again into the same DC is allowed.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
    DeviceContext* dc = dcFromHandle(handle);
    BitmapObject* bitmap = bitmapFromHandle(object);
    if (dc == nullptr || bitmap == nullptr || dc->kind != DeviceContext::Kind::Memory ||
        (bitmap->selectedInto != nullptr && bitmap->selectedInto != dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Returns the default bitmap when none was selected, so a caller can pass the result back
    // later to undo its own selection.
    HGDIOBJ previous = dc->bitmap != nullptr ? dc->bitmap : defaultBitmap();
    // The old link is cleared before the new one is set; when the same bitmap is selected again,
    // the reverse order would leave it marked as free.
    if (dc->bitmap != nullptr) {
        dc->bitmap->selectedInto = nullptr;
    }
    // The default is stored as null and never gets a selectedInto, so any number of memory DCs can
    // hold it at once.
    dc->bitmap = bitmap == defaultBitmap() ? nullptr : bitmap;
    if (dc->bitmap != nullptr) {
        dc->bitmap->selectedInto = dc;
    }
    return previous;
}

bool DeleteObject(HGDIOBJ handle) {
    GdiObject* object = liveObject(handle);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (object->stock) {
        return true;
    }
    if (object->kind == GdiObject::Kind::Bitmap &&
        static_cast<BitmapObject*>(object)->selectedInto != nullptr) {
        return false;  // still selected into a DC
    }
    {
        std::lock_guard lock(g_deviceContextMutex);
        liveObjects().erase(object);
        // A palette can be in use by several DCs and has no link back to them, so all are
        // searched. Null sends them back to the default palette; otherwise they would keep a freed
        // pointer.
        for (DeviceContext* dc : liveDCs()) {
            if (dc->palette == object) {
                dc->palette = nullptr;
            }
        }
    }
    delete object;
    return true;
}

HGDIOBJ GetStockObject(int which) {
    return which == DEFAULT_PALETTE ? defaultPalette() : nullptr;
}

int GetDeviceCaps(HDC handle, int index) {
    if (dcFromHandle(handle) == nullptr) {
        return 0;
    }
    // primaryScreen needs a GUI application. With none, or only a core one, the fixed 1920 × 1080
    // at 96 dpi is reported.
    QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                          ? QGuiApplication::primaryScreen()
                          : nullptr;
    switch (index) {
        case TECHNOLOGY:
            return DT_RASDISPLAY;
        case HORZRES:
            return screen != nullptr ? screen->geometry().width() : 1920;
        case VERTRES:
            return screen != nullptr ? screen->geometry().height() : 1080;
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        case RASTERCAPS:
            return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;  // true colour: no RC_PALETTE
        case LOGPIXELSX:
        case LOGPIXELSY:
            // Adding 0.5 rounds to the nearest whole value: 95.7 becomes 96.
            return screen != nullptr ? static_cast<int>(screen->logicalDotsPerInch() + 0.5) : 96;
        case SIZEPALETTE:
        default:
            return 0;
    }
}

// Returns the previous mode, or 0 for a bad handle. The blits compare the stored mode with
// HALFTONE to turn on smooth scaling.
int SetStretchBltMode(HDC handle, int mode) {
    DeviceContext* dc = dcFromHandle(handle);
    if (dc == nullptr) {
        return 0;
    }
    return std::exchange(dc->stretchMode, mode);
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    // The count must be 1 to 1024, and the caller's block must really hold that many entries from
    // palPalEntry on.
    if (palette == nullptr || palette->palNumEntries == 0 || palette->palNumEntries > 1024) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<PALETTEENTRY> entries(palette->palNumEntries);
    std::memcpy(entries.data(),
                reinterpret_cast<const std::uint8_t*>(palette) + offsetof(LOGPALETTE, palPalEntry),
                entries.size() * sizeof(PALETTEENTRY));
    return makePalette(std::move(entries), false);
}

HPALETTE CreateHalftonePalette(HDC) {
    // The reserved colours, then a 6 × 6 × 6 colour cube, then greys up to 256 entries.
    std::vector<PALETTEENTRY> entries = defaultPalette()->entries;
    // Red changes fastest, and 51 spreads six levels over 0 to 255. The cube adds 216 colours to
    // the reserved 20, making 236.
    for (int b = 0; b < 6; ++b) {
        for (int g = 0; g < 6; ++g) {
            for (int r = 0; r < 6; ++r) {
                entries.push_back(
                    {static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(b * 51), 0});
            }
        }
    }
    // Twenty greys remain, from 12 (i = 1) to 242 (i = 20). Dividing by 21 leaves out pure black
    // and white, which the cube already has.
    for (int i = 1; entries.size() < 256; ++i) {
        const auto grey = static_cast<BYTE>(i * 255 / 21);
        entries.push_back({grey, grey, grey, 0});
    }
    return makePalette(std::move(entries), false);
}

HPALETTE SelectPalette(HDC handle, HPALETTE palette, bool) {
    DeviceContext* dc = dcFromHandle(handle);
    PaletteObject* object = paletteFromHandle(palette);
    if (dc == nullptr || object == nullptr) {
        return nullptr;
    }
    PaletteObject* previous = dc->palette != nullptr ? dc->palette : defaultPalette();
    // The default is kept as null, the same convention that DeleteObject relies on when it resets
    // a DC.
    dc->palette = object == defaultPalette() ? nullptr : object;
    return previous;
}

UINT RealizePalette(HDC handle) {
    return dcFromHandle(handle) != nullptr ? 0 : static_cast<UINT>(-1);  // true colour: nothing to map
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    const PaletteObject* object = paletteFromHandle(palette);
    if (object == nullptr || start >= object->entries.size()) {
        return 0;
    }
    // Cuts the request at the end: with 256 entries, start 250 and count 10, n is 6. The check on
    // start above keeps the subtraction from wrapping.
    const UINT n = std::min<UINT>(count, static_cast<UINT>(object->entries.size()) - start);
    // Without a buffer the call just returns how many entries it would copy.
    if (entries != nullptr) {
        std::memcpy(entries, object->entries.data() + start, n * sizeof(PALETTEENTRY));
    }
    return n;
}

}  // namespace native
