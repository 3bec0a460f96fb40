/*
 * Paints rectangles, pictures and text into a premultiplied QImage and converts between it and the
 * il images the toolkit uses. Callers count y upwards from the bottom edge while QImage counts
 * rows downwards, so each drawing method flips y and each conversion reverses the rows. Drawing
 * happens in m_image; toIlImage and toToolkitImage leave it unchanged and return new pictures.
 */
#include "UI/Panes/Timeline/TimelineDrawing.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Image/Memory/KVMemoryImg.h"
#include "Toolkit/Graphics/Image.h"

namespace {

QFont labelFont(float size) {
    QFont font(QStringLiteral("Tahoma"));
    // Points become pixels at 96 per inch, rounded: size 9 gives 12, size 8 gives 10.67 and so 11.
    // The lower limit of 1 is there because Qt refuses a pixel size of 0.
    font.setPixelSize(std::max(1, int(size * 96.0f / 72.0f + 0.5f)));
    return font;
}

}  // namespace

TpTimelineCanvas::TpTimelineCanvas(int width, int height)
    : m_image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied) {
    // A new QImage holds undefined pixels until it is filled.
    m_image.fill(Qt::transparent);
}

void TpTimelineCanvas::fill(int x, int y, int w, int h, const QColor& colour) {
    if (w <= 0 || h <= 0) {
        return;
    }
    QPainter painter(&m_image);
    // Source mode replaces the pixels, alpha included, so a transparent colour erases instead of
    // leaving the old picture.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // In a canvas 40 high, y 0 with h 10 becomes the top row 30.
    painter.fillRect(QRect(x, height() - y - h, w, h), colour);
}

void TpTimelineCanvas::drawImage(const QImage& image, int x, int y) {
    QPainter painter(&m_image);
    painter.drawImage(QPoint(x, height() - y - image.height()), image);
}

void TpTimelineCanvas::drawIlImage(ilImage* image, int x, int y) {
    if (image != nullptr) {
        drawImage(fromIlImage(image), x, y);
    }
}

void TpTimelineCanvas::drawText(const std::string& text, int x, int y, int w, int h, float size,
                                const QColor& colour, int alignment, int lift) {
    if (w <= 0 || h <= 0 || text.empty()) {
        return;
    }
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(labelFont(size));
    painter.setPen(colour);
    const Qt::Alignment horizontal = alignment == 1 ? Qt::AlignHCenter : alignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
    painter.drawText(QRect(x, height() - y - h - lift, w, h), int(horizontal | Qt::AlignVCenter),
                     QString::fromUtf8(text.c_str()));
}

int TpTimelineCanvas::textWidth(const std::string& text, float size) {
    return QFontMetrics(labelFont(size)).horizontalAdvance(QString::fromUtf8(text.c_str()));
}

om::RefPtr<ilImage> TpTimelineCanvas::toIlImage(bool swapRedBlue) const {
    // Both formats undo the premultiplied alpha. ARGB32 lies in memory as blue, green, red, alpha
    // on a little-endian machine, RGBA8888 as red first.
    const QImage straight = m_image.convertToFormat(swapRedBlue ? QImage::Format_ARGB32 : QImage::Format_RGBA8888);
    const int w = straight.width(), h = straight.height();
    om::RefPtr<ilKVMemoryImg> result(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 4);
    for (int row = 0; row < h; ++row) {
        std::memcpy(rows.data() + size_t(row) * size_t(w) * 4, straight.constScanLine(h - 1 - row), size_t(w) * 4);
    }
    om::RefPtr<ilKVMemoryImg> wrap(new ilKVMemoryImg(rows.data(), w, h, 1, 4, ilUChar, ilInterleaved));
    // The pixels are copied into result because wrap works on rows, which ends with this call.
    result->copyTile(0, 0, 0, w, h, 1, wrap.get(), 0, 0, 0, nullptr, 1);
    return result;
}

om::RefPtr<omUI::Image> TpTimelineCanvas::toToolkitImage(bool swapRedBlue) const {
    om::RefPtr<ilImage> pixels = toIlImage(swapRedBlue);
    om::RefPtr<omUI::Image> image(new omUI::Image(pixels.get(), 1.0f));
    return image;
}

QImage TpTimelineCanvas::fromIlImage(ilImage* image) {
    if (image == nullptr || image->getWidth() < 1 || image->getHeight() < 1) {
        return QImage();
    }
    const int w = image->getWidth(), h = image->getHeight();
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 4);
    {
        // wrap makes rows the target of copyTile, so the image's pixels arrive there as four
        // channels.
        om::RefPtr<ilKVMemoryImg> wrap(new ilKVMemoryImg(rows.data(), w, h, 1, 4, ilUChar, ilInterleaved));
        wrap->copyTile(0, 0, 0, w, h, 1, image, 0, 0, 0, nullptr, 1);
    }
    QImage result(w, h, QImage::Format_RGBA8888);
    for (int row = 0; row < h; ++row) {
        std::memcpy(result.scanLine(h - 1 - row), rows.data() + size_t(row) * size_t(w) * 4, size_t(w) * 4);
    }
    return result;
}
