#pragma once
// The colour presets of the colour palette pane and their file ("colorPresets.xml") as the
// preference files reach them.
//
// The real classes, TpColorPresets and TpColorPresetIO (Colors/Model/ColorPresets.h), derive from the
// two bases here; the colour code installs their makers at start-up, and until then the
// colour-preset steps of the preference files do nothing. Header-only, so that the settings layer
// reaches them without linking the colour code.

#include <memory>

#include "XML/PersistentData.h"

class TpColorPresetsBase {
public:
    virtual ~TpColorPresetsBase() = default;

    // The process-wide presets, made on first use by the installed maker (which answers the same
    // object every time); null while none is installed.
    static TpColorPresetsBase* instance() { return s_maker != nullptr ? s_maker() : nullptr; }
    static void installMaker(TpColorPresetsBase* (*maker)()) { s_maker = maker; }

private:
    static inline TpColorPresetsBase* (*s_maker)() = nullptr;
};

// Reader and writer of the colour-preset file; the generic read and write of the base are not used.
class TpColorPresetIOBase : public omPersistentDataIO {
public:
    bool write(const omPersistentDataRegistry&, bool, int) override { return false; }
    bool read(omPersistentDataRegistry&) override { return false; }
    virtual bool readPresets(TpColorPresetsBase& presets) = 0;
    virtual bool writePresets(TpColorPresetsBase& presets) = 0;

    // A new file object from the installed maker; null while none is installed.
    static std::unique_ptr<TpColorPresetIOBase> create() {
        return std::unique_ptr<TpColorPresetIOBase>(s_maker != nullptr ? s_maker() : nullptr);
    }
    static void installMaker(TpColorPresetIOBase* (*maker)()) { s_maker = maker; }

private:
    static inline TpColorPresetIOBase* (*s_maker)() = nullptr;
};
