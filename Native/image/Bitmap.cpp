// Bitmaps over QImage: decoding, pixel locks, encoding.
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Native/gdi/GdiObjects.h"
#include "Native/image/BitmapImpl.h"
#include "Native/image/GifEncoder.h"

namespace native::Gdiplus {

namespace {

constexpr double kInchesPerMeter = 0.0254;

// One row per known format. The position of a row in kCodecs is part of its encoder's identity,
// see encoderId.
struct Codec {
    const char* qtName;
    GUID format;
    const char16_t* mime;
    bool encodes;
};

// What the layer decodes (by content) and encodes; GIF is encoded by giflib, the rest by Qt's writers.
constexpr Codec kCodecs[] = {
    {"bmp", ImageFormatBMP, u"image/bmp", true},  {"jpeg", ImageFormatJPEG, u"image/jpeg", true},
    {"gif", ImageFormatGIF, u"image/gif", true},  {"tiff", ImageFormatTIFF, u"image/tiff", true},
    {"png", ImageFormatPNG, u"image/png", true},  {"ico", ImageFormatIcon, u"image/x-icon", false},
};

CLSID encoderId(int index) {
    // The index goes into the first field, so png at index 4 gets 0x7173c004. encode finds the
    // codec by rebuilding these ids, so reordering kCodecs changes the id every later format
    // answers to.
    return {0x7173c000u + static_cast<std::uint32_t>(index), 0, 0, {'q', 's', 'e', 'n', 'c', 0, 0, 0}};
}

bool writable(const Codec& codec) {
    // Qt's writers can be plugins, so the answer for the other formats depends on what is
    // installed at run time. GIF skips that question because encodeGif does the work.
    return codec.encodes &&
           (codec.format == ImageFormatGIF || QImageWriter::supportedImageFormats().contains(codec.qtName));
}

// The area is computed in 64 bits because two sides that each fit an int can have a product that
// does not. Zero and negative sides pass here, so callers that care must reject them first.
bool withinLimits(QSize size) {
    return size.width() <= kMaxBitmapSide && size.height() <= kMaxBitmapSide &&
           static_cast<std::int64_t>(size.width()) * size.height() <= kMaxBitmapArea;
}

// Must see the picture as the reader delivered it: after the conversion to ARGB32 the grey and
// indexed formats are gone. For an indexed picture the colour table decides, not the pixels, so a
// single entry such as (10, 10, 11) makes the answer false even if no pixel uses it.
bool isGreyFormat(const QImage& image) {
    if (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16) {
        return true;
    }
    if (image.format() != QImage::Format_Indexed8 && image.format() != QImage::Format_Mono &&
        image.format() != QImage::Format_MonoLSB) {
        return false;
    }
    for (QRgb c : image.colorTable()) {
        if (qAlpha(c) != 255 || qRed(c) != qGreen(c) || qGreen(c) != qBlue(c)) {
            return false;
        }
    }
    return true;
}

// Decodes a picture of one of the known formats into the bitmap; the status tells how it went.
Status decode(QIODevice* device, Bitmap::Impl& impl) {
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    // The name comes from the content, not from a file extension. It is empty for unrecognised
    // data, which matches no codec and ends in InvalidParameter.
    const QByteArray name = reader.format();
    const Codec* codec = nullptr;
    for (const Codec& c : kCodecs) {
        if (name == c.qtName) {
            codec = &c;
        }
    }
    if (codec == nullptr) {
        return InvalidParameter;
    }
    // Checks the size from the header before any pixels are decoded. Some readers cannot tell the
    // size in advance and answer an invalid one, so the decoded image is checked again below.
    if (reader.size().isValid() && !withinLimits(reader.size())) {
        return OutOfMemory;
    }
    // The limit is counted in megabytes, hence the division, and allows 8 bytes for each pixel of
    // the largest area, enough for 16 bits per channel. The setter is static in Qt, so the limit
    // holds for the whole process.
    reader.setAllocationLimit(static_cast<int>(kMaxBitmapArea * 8 / (1024 * 1024)));
    QImage image = reader.read();
    if (image.isNull()) {
        return reader.error() == QImageReader::InvalidDataError ||
                       reader.error() == QImageReader::UnknownError
                   ? InvalidParameter
                   : OutOfMemory;
    }
    if (!withinLimits(image.size())) {
        return OutOfMemory;
    }
    // The flags and the pixel format are taken from the image before its conversion, since ARGB32
    // has an alpha channel whatever the source had. A JPEG therefore reports PixelFormat24bppRGB
    // while its pixels are stored as ARGB32.
    impl.rawFormat = codec->format;
    impl.flags = (isGreyFormat(image) ? ImageFlagsColorSpaceGRAY : ImageFlagsColorSpaceRGB) |
                 (image.hasAlphaChannel() ? ImageFlagsHasAlpha : 0);
    impl.format = image.hasAlphaChannel() ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    // A picture without a usable density keeps the default of 96 dpi.
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        impl.dpiX = static_cast<float>(image.dotsPerMeterX() * kInchesPerMeter);
        impl.dpiY = static_cast<float>(image.dotsPerMeterY() * kInchesPerMeter);
    }
    impl.image = image.convertToFormat(QImage::Format_ARGB32);
    return impl.image.isNull() ? OutOfMemory : Ok;
}

// Picks the codec by its id, then writes to the device from a converted copy; the bitmap itself
// stays as it is. A null encoder matches no row and ends in InvalidParameter, as does the id of a
// format that cannot be written.
Status encode(const Bitmap::Impl& impl, const CLSID* encoder, const EncoderParameters* parameters,
              QIODevice* device) {
    const Codec* codec = nullptr;
    for (size_t i = 0; i < std::size(kCodecs); ++i) {
        if (encoder != nullptr && *encoder == encoderId(static_cast<int>(i)) && writable(kCodecs[i])) {
            codec = &kCodecs[i];
        }
    }
    if (codec == nullptr || impl.image.isNull()) {
        return InvalidParameter;
    }
    if (codec->format == ImageFormatGIF) {
        // GIF keeps no resolution and has no quality setting.
        return encodeGif(impl.image, device);
    }
    QImageWriter writer(device, codec->qtName);
    if (parameters != nullptr) {
        // Count comes from the caller, so the loop is also bounded by the size of the declared
        // array.
        for (UINT i = 0; i < parameters->Count && i < std::size(parameters->Parameter); ++i) {
            const EncoderParameter& p = parameters->Parameter[i];
            // A parameter is used when its guid, type and count all fit; others are skipped
            // without an error.
            if (p.Guid == EncoderQuality && p.Type == EncoderParameterValueTypeLong &&
                p.NumberOfValues == 1 && p.Value != nullptr) {
                writer.setQuality(static_cast<int>(*static_cast<const ULONG*>(p.Value)));
            }
        }
    }
    // JPEG has no alpha, and a 24-bit bitmap has none to keep, so both go out as RGB32. Other
    // stored formats go out as ARGB32, which also undoes premultiplication.
    QImage image = impl.image.convertToFormat(
        codec->format == ImageFormatJPEG || !impl.image.hasAlphaChannel() ? QImage::Format_RGB32
                                                                          : QImage::Format_ARGB32);
    // The 0.5 rounds to the nearest whole number: 96 dpi is 3779.53 dots per metre and is written
    // as 3780. The density is set on the converted copy.
    image.setDotsPerMeterX(static_cast<int>(impl.dpiX / kInchesPerMeter + 0.5));
    image.setDotsPerMeterY(static_cast<int>(impl.dpiY / kInchesPerMeter + 0.5));
    return writer.write(image) ? Ok
                               : (writer.error() == QImageWriter::DeviceError ? Win32Error : GenericError);
}

}  // namespace

// Maps a pixel format to the QImage format with the same bytes in memory. Format_Invalid stands
// for an unsupported format, and the bitmap constructor and LockBits reject it.
QImage::Format qtFormat(PixelFormat format) {
    switch (format) {
        case PixelFormat24bppRGB:
            // The 24-bit format stores blue first, which in Qt is BGR888 and not RGB888.
            return QImage::Format_BGR888;
        case PixelFormat32bppRGB:
            return QImage::Format_RGB32;
        case PixelFormat32bppARGB:
            return QImage::Format_ARGB32;
        case PixelFormat32bppPARGB:
            return QImage::Format_ARGB32_Premultiplied;
        default:
            return QImage::Format_Invalid;
    }
}

// Lists the codecs that encode would accept, with the same ids, so an id taken from here can be
// passed to Save.
Status GetImageEncoders(std::vector<ImageCodecInfo>* encoders) {
    if (encoders == nullptr) {
        return InvalidParameter;
    }
    encoders->clear();
    for (size_t i = 0; i < std::size(kCodecs); ++i) {
        if (writable(kCodecs[i])) {
            encoders->push_back({encoderId(static_cast<int>(i)), kCodecs[i].format, kCodecs[i].mime});
        }
    }
    return Ok;
}

// Reads the size from the header without decoding the picture. On failure, which includes a
// missing file, an unknown format and any GIF, width and height are left untouched.
bool GetImageFileSize(const char16_t* fileName, UINT* width, UINT* height) {
    if (fileName == nullptr || width == nullptr || height == nullptr) {
        return false;
    }
    QImageReader reader(QString::fromUtf16(fileName));
    reader.setDecideFormatFromContent(true);
    const QByteArray name = reader.format();
    // A GIF's reader answers its first frame's size, not the screen the decoded picture has.
    const bool known = name != "gif" && std::any_of(std::begin(kCodecs), std::end(kCodecs),
                                                    [&](const Codec& c) { return name == c.qtName; });
    const QSize size = known ? reader.size() : QSize();
    if (!size.isValid() || size.isEmpty() || !withinLimits(size)) {
        return false;
    }
    *width = static_cast<UINT>(size.width());
    *height = static_cast<UINT>(size.height());
    return true;
}

// A failed construction leaves a null image and a status for GetLastStatus; later calls detect the
// null image.
Bitmap::Bitmap(int width, int height, PixelFormat format) : m_impl(std::make_unique<Impl>()) {
    const QImage::Format f = qtFormat(format);
    if (width < 1 || height < 1 || f == QImage::Format_Invalid || !withinLimits(QSize(width, height))) {
        m_impl->last = InvalidParameter;
        return;
    }
    // A 32bppRGB bitmap is stored as ARGB32, while GetPixelFormat still reports the format asked
    // for. A lock in 32bppRGB therefore goes through a buffer, see LockBits.
    m_impl->image = QImage(width, height, f == QImage::Format_RGB32 ? QImage::Format_ARGB32 : f);
    if (m_impl->image.isNull()) {
        m_impl->last = OutOfMemory;
        return;
    }
    // QImage leaves new memory uninitialised. The 24-bit format has no alpha, so there the fill
    // gives black.
    m_impl->image.fill(Qt::transparent);
    m_impl->format = format;
    m_impl->flags = ImageFlagsColorSpaceRGB | (format == PixelFormat24bppRGB ? 0 : ImageFlagsHasAlpha);
}

Bitmap::Bitmap(const char16_t* fileName, bool) : m_impl(std::make_unique<Impl>()) {
    QFile file(fileName != nullptr ? QString::fromUtf16(fileName) : QString());
    m_impl->last =
        fileName != nullptr && file.open(QIODevice::ReadOnly) ? decode(&file, *m_impl) : InvalidParameter;
}

Bitmap::Bitmap(IStream* stream, bool) : m_impl(std::make_unique<Impl>()) {
    if (stream == nullptr) {
        m_impl->last = InvalidParameter;
        return;
    }
    // The stream is read whole; the bitmap keeps no reference to it or to its memory.
    QByteArray bytes(static_cast<qsizetype>(stream->size()), Qt::Uninitialized);
    // Stays 0 if the stream delivers nothing; the array is then cut to the bytes really read, and
    // an empty one fails in decode with InvalidParameter.
    ULONG read = 0;
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    bytes.truncate(read);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    m_impl->last = decode(&buffer, *m_impl);
}

// Copies a caller's device-independent bitmap into an own ARGB32 image with rows top-down.
Bitmap::Bitmap(const BITMAPINFO* info, const void* bits) : m_impl(std::make_unique<Impl>()) {
    BitmapObject dib;
    if (!wrapDib(info, bits, &dib)) {
        m_impl->last = InvalidParameter;
        return;
    }
    QImage view = memoryImage(dib);
    // In an uncompressed 32-bit DIB the fourth byte carries no alpha and is often 0. Viewing it as
    // RGB32 makes the conversion set alpha to 255; read as alpha, such a picture would vanish.
    if (dib.bitCount == 32 && dib.header().biCompression == BI_RGB) {
        view = QImage(dib.bits, dib.width, dib.height, dib.stride, QImage::Format_RGB32);
    }
    QImage image = view.convertToFormat(QImage::Format_ARGB32);
    // Bottom-up memory starts with the lowest row, while the other methods rely on row 0 being the
    // top one.
    if (dib.bottomUp) {
        image = image.mirrored(false, true);
    }
    if (image.isNull()) {
        m_impl->last = OutOfMemory;
        return;
    }
    m_impl->image = std::move(image);
    m_impl->rawFormat = ImageFormatMemoryBMP;
    m_impl->format = dib.bitCount == 32 ? PixelFormat32bppRGB : PixelFormat24bppRGB;
    m_impl->flags = ImageFlagsColorSpaceRGB;
}

Bitmap::~Bitmap() = default;

// Records a failure and passes the status through. Ok does not overwrite an earlier failure, so
// that one stays until GetLastStatus collects it.
Status Bitmap::fail(Status status) {
    if (status != Ok) {
        m_impl->last = status;
    }
    return status;
}

UINT Bitmap::GetWidth() const {
    return static_cast<UINT>(m_impl->image.width());
}

UINT Bitmap::GetHeight() const {
    return static_cast<UINT>(m_impl->image.height());
}

// Reading the status resets it to Ok, so a second call in a row answers Ok.
Status Bitmap::GetLastStatus() {
    return std::exchange(m_impl->last, Ok);
}

PixelFormat Bitmap::GetPixelFormat() const {
    return m_impl->format;
}

// Being const, it returns its error without recording it for GetLastStatus.
Status Bitmap::GetRawFormat(GUID* format) const {
    if (format == nullptr || m_impl->image.isNull()) {
        return InvalidParameter;
    }
    *format = m_impl->rawFormat;
    return Ok;
}

UINT Bitmap::GetFlags() const {
    return m_impl->flags;
}

float Bitmap::GetHorizontalResolution() const {
    return m_impl->dpiX;
}

float Bitmap::GetVerticalResolution() const {
    return m_impl->dpiY;
}

Status Bitmap::SetResolution(float dpiX, float dpiY) {
    // The negated comparisons also reject NaN, which a test for dpiX <= 0 would let through.
    if (!(dpiX > 0) || !(dpiY > 0)) {
        return fail(InvalidParameter);
    }
    m_impl->dpiX = dpiX;
    m_impl->dpiY = dpiY;
    return Ok;
}

// Hands out pixels in one of three ways: the image's own rows when the formats match, an internal
// buffer when they differ, or the caller's buffer when ImageLockModeUserInputBuf is set. For the
// last two, pixels are copied in for a read here and copied back for a write in UnlockBits.
Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data) {
    Impl& d = *m_impl;
    const QImage::Format f = qtFormat(format);
    const Rect r = rect != nullptr ? *rect : Rect{0, 0, d.image.width(), d.image.height()};
    // The position is compared with the width minus the rectangle's width, as adding X and Width
    // could overflow. In a bitmap 100 wide, X = 90 with Width = 20 fails because 90 > 80.
    if (data == nullptr || f == QImage::Format_Invalid || d.image.isNull() || r.Width < 1 || r.Height < 1 ||
        r.X < 0 || r.Y < 0 || r.X > d.image.width() - r.Width || r.Y > d.image.height() - r.Height ||
        (flags & (ImageLockModeRead | ImageLockModeWrite)) == 0) {
        return fail(InvalidParameter);
    }
    if (d.locked) {
        return fail(WrongState);
    }
    const int bytesPerPixel = format == PixelFormat24bppRGB ? 3 : 4;
    const bool user = (flags & ImageLockModeUserInputBuf) != 0;
    // A stride may be negative for rows stored bottom to top, so its magnitude must hold a row.
    if (user && (data->Scan0 == nullptr ||
                 std::abs(static_cast<std::int64_t>(data->Stride)) < std::int64_t{r.Width} * bytesPerPixel)) {
        return fail(InvalidParameter);
    }
    // Compares with the format of the stored image, not with the one GetPixelFormat reports; the
    // two can differ.
    const bool sameFormat = f == d.image.format();
    d.direct = !user && sameFormat;
    if (d.direct) {
        // The bitmap's own rows: nothing to convert, nothing to copy back.
        data->Scan0 = d.image.scanLine(r.Y) + static_cast<std::int64_t>(r.X) * bytesPerPixel;
        // The stride is that of the whole image, so a lock on part of it steps over the pixels
        // outside the rectangle.
        data->Stride = static_cast<int>(d.image.bytesPerLine());
    } else {
        if (!user) {
            // Rounds a row up to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, and (15
            // + 3) / 4 * 4 gives 16.
            const std::int64_t stride = (std::int64_t{r.Width} * bytesPerPixel + 3) / 4 * 4;
            try {
                d.lockBuffer.assign(static_cast<size_t>(stride * r.Height), 0);
            } catch (const std::bad_alloc&) {
                return fail(OutOfMemory);
            }
            data->Scan0 = d.lockBuffer.data();
            data->Stride = static_cast<int>(stride);
        }
        // Without the read flag the internal buffer stays zeroed and a user buffer keeps its
        // content. UnlockBits writes the whole rectangle back, so a write-only caller has to fill
        // all of it.
        if ((flags & ImageLockModeRead) != 0) {
            // RGB32 reads leave the fourth byte at 255, as the format has no alpha.
            const QImage part =
                sameFormat ? d.image : d.image.copy(r.X, r.Y, r.Width, r.Height).convertToFormat(f);
            if (part.isNull()) {
                return fail(OutOfMemory);
            }
            // With matching formats, part is the whole image and needs the rectangle's offset;
            // otherwise it was already cropped and starts at 0, 0.
            const int x0 = sameFormat ? r.X : 0, y0 = sameFormat ? r.Y : 0;
            // Rows are copied one at a time because the two strides can differ.
            for (int row = 0; row < r.Height; ++row) {
                std::memcpy(
                    static_cast<std::uint8_t*>(data->Scan0) + static_cast<std::int64_t>(row) * data->Stride,
                    part.constScanLine(y0 + row) + static_cast<std::int64_t>(x0) * bytesPerPixel,
                    static_cast<size_t>(r.Width) * bytesPerPixel);
            }
        }
    }
    data->Width = static_cast<UINT>(r.Width);
    data->Height = static_cast<UINT>(r.Height);
    data->PixelFormat = format;
    // Set after the last step that can fail, so a failed LockBits leaves the bitmap unlocked.
    d.locked = true;
    d.lockRect = r;
    d.lockFlags = flags;
    d.lockFormat = format;
    return Ok;
}

// Needs the BitmapData filled in by LockBits, since the address and stride of the pixels are read
// from it and not from the bitmap.
Status Bitmap::UnlockBits(BitmapData* data) {
    Impl& d = *m_impl;
    if (!d.locked || data == nullptr) {
        return fail(WrongState);
    }
    d.locked = false;
    // A direct lock has already changed the image itself, so there is nothing to copy.
    if ((d.lockFlags & ImageLockModeWrite) != 0 && !d.direct) {
        const QImage written(static_cast<const uchar*>(data->Scan0), d.lockRect.Width, d.lockRect.Height,
                             data->Stride, qtFormat(d.lockFormat));
        QPainter painter(&d.image);
        // Source mode replaces the old pixels including their alpha. The default mode would blend,
        // and pixels written as transparent would leave the old ones visible.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(d.lockRect.X, d.lockRect.Y, written);
    }
    // Frees the buffer's memory, so the address handed out for a buffered lock ends here.
    d.lockBuffer.clear();
    d.lockBuffer.shrink_to_fit();
    return Ok;
}

Status Bitmap::Save(const char16_t* fileName, const CLSID* encoder, const EncoderParameters* parameters) {
    if (fileName == nullptr) {
        return fail(InvalidParameter);
    }
    // QSaveFile writes to a temporary file that replaces the target on commit, so a failed
    // encoding leaves an existing file as it was.
    QSaveFile file(QString::fromUtf16(fileName));
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(Win32Error);
    }
    const Status status = encode(*m_impl, encoder, parameters, &file);
    if (status != Ok) {
        file.cancelWriting();
        return fail(status);
    }
    return file.commit() ? Ok : fail(Win32Error);
}

Status Bitmap::Save(IStream* stream, const CLSID* encoder, const EncoderParameters* parameters) {
    if (stream == nullptr) {
        return fail(InvalidParameter);
    }
    // The picture is encoded in memory first, so an encoding error leaves the stream untouched. A
    // short write counts as a failure too.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (const Status status = encode(*m_impl, encoder, parameters, &buffer); status != Ok) {
        return fail(status);
    }
    ULONG written = 0;
    return stream->Write(bytes.constData(), static_cast<ULONG>(bytes.size()), &written) == 0 &&
                   written == static_cast<ULONG>(bytes.size())
               ? Ok
               : fail(OutOfMemory);
}

Status Bitmap::GetHBITMAP(ARGB background, HBITMAP* out) {
    if (out == nullptr || m_impl->image.isNull()) {
        return fail(InvalidParameter);
    }
    *out = nullptr;
    // A positive height makes the section bottom-up, which is why the drawing below is flipped.
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER),
                      m_impl->image.width(),
                      m_impl->image.height(),
                      1,
                      32,
                      BI_RGB,
                      0,
                      0,
                      0,
                      0,
                      0};
    // The section ends up in the caller's hands, who frees it with DeleteObject.
    HBITMAP handle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    BitmapObject* section = bitmapFromHandle(handle);
    if (section == nullptr) {
        return fail(OutOfMemory);
    }
    QImage target = memoryImage(*section);
    // The background is laid down first and the bitmap blended over it, so it shows through
    // wherever the picture is not opaque.
    target.fill(QColor::fromRgba(background));
    QPainter painter(&target);
    // Maps y to height - y: in a picture 10 high, the top row from 0 to 1 lands at 9 to 10, the
    // last row in memory.
    painter.setTransform(QTransform(1, 0, 0, -1, 0, target.height()));  // bottom-up rows
    painter.drawImage(0, 0, m_impl->image);
    painter.end();
    *out = handle;
    return Ok;
}

}  // namespace native::Gdiplus
