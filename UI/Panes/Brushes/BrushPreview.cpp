/*
 * Shows one brush in two stages. Choosing a brush updates the id, icon and stored names at once
 * and starts a single-shot timer; when it fires, updatePreview fits the names to their labels and
 * has the stroke painted. The texts and the stroke therefore lag the icon briefly and always come
 * from the members as they stand when the timer fires. Sizes go through scaled(), and
 * updatePreview applies most of them again, so they follow the widget's current DPI.
 */
#include "UI/Panes/Brushes/BrushPreview.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "Brushes/Management/BrushLibraryManager.h"
#include "Image/Base/Image.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Panes/Brushes/BrushWindowsSupport.h"
#include "UI/Panes/Brushes/BrushWindowsSeams.h"
#include "UI/Qt/QtConversions.h"

TpQBrushPreview::TpQBrushPreview(QWidget* parent) : QFrame(parent) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_leftLayout = new QVBoxLayout;
    m_leftLayout->setContentsMargins(scaled(20), scaled(20), 0, 0);
    m_leftLayout->setSpacing(0);
    m_leftLayout->setAlignment(Qt::AlignTop);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setFixedSize(scaled(40), scaled(40));
    m_leftLayout->addWidget(m_iconLabel);
    m_firstSpacer = new QSpacerItem(0, scaled(1), QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_leftLayout->addItem(m_firstSpacer);
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("previewLabelBrush"));
    m_nameLabel->setFixedHeight(scaled(27));
    m_leftLayout->addWidget(m_nameLabel);
    m_secondSpacer = new QSpacerItem(0, scaled(1), QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_leftLayout->addItem(m_secondSpacer);
    m_setLabel = new QLabel(this);
    m_setLabel->setObjectName(QStringLiteral("previewLabelBrushSet"));
    m_setLabel->setFixedHeight(scaled(21));
    m_leftLayout->addWidget(m_setLabel);
    outer->addLayout(m_leftLayout, 1);

    m_stampLabel = new QLabel(this);
    m_stampLabel->setObjectName(QStringLiteral("libraryStampPreviewLabel"));
    m_stampLabel->setFixedSize(scaled(100), scaled(100));
    m_stampLayout = new QHBoxLayout;
    m_stampLayout->setContentsMargins(scaled(15), scaled(15), scaled(20), scaled(15));
    m_stampLayout->addWidget(m_stampLabel);
    outer->addLayout(m_stampLayout, 0);

    m_timer.setInterval(kRefreshMs);
    // Single-shot, so the timer goes inactive after firing and the next scheduleRefresh can start
    // it again.
    m_timer.setSingleShot(true);
    connect(&m_timer, SIGNAL(timeout()), this, SLOT(updatePreview()));
}

int TpQBrushPreview::scaled(int pixels) {
    return scaleByWidgetDpi(pixels, this);
}

void TpQBrushPreview::scheduleRefresh() {
    // A running timer is not restarted, so steady changes cannot put the refresh off: requests at
    // 0, 40 and 80 ms give one refresh at about 100 ms, showing the last brush.
    if (!m_timer.isActive()) {
        m_timer.start();
    }
}

bool TpQBrushPreview::setBrush(int brushId) {
    return showBrush(brushId, true);
}

// Returns true only when the shown brush changed. An unknown id leads to one more try with the
// library's first brush; if that one is already shown, the result is false and nothing is redrawn.
bool TpQBrushPreview::showBrush(int id, bool fallback) {
    if (id == m_brush) {
        return false;
    }
    TpBrushLibraryManager& manager = TpBrushLibraryManager::instance();
    // The sign is tested before the cast, since a negative id would turn into a large unsigned
    // command. -1 stands for both a bad id and a brush without a set.
    const int setIndex = id >= 0 && manager.hasBrushForCommand(std::uint32_t(id)) ? manager.setIndexOfCommand(std::uint32_t(id)) : -1;
    if (setIndex != -1) {
        // Set before refreshIcon, which takes the brush from this member and not from a parameter.
        m_brush = id;
        refreshIcon(false);
        m_brushName = manager.brushNameForCommand(std::uint32_t(id));
        m_setName = manager.brushSetDisplayName(std::size_t(setIndex));
        scheduleRefresh();
        return true;
    }
    if (fallback) {
        // Passing false ends the recursion after one step, even when the first brush cannot be
        // found either.
        return showBrush(int(manager.firstBrushCommand()), false);
    }
    return false;
}

void TpQBrushPreview::refreshIcon(bool resize) {
    if (resize) {
        m_iconLabel->setFixedSize(scaled(40), scaled(40));
    }
    if (m_brush < 0) {
        return;
    }
    om::RefPtr<ilImage> image =
        TpBrushLibraryManager::instance().brushIconForCommand(std::uint32_t(m_brush), dpiScaleForWidget(this), false, nullptr);
    const QPixmap pixmap = brushImagePixmap(image.get(), devicePixelRatioF());
    // Without a picture the label keeps the pixmap it has.
    if (!pixmap.isNull()) {
        m_iconLabel->setPixmap(pixmap);
    }
}

void TpQBrushPreview::updatePreview() {
    m_nameLabel->setFixedHeight(scaled(27));
    QFont nameFont = m_nameLabel->font();
    nameFont.setPixelSize(scaled(16));
    m_nameLabel->setFont(nameFont);
    QString name = omStringToQString(m_brushName);
    const QFontMetrics nameMetrics(nameFont);
    // Drops one character at a time from the end until the text fits the label's present width.
    // The empty test ends the loop when the label is too narrow for even one character.
    while (!name.isEmpty() && nameMetrics.horizontalAdvance(name) > m_nameLabel->width()) {
        name.chop(1);
    }
    m_nameLabel->setText(name);
    m_firstSpacer->changeSize(0, scaled(1), QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_setLabel->setFixedHeight(scaled(21));
    QFont setFont = m_setLabel->font();
    setFont.setPixelSize(scaled(12));
    m_setLabel->setFont(setFont);
    QString set = omStringToQString(m_setName);
    const QFontMetrics setMetrics(setFont);
    const int dots = setMetrics.horizontalAdvance(QStringLiteral(".."));
    bool cut = false;
    // The width of the dots is counted from the start, before it is known whether they are needed.
    // With a 100 pixel label and 6 pixel dots, a name up to 94 pixels stays whole and a longer one
    // is cut until it fits in 94.
    while (!set.isEmpty() && setMetrics.horizontalAdvance(set) + dots > m_setLabel->width()) {
        set.chop(1);
        cut = true;
    }
    // The room kept free at the end of a shortened name shows the two dots.
    m_setLabel->setText(cut ? set + QStringLiteral("..") : set);
    m_secondSpacer->changeSize(0, scaled(1), QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_stampLayout->setContentsMargins(scaled(15), scaled(15), scaled(20), scaled(15));
    // Comes before the stroke is requested, because the request below reads the label's width and
    // height.
    m_stampLabel->setFixedSize(scaled(100), scaled(100));
    const qreal r = devicePixelRatioF();
    // Asks for device pixels: a label 100 wide at a ratio of 2 needs a 200 pixel image. Setting
    // the same ratio on the pixmap brings it back to 100 logical pixels, so it fills the label
    // without being stretched.
    const QImage stamp = TpBrushWindowEditorServices::current().strokePreviewImage(
        m_brush, int(m_stampLabel->width() * r), int(m_stampLabel->height() * r));
    QPixmap pixmap = QPixmap::fromImage(stamp);
    pixmap.setDevicePixelRatio(r);
    m_stampLabel->setScaledContents(false);
    m_stampLabel->setPixmap(pixmap);
    update();
}
