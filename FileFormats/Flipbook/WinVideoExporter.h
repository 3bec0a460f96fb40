#pragma once
// H.264 video export through FFmpeg's libraries (libavformat, libavcodec with libx264, libswscale), in
// place of the platform's sink writer. The container follows the target's extension: ".mp4" gives MP4,
// ".wmv" the ASF container (FFmpeg has no Windows Media encoder for H.264 content, and ASF carries H.264).
// Both use the same encoder settings: 8 Mbit/s, progressive, sizes rounded up to even, one sample per
// frame number lasting 1/fps.
//
// Pictures arrive as 8-bit RGBA and become UYVY by the integer BT.601 studio-range formula
// (convertToUYVY), then 4:2:0 for the encoder; the stream is tagged BT.601 limited range so that players
// decode those values as written. The file is written beside the target and renamed over it by finish.
//
// A process-wide singleton with the state of one export; it runs on the thread of the export.

#include <cstdint>
#include <memory>
#include <vector>

#include "FileFormats/Flipbook/AnimationExporter.h"

class omWinVideoExporter : public omVideoExporter {
public:
    static constexpr int64_t kBitRate = 8000000;

    static omWinVideoExporter* instance();

    omWinVideoExporter();
    ~omWinVideoExporter() override;

    bool open(const omString::IString& path, const omImageSizeRecord& size, int32_t framesPerSecond,
              int32_t frameCount) override;
    bool begin() override;
    bool finish() override;
    bool addFrame(ilImage* image) override;
    bool repeatFrame() override;
    void setLoop(bool) override {}

    // Rows of width x 4 bytes (R, G, B, A) to rows of roundUpToMultiple(width) x 2 bytes of U, Y, V, Y.
    // rowStep is the distance from one source row to the next (negative to read bottom-up).
    static void convertToUYVY(const uint8_t* pixels, int32_t width, int32_t height, uint8_t* output,
                              int64_t rowStep = 0);
    static int32_t roundUpToMultiple(int32_t value) { return value + (value & 1); }
    // The 100-nanosecond duration of one frame at the rate.
    static int64_t averageTimePerFrame(int32_t framesPerSecond);

    int32_t evenWidth() const { return m_evenWidth; }
    int32_t evenHeight() const { return m_evenHeight; }
    int64_t nextSampleTime() const { return m_nextSampleTime; }
    int64_t sampleDuration() const { return m_sampleDuration; }

private:
    struct SinkWriter;

    bool createSinkWriter();
    // The current buffer as the next sample, and the sample time moved on.
    bool writeSample();
    void releaseWriter();

    std::unique_ptr<SinkWriter> m_writer;
    std::vector<uint8_t> m_work;  // UYVY rows of the picture, even width x even height
    int64_t m_nextSampleTime = 0;
    int64_t m_sampleDuration = 0;
    int32_t m_evenWidth = 0;
    int32_t m_evenHeight = 0;
};
