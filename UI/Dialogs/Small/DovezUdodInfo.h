#pragma once
// "DovezUdod Info": a modeless statistics window of the painting engine's memory, the smart-image page
// cache and the image objects, refreshed on demand ("Force Update") and each time it is shown. The
// portable controller computes the values; the window's controller writes them into the fields. At most
// one window exists, behind a process-wide instance pointer. Main thread only.

#include <cstdint>

#include "UI/Dialogs/Framework/Win32Dialog.h"
#include "native/Types.h"

class TpDialogOwner;
class TpWin32DovezUdodInfoDialog;

class TpDovezUdodInfoController {
public:
    virtual ~TpDovezUdodInfoController() = default;

    virtual bool open(TpDialogOwner* windowController) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void close() = 0;
    virtual void setCacheHitRatio(float percent) = 0;
    virtual void setCacheHits(int value) = 0;
    virtual void setCacheMisses(int value) = 0;
    virtual void setImageCacheSize(unsigned kilobytes) = 0;
    virtual void setMaxImageCacheSize(unsigned kilobytes) = 0;
    virtual void setMemoryImageCount(int value) = 0;
    virtual void setPagedOutSize(unsigned kilobytes) = 0;
    virtual void setSmartImageCount(int value) = 0;
    virtual void setUpdatesPerformed(int value) = 0;
    virtual void setLayerStackCount(int value) = 0;

    // Counts one more update, then reads the counters: the page cache's only when the cache exists.
    void update();
    int updates() const { return m_updates; }

    static TpDovezUdodInfoController* instance() { return s_instance; }

protected:
    friend void showDovezUdodInfo(TpDialogOwner* windowController);
    friend void closeDovezUdodInfo();
    static inline TpDovezUdodInfoController* s_instance = nullptr;

private:
    int m_updates = 0;
};

class TpWinDovezUdodInfoController final : public TpDovezUdodInfoController {
public:
    TpWinDovezUdodInfoController();
    ~TpWinDovezUdodInfoController() override;

    // False without a window controller whose main frame exists.
    bool open(TpDialogOwner* windowController) override;
    void show() override;
    void hide() override;
    void close() override;
    void setCacheHitRatio(float percent) override;
    void setCacheHits(int value) override;
    void setCacheMisses(int value) override;
    void setImageCacheSize(unsigned kilobytes) override;
    void setMaxImageCacheSize(unsigned kilobytes) override;
    void setMemoryImageCount(int value) override;
    void setPagedOutSize(unsigned kilobytes) override;
    void setSmartImageCount(int value) override;
    void setUpdatesPerformed(int value) override;
    void setLayerStackCount(int value) override;
    TpWin32DovezUdodInfoDialog& dialog() { return *m_dialog; }

private:
    TpWin32DovezUdodInfoDialog* m_dialog;
};

class TpWin32DovezUdodInfoDialog final : public TpWin32Dialog {
public:
    static constexpr int kTemplate = 2001;
    static constexpr int kSmartImageCount = 1173;
    static constexpr int kFlushUndoQueue = 1174;
    static constexpr int kForceUpdate = 1175;
    static constexpr int kUpdateInterval = 1176;
    static constexpr int kPagedOut = 1177;
    static constexpr int kCacheMisses = 1178;
    static constexpr int kCacheHits = 1179;
    static constexpr int kHitRatio = 1180;
    static constexpr int kImageCacheSize = 1181;
    static constexpr int kLayerStackCount = 1182;
    static constexpr int kMemoryImageCount = 1184;
    static constexpr int kMaxImageCacheSize = 1185;
    static constexpr int kUpdatesPerformed = 1187;

    explicit TpWin32DovezUdodInfoDialog(TpDovezUdodInfoController* controller) : m_controller(controller) {}

    // The close box (and Escape) hides the window; its values stay for the next show.
    native::INT_PTR onClose() override;
    native::INT_PTR onCommand(int code, int id) override;

    virtual void setCacheHitRatio(float percent);
    virtual void setCacheHits(int value);
    virtual void setCacheMisses(int value);
    virtual void setImageCacheSize(unsigned kilobytes);
    virtual void setMaxImageCacheSize(unsigned kilobytes);
    virtual void setMemoryImageCount(int value);
    virtual void setPagedOutSize(unsigned kilobytes);
    virtual void setSmartImageCount(int value);
    virtual void setUpdatesPerformed(int value);
    virtual void setLayerStackCount(int value);

private:
    void setText(int id, const char* text);
    void setUnsigned(int id, int value);
    void setKilobytes(int id, unsigned kilobytes);
    TpDovezUdodInfoController* m_controller;
};

// Makes the window on first use, then shows and updates it.
void showDovezUdodInfo(TpDialogOwner* windowController);
void hideDovezUdodInfo();
// The application's shutdown: closes and deletes the instance.
void closeDovezUdodInfo();
