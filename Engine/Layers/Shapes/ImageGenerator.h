#pragma once
// Image generators: small objects that make the colour image a shape shows through its coverage masks.
// Generators are created by type name from a process-wide registry and tell each other's kind by their
// type tags. ImageGntrController holds one generator, the last image it made and a changed flag; shape
// parameters embed two (fill and stroke). Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Base/IdList.h"
#include "Base/ReferenceCount.h"
#include "Image/Base/ImageTypes.h"

class ilImage;
class ilSmartImage;
class ImageGntrController;

class ImageGenerator : public IdList {
public:
    // typeName becomes the list's name; the tag "ImageGenerator" is added.
    explicit ImageGenerator(const char* typeName);
    virtual ~ImageGenerator() = default;
    ImageGenerator(const ImageGenerator&) = delete;
    ImageGenerator& operator=(const ImageGenerator&) = delete;

    // A new image of at least width x height; the base makes none.
    virtual om::RefPtr<ilSmartImage> CreateImage(int32_t width, int32_t height);
    // Takes the other's owner (the controller then sets the owner back to itself).
    virtual void CopyFrom(const ImageGenerator* other);
    virtual bool Differs(const ImageGenerator* other) const;
    virtual size_t SizeInBytes() const { return ExtraSizeInBytes() + sizeof(ImageGenerator); }
    virtual size_t ExtraSizeInBytes() const { return 0; }

    ImageGntrController* owner = nullptr;
};

// One constant pixel everywhere: four unsigned bytes, opaque red (255, 0, 0, 255) until set.
class ImageGeneratorSolid : public ImageGenerator {
public:
    static constexpr const char* kTypeName = "ImageGeneratorSolid";

    explicit ImageGeneratorSolid(const char* typeName = kTypeName);
    // The factory the registry calls: a solid generator of the owner.
    static std::unique_ptr<ImageGenerator> Create(ImageGntrController* owner);

    // A smart image whose fill value is the colour: it covers the whole plane, whatever the size.
    om::RefPtr<ilSmartImage> CreateImage(int32_t width, int32_t height) override;
    // Takes the owner and the colour of another solid generator; any other kind is ignored.
    void CopyFrom(const ImageGenerator* other) override;
    bool Differs(const ImageGenerator* other) const override;
    size_t SizeInBytes() const override { return ExtraSizeInBytes() + sizeof(ImageGeneratorSolid); }

    // False when the colour is unchanged; otherwise stores it and marks the owner's generator changed.
    bool SetColor(const ilPixel& color);
    // Each value truncated to an integer (NaN as 0, saturated to the int range) and cut to its low byte.
    void SetColorRGBA(float r, float g, float b, float a);
    ilPixel GetColor() const { return color; }
    // The channel count; the four channel values into values.
    int32_t GetColorValues(float values[4]) const;

    ilPixel color;
};

// Kind tests by tag; null for null or an object without the tag.
ImageGenerator* AsImageGenerator(ImageGenerator* object);
ImageGeneratorSolid* AsImageGeneratorSolid(ImageGenerator* object);

// The registry of generator types by name; "ImageGeneratorSolid" is registered from the start.
using ImageGeneratorFactory = std::unique_ptr<ImageGenerator> (*)(ImageGntrController* owner);
void RegisterImageGenerator(const char* typeName, ImageGeneratorFactory factory);
ImageGeneratorFactory FindImageGenerator(const char* typeName);

class ImageGntrController {
public:
    // Selects the generator of the type name (the solid one without a name).
    explicit ImageGntrController(const char* typeName = ImageGeneratorSolid::kTypeName);
    virtual ~ImageGntrController();
    ImageGntrController(const ImageGntrController&) = delete;
    ImageGntrController& operator=(const ImageGntrController&) = delete;

    // A new generator of the registered type (true); an empty or unknown name leaves none (false).
    // Either way the generator counts as changed.
    bool SelectGenerator(const char* typeName);
    // The generator's type name, or null without one.
    const char* TypeName() const;
    ImageGenerator* GetGenerator() const { return generator.get(); }
    // Stores image (a reference taken) and clears generatorChanged.
    void SetImage(ilImage* image);
    // With a generator, stores a newly generated image; answers the stored image (null when none).
    ilImage* Generate(int32_t width, int32_t height);
    // Same type as source, the source generator's settings, no image, changed.
    void CopyFrom(const ImageGntrController& source);

    virtual bool Differs(const ImageGntrController* other) const;
    virtual size_t SizeInBytes() const { return GeneratorSizeInBytes() + sizeof(ImageGntrController); }
    virtual size_t GeneratorSizeInBytes() const { return generator ? generator->SizeInBytes() : 0; }

    std::unique_ptr<ImageGenerator> generator;
    bool generatorChanged = true;
    om::RefPtr<ilImage> image;
};
