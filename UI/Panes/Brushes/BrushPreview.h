#pragma once
// The band at the top of the brush library that shows the selected brush: its icon, its name, its set's
// name and a short stroke painted with it. The stroke, the costly part, is refreshed 100 ms after the
// last change, once per burst. Main thread.

#include <QFrame>
#include <QTimer>

#include "Base/String.h"

class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QVBoxLayout;

class TpQBrushPreview : public QFrame {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 100;
    explicit TpQBrushPreview(QWidget* parent = nullptr);

    // Shows the brush, falling back once to the library's first brush; whether the shown brush changed.
    bool setBrush(int brushId);
    int brush() const { return m_brush; }
    const omString::IString& brushName() const { return m_brushName; }
    const omString::IString& setName() const { return m_setName; }
    QTimer& refreshTimer() { return m_timer; }
    // Starts the refresh unless it is due already.
    void scheduleRefresh();

    QLabel* iconLabel() const { return m_iconLabel; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* setLabel() const { return m_setLabel; }
    QLabel* stampLabel() const { return m_stampLabel; }

public slots:
    void updatePreview();

private:
    bool showBrush(int brushId, bool fallback);
    void refreshIcon(bool resize);
    int scaled(int pixels);

    QVBoxLayout* m_leftLayout = nullptr;
    QLabel* m_iconLabel = nullptr;
    omString::IString m_brushName;
    QLabel* m_nameLabel = nullptr;
    QSpacerItem* m_firstSpacer = nullptr;
    omString::IString m_setName;
    QLabel* m_setLabel = nullptr;
    QSpacerItem* m_secondSpacer = nullptr;
    QLabel* m_stampLabel = nullptr;
    QHBoxLayout* m_stampLayout = nullptr;
    int m_brush = -1;
    QTimer m_timer;
};
