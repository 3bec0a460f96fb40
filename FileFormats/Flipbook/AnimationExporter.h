#pragma once
// The interface of the animation exporters, which receive one composited picture per frame number of an
// export (Flipbook/AnimationFileManager.h): open takes the settings, begin starts the file, then one
// addFrame for a new picture or repeatFrame for a held one per frame number, and finish completes the
// file. omVideoExporter and omAnimatedImageExporter keep the settings shared by the video and the
// animated-GIF exporters.

#include <cstdint>

#include "Base/String.h"
#include "Platform/ImageFileManager.h"

class ilImage;

class omAnimationExporter {
public:
    virtual ~omAnimationExporter() = default;

    virtual bool open(const omString::IString& path, const omImageSizeRecord& size, int32_t framesPerSecond,
                      int32_t frameCount) = 0;
    virtual bool begin() = 0;
    virtual bool finish() = 0;
    virtual bool addFrame(ilImage* image) = 0;
    virtual bool repeatFrame() = 0;
    virtual void setLoop(bool loop) { (void)loop; }
};

// The settings of one export and the running state, shared by both kinds of exporter.
class omAnimationExporterSettings {
public:
    bool isStarted() const { return !m_finished; }

    const omString::IString& path() const { return m_path; }
    int32_t width() const { return m_size.width; }
    int32_t height() const { return m_size.height; }
    int32_t framesPerSecond() const { return m_fps; }
    int32_t frameCount() const { return m_frameCount; }

protected:
    // Stores the settings and marks the exporter finished (idle).
    bool storeSettings(const omString::IString& path, const omImageSizeRecord& size, int32_t fps, int32_t count) {
        m_path = path;
        m_size = size;
        m_fps = fps;
        m_frameCount = count;
        m_finished = true;
        return true;
    }
    void markStarted() { m_finished = false; }
    void markFinished() { m_finished = true; }

    omString::IString m_path;
    omImageSizeRecord m_size;
    int32_t m_fps = 1;
    bool m_finished = true;
    int32_t m_frameCount = 0;
};

class omVideoExporter : public omAnimationExporter, public omAnimationExporterSettings {
public:
    bool open(const omString::IString& path, const omImageSizeRecord& size, int32_t framesPerSecond,
              int32_t frameCount) override {
        return storeSettings(path, size, framesPerSecond, frameCount);
    }
    bool begin() override {
        markStarted();
        return true;
    }
    bool finish() override {
        markFinished();
        return true;
    }
};

class omAnimatedImageExporter : public omAnimationExporter, public omAnimationExporterSettings {
public:
    bool open(const omString::IString& path, const omImageSizeRecord& size, int32_t framesPerSecond,
              int32_t frameCount) override {
        return storeSettings(path, size, framesPerSecond, frameCount);
    }
    bool begin() override {
        markStarted();
        return true;
    }
    bool finish() override {
        markFinished();
        return true;
    }
    // Loop on stores the loop count 0 (endless), off stores 1 (one pass).
    void setLoop(bool loop) override { m_loopCount = loop ? 0 : 1; }
    uint16_t loopCount() const { return m_loopCount; }

protected:
    uint16_t m_loopCount = 0;
};
