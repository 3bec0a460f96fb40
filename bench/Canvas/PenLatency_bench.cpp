// Input-to-frame latency of a scripted 200 Hz pen stroke: synthetic tablet events into a native
// window, through the pointer messages and the pointer handler to a pen event, which draws a dab and
// repaints at once (invalidate, UpdateWindow, a GDI blit in WM_PAINT), as the canvas's refresh does.
// The latency of a sample is from the moment its tablet event is sent to the return of the paint that
// shows it; samples the history walk thins out count as shown by the next dab painted. Reports
// p50/p95/p99 against the goal of two display frames (2 x 16.7 ms): ratio below 1 meets it.
//
// The canvas window, the view controller and the brush engine do not exist yet: the dab is a blit of
// a 32 x 32 image, so this measures the input path and the platform layer's paint, not the painting.

#include <QApplication>
#include <QElapsedTimer>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "Canvas/Input/InkInput.h"
#include "Canvas/Input/MouseManager.h"
#include "Canvas/Input/PointerInput.h"
#include "Canvas/Input/WintabInput.h"
#include "native/Constants.h"
#include "native/Gdi.h"
#include "native/Messages.h"
#include "native/Pointer.h"
#include "native/Windows.h"

namespace {

constexpr int kSamples = 2000;  // 10 seconds at 200 Hz
constexpr double kGoalMs = 2 * 16.7;

QElapsedTimer g_clock;
std::vector<qint64> g_sent(kSamples, -1);
std::vector<qint64> g_shown(kSamples, -1);
int g_lastShown = -1;
int g_pendingDab = -1;
int g_delivered = 0;

class BenchWindow : public TpPenInputWindow {
public:
    native::HWND handle = nullptr;
    int height = 0;
    std::unique_ptr<TpMouseMgr> mouse = std::make_unique<TpMouseMgr>(this);
    std::unique_ptr<TpPointerInput> pointer = std::make_unique<TpPointerInput>(this);

    native::HWND windowHandle() const override { return handle; }
    int clientHeight() const override { return height; }
    bool pointerInside() const override { return true; }
    void trackMouse() override {}
    TpMouseMgr* mouseManager() override { return mouse.get(); }
    TpWintabInput* wintabInput() override { return nullptr; }
    TpInkInput* inkInput() override { return nullptr; }

    void onPenDown(const TpPenEvent& e) override { dab(e); }
    void onPenMove(const TpPenEvent& e) override { dab(e); }

    void dab(const TpPenEvent& e) {
        ++g_delivered;
        g_pendingDab = static_cast<int>(e.x) - 10;  // the sample's index is its x - 10
        const int x = static_cast<int>(e.x);
        const int y = height - static_cast<int>(e.y);
        native::RECT r{x - 16, y - 16, x + 16, y + 16};
        native::InvalidateRect(handle, &r, false);
        native::UpdateWindow(handle);
    }
};

BenchWindow* g_window = nullptr;
std::vector<std::uint32_t> g_dabPixels(32 * 32, 0xFF2050A0u);

native::LRESULT procedure(native::HWND hwnd, native::UINT message, native::WPARAM wParam, native::LPARAM lParam) {
    using namespace native;
    switch (message) {
    case WM_POINTERDOWN:
    case WM_POINTERUPDATE:
    case WM_POINTERUP:
    case WM_POINTERENTER:
    case WM_POINTERLEAVE:
        if (g_window != nullptr && g_window->pointer->handleMessage(message, wParam, lParam)) {
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 32;
        info.bmiHeader.biHeight = -32;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        StretchDIBits(dc, paint.rcPaint.left, paint.rcPaint.top, 32, 32, 0, 0, 32, 32, g_dabPixels.data(), &info,
                      DIB_RGB_COLORS, SRCCOPY);
        EndPaint(hwnd, &paint);
        // The frame showing this dab (and every thinned sample before it) has returned.
        const qint64 now = g_clock.nsecsElapsed();
        for (int i = g_lastShown + 1; i <= g_pendingDab && i < kSamples; ++i) {
            g_shown[i] = now;
        }
        g_lastShown = std::max(g_lastShown, g_pendingDab);
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(index, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, false);
    QApplication app(argc, argv);
    native::WNDCLASSEXW c;
    c.lpfnWndProc = &procedure;
    c.lpszClassName = u"qs.bench.Pen";
    native::RegisterClassExW(&c);
    BenchWindow window;
    g_window = &window;
    window.handle = native::CreateWindowExW(0, u"qs.bench.Pen", u"pen", native::WS_OVERLAPPEDWINDOW, 0, 0, 2400, 400,
                                            nullptr, nullptr, nullptr, nullptr);
    native::ShowWindow(window.handle, native::SW_SHOW);
    native::RECT client;
    native::GetClientRect(window.handle, &client);
    window.height = client.bottom - client.top;
    window.pointer->enable();
    QWidget* host = native::hostWidget(window.handle);

    QPointingDevice stylus("bench pen", 9, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                           QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3, QString(),
                           QPointingDeviceUniqueId::fromNumericId(9));
    native::POINT origin{0, 0};
    native::ClientToScreen(window.handle, &origin);

    g_clock.start();
    int next = 0;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    pace.setInterval(5);
    QObject::connect(&pace, &QTimer::timeout, [&] {
        if (next >= kSamples) {
            pace.stop();
            QTimer::singleShot(100, &app, [] { native::PostQuitMessage(0); });
            return;
        }
        const QPointF global(origin.x + 10 + next, origin.y + 100);
        const QEvent::Type type = next == 0 ? QEvent::TabletPress : QEvent::TabletMove;
        QTabletEvent event(type, &stylus, host->mapFromGlobal(global), global, 0.6, 0, 0, 0, 0, 0, Qt::NoModifier,
                           next == 0 ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton);
        g_sent[next] = g_clock.nsecsElapsed();
        QCoreApplication::sendEvent(host, &event);
        ++next;
    });
    pace.start();
    app.exec();

    std::vector<double> latencies;
    int unshown = 0;
    for (int i = 0; i < kSamples; ++i) {
        if (g_sent[i] >= 0 && g_shown[i] >= 0) {
            latencies.push_back(static_cast<double>(g_shown[i] - g_sent[i]) / 1e6);
        } else {
            ++unshown;
        }
    }
    const double p50 = percentile(latencies, 0.50);
    const double p95 = percentile(latencies, 0.95);
    const double p99 = percentile(latencies, 0.99);
    std::printf("pen stroke at 200 Hz, %d samples: %d delivered as pen events (%d thinned), %d never shown\n",
                kSamples, g_delivered, kSamples - g_delivered, unshown);
    std::printf("input to frame: p50 %.3f ms, p95 %.3f ms, p99 %.3f ms\n", p50, p95, p99);
    std::printf("ours / reference (p95 / two display frames of 16.7 ms): %.4f\n", p95 / kGoalMs);
    native::DestroyWindow(window.handle);
    return 0;
}
