// The draw image over a DIB section, drawn with QPainter; font resolution over Qt's font database.
#include "Canvas/Drawing/Win32DrawImage.h"

#include <QFont>
#include <QStringList>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Platform/WinDIB.h"

// Paints shapes and text with QPainter straight into a bitmap's memory and finds the fonts for it.
// Each drawing method asks surface() for a QImage over the bitmap's bits, returns 2 without one,
// paints through a DevicePainter and marks the pixels as changed. Memory starts with the bottom
// row, so DevicePainter flips y; shapes flip it back, while text keeps the flip so that its glyphs
// stand upright. Measuring, drawing and font metrics all get their font from resolveDrawFont,
// which relies on a cache of font database answers.
const ilTypeRecord TpWin32DrawImage::win32DrawImageRecord = {ilImage::imageRecord.identifier,
                                                              &TpDrawImage::drawImageRecord};

namespace {

// 96 DPI in dots per metre, so that a point size s paints s × 96 / 72 pixels on the surface.
constexpr int kDotsPerMetre96 = 3780;

QColor colorOf(const PaintColor* c) {
    if (c == nullptr) {
        return QColor(0, 0, 0, 255);
    }
    const uint32_t word = c->toRGBA8();  // clamped to 0..1 (NaN 0) before packing
    // Red is the lowest byte and alpha the highest: 0x80FF0000 is blue 255 with alpha 128.
    return QColor(int(word & 0xFF), int((word >> 8) & 0xFF), int((word >> 16) & 0xFF), int(word >> 24));
}

// The painter's pen: lengths of the dash pattern counted in pen widths, as the pattern is applied.
QPen penOf(const PaintColor* color, float width, const float* dashes, int32_t dashCount) {
    QPen pen(colorOf(color));
    pen.setWidthF(width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Without a positive width the pattern could not be divided by it, so such a pen stays solid.
    if (dashes != nullptr && dashCount > 0 && width > 0) {
        QList<qreal> pattern;
        for (int32_t i = 0; i < dashCount; ++i) {
            // Qt counts dashes in pen widths: 6 pixels with a pen of 2 become 3. The lower limit
            // keeps zero and negative lengths above zero.
            pattern.append(qreal(std::max(dashes[i], 0.001f)) / qreal(width));
        }
        // Qt expects dash and gap in pairs. Lengths 1, 2, 3 become 1, 2, 3, 1, 2, 3, so the second
        // round starts with a gap of 1.
        if (pattern.size() % 2 != 0) {
            pattern.append(pattern);  // an odd pattern repeats with its roles exchanged
        }
        pen.setDashPattern(pattern);
    }
    return pen;
}

// A painter over the surface in device coordinates (top-down); shapes then install the y-up flip.
struct DevicePainter {
    explicit DevicePainter(QImage& image) : painter(&image) {
        // Maps y to height - y. On an image 100 high, y = 0 lands at the far end of memory, which
        // is the picture's top edge.
        painter.setTransform(QTransform(1, 0, 0, -1, 0, image.height()));
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
    }
    // Combined with the first flip this cancels out, so y = 0 is memory row 0, the bottom row.
    // Call it before any translate or rotate, which must work in y-up coordinates.
    void flipToYUp(int height) { painter.setTransform(QTransform(1, 0, 0, -1, 0, height), true); }
    // Qt allows one active painter per image, so two of these must not be alive on the same
    // surface.
    QPainter painter;
};

int qtAlignment(int32_t alignment) {
    return alignment == 1 ? Qt::AlignHCenter : alignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
}

void installMetricAliases() {
    // The flag has no lock, so the first call must not race with another thread's.
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    // The metric-compatible faces stand in for the usual Windows faces.
    // The interface faces have no Debian packages: Liberation Sans, else DejaVu Sans, stands in.
    const QStringList sans{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(QStringLiteral("Arial"), sans);
    QFont::insertSubstitutions(QStringLiteral("Microsoft Sans Serif"), sans);
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), sans);
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

// A family counts as installed when one of its substitutes is, so "Arial" passes on a system that
// has only Liberation Sans.
bool familyInstalled(const QString& name) {
    if (name.isEmpty()) {
        return false;
    }
    if (QFontDatabase::hasFamily(name)) {
        return true;
    }
    for (const QString& substitute : QFont::substitutes(name)) {
        if (QFontDatabase::hasFamily(substitute)) {
            return true;
        }
    }
    return false;
}

enum StyleBits : uint32_t { kBold = 1, kItalic = 2 };

// The style flags of the installed faces of a family merged into the requested style: the face whose
// full name is the family's own when there is one; none when the family has several faces and one of
// them is plain; else the first face's in name order.
uint32_t mergedStyleFlags(const QString& family) {
    // Sorted by name, which is what makes the last return pick the first face in name order.
    std::map<QString, uint32_t> faces;
    QString realFamily = family;
    // The database is asked about the substitute that exists, while the face names below are still
    // built from the requested family.
    if (!QFontDatabase::hasFamily(realFamily)) {
        for (const QString& substitute : QFont::substitutes(family)) {
            if (QFontDatabase::hasFamily(substitute)) {
                realFamily = substitute;
                break;
            }
        }
    }
    if (!QFontDatabase::isScalable(realFamily)) {
        return 0;  // bitmap faces do not count
    }
    for (const QString& style : QFontDatabase::styles(realFamily)) {
        const bool plain = style.compare(QStringLiteral("Regular"), Qt::CaseInsensitive) == 0 ||
                           style.compare(QStringLiteral("Normal"), Qt::CaseInsensitive) == 0 ||
                           style.compare(QStringLiteral("Book"), Qt::CaseInsensitive) == 0;
        // A plain face is filed under the bare family name, so the lookup after the loop finds it:
        // styles Regular and Bold of "Arial" give "Arial" and "Arial Bold", and the flags are 0.
        const QString fullName = plain ? family : family + QLatin1Char(' ') + style;
        // Regular, Normal and Book share one name; the first of them listed is kept.
        if (faces.count(fullName) != 0) {
            continue;
        }
        uint32_t flags = 0;
        // 700 is Qt's weight for bold, so a medium or semi-bold face does not set the flag.
        if (QFontDatabase::weight(realFamily, style) >= 700) {
            flags |= kBold;
        }
        if (QFontDatabase::italic(realFamily, style)) {
            flags |= kItalic;
        }
        faces.emplace(fullName, flags);
    }
    if (faces.empty()) {
        return 0;
    }
    // A family whose only face is Bold has no entry here and gets kBold from the last return.
    if (const auto it = faces.find(family); it != faces.end()) {
        return it->second;
    }
    // With Light and Bold, Light has no flags, so nothing is added to the requested style.
    if (faces.size() > 1 && std::any_of(faces.begin(), faces.end(), [](const auto& f) { return f.second == 0; })) {
        return 0;
    }
    return faces.begin()->second;
}

// What the font database answers for a family name: whether it is installed (itself or through a
// substitute) and the style flags its faces suggest. Asking walks fontconfig's substitutions each time,
// which was most of a pane's text drawing; the answers are kept until the database changes (application
// fonts added or removed) or the application object is replaced.
struct FamilyAnswer {
    bool installed = false;
    uint32_t flags = 0;
};

FamilyAnswer familyAnswer(const QString& name) {
    static std::mutex mutex;
    static std::unordered_map<QString, FamilyAnswer> answers;
    static QPointer<QGuiApplication> watched;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // The QPointer becomes null when its application object dies, so a new object at the same
        // address is still noticed. Storing it here also means that each application object is
        // connected once.
        if (watched.data() != qGuiApp) {
            answers.clear();
            watched = qGuiApp;
            if (qGuiApp != nullptr) {
                QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [] {
                    // The handler runs later, outside the lock held here, and needs its own to
                    // clear the shared map.
                    const std::lock_guard<std::mutex> relock(mutex);
                    answers.clear();
                });
            }
        }
        if (const auto it = answers.find(name); it != answers.end()) {
            return it->second;
        }
    }
    // The database is asked without the lock. The mutex is not recursive, so a change signal
    // raised during the query on this thread would otherwise hang. Two threads may both work out
    // the same answer; the later one is stored.
    FamilyAnswer answer;
    answer.installed = familyInstalled(name);
    answer.flags = answer.installed ? mergedStyleFlags(name) : 0;
    const std::lock_guard<std::mutex> lock(mutex);
    answers[name] = answer;
    return answer;
}

QFont makeFont(const QString& family, double pointSize, bool bold, bool italic, bool underline, bool strikeout) {
    QFont font(family);
    // Qt accepts only sizes above zero, so zero and negative sizes become 0.01.
    font.setPointSizeF(std::max(pointSize, 0.01));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeout);
    // Unhinted glyph widths grow evenly with size, so text measured at one scale still fits its
    // layout when drawn at another.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

}  // namespace

double drawScreenDpi() {
    // Without an application object there is no screen to ask, and the result is 96.
    if (qGuiApp != nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const double dpi = screen->logicalDotsPerInchY();
            if (dpi > 0) {
                return dpi;
            }
        }
    }
    return 96.0;
}

bool resolveDrawFont(QFont& out, const char* family, double pointSize, bool bold, bool italic, bool underline,
                     bool strikeout, bool* usedFallback) {
    // Has to come before the first familyAnswer: an answer cached without the substitutes would
    // report "Arial" as missing.
    installMetricAliases();
    if (usedFallback != nullptr) {
        *usedFallback = false;
    }
    // Only the first 31 characters of a name are looked up. A null family gives an empty name,
    // which goes on to the system font without being reported as a fallback.
    const QString name = family != nullptr ? QString::fromUtf8(family).left(31) : QString();
    if (const FamilyAnswer answer = familyAnswer(name); answer.installed) {
        // The family's own flags are added to the requested ones, so a family that exists only in
        // bold is asked for in bold.
        out = makeFont(name, pointSize, bold || (answer.flags & kBold) != 0, italic || (answer.flags & kItalic) != 0,
                       underline, strikeout);
        return true;
    }
    if (usedFallback != nullptr) {
        *usedFallback = !name.isEmpty();
    }
    const QString general = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    // The system's general font is used with just the requested style; its faces' flags are not
    // merged in.
    if (familyAnswer(general).installed) {
        out = makeFont(general, pointSize, bold, italic, underline, strikeout);
        return true;
    }
    // The last resort: the font matcher always finds a face for "Arial" (its metric twin when installed).
    out = makeFont(QStringLiteral("Arial"), pointSize, bold, italic, underline, strikeout);
    return true;
}

TpWin32DrawImage::TpWin32DrawImage(omWinDIB* dib)
    : TpDrawImage(dib != nullptr ? dib->bits : nullptr, dib != nullptr ? dib->width : 1,
                  dib != nullptr ? dib->height : 1),
      m_dib(dib) {
    // A null bitmap leaves a 1 × 1 image without pixels or device context; surface() then returns
    // null and the drawing methods return 2.
    if (m_dib == nullptr) {
        return;
    }
    // Matched by the release in the destructor, so the bits live as long as this image points at
    // them.
    m_dib->retain();
    m_dc = native::CreateCompatibleDC(nullptr);
    if (m_dc != nullptr) {
        // The object selected before is remembered, because GDI wants it back before the context
        // is deleted.
        m_previous = native::SelectObject(m_dc, m_dib->section);
    }
}

TpWin32DrawImage::~TpWin32DrawImage() {
    // The QImage points into the bitmap's bits and goes first; the section is then deselected, and
    // the bitmap is released last.
    delete m_surface;
    if (m_dc != nullptr) {
        native::SelectObject(m_dc, m_previous);
        native::DeleteDC(m_dc);
    }
    if (m_dib != nullptr) {
        m_dib->release();
    }
}

const ilTypeRecord* TpWin32DrawImage::typeRecord() const {
    return &win32DrawImageRecord;
}

QImage* TpWin32DrawImage::surface() {
    if (m_dc == nullptr || m_dib == nullptr || m_dib->bits == nullptr) {
        return nullptr;  // drawing needs the device context of a bitmap
    }
    if (m_surface == nullptr) {
        // Wraps the bits without copying, so painting and the base class's fillTile work on the
        // same memory. Rows are width × 4 bytes without padding: 100 pixels take 400 bytes. It is
        // made at the first drawing call and then reused.
        m_surface = new QImage(static_cast<uchar*>(m_dib->bits), m_dib->width, m_dib->height,
                               qsizetype(m_dib->width) * 4, QImage::Format_ARGB32_Premultiplied);
        // 3780 dots per metre are about 96 DPI, so 12 points come out as 16 pixels.
        m_surface->setDotsPerMeterX(kDotsPerMetre96);
        m_surface->setDotsPerMeterY(kDotsPerMetre96);
    }
    return m_surface;
}

int32_t TpWin32DrawImage::drawPolyline(int32_t count, const float* points, const PaintColor* color, float penWidth,
                                       bool closed, const float* dashes, int32_t dashCount) {
    QImage* image = surface();
    if (image == nullptr || points == nullptr || count <= 0) {
        return 2;
    }
    QPolygonF polygon;
    for (int32_t i = 0; i < count; ++i) {
        // The array must hold 2 × count values: a count of 3 reads points[0] to points[5].
        polygon.append(QPointF(points[2 * i], points[2 * i + 1]));
    }
    DevicePainter d(*image);
    d.flipToYUp(image->height());
    d.painter.setPen(penOf(color, penWidth, dashes, dashCount));
    d.painter.setBrush(Qt::NoBrush);
    if (closed) {
        // Joins the last point to the first; with no brush set the inside stays unpainted.
        d.painter.drawPolygon(polygon);
    } else {
        d.painter.drawPolyline(polygon);
    }
    // The painter wrote past the image library, which learns of the change only through this call.
    mark(ilPixelsChanged);
    return 0;
}

int32_t TpWin32DrawImage::drawRectangle(const float rect[4], const PaintColor* outline, const PaintColor* fill,
                                        float penWidth, const float* dashes, int32_t dashCount) {
    QImage* image = surface();
    if (image == nullptr || rect == nullptr) {
        return 2;
    }
    DevicePainter d(*image);
    d.flipToYUp(image->height());
    const QRectF box(rect[0], rect[1], rect[2], rect[3]);
    // The fill goes first, since the outline is centred on the box's edge and its inner half must
    // lie on top. A pen of 1 at x = 1 covers 0.5 to 1.5.
    if (fill != nullptr) {
        d.painter.fillRect(box, colorOf(fill));
    }
    if (outline != nullptr || fill == nullptr) {
        d.painter.setPen(penOf(outline, penWidth, dashes, dashCount));
        d.painter.setBrush(Qt::NoBrush);
        d.painter.drawRect(box);
    }
    mark(ilPixelsChanged);
    return 0;
}

int32_t TpWin32DrawImage::drawEllipse(float cx, float cy, float radius, float horizontalFactor,
                                      float verticalFactor, float angleDegrees, const PaintColor* outline,
                                      const PaintColor* fill, float penWidth, const float* dashes,
                                      int32_t dashCount) {
    QImage* image = surface();
    if (image == nullptr) {
        return 2;
    }
    radius = std::clamp(radius, 0.25f, 2048.0f);
    horizontalFactor = std::clamp(horizontalFactor, 0.01f, 10.0f);
    verticalFactor = std::clamp(verticalFactor, 0.01f, 1.0f);
    penWidth = std::clamp(penWidth, 0.5f, 100.0f);
    // One turn is added or taken off, so -90 becomes 270.
    if (angleDegrees < 0) {
        angleDegrees += 360;
    }
    if (angleDegrees > 360) {
        angleDegrees -= 360;
    }
    DevicePainter d(*image);
    d.flipToYUp(image->height());
    d.painter.translate(cx, cy);
    // Qt turns from +x towards +y; as y points up here, a positive angle runs counter-clockwise.
    d.painter.rotate(angleDegrees);
    const float rx = radius * horizontalFactor, ry = radius * verticalFactor;
    // Centred on the translated origin: radius 10 with factors 2 and 0.5 gives a box of 40 × 10.
    const QRectF box(-rx, -ry, 2 * rx, 2 * ry);
    if (fill != nullptr) {
        // Without this the painter's default pen would outline the fill.
        d.painter.setPen(Qt::NoPen);
        d.painter.setBrush(colorOf(fill));
        d.painter.drawEllipse(box);
    }
    if (outline != nullptr || fill == nullptr) {
        d.painter.setPen(penOf(outline, penWidth, dashes, dashCount));
        d.painter.setBrush(Qt::NoBrush);
        d.painter.drawEllipse(box);
    }
    mark(ilPixelsChanged);
    return 0;
}

int32_t TpWin32DrawImage::drawTextStyled(const std::string& text, float x, float y, float size,
                                         const PaintColor* color, int32_t alignment, const char* family,
                                         float* boxOut, bool bold, bool italic, bool underline, bool strikeout,
                                         float baselineOffset) {
    // Cleared first, so empty text and the failure returns leave a zero box, not old values.
    if (boxOut != nullptr) {
        std::fill(boxOut, boxOut + 4, 0.0f);
    }
    if (text.empty()) {
        return 0;
    }
    QImage* image = surface();
    if (image == nullptr) {
        return 2;
    }
    QFont font;
    if (!resolveDrawFont(font, family, size, bold, italic, underline, strikeout)) {
        return 2;  // no font at all: nothing measured or drawn
    }
    const QString string = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Measured against the surface, so points turn into pixels at the same 96 DPI that drawing
    // uses.
    const QFontMetricsF metrics(font, image);
    const double width = metrics.horizontalAdvance(string);
    const double height = metrics.height();
    const double imageHeight = image->height();
    if (boxOut != nullptr) {
        // Here alignment places the box around x itself; drawing aligns within the area from x to
        // the right edge.
        const double left = alignment == 1 ? x - width / 2 : alignment == 2 ? x - width : x;
        const double top = imageHeight - y;  // the layout origin in device pixels
        boxOut[0] = float(left);
        boxOut[1] = float(imageHeight - top);
        boxOut[2] = float(width);
        boxOut[3] = float(height);
        return 0;
    }
    // The layout is top-down. With a height of 100, y = 20, text 15 high and offset 0 it spans 65
    // to 80, so its bottom is 20 above the lower edge; an offset of 4 moves it down to 16.
    const QRectF layout(x, (imageHeight - y) + baselineOffset - height, image->width() - x + 0.1, height);
    DevicePainter d(*image);
    d.painter.setFont(font);
    d.painter.setPen(colorOf(color));
    // TextDontClip lets text wider than the layout run on past it instead of being cut there.
    d.painter.drawText(layout, qtAlignment(alignment) | Qt::AlignTop | Qt::TextDontClip, string);
    mark(ilPixelsChanged);
    return 0;
}

void TpWin32DrawImage::getFontMetrics(float& lineHeight, float& descent, const char* family, float size, bool bold,
                                      bool italic, bool underline, bool strikeout) {
    // At 120 DPI, size 12 becomes 15 points, which at the probe's 96 DPI are 20 pixels, the same
    // as 12 points at 120 DPI.
    const double dpi = drawScreenDpi();
    QFont font;
    bool fellBack = false;
    // Size in points at the screen's DPI; the surface paints at 96, so the points are scaled to match.
    const bool made = resolveDrawFont(font, family, double(size) * dpi / 96.0, bold, italic, underline, strikeout,
                                      &fellBack);
    if (fellBack) {
        std::fputs("Requested font is not available -- Defaulting to Arial\n", stdout);
        std::fflush(stdout);
    }
    if (!made) {
        lineHeight = -1;
        descent = -1;
        return;
    }
    // Serves only to carry the 96 DPI, so metrics can be had even when this image has no surface.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.setDotsPerMeterX(kDotsPerMetre96);
    probe.setDotsPerMeterY(kDotsPerMetre96);
    const QFontMetricsF metrics(font, &probe);
    lineHeight = float(metrics.lineSpacing());
    descent = float(metrics.descent());
}
