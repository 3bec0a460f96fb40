// The descriptor and information records, the plug-in base's extension lists, and collectLayers.

#include <gtest/gtest.h>

#include "FileFormats/Framework/FileIO.h"
#include "FakeDocument.h"

namespace {

// Pins the values a caller gets without setting anything: -1 for no layer stack and no open file,
// and an empty canvas that already has depth 1 and four channels.
TEST(FileRecords, NewDescriptorDefaults) {
    omImageFileDescriptor d;
    EXPECT_EQ(d.layerStack, -1);
    EXPECT_EQ(d.fileDescriptor, -1);
    EXPECT_EQ(d.orientation, 1);
    EXPECT_EQ(d.canvasSize.width, 0);
    EXPECT_EQ(d.canvasSize.depth, 1);
    EXPECT_EQ(d.canvasSize.channels, 4);
    EXPECT_TRUE(d.readOnly && d.createFolder && d.loopPlayback && d.includeBackgroundColor);
    EXPECT_FALSE(d.layersLoaded || d.frameMode || d.readAsPhotoshopTiff);
    EXPECT_EQ(d.image, nullptr);
    d.setPerspectiveText("abc");
    EXPECT_STREQ(d.perspectiveText().c_str(), "abc");
    // Null is accepted and clears the text set before.
    d.setPerspectiveText(nullptr);
    EXPECT_TRUE(d.perspectiveText().isEmpty());
}

TEST(FileRecords, InfoResetClearsTextsAndKeepsBlendCounts) {
    omImageFileInfo info;
    omImageFileInfo::setText(info.artist, "someone");
    omImageFileInfo::setText(info.pageName, "page");
    info.width = 5;
    info.resolutionUnit = 3;
    info.blendModeCounts[2] = 1;
    // Besides clearing the texts, reset brings numbers back to their defaults, which are not all
    // zero: the resolution becomes 100 and the background opaque white.
    info.reset();
    EXPECT_EQ(info.artist, nullptr);
    EXPECT_EQ(info.pageName, nullptr);
    EXPECT_EQ(info.width, 0u);
    EXPECT_EQ(info.resolutionUnit, 1);
    EXPECT_EQ(info.xResolution, 100);
    EXPECT_EQ(info.backgroundColor, 0xFFFFFFFFu);
    // The count of 1 set before reset is still there, so one more makes 2.
    ++info.blendModeCounts[2];
    EXPECT_EQ(info.blendModeCounts[2], 2);  // two reads into one record add up
}

// The smallest plug-in that can be created: it fills the two extension lists and fails reads and
// writes, leaving list lookups and readInfo to the base class under test.
class ListPlugin : public omFileIO {
public:
    ListPlugin() {
        m_readExtensions.emplace_back(u".png");
        m_readExtensions.emplace_back(u"*");
        m_writeExtensions.emplace_back(u".png");
        m_writeExtensions.emplace_back(u"*");
    }
    bool canRead() override { return true; }
    bool canWrite() override { return true; }
    bool isInterchangeFormat() override { return false; }
    bool read(omImageFileDescriptor&) override { return false; }
    bool write(omImageFileDescriptor&) override { return false; }
};

TEST(FileRecords, ExtensionListsAndBaseInfo) {
    om::RefPtr<ListPlugin> plugin(new ListPlugin);
    EXPECT_TRUE(plugin->hasReadExtension(".png"));
    EXPECT_FALSE(plugin->hasReadExtension(".gif"));  // "*" is special only for writing
    EXPECT_TRUE(plugin->hasWriteExtension(".gif"));
    // Index 7 lies past the two entries and answers an empty text instead of failing.
    EXPECT_TRUE(plugin->readExtension(7).isEmpty());
    omImageFileDescriptor d;
    omImageFileInfo info;
    EXPECT_TRUE(plugin->readInfo(d, info));
    EXPECT_EQ(info.width, 100u);
    EXPECT_EQ(info.height, 100u);
    EXPECT_EQ(info.layerCount, 1);
}

// Frames: the background frame's stack is 0 and the frame shown at the first export frame stack 1.
class FramedDocument : public FakeDocument {
public:
    int32_t backgroundFrameLayerStack(AnimFrameList*) override { return 0; }
    // Frame 3 alone has a stack, so the test must set firstFrame to 3 to have the second stack
    // walked.
    int32_t frameLayerStack(AnimFrameList*, int32_t frame) override { return frame == 3 ? 1 : -1; }
};

TEST(FileRecords, CollectLayersWalksStacksWithMarkersAndNames) {
    FramedDocument doc;
    // The tree is one plain layer below a group with one member. Null images are enough, since
    // only the structure is checked.
    doc.addLayer(nullptr);
    const auto group = doc.addGroup(u"g");
    doc.addLayer(nullptr, group);
    omImageFileDescriptor d;
    d.layerStack = 0;
    omLayerList list;
    collectLayers(d, list);
    ASSERT_EQ(list.size(), 4u);  // layer, marker, member, group
    EXPECT_EQ(list[1].handle, 0u);
    EXPECT_EQ(list[2].depth, 2);
    EXPECT_EQ(list[3].handle, group);

    // Frame mode without frames walks the layer stack; with frames both stacks, named across both.
    d.frameMode = true;
    // The same list is passed again and still holds four entries, not eight, so collectLayers
    // starts it afresh.
    collectLayers(d, list);
    EXPECT_EQ(list.size(), 4u);
    // The pointer only has to be non-null. The document's frame queries ignore it, and it must not
    // be dereferenced, as no AnimFrameList lies behind it.
    AnimFrameList* frames = reinterpret_cast<AnimFrameList*>(&doc);
    d.frames = frames;
    d.exportRange.firstFrame = 3;
    // Names are matched by place in the joined list, markers included. The first stack uses up a
    // to d, e goes to entry 4, the first of the second stack, and entry 5 finds no name left.
    d.layerNames = {u"a", u"b", u"c", u"d", u"e"};
    collectLayers(d, list);
    // Both stack indexes walk the same tree, which gives 4 + 4 entries.
    ASSERT_EQ(list.size(), 8u);
    EXPECT_TRUE(list[4].name == omString::IString(u"e"));
    EXPECT_TRUE(list[5].name.isEmpty());
    EXPECT_EQ(list[4].stackIndex, 1);
}

}  // namespace
