#pragma once
// The colour presets of the colour palette pane and their file ("colorPresets.xml") as the
// preference files reach them.
//
// The colour subsystem installs the makers of its presets and of its file object at start-up;
// until then the colour-preset steps of the preference files do nothing. Header-only, so that the
// settings layer reaches them without linking the colour code.

#include <memory>

#include "XML/PersistentData.h"

class TpColorPresets {
public:
    virtual ~TpColorPresets() = default;

    // The process-wide presets, made on first use by the installed maker (which answers the same
    // object every time); null while none is installed.
    static TpColorPresets* instance() { return s_maker != nullptr ? s_maker() : nullptr; }
    static void installMaker(TpColorPresets* (*maker)()) { s_maker = maker; }

private:
    static inline TpColorPresets* (*s_maker)() = nullptr;
};

// Reader and writer of the colour-preset file; the generic read and write of the base are not used.
class TpColorPresetIO : public omPersistentDataIO {
public:
    bool write(const omPersistentDataRegistry&, bool, int) override { return false; }
    bool read(omPersistentDataRegistry&) override { return false; }
    virtual bool readPresets(TpColorPresets& presets) = 0;
    virtual bool writePresets(TpColorPresets& presets) = 0;

    // A new file object from the installed maker; null while none is installed.
    static std::unique_ptr<TpColorPresetIO> create() {
        return std::unique_ptr<TpColorPresetIO>(s_maker != nullptr ? s_maker() : nullptr);
    }
    static void installMaker(TpColorPresetIO* (*maker)()) { s_maker = maker; }

private:
    static inline TpColorPresetIO* (*s_maker)() = nullptr;
};
