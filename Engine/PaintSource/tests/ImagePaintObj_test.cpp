// The paint source's reduced copies and which one a dab of a given size takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Image/Memory/KVMemoryImg.h"
#include "PaintSource/ImagePaintObj.h"

namespace {

om::RefPtr<ilImage> image(int width, int height) {
    return om::RefPtr<ilImage>(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
}

std::string sizeText(ilImage* i) {
    i->validate();
    return std::to_string(i->size.x) + "x" + std::to_string(i->size.y);
}

std::vector<std::string> levelSizes(const ImagePaintObj& source) {
    std::vector<std::string> out;
    for (const om::RefPtr<ilImage>& level : source.Levels()) {
        out.push_back(sizeText(level.get()));
    }
    return out;
}

struct CountingObserver : Observer {
    void update(Observable*) override { ++updates; }
    void observableDestroyed(Observable*) override { ++destroyed; }
    int updates = 0, destroyed = 0;
};

TEST(ImagePaintObj, LevelsPerOctaveOfTheShorterSide) {
    // 16 pixels give three octaves: per octave the image, its squashes (1, 0.7071) and (1, 0.5) once per
    // octave still to come, its 0.7071 reduction and that one's squashes as often.
    om::RefPtr<ImagePaintObj> square(new ImagePaintObj(image(16, 16).get(), true));
    EXPECT_EQ(levelSizes(*square), (std::vector<std::string>{"16x16", "16x12", "16x8", "16x12", "16x8", "12x12",
                                                             "12x9", "12x6", "12x9", "12x6", "8x8", "8x6", "8x4",
                                                             "6x6", "6x5", "6x3", "4x4", "3x3"}));
    // A repeated squash is the same image, not another copy.
    EXPECT_EQ(square->Levels()[1].get(), square->Levels()[3].get());
    EXPECT_EQ(square->Levels()[7].get(), square->Levels()[9].get());

    // A shorter side of 5 is one octave: the image and its reduction, no squashes.
    om::RefPtr<ilImage> small = image(8, 5);
    om::RefPtr<ImagePaintObj> narrow(new ImagePaintObj(small.get(), true));
    EXPECT_EQ(levelSizes(*narrow), (std::vector<std::string>{"8x5", "6x4"}));
    EXPECT_EQ(narrow->Levels()[0].get(), small.get());

    // Too large on the shorter side, or a single pixel: the image alone.
    for (const auto& [w, h] : {std::pair{2000, 3000}, std::pair{1025, 1025}, std::pair{1, 1}}) {
        om::RefPtr<ImagePaintObj> alone(new ImagePaintObj(image(w, h).get(), true));
        EXPECT_EQ(alone->Levels().size(), 1u) << w << "x" << h;
    }
    EXPECT_EQ(om::RefPtr<ImagePaintObj>(new ImagePaintObj(image(1024, 1024).get(), true))->Levels().size(),
              162u);  // nine octaves of 2 + 4 (r - 1) entries, r = 9 .. 1

    // Without levels the image is stored alone whatever its size.
    EXPECT_EQ(om::RefPtr<ImagePaintObj>(new ImagePaintObj(image(64, 64).get(), false))->Levels().size(), 1u);
}

TEST(ImagePaintObj, GetImagePicksTheSmallestCoveringLevel) {
    om::RefPtr<ilImage> source = image(16, 16);
    om::RefPtr<ImagePaintObj> paint(new ImagePaintObj(source.get(), true));
    const struct {
        int width, height;
        int level;
    } cases[] = {
        {0, 0, 0},      // the source
        {16, 16, 0},    // exactly the source
        {100, 100, 0},  // larger than everything: clamped to the source
        {12, 12, 5},    // the straddling scan finds the reduction
        {10, 10, 5},
        {12, 9, 8},     // an exact squash, the later of the two equal entries
        {16, 8, 4},
        {0, 5, 14},
        {4, 4, 16},
        {1, 1, 17},     // smaller than everything: the smallest
    };
    for (const auto& c : cases) {
        EXPECT_EQ(paint->GetImage(c.width, c.height).get(), paint->Levels()[c.level].get())
            << c.width << "x" << c.height << " took " << sizeText(paint->GetImage(c.width, c.height).get());
    }

    om::RefPtr<ImagePaintObj> big(new ImagePaintObj(image(2000, 3000).get(), true));
    EXPECT_EQ(big->GetImage(10, 10).get(), big->Levels()[0].get());
    om::RefPtr<ImagePaintObj> empty(new ImagePaintObj(nullptr, true));
    EXPECT_TRUE(empty->Levels().empty());
    EXPECT_FALSE(empty->GetImage(0, 0));
    EXPECT_FALSE(empty->GetImage(8, 8));
}

TEST(ImagePaintObj, ObserversHearEachRealChangeOnce) {
    om::RefPtr<ilImage> first = image(8, 8);
    om::RefPtr<ilImage> second = image(4, 4);
    CountingObserver observer;
    {
        om::RefPtr<ImagePaintObj> paint(new ImagePaintObj(nullptr, true));
        paint->addObserver(&observer);
        paint->SetImageWithLevels(nullptr);  // already empty
        EXPECT_EQ(observer.updates, 0);
        paint->SetImageWithLevels(first.get());
        paint->SetImageWithLevels(first.get());  // the stored source again
        EXPECT_EQ(observer.updates, 1);
        paint->SetImageWithLevels(second.get());
        EXPECT_EQ(observer.updates, 2);
        EXPECT_EQ(paint->Levels()[0].get(), second.get());
        paint->SetImage(second.get());  // stores it alone, and says so
        EXPECT_EQ(observer.updates, 3);
        EXPECT_EQ(paint->Levels().size(), 1u);
        paint->SetImage(nullptr);  // emptied without a word
        EXPECT_EQ(observer.updates, 3);
        EXPECT_TRUE(paint->Levels().empty());
        EXPECT_EQ(observer.destroyed, 0);
    }
    EXPECT_EQ(observer.destroyed, 1);
    EXPECT_EQ(observer.updates, 3);
}

TEST(ImagePaintObj, AnImageHeldOnlyByTheSourceSurvivesBeingSetAgain) {
    om::RefPtr<ImagePaintObj> paint(new ImagePaintObj(image(8, 8).get(), true));
    ilImage* only = paint->Levels()[0].get();
    paint->SetImage(only);  // the clear drops the last other reference first
    ASSERT_EQ(paint->Levels().size(), 1u);
    EXPECT_EQ(sizeText(paint->Levels()[0].get()), "8x8");
}

}  // namespace
