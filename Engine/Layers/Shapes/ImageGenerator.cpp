/*
 * Makes the images that shapes are coloured with, through generators looked up by type name. A
 * controller asks the registry for a factory, owns the generator it returns, and stores the image
 * that Generate obtains from it. Changing a solid generator's colour sets generatorChanged on its
 * owner, and SetImage clears that flag, so the flag tells whether the stored image is out of date.
 * Code that drops the image but wants a new one must therefore set the flag after SetImage.
 */
#include "Layers/Shapes/ImageGenerator.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Image/Smart/SmartImage.h"

namespace {

struct RegistryEntry {
    std::string name;
    ImageGeneratorFactory factory;
};

std::vector<RegistryEntry>& registry() {
    // A function-local static is built on first use, so other static initialisers can register
    // types without depending on initialisation order.
    static std::vector<RegistryEntry> entries{{ImageGeneratorSolid::kTypeName, &ImageGeneratorSolid::Create}};
    return entries;
}

// A float truncated to an integer, NaN as 0 and saturated, then its low byte.
uint8_t lowByteOf(float value) {
    // NaN needs its own test: fmin and fmax return the other operand, so NaN would come out as the
    // largest integer and give 255.
    if (std::isnan(value)) {
        return 0;
    }
    // The limits are applied in double because a float cannot hold 2147483647 exactly; it would
    // round up to 2147483648 and overflow the cast. Examples: 300.7 becomes 300, whose low byte is
    // 44; -1 gives 255; 1.0 gives 1, so channels are expected on a 0 to 255 scale.
    const double limited = std::fmax(std::fmin(double(value), double(std::numeric_limits<int32_t>::max())),
                                     double(std::numeric_limits<int32_t>::min()));
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(limited)) & 0xFFu);
}

}  // namespace

// ---- ImageGenerator -----------------------------------------------------------------------------------------

ImageGenerator::ImageGenerator(const char* typeName) : IdList(typeName) {
    add("ImageGenerator");
}

om::RefPtr<ilSmartImage> ImageGenerator::CreateImage(int32_t, int32_t) {
    return {};
}

void ImageGenerator::CopyFrom(const ImageGenerator* other) {
    if (other != nullptr) {
        owner = other->owner;
    }
}

bool ImageGenerator::Differs(const ImageGenerator*) const {
    return false;
}

// ---- ImageGeneratorSolid --------------------------------------------------------------------------------------

ImageGeneratorSolid::ImageGeneratorSolid(const char* typeName) : ImageGenerator(typeName) {
    // The tag is what makes the static casts in CopyFrom, Differs and AsImageGeneratorSolid valid,
    // so only classes derived from this one may carry it.
    add(kTypeName);
    const uint8_t red[4] = {255, 0, 0, 255};
    color = ilPixel(ilUChar, 4, red);
}

std::unique_ptr<ImageGenerator> ImageGeneratorSolid::Create(ImageGntrController* owner) {
    auto generator = std::make_unique<ImageGeneratorSolid>(kTypeName);
    generator->owner = owner;
    return generator;
}

om::RefPtr<ilSmartImage> ImageGeneratorSolid::CreateImage(int32_t, int32_t) {
    // Both size arguments are ignored, since the fill value alone supplies the colour.
    return om::RefPtr<ilSmartImage>(new ilSmartImage(color));
}

void ImageGeneratorSolid::CopyFrom(const ImageGenerator* other) {
    if (other == nullptr || !other->contains(kTypeName)) {
        return;
    }
    // The base call replaces owner with the other generator's, so a caller has to set it back, as
    // ImageGntrController::CopyFrom does.
    ImageGenerator::CopyFrom(other);
    SetColor(static_cast<const ImageGeneratorSolid*>(other)->color);
}

bool ImageGeneratorSolid::Differs(const ImageGenerator* other) const {
    if (other == nullptr || !other->contains(kTypeName)) {
        return true;
    }
    return color.equals(static_cast<const ImageGeneratorSolid*>(other)->color) == 0;
}

bool ImageGeneratorSolid::SetColor(const ilPixel& value) {
    // Setting an equal colour leaves generatorChanged alone, so it causes no new image.
    if (color.equals(value) != 0) {
        return false;
    }
    color = value;
    if (owner != nullptr) {
        owner->generatorChanged = true;
    }
    return true;
}

void ImageGeneratorSolid::SetColorRGBA(float r, float g, float b, float a) {
    const uint8_t bytes[4] = {lowByteOf(r), lowByteOf(g), lowByteOf(b), lowByteOf(a)};
    SetColor(ilPixel(ilUChar, 4, bytes));
}

int32_t ImageGeneratorSolid::GetColorValues(float values[4]) const {
    for (int32_t i = 0; i < 4; ++i) {
        values[i] = float(color.channelValue(i));
    }
    return color.count;
}

ImageGenerator* AsImageGenerator(ImageGenerator* object) {
    return object != nullptr && object->contains("ImageGenerator") ? object : nullptr;
}

ImageGeneratorSolid* AsImageGeneratorSolid(ImageGenerator* object) {
    return object != nullptr && object->contains(ImageGeneratorSolid::kTypeName)
               ? static_cast<ImageGeneratorSolid*>(object)
               : nullptr;
}

void RegisterImageGenerator(const char* typeName, ImageGeneratorFactory factory) {
    if (typeName == nullptr || *typeName == '\0' || factory == nullptr) {
        return;
    }
    for (RegistryEntry& entry : registry()) {
        if (entry.name == typeName) {
            // Registering a known name again replaces its factory for later selections; generators
            // already made are not touched.
            entry.factory = factory;
            return;
        }
    }
    registry().push_back({typeName, factory});
}

ImageGeneratorFactory FindImageGenerator(const char* typeName) {
    if (typeName == nullptr) {
        return nullptr;
    }
    for (const RegistryEntry& entry : registry()) {
        if (entry.name == typeName) {
            return entry.factory;
        }
    }
    return nullptr;
}

// ---- ImageGntrController ------------------------------------------------------------------------------------

ImageGntrController::ImageGntrController(const char* typeName) {
    SelectGenerator(typeName);
}

ImageGntrController::~ImageGntrController() {
    SelectGenerator(nullptr);
    SetImage(nullptr);
}

bool ImageGntrController::SelectGenerator(const char* typeName) {
    // The old generator goes before the lookup, so an unknown name leaves the controller without
    // one. The stored image stays until SetImage or Generate replaces it.
    generator.reset();
    generatorChanged = true;
    const ImageGeneratorFactory factory = FindImageGenerator(typeName);
    if (factory == nullptr) {
        return false;
    }
    generator = factory(this);
    if (generator) {
        // Set here as well, so a registered factory need not store the owner itself.
        generator->owner = this;
    }
    return generator != nullptr;
}

const char* ImageGntrController::TypeName() const {
    return generator ? generator->name() : nullptr;
}

void ImageGntrController::SetImage(ilImage* value) {
    image = value;
    generatorChanged = false;
}

ilImage* ImageGntrController::Generate(int32_t width, int32_t height) {
    if (generator) {
        om::RefPtr<ilSmartImage> made = generator->CreateImage(width, height);
        // The stored image takes its reference while made still holds one. A generator that makes
        // no image stores null and still clears generatorChanged.
        SetImage(made.get());
    }
    return image.get();
}

void ImageGntrController::CopyFrom(const ImageGntrController& source) {
    // Copying from itself would destroy the generator whose name and settings are about to be
    // read.
    if (&source == this) {
        return;
    }
    SelectGenerator(source.TypeName());
    if (generator) {
        generator->CopyFrom(source.generator.get());
        generator->owner = this;
    }
    SetImage(nullptr);
    // SetImage has just cleared the flag, so it must be raised after that call.
    generatorChanged = true;
}

bool ImageGntrController::Differs(const ImageGntrController* other) const {
    if (other == nullptr) {
        return true;
    }
    const char* mine = TypeName();
    const char* theirs = other->TypeName();
    if (mine == nullptr && theirs == nullptr) {
        return false;  // neither makes an image
    }
    // Types are compared by name first, so a generator is only compared with one of its own type.
    // If just one side has a generator, the controllers differ.
    if (mine != nullptr && theirs != nullptr && std::strcmp(mine, theirs) == 0) {
        return generator->Differs(other->generator.get());
    }
    return true;
}
