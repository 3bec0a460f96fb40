#pragma once
// Long canvas work as a task with progress. The background-task subsystem runs such a task on its worker
// behind a progress dialog while the main thread waits, and installs its runner here; until then
// runAndWait runs the body on the calling thread. Either way the caller continues only when the body has
// ended, so the body may add paint records to the current undo group.

#include <cstdint>

class TpThreadedTaskWithProgress {
public:
    virtual ~TpThreadedTaskWithProgress() = default;

    // The work; false when it failed or was cancelled.
    virtual bool body() = 0;
    virtual const char* title() const = 0;

    // The canvas tasks go to the worker when the image has at least 2 layers and
    // width / 4000 x height / 4000 x layers is at least 1.
    static bool worthThreading(int32_t width, int32_t height, int32_t layers) {
        return layers >= 2 && double(width) / 4000.0 * double(height) / 4000.0 * double(layers) >= 1.0;
    }

    // Progress from 0 to 1 and the size of what is made, for the dialog.
    void setProgress(float fraction) { m_progress = fraction; }
    float progress() const { return m_progress; }
    void setOutputSize(int32_t width, int32_t height, int32_t layers) {
        m_outputWidth = width, m_outputHeight = height, m_outputLayers = layers;
    }
    bool cancelled() const { return m_cancelled; }
    void cancel() { m_cancelled = true; }

private:
    float m_progress = 0;
    int32_t m_outputWidth = 0, m_outputHeight = 0, m_outputLayers = 0;
    bool m_cancelled = false;
};

struct TpThreadedTask {
    // The installed runner: runs the task and answers its result once it has ended.
    static inline bool (*runner)(TpThreadedTaskWithProgress& task) = nullptr;

    static bool runAndWait(TpThreadedTaskWithProgress& task) {
        return runner != nullptr ? runner(task) : task.body();
    }
};
