// Drawing into bitmaps and DCs with QPainter: lines, polygons, text and scaled images.
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QPainterPath>

#include <optional>

#include "Native/gdi/GdiObjects.h"
#include "Native/image/BitmapImpl.h"

namespace native::Gdiplus {

// Draws either with its own painter on a memory view or with a borrowed one. With neither, the
// drawing methods check their arguments, do nothing and return Ok.
struct Graphics::Impl {
    QImage target;  // a view of the bitmap's or the section's memory
    // Declared after target so that it is destroyed first: a painter must end before the image it
    // paints on goes away.
    std::optional<QPainter> own;
    QPainter* external = nullptr;  // the painter of a window's paint (a DC of BeginPaint, WM_DRAWITEM)
    bool smooth = false;

    QPainter* painter() { return own ? &*own : external; }

    void begin(bool bottomUp) {
        if (target.isNull()) {
            return;  // nothing to draw on: drawing succeeds and goes nowhere
        }
        own.emplace(&target);
        if (bottomUp) {
            // Flips the y axis, so that callers can draw with y downwards while row 0 in memory is
            // the bottom one.
            own->setTransform(QTransform(1, 0, 0, -1, 0, target.height()));
        }
        own->setRenderHint(QPainter::Antialiasing, false);
    }
};

namespace {

QColor qColor(const Color& color) {
    return QColor::fromRgba(color.GetValue());
}

// Qt measures the dash pattern and its offset in pen widths: a pattern of 3, 1 with a pen 2 wide
// gives dashes of 6 and gaps of 2. The flat cap matters for dashes, as other caps would lengthen
// them into the gaps.
QPen qPen(const Pen& pen) {
    QPen out(qColor(pen.m_color), pen.m_width);
    out.setCapStyle(Qt::FlatCap);
    out.setJoinStyle(Qt::MiterJoin);
    if (!pen.m_dashes.empty()) {
        out.setDashPattern(QList<qreal>(pen.m_dashes.begin(), pen.m_dashes.end()));
        out.setDashOffset(pen.m_dashOffset);
    }
    return out;
}

QPolygonF qPolygon(const PointF* points, int count) {
    QPolygonF polygon;
    for (int i = 0; i < count; ++i) {
        polygon << QPointF(points[i].X, points[i].Y);
    }
    return polygon;
}

}  // namespace

// Entries alternate between dash and gap, so their number must be even. All values are checked
// before the assignment, so a rejected pattern, also one holding NaN, leaves the old one in place.
Status Pen::SetDashPattern(const float* pattern, int count) {
    if (pattern == nullptr || count < 2 || count % 2 != 0) {
        return InvalidParameter;
    }
    for (int i = 0; i < count; ++i) {
        if (!(pattern[i] > 0)) {
            return InvalidParameter;
        }
    }
    m_dashes.assign(pattern, pattern + count);
    return Ok;
}

Status Pen::SetDashOffset(float offset) {
    m_dashOffset = offset;
    return Ok;
}

Font::Font(const char16_t* family, float emSize, int style, Unit unit)
    : m_family(family != nullptr ? family : u""), m_size(emSize), m_style(style), m_unit(unit) {
    const QString name = QString::fromStdU16String(m_family);
    // An unknown family is recorded in the status and does not stop the font from being used;
    // DrawString then falls back to the system's general font.
    if (name.isEmpty() || !QFontDatabase::families().contains(name, Qt::CaseInsensitive)) {
        m_status = FontFamilyNotFound;
    }
}

Font Font::genericSansSerif(float emSize, int style, Unit unit) {
    // The empty name makes the constructor set FontFamilyNotFound, so the status is put back to Ok
    // afterwards.
    Font font(u"", emSize, style, unit);
    font.m_generic = true;
    font.m_status = Ok;
    return font;
}

// The view does not own the pixels, so the bitmap must outlive this object.
Graphics::Graphics(Bitmap* bitmap) : m_impl(std::make_unique<Impl>()) {
    if (bitmap == nullptr || bitmap->impl().image.isNull()) {
        m_status = InvalidParameter;
        return;
    }
    // A view of the bitmap's own pixels, so that drawing changes the bitmap.
    m_impl->target =
        QImage(bitmap->impl().image.bits(), bitmap->impl().image.width(), bitmap->impl().image.height(),
               bitmap->impl().image.bytesPerLine(), bitmap->impl().image.format());
    m_impl->begin(false);
}

Graphics::Graphics(HDC dc) : m_impl(std::make_unique<Impl>()) {
    if (dcFromHandle(dc) == nullptr) {
        m_status = InvalidParameter;
        return;
    }
    // A bitmap selected into the DC takes precedence over a painter attached to it.
    if (BitmapObject* section = bitmapFromHandle(currentBitmap(dc))) {
        // The only reference to the view: a shared one would make the painter draw into a copy.
        m_impl->target = memoryImage(*section);
        const QImage::Format f = m_impl->target.format();
        // A section in another format loses its view and gets no painter, so drawing on it
        // succeeds without effect.
        if (f != QImage::Format_ARGB32_Premultiplied && f != QImage::Format_BGR888 &&
            f != QImage::Format_RGB555 && f != QImage::Format_RGB16) {
            m_impl->target = QImage();
        } else {
            m_impl->begin(section->bottomUp);
        }
    } else if (DeviceContext* target = dcFromHandle(dc); target->painter != nullptr) {
        m_impl->external = target->painter;
        // The painter belongs to someone else; its pen, font and hints are saved here and restored
        // in the destructor.
        m_impl->external->save();
        m_impl->external->setRenderHint(QPainter::Antialiasing, false);
    }
}

Graphics::~Graphics() {
    if (m_impl->external != nullptr) {
        m_impl->external->restore();
    }
}

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
    // Other modes switch smoothing off, for edges as well as for scaled images.
    m_impl->smooth = mode == SmoothingModeHighQuality || mode == SmoothingModeAntiAlias;
    if (m_impl->painter() != nullptr) {
        m_impl->painter()->setRenderHint(QPainter::Antialiasing, m_impl->smooth);
        m_impl->painter()->setRenderHint(QPainter::SmoothPixmapTransform, m_impl->smooth);
    }
    return Ok;
}

Status Graphics::DrawImage(Bitmap* image, int x, int y, int width, int height) {
    if (image == nullptr || image->impl().image.isNull()) {
        return InvalidParameter;
    }
    if (m_impl->painter() != nullptr) {
        // The target rectangle sets the size, so the picture is stretched to width by height.
        m_impl->painter()->drawImage(QRectF(x, y, width, height), image->impl().image);
    }
    return Ok;
}

Status Graphics::DrawLines(const Pen* pen, const PointF* points, int count) {
    if (pen == nullptr || points == nullptr || count < 2) {
        return InvalidParameter;
    }
    if (m_impl->painter() != nullptr) {
        m_impl->painter()->setPen(qPen(*pen));
        // Pen and brush are set on each call, so nothing from an earlier drawing carries over.
        m_impl->painter()->setBrush(Qt::NoBrush);
        m_impl->painter()->drawPolyline(qPolygon(points, count));
    }
    return Ok;
}

Status Graphics::DrawPolygon(const Pen* pen, const PointF* points, int count) {
    if (pen == nullptr || points == nullptr || count < 2) {
        return InvalidParameter;
    }
    if (m_impl->painter() != nullptr) {
        m_impl->painter()->setPen(qPen(*pen));
        m_impl->painter()->setBrush(Qt::NoBrush);
        // Unlike drawPolyline, this joins the last point to the first. The empty brush leaves the
        // inside untouched.
        m_impl->painter()->drawPolygon(qPolygon(points, count));
    }
    return Ok;
}

Status Graphics::DrawString(const char16_t* text, int length, const Font* font, const PointF& origin,
                            const SolidBrush* brush) {
    if (text == nullptr || font == nullptr || brush == nullptr) {
        return InvalidParameter;
    }
    if (m_impl->painter() == nullptr) {
        return Ok;
    }
    QFont qfont;
    if (font->m_generic || font->m_status != Ok) {
        qfont.setStyleHint(QFont::SansSerif);
        qfont.setFamily(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    } else {
        qfont.setFamily(QString::fromStdU16String(font->m_family));
    }
    if (font->m_unit == UnitPixel) {
        // Rounds to whole pixels but not below 1, as Qt rejects a pixel size of 0: 12.6 becomes
        // 13, and 0.3 becomes 1.
        qfont.setPixelSize(std::max(1, static_cast<int>(font->m_size + 0.5f)));
    } else {
        qfont.setPointSizeF(font->m_size);
    }
    qfont.setBold((font->m_style & FontStyleBold) != 0);
    qfont.setItalic((font->m_style & FontStyleItalic) != 0);
    // A negative length means that the text ends at its terminating zero.
    const QString string = length < 0 ? QString::fromUtf16(text) : QString::fromUtf16(text, length);
    QPainter& p = *m_impl->painter();
    p.setFont(qfont);
    p.setPen(qColor(brush->m_color));
    // The origin is the top-left corner of the text's layout box.
    p.drawText(QRectF(origin.X, origin.Y, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, string);
    return Ok;
}

}  // namespace native::Gdiplus
