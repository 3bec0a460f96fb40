#pragma once
// A label that reports presses, shows its hover state to the style sheet and can draw a small corner
// icon over its bottom-right corner (TpQClickableLabel), and the title row of a collapsible section of
// the brush editor, an arrow and a clickable label reporting clicks with the section's number
// (TpQClickableSectionTitle). The owner decides whether a section expands. Main thread.

#include <QFrame>
#include <QLabel>
#include <QPixmap>

#include <memory>

class TpQToggleButton;

class TpQClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit TpQClickableLabel(QWidget* parent = nullptr);
    TpQClickableLabel(const QString& text, QWidget* parent = nullptr);
    ~TpQClickableLabel() override;

    // The corner icon under the pointer; turning it off drops the cached picture.
    void setCornerIconEnabled(bool on);
    // The corner icon at all times.
    void setCornerIconAlways(bool on);
    // Sets the hover state and the style sheet's "labelHovered" property, and repaints.
    void setHovered(bool on);
    bool isHovered() const { return m_hovered; }

    // Where the corner icon is drawn at the label's scale: its bottom-right corner lies a scaled pixel
    // beyond the label's own, so the label clips the overhang. Loads the picture for that scale.
    QRect cornerIconRect();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const QPixmap& cornerPixmap(float scale);

    bool m_cornerIconEnabled = false;
    bool m_hovered = false;
    bool m_cornerIconAlways = false;
    std::unique_ptr<QPixmap> m_cornerPixmap;
};

class TpQClickableSectionTitle : public QFrame {
    Q_OBJECT
public:
    TpQClickableSectionTitle(int id, QWidget* parent = nullptr);

    void setText(const QString& text);
    // Brings the arrow in line with the section; emits nothing.
    void setExpanded(bool expanded);

    int id() const { return m_id; }
    bool isCollapsed() const { return m_collapsed; }
    TpQToggleButton* arrow() const { return m_arrow; }
    TpQClickableLabel* label() const { return m_label; }

signals:
    void sectionTitleClicked(int id);

public slots:
    void onClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyStyle();

    int m_id;
    bool m_collapsed = false;
    TpQToggleButton* m_arrow;
    TpQClickableLabel* m_label;
};
