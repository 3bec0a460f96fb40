#pragma once
// The marking-menu library's model: radial pop-up menus whose items sit on a compass around the centre
// (with an optional list of text items below it), and plain vertical list menus used as submenus. The
// model picks the item under or in the direction of the pointer, keeps the highlight and the item
// states and fixes the drawing order; it draws only through omMarkRender and shows itself only through
// the virtual show, which the window classes (WinMarkMenu.h) give.
//
// Menu coordinates are pixels from the menu's centre, x to the right and y upward; angles are radians
// counter-clockwise from +x. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class omMarkMenu;
class omMarkOptionBoxItem;
class omMarkRender;
class omMarkTextItem;

// 0..15 a sixteenth of the circle counted from east, 17 the list below the centre, 18 a free position.
struct omMarkPosition {
    static constexpr int32_t kList = 17;
    static constexpr int32_t kFree = 18;

    float angle = 0;
    float radius = 0;
    int32_t compassIndex = kFree;

    static omMarkPosition fromIndex(int32_t index, float radius);
    static omMarkPosition fromXY(float x, float y);
    float x() const;
    float y() const;
    bool operator==(const omMarkPosition& o) const {
        return compassIndex == o.compassIndex && angle == o.angle && radius == o.radius;
    }
};

struct omMarkFont {
    std::string face;
    int32_t style = 0;  // 0 regular, 1 bold, 2 italic, 3 bold italic, 4 underline
    int32_t size = 12;  // pixels
    void setStyle(int32_t s) {
        if (s >= 0 && s <= 4) {
            style = s;
        }
    }
};

class omMarkItem {
public:
    enum State : int32_t { kNormal = 0, kDisabled = 1, kHighlighted = 2 };

    omMarkItem();
    virtual ~omMarkItem();
    omMarkItem(const omMarkItem&) = delete;
    omMarkItem& operator=(const omMarkItem&) = delete;

    virtual void setTooltip(const std::string& text) { m_tooltip = text; }
    // The centre of the item's box.
    virtual omMarkPosition anchor() const;
    virtual float width() const = 0;
    virtual float height() const = 0;
    virtual void draw(omMarkRender& render) { drawItem(render); }
    virtual void drawShadow(omMarkRender& render) { drawItemShadow(render); }
    // Draws the item as the chosen one at a point.
    virtual void drawAt(float x, float y, omMarkRender& render) { (void)x, (void)y, (void)render; }
    virtual void drawItem(omMarkRender& render) = 0;
    virtual void drawItemShadow(omMarkRender& render) { (void)render; }
    virtual bool isTextItem() const { return false; }
    virtual bool isImageItem() const { return false; }

    const std::string& label() const { return m_label; }
    void setLabel(const std::string& text) { m_label = text; }
    const std::string& tooltip() const { return m_tooltip; }
    int32_t id() const { return m_id; }
    void setId(int32_t id) { m_id = id; }
    int32_t state() const { return m_state; }
    // Values outside 0..2 and the current state change nothing.
    void setState(int32_t state);
    bool visible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    void* userData() const { return m_userData; }
    void setUserData(void* data) { m_userData = data; }
    omMarkMenu* submenu() const { return m_submenu.get(); }
    void setSubmenu(omMarkMenu* menu);
    omMarkOptionBoxItem* optionBox() const { return m_optionBox.get(); }
    void setOptionBox(omMarkOptionBoxItem* box);
    bool isListItem() const { return m_listItem; }
    void setListItem(bool on) { m_listItem = on; }
    bool separatorAfter() const { return m_separatorAfter; }
    void setSeparatorAfter(bool on) { m_separatorAfter = on; }
    float cachedWidth() const { return m_cachedWidth; }
    void setCachedWidth(float w) { m_cachedWidth = w; }
    bool cardinalLayout() const { return m_cardinalLayout; }
    void setCardinalLayout(bool on) { m_cardinalLayout = on; }
    bool isCheckBox() const { return m_checkBox; }
    bool isRadio() const { return m_radio; }
    bool ticked() const { return m_ticked; }
    void setCheckBox(bool ticked);
    void setRadio(bool ticked);

    const omMarkPosition& position() const { return m_position; }
    void setPosition(const omMarkPosition& p) { m_position = p; }
    void setPosition(float x, float y) { m_position = omMarkPosition::fromXY(x, y); }
    float left() const;
    float right() const;
    float top() const;
    float bottom() const;
    bool contains(float x, float y) const;

private:
    std::string m_label;
    std::string m_tooltip;
    omMarkPosition m_position;
    bool m_cardinalLayout = true;
    void* m_userData = nullptr;
    int32_t m_id = 0;
    int32_t m_state = kNormal;
    bool m_listItem = false;
    bool m_visible = true;
    bool m_separatorAfter = false;
    bool m_checkBox = false;
    bool m_radio = false;
    bool m_ticked = false;
    float m_cachedWidth = -1;
    std::unique_ptr<omMarkMenu> m_submenu;
    std::unique_ptr<omMarkOptionBoxItem> m_optionBox;
};

class omMarkImageItem : public omMarkItem {
public:
    bool isImageItem() const override { return true; }
    const std::string& image() const { return label(); }
    const std::string& highlightImage() const { return m_highlight; }
    const std::string& disabledImage() const { return m_disabled; }
    virtual void setImage(const std::string& name) { setLabel(name); }
    virtual void setHighlightImage(const std::string& name) { m_highlight = name; }
    virtual void setDisabledImage(const std::string& name) { m_disabled = name; }

private:
    std::string m_highlight;
    std::string m_disabled;
};

class omMarkTextItem : public omMarkItem {
public:
    bool isTextItem() const override { return true; }
    omMarkPosition anchor() const override;
    void drawItem(omMarkRender& render) override;
    void drawAt(float x, float y, omMarkRender& render) override;
    omMarkFont font;
};

// A small box at the right end of its owner item; not in the menu's item list.
class omMarkOptionBoxItem : public omMarkItem {
public:
    explicit omMarkOptionBoxItem(omMarkItem* owner) : m_owner(owner) { setPosition(0, 0); }
    omMarkPosition anchor() const override { return position(); }
    float width() const override { return m_owner->height(); }
    float height() const override { return m_owner->height(); }
    void drawItem(omMarkRender& render) override;
    omMarkItem* owner() const { return m_owner; }

private:
    omMarkItem* m_owner;
};

class omMarkRender {
public:
    virtual ~omMarkRender() = default;
    virtual void drawLine(float x1, float y1, float x2, float y2) = 0;
    // A raised panel whose top-left corner is (x, y).
    virtual void drawPanel(float x, float y, float w, float h) = 0;
    virtual void drawCentre(bool hot) = 0;
    // An image of the library centred at (x, y); image is the window layer's picture.
    virtual void drawImage(const void* image, float x, float y) = 0;
    virtual void drawTextItem(const omMarkTextItem& item, float x, float y) = 0;
    virtual void drawOptionBox(float x, float y, float size, int32_t state) = 0;
    virtual void translate(float dx, float dy) = 0;
};

class omMarkMenu {
public:
    omMarkMenu();
    virtual ~omMarkMenu();
    omMarkMenu(const omMarkMenu&) = delete;
    omMarkMenu& operator=(const omMarkMenu&) = delete;

    virtual void setCentreImages(const std::string& normal, const std::string& hot) { (void)normal, (void)hot; }
    virtual float itemRadius() const { return 36; }
    virtual float centreRadius() const { return 25; }
    virtual float outerRadius() const { return m_limitOuterRadius ? 250.0f : 100000.0f; }
    // Opens the menu centred at the screen point; the chosen id, -1 for none.
    virtual int32_t show(int32_t x, int32_t y, bool flashOnClick) = 0;
    virtual void draw(omMarkRender& render, bool withShadows);
    virtual bool isBackInParent(float x, float y);
    virtual void track(float x, float y, bool direct);
    virtual void highlightIndex(int32_t i);
    virtual void drawCentre(omMarkRender& render);
    virtual void setOutside(bool flag) { m_outside = flag; }
    virtual void onHighlight(omMarkItem* item) { (void)item; }

    // ---- building ---------------------------------------------------------------------------------
    // Index 18 takes nextFreeIndex(); refused (null) outside 0..15 or at a used index.
    omMarkImageItem* addImageItem(const std::string& image, const std::string& highlightImage,
                                  const std::string& disabledImage, const std::string& tooltip, int32_t id,
                                  int32_t compassIndex);
    omMarkTextItem* addTextItem(const std::string& label, const std::string& tooltip, int32_t id,
                                int32_t compassIndex, const omMarkFont& font);
    omMarkTextItem* addListItem(const std::string& label, const std::string& tooltip, int32_t id,
                                const omMarkFont& font);
    // On success the item owns submenu; refused, it stays the caller's.
    omMarkImageItem* addImageSubmenuItem(const std::string& image, const std::string& highlightImage,
                                         const std::string& disabledImage, const std::string& tooltip,
                                         omMarkMenu* submenu, int32_t compassIndex);
    omMarkTextItem* addTextSubmenuItem(const std::string& label, const std::string& tooltip, omMarkMenu* submenu,
                                       int32_t compassIndex, const omMarkFont& font);
    omMarkItem* addItem(omMarkItem* item);
    omMarkOptionBoxItem* addOptionBox(int32_t id, const std::string& tooltip, void* userData);
    void markSeparator();
    int32_t nextFreeIndex();
    bool isFreeIndex(int32_t i) const;

    // ---- queries ----------------------------------------------------------------------------------
    int32_t itemCount() const { return int32_t(m_items.size()); }
    omMarkItem* itemAt(int32_t i) const;
    omMarkItem* itemAtIndex(int32_t compassIndex) const;
    int32_t idAtIndex(int32_t compassIndex) const;
    omMarkItem* highlightedItem() const { return m_highlighted; }
    omMarkItem* chosenItem() const;
    // The place in the item list of the item nearest the pointer's direction, -1 for none.
    int32_t pickItem(float x, float y) const;
    omMarkItem* hitItem(float x, float y) const;
    bool isInList(float x, float y);
    float listWidth();
    float listHeight();
    // top, left, bottom, right over every item, each from 0.
    void extents(float& top, float& left, float& bottom, float& right) const;
    void expand() { m_expanded = true; }
    void collapse() { m_expanded = false; }
    bool isExpanded() const { return m_expanded; }
    bool isOutside() const { return m_outside; }
    bool trackDone() const { return m_trackDone; }
    void setCentreHot(bool on) { m_centreHot = on; }
    bool isCentreHot() const { return m_centreHot; }
    void setCentreAlwaysDrawn(bool on) { m_centreAlwaysDrawn = on; }
    void setKeepOnScreen(bool on) { m_keepOnScreen = on; }
    bool keepOnScreen() const { return m_keepOnScreen; }
    void setTooltipsEnabled(bool on) { m_tooltipsEnabled = on; }
    bool tooltipsEnabled() const { return m_tooltipsEnabled; }
    void setLimitOuterRadius(bool on) { m_limitOuterRadius = on; }
    bool keyReleased() const { return m_keyReleased; }
    void setKeyReleased(bool on) { m_keyReleased = on; }
    void setAngleTolerance(float degrees) { m_angleTolerance = degrees * 3.1415927f / 180.0f; }
    omMarkMenu* parent() const { return m_parent; }
    void setParent(omMarkMenu* menu) { m_parent = menu; }
    void parentOffset(float& x, float& y) const {
        x = m_parentOffset[0];
        y = m_parentOffset[1];
    }
    void setParentOffset(float x, float y) {
        m_parentOffset[0] = x;
        m_parentOffset[1] = y;
    }
    omMarkItem* originItem() const { return m_originItem; }
    void setOriginItem(omMarkItem* item) { m_originItem = item; }
    bool isLinear() const { return m_isLinear; }
    const std::string& title() const { return m_title; }
    void setTitle(const std::string& t) { m_title = t; }

    static void setSuppressCentre(bool on);
    static bool suppressCentre();

protected:
    // The platform's item classes.
    virtual omMarkImageItem* newImageItem() = 0;
    virtual omMarkTextItem* newTextItem() = 0;
    // Draws the library's centre image (normal or hot) when the platform has one.
    virtual bool drawCentreImage(omMarkRender& render, bool hot) { return (void)render, (void)hot, false; }
    void moveHighlight(omMarkItem* candidate);

    std::vector<std::unique_ptr<omMarkItem>> m_items;
    std::string m_title = "untitled";
    bool m_cardinalLayout = true;
    bool m_expanded = true;
    bool m_outside = false;
    bool m_trackDone = false;
    omMarkMenu* m_parent = nullptr;
    float m_parentOffset[2] = {0, 0};
    omMarkItem* m_highlighted = nullptr;
    omMarkItem* m_originItem = nullptr;
    bool m_isLinear = false;
    bool m_keepOnScreen = true;
    bool m_keyReleased = false;
    bool m_tooltipsEnabled = true;
    bool m_limitOuterRadius = true;
    float m_listWidth = -1;
    float m_listHeight = -1;
    bool m_centreAlwaysDrawn = false;
    bool m_centreHot = false;
    int32_t m_nextIndex = 4;
    int32_t m_firstListIndex = -1;
    float m_angleTolerance = 1.5707964f;
};

class omMarkLinearMenu : public omMarkMenu {
public:
    omMarkLinearMenu();
    float itemRadius() const override { return 0; }
    float centreRadius() const override { return 0; }
    bool isBackInParent(float x, float y) override;
    void track(float x, float y, bool direct) override;
    void drawCentre(omMarkRender& render) override;

    omMarkTextItem* addItem(const std::string& label, const std::string& tooltip, int32_t id,
                            const omMarkFont& font);
    omMarkTextItem* addSubmenuItem(const std::string& label, const std::string& tooltip, omMarkMenu* submenu,
                                   const omMarkFont& font);
    float width();
    float height();

private:
    float m_width = -1;
    float m_height = -1;
};
