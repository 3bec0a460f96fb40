#pragma once
// The back buffer of a native toolkit window: the toolkit renders the window's layout into an image
// that shares its pixels with a bottom-up 32-bit DIB section (toolkit row 0, the bottom row, is the
// section's first row), and the window presents the section as a layered window with per-pixel
// alpha, as a layered window with a colour key and constant alpha, or by plain copying.

#include "Base/ReferenceCount.h"
#include "native/Gdi.h"
#include "native/Types.h"

class omWinDIB;

namespace omUI {

class Color;
class Image;

class IWinDrawImpl {
public:
    virtual ~IWinDrawImpl();
    // Presents the rectangle of the back buffer; answers the platform's last error afterwards.
    virtual int present(native::HWND window, native::HDC dc, const native::RECT& rect, bool perPixel,
                        bool popup) = 0;
    // Makes the back buffer match the window's outer size (remade only when that changed).
    virtual void prepare(native::HWND window) = 0;
    virtual void setOpacity(int alpha) = 0;
    virtual native::HDC memoryDC() { return nullptr; }

    Image* image() const { return m_image.get(); }

protected:
    om::RefPtr<Image> m_image;
};

class WinDibDrawImpl : public IWinDrawImpl {
public:
    WinDibDrawImpl();
    ~WinDibDrawImpl() override;

    int present(native::HWND window, native::HDC dc, const native::RECT& rect, bool perPixel, bool popup) override;
    void prepare(native::HWND window) override;
    // A positive alpha is taken modulo 255 with 0 becoming 254 (255 is stored as 254, 256 as 1); 0 and
    // negative values are stored as they are. A change sets the opacity-changed flag.
    void setOpacity(int alpha) override;
    // Made on first use, the section selected into it.
    native::HDC memoryDC() override;

    int opacity() const { return m_opacity; }
    bool opacityChanged() const { return m_opacityChanged; }
    omWinDIB* dib() const { return m_dib; }

private:
    void releaseSurface();

    omWinDIB* m_dib = nullptr;
    native::HDC m_memoryDC = nullptr;
    native::HGDIOBJ m_previousObject = nullptr;
    int m_opacity = 254;
    bool m_opacityChanged = true;
};

// The key colour of colour-key presentation: fully transparent black, one shared colour made on first
// use (the caller gets a new reference).
om::RefPtr<Color> transparentKeyColor();
inline constexpr native::COLORREF kTransparentKey = 0;
// Nothing unless layered. Alpha 255 removes WS_EX_LAYERED and redraws the window; otherwise the
// window is layered with the key alone (a negative alpha) or the key and the alpha.
void setLayeredOpacity(native::HWND window, int alpha, bool layered);
// red | green << 8 | blue << 16 of the colour's components as 0 to 255; 0 for no colour.
native::COLORREF colorToCOLORREF(const Color* color);
// alpha << 24 | red << 16 | green << 8 | blue; 0 for no colour.
std::uint32_t colorToARGB(const Color* color);

}  // namespace omUI
