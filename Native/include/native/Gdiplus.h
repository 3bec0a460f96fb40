#pragma once
// The imaging subset the program uses in place of GDI+: bitmaps decoded from and encoded to files and
// streams (BMP, JPEG, PNG, GIF and TIFF decoders and encoders), pixel access by
// locking in 32-bit ARGB, premultiplied ARGB or 24-bit RGB, and drawing with lines, polygons, text and
// scaled images. Memory order of the pixel formats, as in the platform's: 32bppARGB and 32bppPARGB hold
// B, G, R, A bytes; 24bppRGB holds B, G, R; rows run top-down.
//
// Decoders refuse pictures beyond the canvas limits (sides 30000, area 100,000,000 pixels) with
// OutOfMemory, the answer for pictures too large to hold. Any thread; one object is used by one thread
// at a time. Graphics objects draw on the thread that made them; drawing into a window's DC needs the
// GUI thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "native/Gdi.h"
#include "native/Stream.h"
#include "native/Types.h"

namespace native::Gdiplus {

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    FileNotFound = 10,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
};

using PixelFormat = int;
inline constexpr PixelFormat PixelFormat24bppRGB = 1;
inline constexpr PixelFormat PixelFormat32bppRGB = 2;
inline constexpr PixelFormat PixelFormat32bppARGB = 3;
inline constexpr PixelFormat PixelFormat32bppPARGB = 4;

inline constexpr UINT ImageLockModeRead = 1;
inline constexpr UINT ImageLockModeWrite = 2;
inline constexpr UINT ImageLockModeUserInputBuf = 4;

inline constexpr UINT ImageFlagsHasAlpha = 0x0002;
inline constexpr UINT ImageFlagsColorSpaceRGB = 0x0010;
inline constexpr UINT ImageFlagsColorSpaceGRAY = 0x0040;

enum SmoothingMode {
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};

enum FontStyle { FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2 };
enum Unit { UnitPixel = 2, UnitPoint = 3 };

using ARGB = std::uint32_t;

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
    friend bool operator==(const GUID&, const GUID&) = default;
};
using CLSID = GUID;

// Raw-format identifiers of decoded pictures (the layer's own values).
inline constexpr GUID ImageFormatUndefined = {0x7173f000, 0, 0, {'q', 's', 'f', 'm', 't', 0, 0, 0}};
inline constexpr GUID ImageFormatBMP = {0x7173f001, 0, 0, {'q', 's', 'f', 'm', 't', 0, 0, 1}};
inline constexpr GUID ImageFormatJPEG = {0x7173f002, 0, 0, {'q', 's', 'f', 'm', 't', 0, 0, 2}};
inline constexpr GUID ImageFormatPNG = {0x7173f003, 0, 0, {'q', 's', 'f', 'm', 't', 0, 0, 3}};
inline constexpr GUID ImageFormatGIF = {0x7173f004, 0, 0, {'q', 's', 'f', 'm', 't', 0, 0, 4}};
inline constexpr GUID ImageFormatTIFF = {0x7173f005, 0, 0, {'q', 's', 'f', 'm', 't', 0, 0, 5}};
inline constexpr GUID ImageFormatIcon = {0x7173f006, 0, 0, {'q', 's', 'f', 'm', 't', 0, 0, 6}};
inline constexpr GUID ImageFormatMemoryBMP = {0x7173f007, 0, 0, {'q', 's', 'f', 'm', 't', 0, 0, 7}};

// Encoder parameters: the quality of lossy encoders (one long value, 0 to 100).
inline constexpr GUID EncoderQuality = {0x7173e001, 0, 0, {'q', 's', 'p', 'a', 'r', 0, 0, 1}};
inline constexpr ULONG EncoderParameterValueTypeLong = 4;

struct EncoderParameter {
    GUID Guid;
    ULONG NumberOfValues;
    ULONG Type;
    void* Value;
};

struct EncoderParameters {
    UINT Count = 0;
    EncoderParameter Parameter[4];
};

struct ImageCodecInfo {
    CLSID Clsid;
    GUID FormatID;
    std::u16string MimeType;
};

// The installed encoders, in a fixed order.
Status GetImageEncoders(std::vector<ImageCodecInfo>* encoders);
// The pixel size a picture file of a known format declares in its header, read without decoding the
// picture; false when the file cannot be read, its format is unknown or GIF (whose header does not tell
// the decoded size), its header gives no size, or the size is one no bitmap can have (kMaxBitmapSide,
// kMaxBitmapArea).
bool GetImageFileSize(const char16_t* fileName, UINT* width, UINT* height);

struct Rect {
    int X = 0, Y = 0, Width = 0, Height = 0;
};

struct PointF {
    float X = 0, Y = 0;
};

struct BitmapData {
    UINT Width = 0;
    UINT Height = 0;
    int Stride = 0;
    Gdiplus::PixelFormat PixelFormat = 0;
    void* Scan0 = nullptr;
    std::uintptr_t Reserved = 0;
};

class Color {
public:
    Color(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b)
        : m_argb(ARGB{a} << 24 | ARGB{r} << 16 | ARGB{g} << 8 | b) {}
    ARGB GetValue() const { return m_argb; }

private:
    ARGB m_argb;
};

class Pen {
public:
    Pen(const Color& color, float width) : m_color(color), m_width(width) {}
    // Dash lengths in units of the pen width, alternately drawn and skipped.
    Status SetDashPattern(const float* pattern, int count);
    Status SetDashOffset(float offset);

    Color m_color;
    float m_width;
    std::vector<float> m_dashes;
    float m_dashOffset = 0;
};

class SolidBrush {
public:
    explicit SolidBrush(const Color& color) : m_color(color) {}
    Color m_color;
};

// A font by family name; a family that is not installed reports FontFamilyNotFound and draws in the
// system's default sans-serif face.
class Font {
public:
    Font(const char16_t* family, float emSize, int style = FontStyleRegular, Unit unit = UnitPoint);
    // The generic sans-serif family.
    static Font genericSansSerif(float emSize, int style = FontStyleRegular, Unit unit = UnitPoint);
    Status GetLastStatus() const { return m_status; }

    std::u16string m_family;
    float m_size;
    int m_style;
    Unit m_unit;
    bool m_generic = false;
    Status m_status = Ok;
};

class Bitmap {
public:
    // An empty (transparent black) bitmap.
    Bitmap(int width, int height, PixelFormat format);
    // Decoded from a file or a stream; GetLastStatus tells whether decoding worked (a file that cannot
    // be read or decoded: InvalidParameter).
    explicit Bitmap(const char16_t* fileName, bool useEmbeddedColorManagement = false);
    explicit Bitmap(IStream* stream, bool useEmbeddedColorManagement = false);
    // From a device-independent bitmap's header and pixels (the header is checked; 32-bit pixels without
    // masks are taken as opaque, their fourth byte being unused in that format).
    Bitmap(const BITMAPINFO* info, const void* bits);
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    UINT GetWidth() const;
    UINT GetHeight() const;
    // The status of the last failed call (Ok when none), cleared by asking.
    Status GetLastStatus();
    PixelFormat GetPixelFormat() const;
    Status GetRawFormat(GUID* format) const;
    UINT GetFlags() const;
    float GetHorizontalResolution() const;
    float GetVerticalResolution() const;
    Status SetResolution(float dpiX, float dpiY);

    // Pixel access to a rectangle (null: all) in the given format. With ImageLockModeUserInputBuf the
    // caller's Scan0 and Stride are used. Written pixels are converted back at UnlockBits.
    Status LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data);
    Status UnlockBits(BitmapData* data);

    // Encodes with the encoder of the class identifier (quality from the parameters); a file is replaced
    // only when the whole picture was written.
    Status Save(const char16_t* fileName, const CLSID* encoder, const EncoderParameters* parameters);
    Status Save(IStream* stream, const CLSID* encoder, const EncoderParameters* parameters);
    // A 32-bit DIB section holding the picture drawn over the background colour (premultiplied).
    Status GetHBITMAP(ARGB background, HBITMAP* bitmap);

    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    Status fail(Status status);
    std::unique_ptr<Impl> m_impl;
};

class Graphics {
public:
    // Draws into the bitmap, or into what the DC draws on (the bitmap selected into a memory DC).
    explicit Graphics(Bitmap* bitmap);
    explicit Graphics(HDC dc);
    static Graphics* FromImage(Bitmap* bitmap) { return new Graphics(bitmap); }
    static Graphics* FromHDC(HDC dc) { return new Graphics(dc); }
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    Status GetLastStatus() const { return m_status; }
    Status SetSmoothingMode(SmoothingMode mode);
    Status DrawImage(Bitmap* image, int x, int y, int width, int height);
    Status DrawLines(const Pen* pen, const PointF* points, int count);
    Status DrawPolygon(const Pen* pen, const PointF* points, int count);
    Status DrawString(const char16_t* text, int length, const Font* font, const PointF& origin,
                      const SolidBrush* brush);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
    Status m_status = Ok;
};

}  // namespace native::Gdiplus
