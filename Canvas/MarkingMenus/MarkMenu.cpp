// The marking-menu model: positions, items, selection by direction and by box, highlight, drawing order.
#include "Canvas/MarkingMenus/MarkMenu.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831855f;
// One switch for all menus: setSuppressCentre on any of them changes every menu's drawing.
bool g_suppressCentre = true;

}  // namespace

// ---- positions -------------------------------------------------------------------------------------------

omMarkPosition omMarkPosition::fromIndex(int32_t index, float radius) {
    omMarkPosition p;
    p.compassIndex = index;
    p.radius = radius;
    const auto angleOf = [](int32_t i) {
        // An index is a sixteenth of a turn, counted counter-clockwise from the right. Index 4 is
        // a quarter turn, straight up; index 12 is 4.71, which becomes -1.57. The result thus lies
        // in the range of atan2, and pickItem can compare the two. Index 8 stays at plus pi.
        float a = float(i) * kTwoPi * 0.0625f;
        if (a > 3.14159265f) {
            a -= kTwoPi;
        }
        return a;
    };
    if (index >= 0 && index <= 15) {
        p.angle = angleOf(index);
    } else if (index == kList) {
        // List entries hang straight below the centre, in the same direction as index 12, but do
        // not occupy that index.
        p.angle = angleOf(12);
    } else {
        p.angle = 0;
    }
    return p;
}

omMarkPosition omMarkPosition::fromXY(float x, float y) {
    omMarkPosition p;
    p.angle = std::atan2(y, x);
    p.radius = std::sqrt(x * x + y * y);
    // A position made from coordinates has no compass index, even if it lies exactly in one of the
    // sixteen directions.
    p.compassIndex = kFree;
    return p;
}

float omMarkPosition::x() const {
    return radius * std::cos(angle);
}
float omMarkPosition::y() const {
    return radius * std::sin(angle);
}

// ---- items -----------------------------------------------------------------------------------------------

omMarkItem::omMarkItem() = default;
omMarkItem::~omMarkItem() = default;

void omMarkItem::setState(int32_t state) {
    // States outside 0 to 2 are ignored, and the old state remains.
    if (state < 0 || state > 2 || state == m_state) {
        return;
    }
    m_state = state;
}

void omMarkItem::setSubmenu(omMarkMenu* menu) {
    // The item holds the menu from here on and lets go of the submenu it had before.
    m_submenu.reset(menu);
}

void omMarkItem::setOptionBox(omMarkOptionBoxItem* box) {
    m_optionBox.reset(box);
}

void omMarkItem::setCheckBox(bool ticked) {
    m_ticked = ticked;
    // Room for the square tick mark is added once, however often the tick changes: an item 40 wide
    // and 16 high becomes 56 wide.
    if (!m_checkBox) {
        m_checkBox = true;
        m_cachedWidth = width() + height();
    }
}

void omMarkItem::setRadio(bool ticked) {
    m_ticked = ticked;
    if (!m_radio) {
        m_radio = true;
        m_cachedWidth = width() + height();
    }
}

omMarkPosition omMarkItem::anchor() const {
    omMarkPosition a = m_position;
    // Moves the centre of the item outwards along its direction, by a share of its width. At
    // radius 50 and width 40 the centre lies at 58 in the cardinal layout and at 70 otherwise.
    a.radius += width() * (m_cardinalLayout ? 0.2f : 0.5f);
    return a;
}

float omMarkItem::left() const {
    return anchor().x() - width() / 2;
}
float omMarkItem::right() const {
    return anchor().x() + width() / 2;
}
float omMarkItem::top() const {
    // The y axis points up, so the top is the larger value and the bottom the smaller.
    return anchor().y() + height() / 2;
}
float omMarkItem::bottom() const {
    return anchor().y() - height() / 2;
}

bool omMarkItem::contains(float x, float y) const {
    const omMarkPosition a = anchor();
    const float ax = a.x(), ay = a.y(), w = width(), h = height();
    return ax - w / 2 <= x && x <= ax + w / 2 && ay - h / 2 <= y && y <= ay + h / 2;
}

// The position is where the label begins, and the label grows from there away from the menu's
// centre. List items always grow right and down, so their position is the top-left corner. The
// band from -1 to 1 keeps a label centred on an axis although the cosine of a quarter turn is not
// exactly 0 in floating point.
omMarkPosition omMarkTextItem::anchor() const {
    float x = position().x(), y = position().y();
    const float w = width(), h = height();
    if (x > 1 || isListItem()) {
        x += w / 2;
    } else if (x < -1) {
        x -= w / 2;
    }
    if (y > 1 || isListItem()) {
        y -= h / 2;
    } else if (y < -1) {
        y += h / 2;
    }
    // The angle is computed anew from the moved centre, so pickItem aims at the middle of the
    // label and not at its original direction.
    return omMarkPosition::fromXY(x, y);
}

void omMarkTextItem::drawItem(omMarkRender& render) {
    const omMarkPosition a = anchor();
    render.drawTextItem(*this, a.x(), a.y());
    if (omMarkOptionBoxItem* box = optionBox()) {
        box->draw(render);
    }
}

void omMarkTextItem::drawAt(float x, float y, omMarkRender& render) {
    render.drawTextItem(*this, x, y);
}

void omMarkOptionBoxItem::drawItem(omMarkRender& render) {
    const float size = m_owner->height();
    // A free position with radius 0 means the box has not been placed yet. It is then put at the
    // right end of its owner, as a square of the owner's height: with an owner 100 wide and 16
    // high its centre is 42 to the right of the owner's centre.
    if (position().compassIndex == omMarkPosition::kFree && position().radius == 0) {
        const omMarkPosition a = m_owner->anchor();
        setPosition(a.x() + (m_owner->width() - size) / 2, a.y());
    }
    render.drawOptionBox(position().x(), position().y(), size, state());
}

// ---- radial menus ----------------------------------------------------------------------------------------

omMarkMenu::omMarkMenu() = default;
omMarkMenu::~omMarkMenu() = default;

void omMarkMenu::setSuppressCentre(bool on) {
    g_suppressCentre = on;
}
bool omMarkMenu::suppressCentre() {
    return g_suppressCentre;
}

int32_t omMarkMenu::nextFreeIndex() {
    const int32_t index = m_nextIndex;
    // Counts down and wraps from 0 to 15 without looking at the items. The index may be taken; the
    // add method then returns null, and another call tries the next one down.
    m_nextIndex = m_nextIndex == 0 ? 15 : m_nextIndex - 1;
    return index;
}

bool omMarkMenu::isFreeIndex(int32_t i) const {
    if (i < 0 || i > 15) {
        return false;
    }
    // List items have the index kList and so never block a direction.
    return std::none_of(m_items.begin(), m_items.end(),
                        [i](const auto& item) { return item->position().compassIndex == i; });
}

omMarkItem* omMarkMenu::addItem(omMarkItem* item) {
    item->setCardinalLayout(m_cardinalLayout);
    // The menu owns the item from here on.
    m_items.emplace_back(item);
    const int32_t index = item->position().compassIndex;
    // The cardinal layout lasts while the items sit only at right, up, left and down. The first
    // item elsewhere, a list item included, switches it off for the whole menu, and the items
    // already added must follow because their anchors depend on it.
    if (m_cardinalLayout && index != 0 && index != 4 && index != 8 && index != 12) {
        m_cardinalLayout = false;
        for (auto& each : m_items) {
            each->setCardinalLayout(false);
        }
    }
    return item;
}

omMarkImageItem* omMarkMenu::addImageItem(const std::string& image, const std::string& highlightImage,
                                          const std::string& disabledImage, const std::string& tooltip, int32_t id,
                                          int32_t compassIndex) {
    if (m_isLinear) {
        return nullptr;
    }
    if (compassIndex == omMarkPosition::kFree) {
        compassIndex = nextFreeIndex();
    }
    // Checked before anything is created, so a refused index leaves the menu's items as they were.
    if (!isFreeIndex(compassIndex)) {
        return nullptr;
    }
    omMarkImageItem* item = newImageItem();
    item->setPosition(omMarkPosition::fromIndex(compassIndex, itemRadius()));
    item->setImage(image);
    item->setHighlightImage(highlightImage);
    item->setDisabledImage(disabledImage);
    item->setTooltip(tooltip);
    item->setId(id);
    addItem(item);
    return item;
}

omMarkTextItem* omMarkMenu::addTextItem(const std::string& label, const std::string& tooltip, int32_t id,
                                        int32_t compassIndex, const omMarkFont& font) {
    if (compassIndex == omMarkPosition::kFree) {
        compassIndex = nextFreeIndex();
    }
    if (!isFreeIndex(compassIndex)) {
        return nullptr;
    }
    omMarkTextItem* item = newTextItem();
    // Labels straight above and below the centre are placed 10 further out than the others.
    const float radius = itemRadius() + (compassIndex == 4 || compassIndex == 12 ? 10.0f : 0.0f);
    item->setPosition(omMarkPosition::fromIndex(compassIndex, radius));
    item->setLabel(label);
    item->setTooltip(tooltip);
    item->setId(id);
    item->font = font;
    addItem(item);
    return item;
}

omMarkTextItem* omMarkMenu::addListItem(const std::string& label, const std::string& tooltip, int32_t id,
                                        const omMarkFont& font) {
    // Remembers where the list begins. Items from here on count as the list: pickItem stops before
    // them, so items for a direction have to be added before the first list item.
    if (m_firstListIndex < 0) {
        m_firstListIndex = itemCount();
    }
    const int32_t before = itemCount() - m_firstListIndex;
    omMarkTextItem* item = newTextItem();
    // Each entry lies 18 below the one before: the first at itemRadius() + 32, the third at
    // itemRadius() + 68.
    item->setPosition(omMarkPosition::fromIndex(omMarkPosition::kList, itemRadius() + 32 + 18 * float(before)));
    item->setLabel(label);
    item->setTooltip(tooltip);
    item->setId(id);
    item->font = font;
    item->setListItem(true);
    addItem(item);
    return item;
}

omMarkImageItem* omMarkMenu::addImageSubmenuItem(const std::string& image, const std::string& highlightImage,
                                                 const std::string& disabledImage, const std::string& tooltip,
                                                 omMarkMenu* submenu, int32_t compassIndex) {
    omMarkImageItem* item = addImageItem(image, highlightImage, disabledImage, tooltip, 0, compassIndex);
    // When the index was refused the submenu is not taken over, and it stays with the caller.
    if (item != nullptr) {
        item->setSubmenu(submenu);
    }
    return item;
}

omMarkTextItem* omMarkMenu::addTextSubmenuItem(const std::string& label, const std::string& tooltip,
                                               omMarkMenu* submenu, int32_t compassIndex, const omMarkFont& font) {
    omMarkTextItem* item = addTextItem(label, tooltip, 0, compassIndex, font);
    if (item != nullptr) {
        item->setSubmenu(submenu);
    }
    return item;
}

omMarkOptionBoxItem* omMarkMenu::addOptionBox(int32_t id, const std::string& tooltip, void* userData) {
    if (m_items.empty()) {
        return nullptr;
    }
    // The box goes to the item added last, so this call has to follow directly after that item is
    // added. A box the item already had is replaced.
    omMarkItem* owner = m_items.back().get();
    auto* box = new omMarkOptionBoxItem(owner);
    box->setId(id);
    box->setTooltip(tooltip);
    box->setUserData(userData);
    owner->setOptionBox(box);
    return box;
}

void omMarkMenu::markSeparator() {
    if (!m_items.empty() && m_items.back()->isListItem()) {
        m_items.back()->setSeparatorAfter(true);
    }
}

omMarkItem* omMarkMenu::itemAt(int32_t i) const {
    return i >= 0 && i < itemCount() ? m_items[size_t(i)].get() : nullptr;
}

omMarkItem* omMarkMenu::itemAtIndex(int32_t compassIndex) const {
    for (const auto& item : m_items) {
        if (item->position().compassIndex == compassIndex) {
            return item.get();
        }
    }
    return nullptr;
}

int32_t omMarkMenu::idAtIndex(int32_t compassIndex) const {
    const omMarkItem* item = itemAtIndex(compassIndex);
    // 0 can mean an empty direction as well as an item without a command, such as one that opens a
    // submenu.
    return item != nullptr ? item->id() : 0;
}

omMarkItem* omMarkMenu::chosenItem() const {
    // A disabled item can be under the pointer and still is not chosen, because it never enters
    // the highlighted state while tracking.
    return m_highlighted != nullptr && m_highlighted->state() == omMarkItem::kHighlighted ? m_highlighted : nullptr;
}

int32_t omMarkMenu::pickItem(float x, float y) const {
    if (m_items.empty()) {
        return -1;
    }
    // Starting at the tolerance makes it a limit: an item must be closer in angle than this to be
    // picked at all. The result is an index into m_items, not a compass index.
    float best = m_angleTolerance;
    int32_t result = -1;
    const float pointer = std::atan2(y, x);
    const int32_t end = m_firstListIndex >= 0 ? m_firstListIndex : itemCount();
    for (int32_t i = 0; i < end; ++i) {
        float d = std::fabs(m_items[size_t(i)]->anchor().angle - pointer);
        // Takes the short way round where the angle jumps from pi to -pi: a pointer at 3.0 and an
        // item at -3.0 differ by 6.0, which becomes 0.28.
        if (double(d) >= 3.141592653589793) {
            d = kTwoPi - d;
        }
        if (d < best) {
            best = d;
            result = i;
        }
    }
    return result;
}

omMarkItem* omMarkMenu::hitItem(float x, float y) const {
    for (const auto& item : m_items) {
        if (item->contains(x, y)) {
            omMarkOptionBoxItem* box = item->optionBox();
            // The box lies within its owner's bounds, so it is tested only after the owner was
            // hit, and it then takes precedence over the owner.
            if (m_expanded && box != nullptr && box->contains(x, y)) {
                return box;
            }
            return item.get();
        }
    }
    return nullptr;
}

float omMarkMenu::listWidth() {
    // A negative width means not measured yet. The result is kept, so the list items should all be
    // in the menu before the first call.
    if (m_listWidth < 0) {
        float widest = 0;
        for (const auto& item : m_items) {
            if (item->isListItem()) {
                widest = std::max(widest, item->width());
            }
        }
        m_listWidth = widest;
        for (const auto& item : m_items) {
            if (item->isListItem()) {
                item->setCachedWidth(widest);
                const float x = item->position().x(), y = item->position().y();
                // Centres the column by moving it left by half its width: entries at x 0 with a
                // widest label of 80 start at -40. The cached width keeps this shift from
                // happening twice.
                item->setPosition(x - widest / 2, y);
            }
        }
    }
    return m_listWidth;
}

float omMarkMenu::listHeight() {
    if (m_listHeight < 0) {
        int32_t count = 0;
        float first = 0;
        for (const auto& item : m_items) {
            if (item->isListItem()) {
                if (count == 0) {
                    first = item->height();
                }
                ++count;
            }
        }
        // The first entry's height stands for all, plus a gap of 2: three entries of height 16
        // give 54, which fits the step of 18 between entries.
        m_listHeight = float(count) * (first + 2);
    }
    return m_listHeight;
}

bool omMarkMenu::isInList(float x, float y) {
    if (m_firstListIndex < 0 || m_firstListIndex >= itemCount()) {
        return false;
    }
    // Must come before the position is read, because the first listWidth call moves the entries to
    // the left.
    const float w = listWidth(), h = listHeight();
    const omMarkItem* first = m_items[size_t(m_firstListIndex)].get();
    const float lx = first->position().x(), ly = first->position().y();
    return lx <= x && x <= lx + w && ly - h <= y && y <= ly;
}

void omMarkMenu::extents(float& top, float& left, float& bottom, float& right) const {
    // Starting from 0 keeps the centre of the menu inside the extents, even when all items lie on
    // one side.
    top = left = bottom = right = 0;
    for (const auto& item : m_items) {
        top = std::max(top, item->top());
        left = std::min(left, item->left());
        bottom = std::min(bottom, item->bottom());
        right = std::max(right, item->right());
    }
}

void omMarkMenu::moveHighlight(omMarkItem* candidate) {
    m_trackDone = true;
    if (omMarkItem* old = m_highlighted) {
        // onHighlight runs for the old item before its state goes back and for the new one before
        // its state is set. It runs even when the candidate is the item already highlighted.
        onHighlight(old);
        if (old->state() != omMarkItem::kDisabled) {
            old->setState(omMarkItem::kNormal);
        }
    }
    m_highlighted = candidate;
    if (candidate != nullptr) {
        onHighlight(candidate);
        // A disabled item becomes the current one but keeps its state, so chosenItem does not
        // return it.
        if (candidate->state() != omMarkItem::kDisabled) {
            candidate->setState(omMarkItem::kHighlighted);
        }
    }
}

// Finds the item for the pointer, relative to the menu's centre. With direct, only an item under
// the pointer counts; without it, a miss falls back to the item nearest in direction, so a quick
// stroke need not end on an item. Over the list the pointer always counts as direct, since the
// entries share one direction. m_trackDone tells whether the highlight was processed.
void omMarkMenu::track(float x, float y, bool direct) {
    m_trackDone = false;
    if (isInList(x, y)) {
        direct = true;
    }
    // A menu not yet expanded shows no items to point at, so direct tracking leaves the highlight
    // as it is.
    if (!m_expanded && direct) {
        return;
    }
    omMarkItem* candidate = hitItem(x, y);
    if (candidate == nullptr && !direct) {
        const int32_t i = pickItem(x, y);
        const float r = std::sqrt(x * x + y * y);
        // Within the centre or beyond the outer radius no direction is picked, and without an item
        // under the pointer the highlight is cleared.
        if (i >= 0 && centreRadius() < r && r < outerRadius()) {
            candidate = m_items[size_t(i)].get();
        }
        // setOutside is called only when the pointer crosses the outer radius, not on each move
        // beyond it.
        if (r > outerRadius() && !m_outside) {
            setOutside(true);
        } else if (r <= outerRadius() && m_outside) {
            setOutside(false);
        }
    }
    moveHighlight(candidate);
}

void omMarkMenu::highlightIndex(int32_t i) {
    if (i < 0 || i >= itemCount()) {
        return;
    }
    m_trackDone = true;
    if (omMarkItem* old = m_highlighted) {
        onHighlight(old);
        if (old->state() != omMarkItem::kDisabled) {
            old->setState(omMarkItem::kNormal);
        }
    }
    m_highlighted = m_items[size_t(i)].get();
    // Set before onHighlight here, unlike in moveHighlight, so the callback already sees the new
    // state.
    m_highlighted->setState(omMarkItem::kHighlighted);
    onHighlight(m_highlighted);
}

bool omMarkMenu::isBackInParent(float x, float y) {
    if (m_parent == nullptr) {
        return false;
    }
    // Subtracting the offset gives the point in the parent's coordinates: with the parent at (-60,
    // 0), a pointer at (-55, 0) is (5, 0) there, near the parent's centre.
    const float dx = x - m_parentOffset[0], dy = y - m_parentOffset[1];
    return std::sqrt(dx * dx + dy * dy) <= m_parent->centreRadius();
}

void omMarkMenu::draw(omMarkRender& render, bool withShadows) {
    if (m_parent != nullptr) {
        // The parent is drawn first and so lies underneath; by the same call its own parents are
        // drawn before it. The translation is undone before this menu draws itself.
        render.translate(m_parentOffset[0], m_parentOffset[1]);
        m_parent->draw(render, true);
        render.translate(-m_parentOffset[0], -m_parentOffset[1]);
        if (!m_isLinear) {
            render.drawLine(0, 0, m_parentOffset[0], m_parentOffset[1]);
        }
    }
    if (!m_expanded) {
        drawCentre(render);
        return;
    }
    if (withShadows) {
        // All shadows come before the first item, so none falls on a neighbouring item.
        for (const auto& item : m_items) {
            item->drawShadow(render);
        }
    }
    drawCentre(render);
    if (m_firstListIndex >= 0 && m_firstListIndex < itemCount()) {
        // Measured before the position is used, since the first measurement shifts the entries.
        const float w = listWidth(), h = listHeight();
        const omMarkItem* first = m_items[size_t(m_firstListIndex)].get();
        render.drawPanel(first->position().x(), first->position().y(), w, h);
    }
    for (const auto& item : m_items) {
        item->draw(render);
    }
}

void omMarkMenu::drawCentre(omMarkRender& render) {
    // Once the menu is expanded the centre disappears, unless m_centreAlwaysDrawn is set. The
    // global switch overrides both.
    if (g_suppressCentre || (m_expanded && !m_centreAlwaysDrawn)) {
        return;
    }
    // The plain centre is drawn only when drawCentreImage reports that it drew none.
    if (!drawCentreImage(render, m_centreHot)) {
        render.drawCentre(m_centreHot);
    }
}

// ---- linear menus ----------------------------------------------------------------------------------------

omMarkLinearMenu::omMarkLinearMenu() {
    m_isLinear = true;
}

omMarkTextItem* omMarkLinearMenu::addItem(const std::string& label, const std::string& tooltip, int32_t id,
                                          const omMarkFont& font) {
    omMarkTextItem* item = newTextItem();
    // Rows go down from the origin in steps of 18, so the third row lies at y -36.
    item->setPosition(0, -18.0f * float(itemCount()));
    item->setLabel(label);
    item->setTooltip(tooltip);
    item->setId(id);
    item->font = font;
    // Makes the anchor treat the position as the row's top-left corner even at x 0, where a radial
    // label would be centred.
    item->setListItem(true);
    // The qualified name is needed because this class's own addItem hides the inherited one.
    omMarkMenu::addItem(item);
    return item;
}

omMarkTextItem* omMarkLinearMenu::addSubmenuItem(const std::string& label, const std::string& tooltip,
                                                 omMarkMenu* submenu, const omMarkFont& font) {
    omMarkTextItem* item = addItem(label, tooltip, 0, font);
    item->setSubmenu(submenu);
    return item;
}

float omMarkLinearMenu::width() {
    if (m_width < 0) {
        float widest = 0;
        for (const auto& item : m_items) {
            widest = std::max(widest, item->width());
        }
        m_width = widest;
        for (const auto& item : m_items) {
            // Every row gets the full width, so hitItem responds across the whole panel and not
            // just over the text.
            item->setCachedWidth(widest);
        }
    }
    return m_width;
}

float omMarkLinearMenu::height() {
    if (m_height < 0) {
        m_height = m_items.empty() ? 0 : (m_items.front()->height() + 2) * float(itemCount());
    }
    return m_height;
}

void omMarkLinearMenu::track(float x, float y, bool direct) {
    (void)direct;
    m_trackDone = false;
    omMarkItem* candidate = hitItem(x, y);
    // Without a change of row nothing is called and m_trackDone stays false, unlike in the radial
    // menu, which processes the highlight again.
    if (candidate == m_highlighted) {
        return;
    }
    m_trackDone = true;
    if (omMarkItem* old = m_highlighted) {
        onHighlight(old);
        if (old->state() == omMarkItem::kHighlighted) {
            old->setState(omMarkItem::kNormal);
        }
    }
    m_highlighted = candidate;
    if (candidate != nullptr) {
        onHighlight(candidate);
        // Only a row in the normal state is highlighted; a disabled one becomes current without a
        // change of state.
        if (candidate->state() == omMarkItem::kNormal) {
            candidate->setState(omMarkItem::kHighlighted);
        }
    }
}

bool omMarkLinearMenu::isBackInParent(float x, float y) {
    if (m_parent == nullptr) {
        return false;
    }
    const float px = x - m_parentOffset[0], py = y - m_parentOffset[1];
    // Not a mere query: it moves the parent's highlight to whatever lies under the pointer. An
    // item there other than m_originItem means the pointer has returned to the parent.
    m_parent->track(px, py, true);
    if (m_parent->highlightedItem() != nullptr && m_parent->highlightedItem() != m_originItem) {
        return true;
    }
    // Otherwise the question goes up the chain, with the point already in the parent's
    // coordinates.
    return m_parent->isBackInParent(px, py);
}

void omMarkLinearMenu::drawCentre(omMarkRender& render) {
    // The panel is the background of the rows. draw calls this after the shadows and before the
    // items, so it lies between them, and neither the global switch nor the expanded state
    // suppresses it.
    render.drawPanel(0, 0, width(), height());
}
