/*
 * Keeps a window's back buffer as a DIB section wrapped by a toolkit image and a memory DC, and
 * puts it on the screen. prepare() must succeed first: it makes section, image and DC together,
 * and releaseSurface() drops them together. present() then copies or layers the pixels, using the
 * opacity that setOpacity() stored. The free functions at the end set a window's layered style and
 * convert toolkit colours to the platform's formats.
 */
#include "Toolkit/Win32/WinDibDrawImpl.h"

#include <algorithm>

#include "Platform/WinDIB.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "native/Constants.h"
#include "native/LastError.h"
#include "native/Layered.h"
#include "native/Windows.h"

namespace omUI {

IWinDrawImpl::~IWinDrawImpl() = default;

WinDibDrawImpl::WinDibDrawImpl() = default;

WinDibDrawImpl::~WinDibDrawImpl() {
    releaseSurface();
}

void WinDibDrawImpl::releaseSurface() {
    if (m_memoryDC != nullptr) {
        // A bitmap cannot be deleted while it is selected into a DC, so the DC's first object goes
        // back in before the DC and then the section are let go.
        native::SelectObject(m_memoryDC, m_previousObject);
        native::DeleteDC(m_memoryDC);
        m_memoryDC = nullptr;
        m_previousObject = nullptr;
    }
    // The image uses the section's memory without a copy, so it is dropped before the section.
    m_image = nullptr;
    if (m_dib != nullptr) {
        m_dib->release();
        m_dib = nullptr;
    }
}

// If the window's rectangle cannot be read, the old buffer stays. An unchanged size also keeps the
// buffer and its pixels; an empty window is left with no buffer at all.
void WinDibDrawImpl::prepare(native::HWND window) {
    native::RECT outer;
    if (!native::GetWindowRect(window, &outer)) {
        return;
    }
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    if (m_dib != nullptr && m_dib->width == width && m_dib->height == height) {
        return;
    }
    releaseSurface();
    if (width <= 0 || height <= 0) {
        return;
    }
    void* bits = nullptr;
    m_dib = new omWinDIB(32, width, height, &bits);
    // Balanced by the release in releaseSurface(), or by the one just below when no pixel memory
    // came back.
    m_dib->retain();
    if (bits == nullptr) {
        m_dib->release();
        m_dib = nullptr;
        return;
    }
    // No copy: the image's rows are the section's, bottom row first.
    m_image = Image::create(width, height, bits);
    memoryDC();
}

// Null as long as prepare() has made no section. A DC therefore implies a section, which is why
// present() uses m_dib without a check of its own.
native::HDC WinDibDrawImpl::memoryDC() {
    if (m_memoryDC == nullptr && m_dib != nullptr) {
        m_memoryDC = native::CreateCompatibleDC(nullptr);
        m_previousObject = native::SelectObject(m_memoryDC, m_dib->section);
    }
    return m_memoryDC;
}

void WinDibDrawImpl::setOpacity(int alpha) {
    int stored = alpha;
    if (alpha > 0) {
        stored = alpha % 255;
        if (stored == 0) {
            stored = 254;
        }
    }
    // Compared after the mapping, so going from 254 to 255 is no change and leaves the flag alone.
    if (stored != m_opacity) {
        m_opacity = stored;
        m_opacityChanged = true;
    }
}

int WinDibDrawImpl::present(native::HWND window, native::HDC dc, const native::RECT& rect, bool perPixel,
                            bool popup) {
    native::HDC memory = memoryDC();
    if (memory == nullptr) {
        return native::GetLastError();
    }
    // The section has the window's outer size, so the same coordinates serve as source and
    // destination.
    const auto copy = [&] {
        native::BitBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory, rect.left,
                       rect.top, native::SRCCOPY);
    };
    if (!popup) {
        m_dib->drawRect(memory, rect);
        copy();
    } else if (perPixel) {
        native::RECT outer;
        native::GetWindowRect(window, &outer);
        const native::POINT destination{outer.left, outer.top};
        const native::SIZE size{outer.right - outer.left, outer.bottom - outer.top};
        const native::POINT source{0, 0};
        native::BLENDFUNCTION blend;
        blend.BlendOp = native::AC_SRC_OVER;
        // The low byte is used: 254 stays 254, and a stored -1 becomes 255, which leaves the
        // per-pixel alpha unscaled.
        blend.SourceConstantAlpha = static_cast<native::BYTE>(m_opacity & 0xFF);
        blend.AlphaFormat = native::AC_SRC_ALPHA;
        // Presents the whole window and not just rect; rect matters only if this fails and the
        // plain copy takes over.
        if (!native::UpdateLayeredWindow(window, dc, &destination, &size, memory, &source, 0, &blend,
                                         native::ULW_ALPHA)) {
            copy();
        }
        m_opacityChanged = false;
    } else {
        // The window's attributes are touched only after a change of opacity; the flag starts out
        // true, so the first presentation sets them.
        if (m_opacityChanged) {
            m_opacityChanged = false;
            setLayeredOpacity(window, m_opacity, true);
        }
        copy();
    }
    return native::GetLastError();
}

om::RefPtr<Color> transparentKeyColor() {
    // Lives until exit, as the toolkit's other fixed colours.
    static Color* const key = [] {
        om::RefPtr<Color> made = Color::create(kTransparentKey & 0xFF, (kTransparentKey >> 8) & 0xFF,
                                               (kTransparentKey >> 16) & 0xFF, 0);
        // This extra reference is never released, so the colour outlives the local RefPtr and the
        // pointer stays valid.
        made->retain();
        return made.get();
    }();
    return om::RefPtr<Color>(key);
}

void setLayeredOpacity(native::HWND window, int alpha, bool layered) {
    if (!layered) {
        return;
    }
    const auto exStyle = static_cast<native::DWORD>(native::GetWindowLongPtrW(window, native::GWL_EXSTYLE));
    // Reached only by direct callers with 255, since setOpacity() never stores that value for
    // present().
    if (alpha == 255) {
        native::SetWindowLongPtrW(window, native::GWL_EXSTYLE, exStyle & ~native::WS_EX_LAYERED);
        native::RedrawWindow(window, nullptr, nullptr,
                             native::RDW_INVALIDATE | native::RDW_ERASE | native::RDW_ALLCHILDREN | native::RDW_FRAME);
        return;
    }
    // The style has to be in place first: SetLayeredWindowAttributes works only on a layered
    // window.
    native::SetWindowLongPtrW(window, native::GWL_EXSTYLE, exStyle | native::WS_EX_LAYERED);
    if (alpha < 0) {
        native::SetLayeredWindowAttributes(window, kTransparentKey, 0, native::LWA_COLORKEY);
    } else {
        native::SetLayeredWindowAttributes(window, kTransparentKey, static_cast<native::BYTE>(alpha),
                                           native::LWA_ALPHA | native::LWA_COLORKEY);
    }
}

// Red is the low byte: components 255, 128, 0 give 0x000080FF.
native::COLORREF colorToCOLORREF(const Color* color) {
    if (color == nullptr) {
        return 0;
    }
    std::int32_t c[4];
    color->components(c);
    return native::RGB(static_cast<unsigned>(c[0]), static_cast<unsigned>(c[1]), static_cast<unsigned>(c[2]));
}

// Blue is the low byte, unlike in a COLORREF: components 255, 128, 0 with alpha 255 give
// 0xFFFF8000.
std::uint32_t colorToARGB(const Color* color) {
    if (color == nullptr) {
        return 0;
    }
    std::int32_t c[4];
    color->components(c);
    const auto byte = [](std::int32_t v) { return static_cast<std::uint32_t>(v) & 0xFF; };
    return byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

}  // namespace omUI
