#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "Canvas/Input/WintabInput.h"
#include "Canvas/Input/tests/PenWindow.h"

namespace {

using namespace wintab;

// A tablet driver: one context, a packet queue by serial, one cursor description per cursor.
struct FakeDriver {
    static FakeDriver*& current() {
        static FakeDriver* d = nullptr;
        return d;
    }
    FakeDriver() {
        current() = this;
        entry.WTInfoA = [](native::UINT category, native::UINT index, void* out) -> native::UINT {
            FakeDriver& d = *current();
            if (category == 0) {
                return 1;
            }
            if (category == WTI_INTERFACE && index == IFC_NDEVICES) {
                *static_cast<native::UINT*>(out) = d.devices;
                return sizeof(native::UINT);
            }
            if (category == WTI_DEFSYSCTX) {
                *static_cast<LOGCONTEXTA*>(out) = d.system;
                return sizeof(LOGCONTEXTA);
            }
            if (category == WTI_DEFCONTEXT) {
                *static_cast<int*>(out) = index == CTX_OUTEXTX ? d.defaultExtent[0] : index == CTX_OUTEXTY ? d.defaultExtent[1] : 0;
                return sizeof(int);
            }
            if (category == WTI_DEVICES) {
                AXIS& axis = *static_cast<AXIS*>(out);
                axis = index == DVC_NPRESSURE ? d.pressure : d.axis;
                return sizeof(AXIS);
            }
            if (category >= WTI_CURSORS) {
                if (index == CSR_BUTTONS) {
                    *static_cast<unsigned char*>(out) = 3;
                    return 1;
                }
                std::memcpy(out, d.buttonMap, 32);
                return 32;
            }
            return 0;
        };
        entry.WTQueueSizeSet = [](HCTX, int size) {
            current()->queueSize = size;
            return true;
        };
        entry.WTOpenA = [](native::HWND, LOGCONTEXTA* c, bool) -> HCTX {
            FakeDriver& d = *current();
            d.opened = *c;
            ++d.opens;
            return d.failOpens-- > 0 ? nullptr : reinterpret_cast<HCTX>(&d);
        };
        entry.WTClose = [](HCTX) {
            ++current()->closes;
            return true;
        };
        entry.WTDataPeek = [](HCTX, native::UINT begin, native::UINT, int, void* out, int* count) {
            auto it = current()->queue.find(begin);
            if (it == current()->queue.end()) {
                return 0;
            }
            *static_cast<PACKET*>(out) = it->second;
            *count = 1;
            return 1;
        };
        entry.WTDataGet = [](HCTX, native::UINT begin, native::UINT end, int, void*, int* count) {
            FakeDriver& d = *current();
            *count = 0;
            for (auto it = d.queue.begin(); it != d.queue.end();) {
                it = it->first >= begin && it->first <= end ? (++*count, d.queue.erase(it)) : std::next(it);
            }
            return *count;
        };
        entry.WTQueuePacketsEx = [](HCTX, native::UINT* oldest, native::UINT* newest) {
            FakeDriver& d = *current();
            if (d.queue.empty()) {
                *oldest = *newest = d.forcedOldest;
                return d.forcedOldest != 0;
            }
            *oldest = d.forcedOldest != 0 ? d.forcedOldest : d.queue.begin()->first;
            *newest = d.queue.rbegin()->first;
            return true;
        };
        entry.WTOverlap = [](HCTX, bool) { return true; };
        entry.WTEnable = [](HCTX, bool) { return true; };
        system.lcSysExtX = 1920;
        system.lcSysExtY = 1080;
        axis.axResolution = 2540 << 16;
        pressure.axMin = 0;
        pressure.axMax = 1023;
        buttonMap[0] = 1;  // tip: left click
        buttonMap[1] = 7;  // first side switch: right click
        setLibrary(&entry);
        setenv("ORMEL_QUILLSTEAD_USE_WACOM_NUMBERS", "", 1);
        omWintabDevice::resetFirstPacketFilter();
    }
    ~FakeDriver() {
        setLibrary(nullptr);
        unsetenv("ORMEL_QUILLSTEAD_USE_WACOM_NUMBERS");
        current() = nullptr;
    }
    native::UINT post(PACKET p) {
        queue[++serial] = p;
        return serial;
    }

    EntryPoints entry;
    native::UINT devices = 1;
    LOGCONTEXTA system;
    LOGCONTEXTA opened;
    AXIS axis;
    AXIS pressure;
    int defaultExtent[2] = {0, 0};
    unsigned char buttonMap[32] = {};
    int queueSize = 0;
    int opens = 0;
    int closes = 0;
    int failOpens = 0;
    native::UINT forcedOldest = 0;
    native::UINT serial = 0;
    std::map<native::UINT, PACKET> queue;
};

PACKET packet(int x, int y, unsigned pressure, unsigned cursor = 1, unsigned buttons = 1) {
    PACKET p;
    p.pkX = x;
    p.pkY = y;
    p.pkNormalPressure = pressure;
    p.pkCursor = cursor;
    p.pkButtons = buttons;
    p.orAltitude = 900;
    p.orAzimuth = 900;
    return p;
}

}  // namespace

TEST(WintabDevice, SubPixelShiftFollowsTheOutputArea) {
    struct Case {
        int width, height;
        FIX32 resolution;
        int shift;
    };
    for (const Case& c : {Case{1920, 1080, 2540 << 16, 5}, Case{3840, 2160, 2540 << 16, 4},
                          Case{5120, 2880, 2540 << 16, 3}, Case{1920, 1080, kResolution500, 4}}) {
        FakeDriver driver;
        driver.system.lcSysExtX = c.width;
        driver.system.lcSysExtY = c.height;
        driver.axis.axResolution = c.resolution;
        omWintabDevice device;
        device.load();
        ASSERT_NE(device.openContext(nullptr), nullptr);
        EXPECT_EQ(device.shift(), c.shift) << c.width;
        EXPECT_EQ(driver.opened.lcOutExtX, c.width << c.shift);
        EXPECT_EQ(driver.opened.lcPktData, kPacketData);
        EXPECT_EQ(driver.opened.lcPktRate, 120u);
        EXPECT_EQ(driver.queueSize, 256);
        EXPECT_EQ(driver.opens, c.resolution == kResolution500 ? 2 : 1);
    }
}

TEST(WintabDevice, OneWindowAtATimeAndSixAttempts) {
    FakeDriver driver;
    omWintabDevice device;
    device.load();
    const auto window = reinterpret_cast<native::HWND>(std::uintptr_t{16});
    ASSERT_NE(device.openContext(window), nullptr);
    EXPECT_EQ(device.openContext(window), nullptr);
    device.closeAll();
    EXPECT_NE(device.openContext(window), nullptr);
    device.closeAll();
    driver.failOpens = 6;
    EXPECT_EQ(device.openContext(window), nullptr);
    EXPECT_FALSE(device.isLoaded());

    FakeDriver none;
    none.devices = 0;
    omWintabDevice empty;
    empty.load();
    EXPECT_FALSE(empty.isLoaded());
}

TEST(WintabDevice, PacketsDecodeToScreenPixelsAndFractions) {
    FakeDriver driver;
    omWintabDevice device;
    device.load();
    device.openContext(nullptr);
    // Cursor 0 at either end of the pressure range is rejected until one lies inside it.
    const omWintabDevice::Message zero{nullptr, WT_PACKET, driver.post(packet(100, 0, 0, 0)), 0};
    const omWintabDevice::Message full{nullptr, WT_PACKET, driver.post(packet(100, 0, 1022, 0)), 0};
    const omWintabDevice::Message inside{nullptr, WT_PACKET, driver.post(packet(100, 34560 - 48, 500, 0)), 0};
    TpWintabSample sample;
    EXPECT_FALSE(device.readPacket(zero, &sample));
    EXPECT_FALSE(device.readPacket(full, &sample));
    ASSERT_TRUE(device.readPacket(inside, &sample));
    EXPECT_TRUE(device.readPacket(zero, &sample));  // the filter is over for the process
    ASSERT_TRUE(device.readPacket(inside, &sample));
    EXPECT_EQ(sample.screenX, 3);
    EXPECT_EQ(sample.xFraction, 32);  // 100 << 3 & 0xFF: 32/255 of a pixel
    EXPECT_EQ(sample.screenY, 1);     // 48 units from the top, upward y turned downward
    EXPECT_EQ(sample.yFraction, 128);
    // Cursor 7 is the eraser with a negative altitude, the tip otherwise.
    PACKET inverted = packet(0, 0, 500, 7);
    inverted.orAltitude = -450;
    ASSERT_TRUE(device.readPacket({nullptr, WT_PACKET, driver.post(inverted), 0}, &sample));
    EXPECT_EQ(sample.cursor, 5);
    ASSERT_TRUE(device.readPacket({nullptr, WT_PACKET, driver.post(packet(0, 0, 500, 7)), 0}, &sample));
    EXPECT_EQ(sample.cursor, 4);
}

TEST(WintabDevice, ButtonsFollowTheSystemButtonMap) {
    FakeDriver driver;
    omWintabDevice device;
    device.load();
    device.openContext(nullptr);
    struct Case {
        unsigned buttons;
        bool answer, left, right;
    };
    for (const Case& c : {Case{1, true, true, false}, Case{2, true, false, true}, Case{3, true, true, true},
                          Case{0, false, false, false}, Case{8, false, false, false}}) {
        const omWintabDevice::Message m{nullptr, WT_PACKET, driver.post(packet(0, 0, 500, 1, c.buttons)), 0};
        bool left = true, right = true, middle = true;
        EXPECT_EQ(device.readButtons(&m, left, right, middle), c.answer) << c.buttons;
        EXPECT_EQ(left, c.left) << c.buttons;
        EXPECT_EQ(right, c.right) << c.buttons;
        EXPECT_FALSE(middle);
    }
}

TEST(WintabDevice, FlushKeepsOnlyNewerPackets) {
    FakeDriver driver;
    omWintabDevice device;
    device.load();
    device.openContext(nullptr);
    for (int i = 0; i < 5; ++i) {
        driver.post(packet(i, 0, 500));
    }
    device.flushQueue({nullptr, WT_PACKET, 4, 0}, false);
    EXPECT_EQ(driver.queue.size(), 2u);  // 4 and 5
    device.flushQueue({nullptr, WT_PACKET, 4, 0}, true);
    EXPECT_EQ(driver.queue.size(), 1u);
    // A queue whose oldest serial is newer than the message's: the two are exchanged.
    driver.forcedOldest = 9;
    device.flushQueue({nullptr, WT_PACKET, 5, 0}, true);
    EXPECT_TRUE(driver.queue.empty());
}

TEST(WintabInput, PacketsBecomeAStrokeOfTheWindow) {
    FakeDriver driver;
    PenWindow window;
    ASSERT_TRUE(window.wintab->enableWintabInput());
    window.events.clear();
    native::POINT origin{0, 0};
    native::ClientToScreen(window.handle, &origin);
    auto at = [&](int x, int y) {
        // Screen pixel (x, y) of the client area with a quarter pixel: 8 units of 1/32.
        return packet(((origin.x + x) << 5) + 8, 34560 - ((origin.y + y) << 5) - 8, 600);
    };
    PACKET tip = at(10, 20);
    tip.orAzimuth = 900;
    tip.orAltitude = 450;
    tip.orTwist = 1800;
    window.wintab->handlePacket(driver.post(tip), 0);
    window.wintab->handlePacket(driver.post(at(11, 20)), 0);
    PACKET eraser = at(12, 20);
    eraser.pkCursor = 2;
    window.wintab->handlePacket(driver.post(eraser), 0);
    PACKET up = at(12, 20);
    up.pkButtons = 0;
    up.pkCursor = 1;
    window.wintab->handlePacket(driver.post(up), 0);
    ASSERT_EQ(window.kinds(), "down move eraser+ move eraser- up");
    const TpPenEvent& down = window.events[0].event;
    EXPECT_NEAR(down.x, 10 + 64 / 255.0, 1e-4);
    EXPECT_NEAR(down.y, window.height - (20 + 64 / 255.0), 1e-4);
    EXPECT_EQ(down.azimuth, 0.0f);
    EXPECT_EQ(down.altitude, 45.0f);
    EXPECT_EQ(down.rotation, 180.0f);
    EXPECT_EQ(down.deviceKind, TpPenDevice::kPen);
    EXPECT_TRUE(window.mouse->isSuppressed());
    EXPECT_TRUE(driver.queue.empty());
    // Packets while the pointer is outside are dropped unseen.
    window.inside = false;
    window.wintab->handlePacket(driver.post(at(5, 5)), 0);
    EXPECT_EQ(window.events.size(), 6u);
    EXPECT_TRUE(driver.queue.empty());
    window.wintab->disableWintabInput();
    EXPECT_FALSE(window.wintab->isActive());
    EXPECT_EQ(driver.closes, 1);
}

TEST(WintabInput, WithoutTheLibraryEnablingFails) {
    PenWindow window;
    EXPECT_FALSE(window.wintab->enableWintabInput());
    EXPECT_FALSE(window.wintab->isActive());
}
