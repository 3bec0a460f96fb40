#pragma once
// The links of the layer lists: a layer's next (holding a reference), previous and parent (holding none),
// a group's first and last child and a stack's first and last layer. They read as the pointers they hold;
// every change of one moves the process-wide structure count on, so that a numbering of the layers made
// from the lists (the stack's layer index) knows it is still good while the count stands where it stood
// when the numbering was made.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Base/ReferenceCount.h"

class Layer;

namespace layerlinks {

inline std::atomic<uint64_t> structureCount{1};

inline uint64_t count() {
    return structureCount.load(std::memory_order_relaxed);
}
// Some list changed, or something a numbering holds (a linked layer's handle or flags).
inline void changed() {
    structureCount.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace layerlinks

// A link that holds a reference. Reading it hands out the reference holder itself (const), so moving out
// of it copies: only the assignments below change it. (Templates, so that their bodies are made where the
// layer class is complete.)
template <class T>
class BasicLayerLink {
public:
    using LayerLink = BasicLayerLink;
    BasicLayerLink() = default;
    BasicLayerLink(const BasicLayerLink&) = delete;
    LayerLink& operator=(const LayerLink& other) { return assign(other.m_ref); }
    ~BasicLayerLink() = default;

    LayerLink& operator=(const om::RefPtr<T>& other) { return assign(other); }
    LayerLink& operator=(T* layer) { return assign(om::RefPtr<T>(layer)); }
    LayerLink& operator=(std::nullptr_t) {
        reset();
        return *this;
    }
    void reset() {
        if (m_ref) {
            layerlinks::changed();
            m_ref.reset();
        }
    }

    operator const om::RefPtr<T>&() const { return m_ref; }
    T* get() const { return m_ref.get(); }
    T* operator->() const { return m_ref.get(); }
    T& operator*() const { return *m_ref; }
    explicit operator bool() const { return static_cast<bool>(m_ref); }

    friend bool operator==(const LayerLink& a, const LayerLink& b) { return a.get() == b.get(); }
    friend bool operator==(const LayerLink& a, const T* b) { return a.get() == b; }
    friend bool operator==(const LayerLink& a, const om::RefPtr<T>& b) { return a.get() == b.get(); }

private:
    LayerLink& assign(const om::RefPtr<T>& other) {
        if (other.get() != m_ref.get()) {
            layerlinks::changed();
            m_ref = other;  // retains the new layer before the old one goes
        }
        return *this;
    }

    om::RefPtr<T> m_ref;
};

using LayerLink = BasicLayerLink<Layer>;

// A link that holds no reference.
class LayerBackLink {
public:
    LayerBackLink() = default;
    LayerBackLink(const LayerBackLink&) = delete;
    LayerBackLink& operator=(const LayerBackLink& other) { return *this = other.m_layer; }
    LayerBackLink& operator=(Layer* layer) {
        if (layer != m_layer) {
            layerlinks::changed();
            m_layer = layer;
        }
        return *this;
    }

    operator Layer*() const { return m_layer; }
    Layer* get() const { return m_layer; }
    Layer* operator->() const { return m_layer; }
    Layer& operator*() const { return *m_layer; }

private:
    Layer* m_layer = nullptr;
};
