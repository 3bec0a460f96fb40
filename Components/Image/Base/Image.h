#pragma once
// The image base: a reference-counted node of the image graph with lazily validated attributes and the
// operations through which pixels are read and written in boxes or by pages.
//
// Images form a graph: an image holds counted references to its numbered inputs, and plain pointers to the
// images that use it (its outputs). Changing an attribute only records the change and tells the outputs;
// reading an attribute first validates the image, which validates its inputs and re-derives its attributes
// through the class's reset(). Reference counts are plain integers: one image graph is used by one thread
// at a time; the release that brings a count from 1 to 0 runs the deleting destructor.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Base/InlineVector.h"
#include "Image/Base/ImageTypes.h"

class ilImage;
class ilKVDImage;
class ilKVMemoryImg;
class ilPage;
struct ilPageRequest;
struct ilPageSet;

// The static type record of an image class: an identifier and the parent class's record.
struct ilTypeRecord {
    const char* identifier;
    const ilTypeRecord* parent;
};

// Attribute bits of the pending, user-set and settable masks.
constexpr uint32_t ilInputsBit = 0x1;
constexpr uint32_t ilDataTypeBit = 0x4;
constexpr uint32_t ilOrderBit = 0x8;
constexpr uint32_t ilPageSizeBit = 0x10;
constexpr uint32_t ilSizeXBit = 0x20;
constexpr uint32_t ilSizeYBit = 0x40;
constexpr uint32_t ilChannelCountBit = 0x80;
constexpr uint32_t ilSizeZBit = 0x100;
constexpr uint32_t ilOrientationBit = 0x200;
constexpr uint32_t ilColourModelBit = 0x400;
constexpr uint32_t ilMinimumBit = 0x800;
constexpr uint32_t ilMaximumBit = 0x1000;
constexpr uint32_t ilRangeBit = 0x2000;
constexpr uint32_t ilFillBit = 0x4000;
constexpr uint32_t ilBorderBit = 0x20000;
constexpr uint32_t ilSelectionBit = 0x40000;
constexpr uint32_t ilKeepOutputsUntold = 0x20000000;  // modifier: do not tell the outputs
constexpr uint32_t ilPixelsChanged = 0x40000000;      // modifier: pixels changed, attributes did not
constexpr uint32_t ilValidating = 0x80000000;         // pending: validation running; settable: never validated

class ilLink {
public:
    ilLink();
    ilLink(const ilLink&) = delete;
    ilLink& operator=(const ilLink&) = delete;
    // Removes this link from the outputs of every input and releases them.
    virtual ~ilLink();

    void retain() { ++refCount; }
    void release() {
        if (--refCount == 0) {
            delete this;
        }
    }

    // 1 + the parent steps from this class's record to record; 0 when record is not on the chain.
    virtual int32_t isKindOf(const ilTypeRecord* record) const;
    // The record's identifier for level 0 or less, null otherwise.
    virtual const char* classId(int32_t level) const;
    // Called when a change arrives while nothing is pending.
    virtual void changed(uint32_t bits) { (void)bits; }
    virtual const char* className() const { return "Link"; }
    virtual const ilTypeRecord* typeRecord() const;
    static const ilTypeRecord linkRecord;

    // Records a change (see the attribute bits); 29 when an attribute is not settable on this class.
    int32_t mark(uint32_t bits);
    // Brings the attributes up to date (inputs first, then reset() once after a change) and answers the
    // status of the last validation. A call from inside reset() answers the current status at once.
    int32_t validate();
    int32_t getStatus() const { return status; }

    // Inputs by number (below maxInputs); 25 for a number out of range or a link that is not an input.
    int32_t setInput(ilImage* image, int32_t index);
    int32_t removeInput(ilLink* link);
    ilImage* getInput(int32_t index) const;
    // The largest input number + 1; 0 without inputs.
    int32_t inputCount() const;
    ilLink* output(int32_t i) const;
    int32_t outputCount() const { return static_cast<int32_t>(outputs.size()); }

    uint32_t getPendingMask() const { return pendingMask; }
    uint32_t getUserSetMask() const { return userSetMask; }
    uint32_t getSettableMask() const { return settableMask; }
    int32_t getDepth() const { return depth; }

    // References held; 0 after construction. Atomic: the painting workers retain and release the
    // images they blend.
    std::atomic<int32_t> refCount = 0;

protected:
    // Re-derives the attributes; the link itself has none.
    virtual void reset() {}

    struct InputEntry {
        ilImage* link;
        int32_t id;
    };

    int32_t status = 0;
    int32_t depth = 0;
    InlineVector<InputEntry, 1> inputs;
    InlineVector<ilLink*, 1> outputs;
    uint32_t pendingMask = 0x1;  // a new link resets on its first validation
    uint32_t userSetMask = 0;
    uint32_t settableMask = 0x80000003u;
    int32_t maxInputs = 0;

private:
    void removeOutput(ilLink* link);
};

class ilImage : public ilLink {
public:
    // Sizes 1, 1, 1 with one channel.
    ilImage();
    explicit ilImage(const ilXYZCstruct<int32_t>& size);

    const ilTypeRecord* typeRecord() const override;
    static const ilTypeRecord imageRecord;

    // ---- attributes ----------------------------------------------------------------------------------
    // Setters answer 29 when the attribute may not be set here; an equal value only makes it user-set.
    virtual int32_t setFill(const ilPixel& pixel);
    int32_t setDataType(int32_t code);
    int32_t setOrder(int32_t code);
    int32_t setChannelCount(int32_t n);
    int32_t setColourModel(int32_t code);
    int32_t setOrientation(int32_t code);
    int32_t setSizeX(int32_t n);
    int32_t setSizeY(int32_t n);
    int32_t setSizeZ(int32_t n);
    int32_t setSizeXY(int32_t x, int32_t y);
    int32_t setPageSize(int32_t x, int32_t y, int32_t z, int32_t c);

    // Width and height as displayed: the y and x sizes for a transposed orientation.
    int32_t getWidth();
    int32_t getHeight();
    // For channel < 0 the smallest (largest) channel of the minimum (maximum), else that channel.
    double getMinimum(int32_t channel);
    double getMaximum(int32_t channel);
    // The sizes as seen in orientation o (0 = the image's own).
    void getSize(ilXYZCstruct<int32_t>& out, int32_t o);
    // The page size as seen in orientation o; answers the bytes of one page.
    int64_t getPageSize(ilXYZCstruct<int32_t>& out, int32_t o);

    // The read scale and the whole read transform of an in-memory image's resampled reads (angle in
    // degrees, brought into 0..360, below 0.001 none; the offset is the centre of rotation). A table whose
    // factor changes is dropped.
    static void setReadScale(ilKVMemoryImg* image, float sx, float sy);
    static void setReadTransform(ilKVMemoryImg* image, float sx, float sy, float angle, float ox, float oy);

    // ---- regions -------------------------------------------------------------------------------------
    // Maps a region from orientation `from` into `to` (0 = the image's orientation).
    void mapRegion(int32_t from, ilTile& region, int32_t to);
    void mapRegion(int32_t from, ilTile& region, int32_t to, bool& mirrorX, bool& mirrorY, bool& transpose);
    // Clips the box to the image (with the border when asked); 24 when any value changed, else 0.
    int32_t clipRegion(int32_t& x, int32_t& y, int32_t& z, int32_t& nx, int32_t& ny, int32_t& nz,
                       bool withBorder);

    // ---- pixels --------------------------------------------------------------------------------------
    // Copies the box (x, y, z, nx, ny, nz) of this image and the equally large box at (ox, oy, oz) of
    // other: direction 0 writes this image's pixels into other, any other value makes this image receive
    // other's pixels. A channel list names the channels of other that take part.
    int32_t copyTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, ilImage* other,
                     int32_t ox, int32_t oy, int32_t oz, const int32_t* channelList, int32_t direction);
    // One pixel; an unset pixel is first made one of the image's data type and channel count.
    int32_t getPixel(int32_t x, int32_t y, int32_t z, ilPixel& pixel);
    int32_t setPixel(int32_t x, int32_t y, int32_t z, const ilPixel& pixel);

    // Reads the box (x, y, z, nx, ny, nz) into the buffer, which holds the box (bx, by, bz, bnx, bny, bnz)
    // of pixels laid out as the layout says (the image's own when null).
    virtual int32_t getTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, void* buffer,
                            int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                            const ilPixelLayout* layout) = 0;
    // Writes the box from the buffer; same arguments as getTile.
    virtual int32_t setTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                            const void* buffer, int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny,
                            int32_t bnz, const ilPixelLayout* layout) = 0;
    // The box copy behind copyTile; the layout describes (and selects the channels of) the other image.
    virtual int32_t copyTileCfg(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                                ilImage* other, int32_t ox, int32_t oy, int32_t oz,
                                const ilPixelLayout* layout, int32_t direction);
    // Writes the raw pixel values (in the layout's terms) into the region, leaving the hole untouched;
    // 20 for a class without fill support.
    virtual int32_t fillTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                             const void* pixel, const ilPixelLayout* layout, const ilTile* hole);
    virtual int32_t reservedOperation(const ilTile& box) {
        (void)box;
        return ilStatusUnsupported;
    }
    // Hooks for one value on its way to or from the first input: every class passes it through.
    virtual void toInputValue(void** out, void* in) { *out = in; }
    virtual void fromInputValue(void** out, void* in) { *out = in; }
    // The image under a view (sub-images ask their parent); null otherwise.
    virtual ilImage* underlyingImage() { return nullptr; }
    // This image as one of the program's own images, else null: what dynamic_cast<ilKVDImage*> answers,
    // without the walk through the type hierarchy that queries asked on every command cannot afford.
    virtual ilKVDImage* asKVDImage() { return nullptr; }

    // ---- pages ---------------------------------------------------------------------------------------
    // Hands out the pages whose origins the records name (see Image/Page.h).
    virtual int32_t getPages(ilPageRequest* requests, int32_t flags, int32_t count);
    virtual void freePages(ilPageRequest* requests, int32_t count);
    virtual int32_t reservedQuery() { return 0; }
    // One-request forms: status receives the call's result, or the record's status when that was 0.
    ilPage* getPage(int32_t x, int32_t y, int32_t z, int32_t c, int32_t* status, int32_t flags);
    void freePage(ilPage* page);
    // The pages covering a region, in walk order; null when validation fails. Delete it to free its pages.
    ilPageSet* newPageSet(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                          const ilPixelLayout* selection, int32_t flags);

    // Attributes, read after validate().
    ilXYZCstruct<int32_t> size;  // x, y, z sizes and channel count
    int32_t dataType = ilNoDataType;
    int32_t order = ilNoOrder;
    int32_t colourModel = 0;  // 0 until the concrete class sets one
    int32_t kind = 6;         // 1 in-memory, 6 generic, 8 pattern, 100 smart
    int32_t orientation = ilLowerLeft;
    int32_t spare = 1;
    ilPixel fill;  // the value of every pixel outside the stored data
    ilPixel minimum;
    ilPixel maximum;
    double rangeLow = 0.0;
    double rangeHigh = 0.0;
    int64_t pageBytes = 0;
    ilXYZCstruct<int32_t> pageSize;
    ilXYZCstruct<int32_t> border;  // x, y, z margins (c unused)

protected:
    void reset() override;

    // Helpers of the concrete classes' reset.
    void setDefaultRange(bool clearUserBits);
    void setPageGeometry(int32_t px, int32_t py, int32_t pz, int32_t pc);
    void setDefaultColourModel();
    void checkColourModel();

    // The layout handed to the other image of a copy through this image's pixels: the caller's (its channel
    // selection kept) or this image's own, with this image's data type, order and orientation.
    ilPixelLayout layoutForOther(const ilPixelLayout* layout) const;
    // The minimum, maximum and fill value of input, each unless user-set.
    void inheritValues(const ilImage* input);
    // input's sizes as seen in this image's orientation: all four, or only those not user-set when any is.
    void inheritSize(ilImage* input);
    // Whether a page request's origin lies in the image (the border included).
    bool pageOriginInside(const ilPageRequest& request) const;

    // Whether a copy between this image and other must convert colours: the models differ (a layout's
    // model, else other's; unset models match anything) and the layout selects no channels.
    bool needsColourConversion(const ilImage* other, const ilPixelLayout* layout) const;
    // The colour-converting copy: the source's pixels written into the target in the target's model,
    // through both images' getTile and setTile. 29 for models it does not know.
    int32_t copyConvertingColours(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                                  ilImage* other, int32_t ox, int32_t oy, int32_t oz, int32_t direction);
    // The same copy clipped to this image's plane: a target here converts only what lies on it; out of
    // here the rest of the box takes the converted value this image reads outside its plane.
    int32_t copyConvertingClipped(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                                  ilImage* other, int32_t ox, int32_t oy, int32_t oz, int32_t direction);

private:
    int32_t setAttribute(int32_t& field, int32_t value, uint32_t bit);
};
