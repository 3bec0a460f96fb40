/*
 * Keeps a layer tree in memory and answers the paint-manager calls from it, so that format code
 * can read a document or build one and a test can inspect the result. Nodes sit in one map keyed
 * by handle. The tree is recorded twice, as the parent handle in each node and as child lists with
 * root at the top, and newNode, move and UngroupLayers must keep the two in step. Handle 0 means
 * the top level. One tree serves whatever stack index is passed; walk merely copies the index into
 * its entries.
 */
#pragma once
// A paint-manager stand-in for the format tests: one layer stack of layers and groups with every
// attribute the formats read and write, installed as the process's paint-manager access.

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "FileFormats/Framework/PaintManagerAccess.h"
#include "Image/Base/Image.h"
#include "Image/Smart/SmartImage.h"

class FakeDocument : public omPaintManagerAccess {
public:
    // A group keeps its members in children, and GetLayerImage answers null for it whatever image
    // holds. The defaults describe a visible, unlocked, fully opaque layer. hasXml and hasText
    // record presence separately from the values, so empty metadata differs from none.
    struct Node {
        bool isGroup = false;
        Handle parent = 0;
        std::vector<Handle> children;  // bottom first
        om::RefPtr<ilSmartImage> image;
        int32_t x = 0, y = 0;
        int32_t flags = 1, blendMode = 0, colorLabel = 0;
        float opacity = 1;
        bool visible = true, locked = false, collapsed = false, preserve = false, clipping = false;
        bool isMask = false;  // a one-channel mask layer
        omString::IString name;
        bool hasXml = false;
        omString::CString xml;
        bool hasText = false;
        omTextLayerRecord text;
        om::RefPtr<ilImage> label;
        omUUID uuid;
    };

    // The access is process-wide, and the destructor sets it to null instead of restoring an
    // earlier one. Two of these objects must therefore not overlap, or the first to be destroyed
    // leaves the other uninstalled.
    FakeDocument() { setPaintManagerAccess(this); }
    ~FakeDocument() override { setPaintManagerAccess(nullptr); }

    // ---- building in tests ---------------------------------------------------------------------
    Handle addLayer(om::RefPtr<ilSmartImage> image, Handle parent = 0) {
        const Handle handle = newNode(parent);
        // The image may be null. Unlike AddLayer, this does not derive isMask from the channel
        // count, so a test wanting a mask layer sets it through node().
        nodes[handle].image = image;
        return handle;
    }
    // Takes the parent at once, whereas AddLayerGroup starts each group at the top level and
    // leaves nesting to AssignLayerParents.
    Handle addGroup(const char16_t* name, Handle parent = 0) {
        const Handle handle = newNode(parent);
        nodes[handle].isGroup = true;
        nodes[handle].name = name;
        return handle;
    }
    // An unknown handle, 0 included, throws std::out_of_range. The reference stays valid while
    // other nodes are added, because a std::map does not move its elements, but it ends when the
    // node is erased.
    Node& node(Handle handle) { return nodes.at(handle); }
    // Returns the live list, so changing it without also changing the parent handles of the nodes
    // breaks the tree.
    std::vector<Handle>& childrenOf(Handle group) { return group == 0 ? root : nodes.at(group).children; }
    // Handles in iteration order (markers left out).
    std::vector<Handle> order() {
        // A group comes after its members: with A and group G at the top and B inside G, the
        // result is A, B, G.
        omLayerList list;
        iterateLayers(0, list);
        std::vector<Handle> handles;
        for (const omLayerEntry& entry : list) {
            if (entry.handle != 0) {
                handles.push_back(entry.handle);
            }
        }
        return handles;
    }
    // Counts from 1 at the top level, so a member of a top-level group is at 2, the same depth
    // that walk gives it.
    int32_t depthOf(Handle handle) {
        int32_t depth = 1;
        for (Handle p = nodes.at(handle).parent; p != 0; p = nodes.at(p).parent) {
            ++depth;
        }
        return depth;
    }

    // ---- walking -------------------------------------------------------------------------------
    void iterateLayers(int32_t stack, omLayerList& out) override { walk(stack, root, 1, out); }
    // Both frame queries answer -1, meaning no stack; a test that needs frames overrides them.
    int32_t backgroundFrameLayerStack(AnimFrameList*) override { return -1; }
    int32_t frameLayerStack(AnimFrameList*, int32_t) override { return -1; }

    // ---- the stack -----------------------------------------------------------------------------
    int32_t GetCurrentLayerStackIndex() override { return currentStack; }
    void SetCurrentLayerStack(int32_t stack) override { currentStack = stack; }
    // Groups count as layers but their markers do not, because order() drops entries with handle
    // 0.
    int32_t GetLayerCount(int32_t) override { return int32_t(order().size()); }
    int32_t GetCurrentLayerIndex(int32_t) override { return current; }
    void SetCurrentLayer(int32_t, int32_t index) override { current = index; }
    PaintColor GetBackgroundColor(int32_t) override { return background; }
    bool IsBackgroundVisible(int32_t) override { return backgroundVisible; }
    void SetBackgroundColor(int32_t, const PaintColor& color, bool visible) override {
        background = color;
        backgroundVisible = visible;
    }
    void GetCanvasOrigin(int32_t, int32_t& x, int32_t& y) override {
        x = originX;
        y = originY;
    }
    bool GetStackXMLMetadata(int32_t, omString::CString& text) override {
        // The text is assigned even when the answer is false, so callers must go by the return
        // value.
        text = stackXml;
        return hasStackXml;
    }
    void SetStackXMLMetadata(int32_t, const char* text) override {
        // Null marks the metadata as absent, while an empty string counts as present.
        hasStackXml = text != nullptr;
        stackXml = omString::CString(text);
    }
    void RemoveAllLayers(int32_t) override {
        // nextHandle is left running, so handles from before the clearing are not given out again
        // and looking one up throws. Stack attributes such as the background and the XML also
        // survive.
        root.clear();
        nodes.clear();
        ++builds;
    }
    void FinishLayers(int32_t) override { ++finished; }

    // ---- reading a layer -----------------------------------------------------------------------
    om::RefPtr<ilSmartImage> GetLayerImage(int32_t, Handle h, int32_t& x, int32_t& y) override {
        // The position is filled in for groups too, although their image is null.
        x = node(h).x;
        y = node(h).y;
        return node(h).isGroup ? nullptr : node(h).image;
    }
    bool IsLayerGroup(int32_t, Handle h) override { return node(h).isGroup; }
    bool IsLayerMask(int32_t, Handle h) override { return node(h).isMask; }
    int32_t GetLayerFlags(int32_t, Handle h) override { return node(h).flags; }
    int32_t GetLayerBlendMode(int32_t, Handle h) override { return node(h).blendMode; }
    float GetLayerOpacity(int32_t, Handle h) override { return node(h).opacity; }
    bool IsLayerVisible(int32_t, Handle h) override { return node(h).visible; }
    bool IsLayerLocked(int32_t, Handle h) override { return node(h).locked; }
    bool IsLayerGroupCollapsed(int32_t, Handle h) override { return node(h).collapsed; }
    bool GetLayerPreserveTransparency(int32_t, Handle h) override { return node(h).preserve; }
    Handle GetLayerParentGroup(int32_t, Handle h) override { return node(h).parent; }
    int32_t GetLayerIndex(int32_t, Handle h) override {
        // The index is one-based over order(), with 0 for a handle that is not in the tree. For
        // the order A, B, G the answers are 1, 2 and 3.
        const std::vector<Handle> handles = order();
        const auto found = std::find(handles.begin(), handles.end(), h);
        return found == handles.end() ? 0 : int32_t(found - handles.begin()) + 1;
    }
    bool IsLayerClippingMask(int32_t, Handle h) override { return node(h).clipping; }
    omString::IString GetLayerName(int32_t, Handle h) override { return node(h).name; }
    int32_t GetLayerColorLabel(int32_t, Handle h) override { return node(h).colorLabel; }
    bool GetLayerXMLMetadata(int32_t, Handle h, omString::CString& text) override {
        text = node(h).xml;
        return node(h).hasXml;
    }
    bool GetLayerTextObj(int32_t, Handle h, omTextLayerRecord& text) override {
        text = node(h).text;
        return node(h).hasText;
    }
    om::RefPtr<ilImage> GetLayerLabelImage(int32_t, Handle h) override { return node(h).label; }
    omUUID GetLayerUuid(int32_t, Handle h) override { return node(h).uuid; }

    // ---- building a stack ----------------------------------------------------------------------
    // As the paint manager does, a one-channel image makes a mask layer.
    Handle AddLayer(int32_t, ilSmartImage* image) override {
        // A null image is replaced by a smart image made from a default pixel, so a layer added
        // here has an image object. Such a layer keeps isMask false, because the channel test is
        // made only for a given image.
        ilPixel transparent;
        const Handle h = addLayer(image != nullptr ? om::RefPtr<ilSmartImage>(image)
                                                   : om::RefPtr<ilSmartImage>(new ilSmartImage(transparent)));
        if (image != nullptr) {
            // The image is validated before its channel count is read, since the mask decision
            // rests on that count.
            image->validate();
            node(h).isMask = image->size.c == 1;
        }
        return h;
    }
    Handle AddLayerGroup(int32_t, const omString::IString& name) override {
        // New groups start at the top level, above what is already there; AssignLayerParents nests
        // them afterwards.
        const Handle h = newNode(0);
        node(h).isGroup = true;
        node(h).name = name;
        return h;
    }
    void SetLayerGroupCollapsed(int32_t, Handle h, bool v) override { node(h).collapsed = v; }
    void SetLayerVisible(int32_t, Handle h, bool v) override { node(h).visible = v; }
    void SetLayerLocked(int32_t, Handle h, bool v) override { node(h).locked = v; }
    void SetLayerOpacity(int32_t, Handle h, float v) override { node(h).opacity = v; }
    void SetLayerName(int32_t, Handle h, const omString::IString& v) override { node(h).name = v; }
    void SetLayerColorLabel(int32_t, Handle h, int32_t v) override { node(h).colorLabel = v; }
    void SetLayerPreserveTransparency(int32_t, Handle h, bool v) override { node(h).preserve = v; }
    void SetLayerXMLMetadata(int32_t, Handle h, const char* text) override {
        node(h).hasXml = text != nullptr;
        node(h).xml = omString::CString(text);
    }
    void SetLayerClippingMask(int32_t, Handle h, bool v) override { node(h).clipping = v; }
    void SetLayerFlags(int32_t, Handle h, int32_t v) override { node(h).flags = v; }
    void SetLayerBlendMode(int32_t, Handle h, int32_t v) override { node(h).blendMode = v; }
    void SetLayerUuid(int32_t, Handle h, const omUUID& v) override { node(h).uuid = v; }
    void SetLayerPosition(int32_t, Handle h, int32_t x, int32_t y) override {
        node(h).x = x;
        node(h).y = y;
    }
    void SetLayerTextObj(int32_t, Handle h, const omTextLayerRecord& text) override {
        node(h).hasText = true;
        node(h).text = text;
    }
    void SetLayerLabelImage(int32_t, Handle h, ilImage* image) override { node(h).label = image; }
    // Parents are one-based positions in layers. With layers A, B, G and parents 3, 3, 0, both A
    // and B move into G while G stays where it is. A position that is out of range or names a
    // plain layer is skipped. Each move appends, so the members of a group end up in the order of
    // layers, bottom first.
    void AssignLayerParents(int32_t, const std::vector<Handle>& layers, const std::vector<int32_t>& parents) override {
        for (size_t k = 0; k < layers.size() && k < parents.size(); ++k) {
            const int32_t p = parents[k];
            if (p < 1 || size_t(p) > layers.size() || !node(layers[size_t(p - 1)]).isGroup) {
                continue;
            }
            move(layers[k], layers[size_t(p - 1)]);
        }
    }
    int32_t GetGroupChildCount(int32_t, Handle group) override { return int32_t(childrenOf(group).size()); }
    // The index is zero-based from the bottom, and one outside the list throws.
    Handle GetGroupChildHandle(int32_t, Handle group, int32_t index) override { return childrenOf(group).at(size_t(index)); }
    void UngroupLayers(int32_t, Handle group) override {
        std::vector<Handle>& siblings = childrenOf(node(group).parent);
        auto at = std::find(siblings.begin(), siblings.end(), group);
        const std::vector<Handle> members = node(group).children;
        // Members are handed to the group's own parent, which may be another group or the top
        // level.
        for (Handle member : members) {
            node(member).parent = node(group).parent;
        }
        // erase answers the place after the removed group, so the members take its slot in order:
        // A, G, C with X and Y in G becomes A, X, Y, C.
        at = siblings.erase(at);
        siblings.insert(at, members.begin(), members.end());
        // The node goes last, because its parent and children are read above.
        nodes.erase(group);
    }

    std::map<Handle, Node> nodes;
    std::vector<Handle> root;
    // Starts at 1 because 0 is taken for the top level and for markers.
    Handle nextHandle = 1;
    int32_t currentStack = 0;
    int32_t current = 0;
    PaintColor background{1, 1, 1, 1};
    bool backgroundVisible = true;
    int32_t originX = 0, originY = 0;
    int32_t builds = 0, finished = 0;  // RemoveAllLayers and FinishLayers calls
    bool hasStackXml = false;
    omString::CString stackXml;

private:
    Handle newNode(Handle parent) {
        const Handle handle = nextHandle++;
        nodes[handle].parent = parent;
        // The UUID is built from the handle, which makes it distinct for each node and predictable
        // in a test.
        nodes[handle].uuid = omUUID(uint32_t(handle), 0x1234, 0x5678, 0x9abc);
        // Appending puts the new node on top of its siblings, as the lists run bottom first.
        childrenOf(parent).push_back(handle);
        return handle;
    }
    void move(Handle layer, Handle group) {
        // The old list must be found before the parent handle changes; afterwards childrenOf would
        // give the new group's list, which does not hold the layer yet.
        std::vector<Handle>& from = childrenOf(node(layer).parent);
        from.erase(std::find(from.begin(), from.end(), layer));
        node(layer).parent = group;
        node(group).children.push_back(layer);
    }
    // For a group this writes a marker, then the members one level deeper, then the group's own
    // entry. A and G holding B give A at depth 1, a marker at 1, B at 2 and G at 1. The marker
    // keeps the default handle 0, by which order() recognises it.
    void walk(int32_t stack, const std::vector<Handle>& items, int32_t depth, omLayerList& out) {
        for (Handle h : items) {
            const Node& n = nodes.at(h);
            if (n.isGroup) {
                omLayerEntry marker;
                marker.stackIndex = stack;
                marker.depth = depth;
                out.push_back(marker);
                walk(stack, n.children, depth + 1, out);
            }
            omLayerEntry entry;
            entry.stackIndex = stack;
            // The index is the entry's place in the whole list, markers included, so in that
            // example A, B and G get 0, 2 and 3. The list is not cleared first, so the numbering
            // continues after entries it already holds.
            entry.layerIndex = int32_t(out.size());
            entry.depth = depth;
            entry.handle = h;
            out.push_back(entry);
        }
    }
};
