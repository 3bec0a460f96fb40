/*
 * Serves single pictures by trying the platform codecs first and the external bridge where they
 * fall short. Size queries read the file header and decode only if that fails; readInfo then has
 * the bridge as a third step. Writing maps the descriptor's tag to an encoder, converts the image
 * to a bitmap and saves it, and turns to the bridge when the bitmap cannot be made or the save
 * runs out of memory. The descriptor carries the file name, image, tag and optional information
 * record through these calls.
 */
#include "FileFormats/Framework/GdiPlusFileIO.h"

#include <memory>

#include "FileFormats/Framework/ImageBridgeClient.h"
#include "Image/Base/Image.h"
#include "Platform/WinImage.h"
#include "native/Gdiplus.h"

using namespace native::Gdiplus;

omGdiPlusFileIO::omGdiPlusFileIO() {
    for (const char16_t* filter : {u"Bitmap Files (*.bmp)|*.bmp|", u"JPEG Files (*.jpg,*.jpeg,*.jpe)|*.jpg;*.jpeg;*.jpe|",
                                   u"GIF Files (*.gif)|*.gif|", u"PNG Files (*.png)|*.png|"}) {
        // One list fills both directions, so whatever is offered for reading is also offered for
        // writing. TIFF is absent here although writeImage can encode it.
        m_readFilters.emplace_back(filter);
        m_writeFilters.emplace_back(filter);
    }
    // The extensions include the dot and are in lower case. The base class compares them exactly,
    // so callers have to pass them in the same form.
    for (const char16_t* extension : {u".bmp", u".jpg", u".jpeg", u".jpe", u".gif", u".png"}) {
        m_readExtensions.emplace_back(extension);
        m_writeExtensions.emplace_back(extension);
    }
}

bool omGdiPlusFileIO::readInfo(omImageFileDescriptor& descriptor, omImageFileInfo& info) {
    info.layerCount = 1;
    // The header's size first: a picture too large for the canvas is never decoded to learn it.
    if (native::UINT w = 0, h = 0; GetImageFileSize(descriptor.fileName.c_str(), &w, &h)) {
        info.width = w;
        info.height = h;
        return true;
    }
    {
        // The inner block destroys the bitmap before the bridge is asked.
        Bitmap bitmap(descriptor.fileName.c_str());
        if (bitmap.GetLastStatus() == Ok) {
            info.height = bitmap.GetHeight();
            info.width = bitmap.GetWidth();
            return true;
        }
    }
    int32_t width = 0;
    int32_t height = 0;
    if (!bridgeGetSize(descriptor.fileName, width, height)) {
        return false;
    }
    info.width = uint32_t(width);
    info.height = uint32_t(height);
    return true;
}

bool omGdiPlusFileIO::imageSize(const omString::IString& fileName, int32_t fileDescriptor, int32_t& width,
                                int32_t& height) {
    (void)fileDescriptor;
    // Unlike readInfo, this stops after the codecs and never starts the bridge. On failure width
    // and height keep the caller's values.
    if (native::UINT w = 0, h = 0; GetImageFileSize(fileName.c_str(), &w, &h)) {
        width = int32_t(w);
        height = int32_t(h);
        return true;
    }
    Bitmap bitmap(fileName.c_str());
    if (bitmap.GetLastStatus() != Ok) {
        return false;
    }
    width = int32_t(bitmap.GetWidth());
    height = int32_t(bitmap.GetHeight());
    return true;
}

bool omGdiPlusFileIO::readFlattened(omImageFileDescriptor& descriptor) {
    omImageBridgeHeader options;
    om::RefPtr<ilImage> image = omWinLoadImageFile(descriptor.fileName, &descriptor.formatTag, &options, false);
    // The record is reset only after a successful load, so a failed read leaves its earlier
    // contents alone.
    if (image && descriptor.info != nullptr) {
        descriptor.info->reset();
        descriptor.info->xResolution = options.xResolution;
        descriptor.info->yResolution = options.yResolution;
        descriptor.info->resolutionUnit = 2;
    }
    // A failed load hands null to the descriptor, and the return value is judged by what the
    // descriptor holds afterwards.
    descriptor.setImage(image.get());
    return descriptor.image != nullptr;
}

// Leaves classId untouched when it returns false, so callers must test the result before using it.
bool omGdiPlusFileIO::findEncoder(const GUID& imageFormat, GUID& classId) {
    std::vector<ImageCodecInfo> encoders;
    if (GetImageEncoders(&encoders) != Ok) {
        return false;
    }
    for (const ImageCodecInfo& encoder : encoders) {
        if (encoder.FormatID == imageFormat) {
            classId = encoder.Clsid;
            return true;
        }
    }
    return false;
}

bool omGdiPlusFileIO::writeImage(omImageFileDescriptor& descriptor, bool withQuality, int32_t quality) {
    static const struct {
        const char* tag;
        const GUID* format;
    } kFormats[] = {{"BMP", &ImageFormatBMP},
                    {"JPEG", &ImageFormatJPEG},
                    {"PNG", &ImageFormatPNG},
                    {"GIF", &ImageFormatGIF},
                    {"TIFF", &ImageFormatTIFF}};
    const GUID* format = nullptr;
    for (const auto& row : kFormats) {
        if (descriptor.formatTag == row.tag) {
            format = row.format;
            break;
        }
    }
    CLSID encoder;
    // This comes before both ways of saving: an unknown tag or a format without an installed
    // encoder fails here and never reaches the bridge.
    if (format == nullptr || !findEncoder(*format, encoder) || descriptor.image == nullptr) {
        return false;
    }
    std::unique_ptr<Bitmap> bitmap(omWinBitmapFromImage(descriptor.image, true, false));
    if (bitmap) {
        EncoderParameters parameters;
        // The parameter block stores only a pointer to value, so value has to live until Save
        // returns.
        native::ULONG value = native::ULONG(quality);
        if (withQuality) {
            parameters.Count = 1;
            parameters.Parameter[0] = {EncoderQuality, 1, EncoderParameterValueTypeLong, &value};
        }
        if (const omImageFileInfo* info = descriptor.info) {
            // SetResolution takes dots per inch. Unit 2 passes through and unit 3 is per
            // centimetre, so 100 becomes 254. Any other unit gives 0, and the bitmap's resolution
            // is then left as it is.
            const double scale = info->resolutionUnit == 2 ? 1.0 : info->resolutionUnit == 3 ? 2.54 : 0.0;
            const float dpiX = float(info->xResolution * scale);
            const float dpiY = float(info->yResolution * scale);
            if (dpiX > 0 && dpiY > 0) {
                bitmap->SetResolution(dpiX, dpiY);
            }
        }
        const Status status = bitmap->Save(descriptor.fileName.c_str(), &encoder, withQuality ? &parameters : nullptr);
        if (status == Ok) {
            return true;
        }
        // Only a lack of memory is worth another attempt by a separate process; any other error is
        // final.
        if (status != OutOfMemory) {
            return false;
        }
    }
    omImageBridgeHeader options;
    options.setQuality(withQuality, quality);
    if (const omImageFileInfo* info = descriptor.info) {
        options.setResolution(info->xResolution, info->yResolution);
        options.setResolutionUnit(info->resolutionUnit);
    }
    return bridgeSaveToFile(descriptor.image, descriptor.fileName, descriptor.formatTag, &options);
}
