#pragma once
// A paged image for the scheduling tests: pages of any size on a grid from (0, 0), created on first
// touch and cleared to 0, with counters that show every lock released once, the access asked for,
// the pages locked together in each group, and pages that can be made invalid or missing.

#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "Image/Base/Image.h"
#include "Image/Base/Page.h"

class FakePagedImage : public ilImage {
public:
    // pixelBytes 1 or 4: unsigned bytes, one or four channels.
    FakePagedImage(int pageWidth, int pageHeight, int pixelBytes)
        : m_width(pageWidth), m_height(pageHeight), m_bytes(pixelBytes) {
        dataType = ilUChar;
        order = ilInterleaved;
        size = {1 << 20, 1 << 20, 1, pixelBytes};
        pageSize = {pageWidth, pageHeight, 1, pixelBytes};
    }

    int32_t getPages(ilPageRequest* requests, int32_t flags, int32_t count) override {
        std::lock_guard lock(m_mutex);
        for (int32_t i = 0; i < count; ++i) {
            ilPageRequest& r = requests[i];
            const auto key = pageOf(r.x, r.y);
            r.page = nullptr;
            if (missing.count(key) != 0) {
                continue;
            }
            r.page = new ilPage(key.first, key.second, 0, 0, page(key));
            if (invalid.count(key) != 0) {
                r.page->signature = 0;
            }
            m_open.insert(r.page);
            accesses.insert(flags);
            ++locks;
            ++m_batch;
        }
        return 0;
    }

    void freePages(ilPageRequest* requests, int32_t count) override {
        std::lock_guard lock(m_mutex);
        for (int32_t i = 0; i < count; ++i) {
            if (m_open.erase(requests[i].page) == 0) {
                ++badUnlocks;
            } else {
                delete requests[i].page;
            }
            requests[i].page = nullptr;
            ++unlocks;
            if (m_batch > 0) {
                batches.push_back(m_batch);
                m_batch = 0;
            }
        }
    }

    // The pixel at image coordinates (x, y), creating its page.
    uint8_t* pixel(int x, int y) {
        std::lock_guard lock(m_mutex);
        const auto key = pageOf(x, y);
        return page(key) + (static_cast<std::size_t>(y - key.second) * m_width + (x - key.first)) * m_bytes;
    }
    uint32_t pixel32(int x, int y) { return *reinterpret_cast<uint32_t*>(pixel(x, y)); }
    void setPixel32(int x, int y, uint32_t v) { *reinterpret_cast<uint32_t*>(pixel(x, y)) = v; }

    std::size_t openLocks() const { return m_open.size(); }

    int32_t getTile(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void*, int32_t, int32_t, int32_t,
                    int32_t, int32_t, int32_t, const ilPixelLayout*) override {
        return ilStatusUnsupported;
    }
    int32_t setTile(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const void*, int32_t, int32_t, int32_t,
                    int32_t, int32_t, int32_t, const ilPixelLayout*) override {
        return ilStatusUnsupported;
    }
    int32_t copyTileCfg(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, ilImage*, int32_t, int32_t, int32_t,
                        const ilPixelLayout*, int32_t) override {
        return ilStatusUnsupported;
    }

    std::set<std::pair<int, int>> invalid;  // page origins handed out without the alive signature
    std::set<std::pair<int, int>> missing;  // page origins the image has no page for
    std::set<int> accesses;
    std::vector<int> batches;  // pages locked before each release
    int locks = 0;
    int unlocks = 0;
    int badUnlocks = 0;

private:
    static int floorTo(int v, int step) { return (v >= 0 ? v / step : -((-v + step - 1) / step)) * step; }
    std::pair<int, int> pageOf(int x, int y) const { return {floorTo(x, m_width), floorTo(y, m_height)}; }
    uint8_t* page(const std::pair<int, int>& key) {
        auto& memory = m_pages[key];
        if (memory.empty()) {
            memory.assign(static_cast<std::size_t>(m_width) * m_height * m_bytes, 0);
        }
        return memory.data();
    }

    int m_width, m_height, m_bytes;
    std::mutex m_mutex;
    std::map<std::pair<int, int>, std::vector<uint8_t>> m_pages;
    std::set<ilPage*> m_open;
    int m_batch = 0;
};
