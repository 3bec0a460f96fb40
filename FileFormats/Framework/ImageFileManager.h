#pragma once
// The image-file manager as the layers below the file formats reach it: read an image file into a
// descriptor, or write the descriptor's image in a named format.
//
// The file formats install the factory of their manager at start-up; until one is installed (and in
// every program without the file formats) there is no manager. Header-only, so that the settings
// layer reaches the manager without linking the file formats.

#include "Base/String.h"
#include "Image/Base/Image.h"

// What is carried between the caller and the format plug-ins: the image (one reference held, given
// up by the destructor), the file name, the format tag ("TIFF" ...) and format-specific extras.
struct omImageFileDescriptor {
    omImageFileDescriptor() = default;
    omImageFileDescriptor(const omImageFileDescriptor&) = delete;
    omImageFileDescriptor& operator=(const omImageFileDescriptor&) = delete;
    ~omImageFileDescriptor() { setImage(nullptr); }

    // Holds a reference of image (or none) in place of the one held before.
    void setImage(ilImage* newImage) {
        if (newImage != nullptr) {
            newImage->retain();
        }
        if (image != nullptr) {
            image->release();
        }
        image = newImage;
    }

    ilImage* image = nullptr;
    omString::IString fileName;
    omString::CString formatTag;
    void* extraData = nullptr;
};

class omImageFileManager {
public:
    virtual ~omImageFileManager() = default;

    // Finds the format of the descriptor's file by its extension and reads the image into the
    // descriptor (image and format tag). True on success; without an image afterwards reading failed.
    virtual bool read(omImageFileDescriptor& descriptor) = 0;
    // Writes the descriptor's image to its file name in the format its tag names.
    virtual bool write(omImageFileDescriptor& descriptor) = 0;

    // The process-wide manager, made on first use by the installed factory; null while none is
    // installed.
    static omImageFileManager* createInstance() { return s_factory != nullptr ? s_factory() : nullptr; }
    // Installed by the file formats at start-up (null removes it). The factory returns the same
    // manager every time.
    static void installFactory(omImageFileManager* (*factory)()) { s_factory = factory; }

private:
    static inline omImageFileManager* (*s_factory)() = nullptr;
};
