#pragma once
// The "Flipbook Properties" dialog that New asks before an empty flipbook is made: frame size (with
// presets), frame rate and number of frames. The controller lives for the process and keeps the
// values of the last confirmed dialog.

#include <cstdint>

#include "Base/String.h"
#include "UI/Dialogs/Framework/Win32Dialog.h"

class TpAnimationPresetsController {
public:
    TpAnimationPresetsController() = default;
    virtual bool runDialog() = 0;
    virtual ~TpAnimationPresetsController() = default;

    int presetIndex() const { return m_presetIndex; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int frameRateIndex() const { return m_frameRateIndex; }
    int frameRate() const { return m_frameRate; }
    int frameCount() const { return m_frameCount; }
    void setWidth(int width) { m_width = width; }
    void setHeight(int height) { m_height = height; }
    void setFrameCount(int count) { m_frameCount = count; }

    // Stores the index and, for the presets 0 to 6, their size ("Custom" keeps the size).
    void applyPreset(int index);
    // Stores the index and, for 0 to 3, its rate.
    void selectFrameRate(int index);

    // True inside [min, max]; otherwise the value becomes the nearer limit and text the localised
    // range message.
    static bool checkRange(int& value, int min, int max, omString::IString& title, omString::IString& text);

    static constexpr int kPresetCount = 8;
    static constexpr int kCustomPreset = 7;
    static constexpr int kMinWidth = 16, kMaxWidth = 3840;
    static constexpr int kMinHeight = 16, kMaxHeight = 3508;
    static constexpr int kMinFrames = 2, kMaxFrames = 1000;
    static const char16_t* presetText(int index);
    static int frameRateAt(int index);

private:
    int m_presetIndex = 1;
    int m_width = 1280;
    int m_height = 720;
    int m_frameRateIndex = 1;
    int m_frameRate = 24;
    int m_frameCount = 240;
};

class TpWinAnimationPresetsController : public TpAnimationPresetsController {
public:
    // Runs template 6400 modally, owned by the main frame; true for OK.
    bool runDialog() override;
    ~TpWinAnimationPresetsController() override = default;
};

class TpWin32AnimationPresetsDialog : public TpWin32Dialog {
public:
    explicit TpWin32AnimationPresetsDialog(TpAnimationPresetsController* controller)
        : m_controller(controller) {}
    ~TpWin32AnimationPresetsDialog() override = default;

    native::INT_PTR onCommand(int code, int id) override;
    native::INT_PTR onInitDialog() override;

    static constexpr int kTemplate = 6400;
    static constexpr int kPresetList = 1002, kWidth = 1003, kHeight = 1004, kRateList = 1005, kFrames = 1006;
    static constexpr int kHelp = 9;

private:
    // Writes a number into a field without the change counting as the user's.
    void writeNumber(int id, int value);
    // Reads and checks a field; an out-of-range value is corrected in the field and explained.
    bool checkField(int id, int& value);

    TpAnimationPresetsController* m_controller;
    bool m_writing = false;
};

// The process-wide controller, made on first use and kept to the end.
TpAnimationPresetsController* editFlipbookProperties();
