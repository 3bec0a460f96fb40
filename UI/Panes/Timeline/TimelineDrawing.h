#pragma once
// The timeline reps' drawing surface: a picture of the rep's pixel size painted with QPainter in the
// toolkit's coordinates (origin at the bottom-left, y upwards), handed to the rep as a toolkit image
// with its rows bottom first and, when the pane wants it, red and blue exchanged.

#include <QImage>
#include <QPainter>

#include <string>

#include "Base/ReferenceCount.h"

class ilImage;

namespace omUI {
class Image;
}

// Rounded to the nearest integer, halves away from zero.
inline int timelineRound(double v) {
    return v < 0 ? -int(v * -1 + 0.5) : int(v + 0.5);
}

class TpTimelineCanvas {
public:
    // A transparent width x height picture (each side at least 1).
    TpTimelineCanvas(int width, int height);

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    // (x, y) is the bottom-left corner.
    void fill(int x, int y, int width, int height, const QColor& colour);
    void fillAll(const QColor& colour) { fill(0, 0, width(), height(), colour); }
    // A four-channel il image (red first, bottom row first) drawn with its bottom-left corner at (x, y).
    void drawIlImage(ilImage* image, int x, int y);
    void drawImage(const QImage& image, int x, int y);
    // One line of text in "Tahoma" at size points of 96 per inch, in the rectangle (x, y from the
    // bottom-left): alignment 0 left, 1 centred, 2 right; vertically centred, raised by lift pixels.
    void drawText(const std::string& text, int x, int y, int width, int height, float size, const QColor& colour,
                  int alignment, int lift = 0);
    // The width of the text as drawText would draw it.
    static int textWidth(const std::string& text, float size);
    QImage& image() { return m_image; }

    // Rows bottom first, red first unless swapRedBlue: the pixels a toolkit rep shows.
    om::RefPtr<omUI::Image> toToolkitImage(bool swapRedBlue) const;
    // The same as a bare il image.
    om::RefPtr<ilImage> toIlImage(bool swapRedBlue) const;
    // An il image (red first, bottom row first) as a QImage the right way up.
    static QImage fromIlImage(ilImage* image);

private:
    QImage m_image;
};
