#pragma once
// Image items of a known size for the menu tests: every image name draws as a filled square (30 × 30,
// so an item is 35 × 35), red when highlighted, grey when disabled.

#include <gtest/gtest.h>

#include <QImage>

#include "Canvas/MarkingMenus/WinMarkMenu.h"

struct SquareImages {
    SquareImages() {
        omMarkMenuLibrary::setScaleFactor(1.0f);
        omMarkMenuLibrary::setImageProvider([](const std::string& name, int32_t state, int32_t) {
            if (name.empty()) {
                return QImage();
            }
            QImage image(30, 30, QImage::Format_ARGB32_Premultiplied);
            image.fill(state == 2 ? QColor(255, 0, 0) : state == 1 ? QColor(128, 128, 128) : QColor(0, 160, 0));
            return image;
        });
    }
    ~SquareImages() { omMarkMenuLibrary::setImageProvider(nullptr); }
};
