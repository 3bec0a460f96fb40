// Fonts for WM_SETFONT.
#include <QApplication>
#include <QFont>

#include <memory>
#include <mutex>
#include <unordered_map>

#include "Native/dialog/Controls.h"
#include "native/Dialogs.h"

namespace native {

// Keeps a table of QFont objects keyed by their own heap address, which doubles as the HFONT
// handle. CreateFontIndirectW fills an entry from a LOGFONTW, fontOf copies the font out, and
// DeleteFont frees the entry; each of them holds g_fontMutex while it uses the table.
// GetDefaultGuiFont goes the other way and describes the application's font as a LOGFONTW without
// touching the table.
struct FontObject {
    QFont font;
};

namespace {

std::mutex g_fontMutex;
// The map is allocated on first use and never freed, so it outlives static destruction at exit.
std::unordered_map<HFONT, std::unique_ptr<FontObject>>& fonts() {
    static auto* map = new std::unordered_map<HFONT, std::unique_ptr<FontObject>>;
    return *map;
}

}  // namespace

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (font == nullptr) {
        return nullptr;
    }
    auto object = std::make_unique<FontObject>();
    object->font.setFamily(QString::fromUtf16(font->lfFaceName));
    if (font->lfHeight != 0) {
        object->font.setPixelSize(std::max(1, static_cast<int>(std::abs(font->lfHeight))));
    }
    object->font.setWeight(font->lfWeight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    object->font.setItalic(font->lfItalic != 0);
    HFONT handle = object.get();
    std::lock_guard lock(g_fontMutex);
    fonts().emplace(handle, std::move(object));
    return handle;
}

bool GetDefaultGuiFont(LOGFONTW* out) {
    if (out == nullptr) {
        return false;
    }
    const QFont font = QApplication::font();
    *out = LOGFONTW{};
    const std::u16string face = font.family().left(31).toStdU16String();
    std::copy(face.begin(), face.end(), out->lfFaceName);
    // A font sized in points is converted to pixels at 96 dpi: 9 points give 9 * 96 / 72 + 0.5 =
    // 12.5, cut to 12, so lfHeight is -12.
    out->lfHeight =
        font.pixelSize() > 0 ? -font.pixelSize() : -static_cast<LONG>(font.pointSizeF() * 96 / 72 + 0.5);
    out->lfWeight = font.bold() ? FW_BOLD : FW_NORMAL;
    return true;
}

bool DeleteFont(HFONT font) {
    std::lock_guard lock(g_fontMutex);
    return fonts().erase(font) != 0;
}

bool fontOf(HFONT handle, QFont* out) {
    std::lock_guard lock(g_fontMutex);
    auto it = fonts().find(handle);
    if (it == fonts().end()) {
        return false;
    }
    *out = it->second->font;
    return true;
}

}  // namespace native
