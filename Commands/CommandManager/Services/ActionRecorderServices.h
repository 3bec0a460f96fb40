#pragma once
// What the command manager asks of the action recorder: the recordable actions that commands submit and
// the recording controls of the Action menu.
//
// A command names the action it wants by the type name under which the action's class is registered
// ("Copy", "FileNew", ...) and gives the arguments of the constructor that commands use. The recorder
// side builds the action from the request and submits it with perform set, so that it runs at once and is
// kept while recording is on. Until the recorder installs itself the built-in services stand for a program
// without one: requests are dropped and nothing records or plays.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/PaintColor.h"
#include "Base/String.h"
#include "Commands/CommandManager/Services/BuiltInServices.h"

// The flipbook export settings record that an export command fills, the export dialog edits and the
// export action carries to the exporters: frames `fromFrame` to `toFrame` (1-based, both included), the
// format (0 PNG images, 1 PSD images, 3 WMV, 4 MP4, 5 animated GIF, 6 the current frame as an image),
// names for the written layers (left empty by the commands and the dialog), the frame size in pixels,
// the canvas's depth and channel count (the commands pass 1 and 4, the dialog's record carries 0), the
// frame rate and the two flags of a fresh record.
struct FlipBookExportSettings {
    int32_t fromFrame = 0;
    int32_t toFrame = 0;
    int32_t format = 0;
    std::vector<omString::IString> names;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t channels = 0;
    int32_t frameRate = 0;
    bool loop = true;
    bool includeBackground = true;
};

// One action a command asks for. The fields a type reads are named after the constructor arguments of
// its class; every other field keeps its default.
struct TpActionRequest {
    // The registered type name of the action's class.
    const char* typeName = "";

    // "FileNew" (isFlipbook, skipSavePrompt), "ImportImages" (asNewFlipbook), "OpenFile" (file,
    // skipSavePrompt, openAsTemplate), "SaveFileAs" (saveAsCopy), "ExportFile" (exportSettings),
    // "FileNext" and "FilePrev" (distance).
    bool isFlipbook = false;
    bool skipSavePrompt = false;
    bool asNewFlipbook = false;
    omString::IString file;
    bool openAsTemplate = false;
    bool saveAsCopy = false;
    FlipBookExportSettings exportSettings;
    int32_t distance = 1;

    // "ImageColor" (type, parm1 to parm3, parm4), "FlipCanvas" (flipVertical, flipLayerOnly),
    // "RotateCanvas" (rotateRight), "Copy" (copyShallow: from the current layer only).
    int32_t type = 0;
    float parm1 = 0, parm2 = 0, parm3 = 0;
    bool parm4 = false;
    bool flipVertical = false;
    bool flipLayerOnly = false;
    bool rotateRight = false;
    bool copyShallow = false;

    // "Nub" (isNub, isFullScreen, isLeftHanded), "DisplayEditors" (whichEditor: 1 layers, 2 brush palette,
    // 4 colour editor, 7 custom colours).
    bool isNub = false;
    bool isFullScreen = false;
    bool isLeftHanded = false;
    int32_t whichEditor = 0;

    // "ChangeBrush" (brushType: the brush command, flags), "LastBrush" (toggleBrush), "ChangeColor"
    // (color; no source and no extra record).
    int32_t brushType = 0;
    bool flags = false;
    bool toggleBrush = false;
    PaintColor color;

    // "ActualSize", "ZoomToFit", "Undo", "Redo", "Cut", "Clear" and "SaveFile" take no arguments.
};

// A request of the type with every other field at its default.
inline TpActionRequest actionRequest(const char* typeName) {
    TpActionRequest request;
    request.typeName = typeName;
    return request;
}

// A type name as a template argument; it lives as long as the program.
template <std::size_t N>
struct TpActionTypeName {
    constexpr TpActionTypeName(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            name[i] = text[i];
        }
    }
    char name[N];
};

// The requests that never change are made once and kept: building a request (its file name and export
// record included) costs more than submitting the action it names, and commands submit them often.
// `make` is a lambda, so that every call site keeps a request of its own.
template <class Make>
const TpActionRequest& keptRequest(Make make) {
    static const TpActionRequest request = make();
    return request;
}

// The kept request of a type that takes no arguments.
template <TpActionTypeName typeName>
const TpActionRequest& plainRequest() {
    return keptRequest([] { return actionRequest(typeName.name); });
}

// The change to opaque black that precedes a brush change over the transparent colour when the brush
// takes no paint colour.
inline const TpActionRequest& opaqueBlackRequest() {
    return keptRequest([] {
        TpActionRequest request = actionRequest("ChangeColor");
        request.color = PaintColor{0, 0, 0, 1};
        return request;
    });
}

class omActionRecorderServices : public TpInstallableServices<omActionRecorderServices> {
public:
    virtual ~omActionRecorderServices() = default;

    // Builds the action and submits it to the recorder with perform set.
    virtual void submit(const TpActionRequest& request) { (void)request; }

    // The Action menu.
    virtual void startRecording() {}
    virtual void stopRecording() {}
    virtual void stopPlayback() {}
    // True while a recording is being played back.
    virtual bool isPlaying() { return false; }
    // The playback speed factor.
    virtual void setSpeed(float speed) { (void)speed; }
    // Empties the playback result that the next runs add to.
    virtual void resetPlaybackResult() {}
    // Plays the recording once from its start; returns when the run ended.
    virtual void play() {}
};
