#pragma once
// Animated GIF export through giflib. Each new picture of an export becomes one frame of the file; a
// picture held over several frame numbers is stored once with a longer delay, the single-precision sum
// of 1/fps over the numbers it covers, truncated to hundredths of a second. The loop count goes into a
// NETSCAPE2.0 extension when the animation loops (count 0, endless); a single pass writes none, since
// decoders play a count of 1 twice.
//
// Pictures are opaque (the export composes them over white); each frame keeps its colours exactly when
// it has at most 256 of them and otherwise gets a median-cut palette of its own (giflib's quantiser).
// The file is written beside the target at finish and renamed over it only when complete.
//
// A process-wide singleton with the state of one export; it runs on the thread of the export.

#include <cstdint>
#include <vector>

#include "FileFormats/Flipbook/AnimationExporter.h"

class omWinAnimatedImageExporter : public omAnimatedImageExporter {
public:
    struct Frame {
        std::vector<uint8_t> palette;  // R, G, B of each entry
        std::vector<uint8_t> indices;  // one per pixel, top row first
    };

    static omWinAnimatedImageExporter* instance();

    bool open(const omString::IString& path, const omImageSizeRecord& size, int32_t framesPerSecond,
              int32_t frameCount) override;
    bool begin() override;
    bool finish() override;
    bool addFrame(ilImage* image) override;
    bool repeatFrame() override;

    const std::vector<int32_t>& delays() const { return m_delays; }

private:
    void closeDelay();
    bool storeBitmap(ilImage* image);
    bool writeFile();
    void release();

    std::vector<Frame> m_frames;  // the first frame, then the appended ones
    std::vector<int32_t> m_delays;
    float m_openDelay = 0;
    bool m_hasFirstFrame = false;
    int32_t m_appendedDelays = 0;
};
