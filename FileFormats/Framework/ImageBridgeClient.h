#pragma once
// The client of the external image bridge: a separate program beside the executable
// ("QuillsteadBridge") that decodes and encodes pictures the in-process codecs cannot handle. Each
// call writes a fixed 1800-byte request record and raw pixel files into the process's private
// temporary folder, runs the bridge to its end and reads its 1800-byte answer. Nothing survives a
// call. The bridge is started with an argument vector (no shell) and inherits no descriptor.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Platform/ImageBridgeHeader.h"

class ilImage;
class ilSmartImage;

// The request and answer record; texts are UTF-16 units ending in a zero unit within their field.
struct omImageBridgeRecord {
    omImageBridgeHeader options;
    char16_t command[50] = {};
    char16_t formatTag[50] = {};
    char16_t answerFile[260] = {};
    char16_t pixelFile[260] = {};
    char16_t imageFile[260] = {};
};
static_assert(sizeof(omImageBridgeRecord) == 1800);

// Stores the text in the field; false when it does not fit with its zero unit.
bool setBridgeText(char16_t* field, int32_t units, const omString::IString& text);
omString::IString bridgeText(const char16_t* field, int32_t units);

// The bridge beside the running program, or the path a test set.
omString::IString bridgeProgramPath();
// Replaces the bridge program (empty restores the one beside the program); for tests.
void setBridgeProgramPath(const omString::IString& path);

// Runs the bridge on the request and reads its answer; false when the program is missing, a file
// cannot be written or read, or a "SaveToFile" answer does not echo the request's size and channels.
bool runBridge(const omImageBridgeRecord& request, omImageBridgeRecord& answer);

bool bridgeGetSize(const omString::IString& fileName, int32_t& width, int32_t& height);
// Decodes the file into a new paged image of 4 channels (B, G, R, A); options, when given, receive the
// answer's first 40 bytes. Null on any failure, also for answers beyond the canvas limits or other
// than 4 bytes per pixel, or naming a pixel file outside the private temporary folder.
om::RefPtr<ilSmartImage> bridgeOpenFromFileImpl(const omString::IString& fileName, omImageBridgeHeader* options);
bool bridgeSaveToFile(ilImage* image, const omString::IString& fileName, const omString::CString& formatTag,
                      const omImageBridgeHeader* options);

// Installs the client as the platform's bridge entry (Platform/ImageBridge.h).
void installImageBridge();
