/*
 * Builds a two-column Qt tree of hotkeys from a fixed table, holds edits in its items and hands
 * the differences to the outside on apply. Model indexes carry raw item addresses, which itemOf
 * turns back into items, so the shared_ptr tree under m_rootItem has to outlive them. setData
 * changes an item's current key and leaves the handler alone; applyChanges later compares each
 * command row with the handler, which thus serves as the record of the old state. Applied keys
 * leave through TpKeyBindingTargets::current(), while reads go straight to
 * keyBindingHotkeyHandler().
 */
#include "UI/Dialogs/Preferences/KeyBindingModel.h"

#include <QKeySequence>

#include <vector>

#include "Base/QtText.h"
#include "Canvas/MarkingMenus/CommandItems.h"
#include "Commands/CommandManager/CommandRegistry.h"
#include "Session/Application/Application.h"
#include "Session/Application/ApplicationSeams.h"
#include "UI/Dialogs/Hotkeys/HotkeyHandler.h"
#include "UI/Dialogs/Preferences/PreferencesTab.h"
#include "UI/Panes/ToolPane/ToolItemDefinitions.h"

using preferencesStyle::localized;

namespace {

using Item = TpQKeyBindingTreeItem;

// targets is a sum of RefreshTarget bits: 5 is menu item plus command item (1 + 4), and 0
// refreshes none of the three places. Even with 0 an applied key still goes to the handler and the
// command registry.
struct KeyRow {
    int32_t command;
    int targets;
};

struct KeyCategory {
    const char16_t* title;
    std::vector<KeyRow> rows;
};

// The tree: categories in order, each with its commands and the places that show their hotkeys (1 the
// menu item, 2 the tool definition, 4 the command item).
const std::vector<KeyCategory>& categories() {
    // A command may stand in two categories, as 508 does in Edit and Tools and 534 in Edit and
    // Layer. Keep the targets of both rows the same: the row applied first finds the change and
    // publishes it with its own bits.
    static const std::vector<KeyCategory> table = {
        {u"File", {{541, 5}, {542, 5}, {587, 5}, {585, 5}, {543, 5}, {2000, 1}, {2002, 1}, {2003, 1}, {2004, 1}}},
        {u"Edit",
         {{532, 7}, {533, 7}, {538, 5}, {535, 5}, {536, 5}, {537, 5}, {534, 5}, {507, 5}, {508, 7}, {2023, 3},
          {2010, 1}}},
        {u"Tools",
         {{688, 4},  {689, 4},  {2022, 4}, {508, 7},  {888, 4},  {540, 7},  {589, 6},  {2050, 0}, {2051, 0},
          {602, 6},  {604, 6},  {881, 6},  {605, 6},  {637, 6},  {690, 2},  {606, 7},  {607, 7},  {2030, 7},
          {2031, 7}, {638, 2},  {2060, 2}, {684, 0},  {685, 0},  {686, 0},  {889, 0},  {2100, 0}}},
        {u"Layer", {{590, 4}, {736, 4}, {534, 5}, {593, 4}}},
        {u"View", {{502, 6}, {501, 4}, {500, 4}, {2156, 0}, {2155, 0}, {2501, 0}, {2500, 0}, {2502, 0}}},
        {u"Brush", {{2510, 1}, {2082, 0}, {2083, 0}, {505, 4}, {2080, 0}, {2081, 0}, {2084, 0}}},
        {u"Color", {{2040, 0}, {2041, 0}}},
        {u"Flipbook", {{2110, 0}, {2111, 0}, {2120, 0}, {2121, 0}, {2115, 0}}},
    };
    return table;
}

// 1 | 2 | 4 = 7, for commands without a row, since the table cannot tell where their hotkeys show.
constexpr int kAllTargets = Item::RefreshMenuItem | Item::RefreshToolDefinition | Item::RefreshCommandItem;

// Takes a ready QKeySequence or a value Qt can convert to one, such as a text. An invalid value
// gives an empty sequence, which firstKeyOf turns into 0, so writing an empty variant to a hotkey
// cell clears its key.
QKeySequence toSequence(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QKeySequence>()) {
        return value.value<QKeySequence>();
    }
    QKeySequence sequence;
    if (value.isValid()) {
        QMetaType::convert(value.metaType(), value.constData(), QMetaType::fromType<QKeySequence>(), &sequence);
    }
    return sequence;
}

TpKeyBindingTargets g_programTargets;
// Not owned; while it is null, g_programTargets answers.
TpKeyBindingTargets* g_targets = nullptr;

}  // namespace

// ---- items ------------------------------------------------------------------------------------------------

TpQKeyBindingTreeItem::TpQKeyBindingTreeItem(int32_t commandId) : m_commandId(commandId) {}

TpQKeyBindingTreeItem::~TpQKeyBindingTreeItem() = default;

std::shared_ptr<TpQKeyBindingTreeItem> TpQKeyBindingTreeItem::child(int row) const {
    return row >= 0 && row < childCount() ? m_children[size_t(row)] : nullptr;
}

// An item already below this one is refused, because a single parent pointer and a single rowOf
// answer cannot describe two places. With three children, row 1 inserts before the second one,
// while -1, 3 or 9 append.
bool TpQKeyBindingTreeItem::insertChild(int row, const std::shared_ptr<TpQKeyBindingTreeItem>& item) {
    if (item == nullptr || item.get() == this || contains(item.get())) {
        return false;
    }
    if (row < 0 || row >= childCount()) {
        m_children.push_back(item);
    } else {
        m_children.insert(m_children.begin() + row, item);
    }
    // The link upwards is a raw pointer while the child list owns by shared_ptr; owning in both
    // directions would form a cycle that is never freed.
    item->setParentItem(this);
    return true;
}

bool TpQKeyBindingTreeItem::removeChild(int row) {
    if (row < 0 || row >= childCount()) {
        return false;
    }
    m_children.erase(m_children.begin() + row);
    return true;
}

// Searches depth first and does not count this item itself, which is why insertChild tests for
// that case separately.
bool TpQKeyBindingTreeItem::contains(const TpQKeyBindingTreeItem* item) const {
    for (const auto& child : m_children) {
        if (child.get() == item || child->contains(item)) {
            return true;
        }
    }
    return false;
}

int TpQKeyBindingTreeItem::rowOf(const TpQKeyBindingTreeItem* item) const {
    for (int i = 0; i < childCount(); ++i) {
        if (m_children[size_t(i)].get() == item) {
            return i;
        }
    }
    return -1;
}

// Climbs the parent links until there is none, so an item not yet inserted anywhere is its own
// root.
TpQKeyBindingTreeItem* TpQKeyBindingTreeItem::rootItem() {
    TpQKeyBindingTreeItem* item = this;
    while (item->m_parentItem != nullptr) {
        item = item->m_parentItem;
    }
    return item;
}

void TpQKeyBindingTreeItem::setNameFromCommand() {
    m_name = omStringToQString(commandRegistry().localizedCommandName(m_commandId)).remove(QLatin1Char('&'));
}

// ---- where applied keys go --------------------------------------------------------------------------------

int firstKeyOf(const QKeySequence& sequence) {
    // The sequence "Ctrl+K, Ctrl+C" yields just Ctrl+K: 0x04000000 | 0x4B = 0x0400004B. An empty
    // sequence has no first chord to read, hence the test.
    return sequence.isEmpty() ? 0 : sequence[0].toCombined();
}

TpWinHotkeyHandler& keyBindingHotkeyHandler() {
    TpHotkeyHandler::createInstance();
    // The instance may be of another handler type or absent; the cast then gives null and
    // processInstance stands in, so callers get a reference in either case.
    auto* handler = dynamic_cast<TpWinHotkeyHandler*>(TpHotkeyHandler::instance());
    return handler != nullptr ? *handler : TpWinHotkeyHandler::processInstance();
}

void TpKeyBindingTargets::setCommandKey(int32_t command, int key) {
    keyBindingHotkeyHandler().setCommandKey(command, key, true);
}

void TpKeyBindingTargets::rebuildKeyMap() {
    keyBindingHotkeyHandler().rebuildKeyMap();
}

void TpKeyBindingTargets::updateMenuHotkeyLabel(int32_t command, int key) {
    // Labels can be published without an application or before its main window controller exists;
    // there is then no menu to relabel.
    if (!TpApplication::exists()) {
        return;
    }
    if (TpMainWindowController* controller = TpApplication::instance()->mainWindowController()) {
        controller->updateMenuHotkeyLabel(command, key);
    }
}

void TpKeyBindingTargets::updateHotkeyLabel(int32_t command, int key) {
    toolItemDefinitions().updateHotkeyLabel(command, key);
}

// The leading :: picks the free function. Without it the name would resolve to this method, which
// would call itself without end.
void TpKeyBindingTargets::setCommandItemHotkey(int32_t command, int key) {
    ::setCommandItemHotkey(command, key);
}

void TpKeyBindingTargets::setCommandShortcutFromKey(int32_t command, int key) {
    commandRegistry().setCommandShortcutFromKey(command, key, false);
}

TpKeyBindingTargets& TpKeyBindingTargets::current() {
    return g_targets != nullptr ? *g_targets : g_programTargets;
}

// The address alone is kept, so install null before the installed object is destroyed.
void TpKeyBindingTargets::install(TpKeyBindingTargets* targets) {
    g_targets = targets;
}

// ---- the model --------------------------------------------------------------------------------------------

TpQKeyBindingTreeModel::TpQKeyBindingTreeModel(QObject* parent) : QAbstractItemModel(parent) {
    buildTree();
}

TpQKeyBindingTreeModel::~TpQKeyBindingTreeModel() = default;

// The root and the categories share id -1, which makes isCategory true for them and lets rowCount
// list their children. No model reset is signalled, because this runs from the constructor, before
// a view can be attached.
void TpQKeyBindingTreeModel::buildTree() {
    m_rootItem = std::make_shared<Item>(-1);
    for (const KeyCategory& entry : categories()) {
        auto category = std::make_shared<Item>(-1);
        category->setName(localized(entry.title));
        for (const KeyRow& row : entry.rows) {
            addCommandItem(*category, row.command, row.targets);
        }
        if (category->childCount() > 0) {
            m_rootItem->appendChild(category);
        }
    }
}

// Both keys are read once, here. If the handler's key changes later by another way, applyChanges
// sees a difference and writes the item's key over it.
void TpQKeyBindingTreeModel::addCommandItem(TpQKeyBindingTreeItem& category, int32_t id, int targets) {
    auto item = std::make_shared<Item>(id);
    item->setRefreshTargets(targets);
    item->setNameFromCommand();
    const TpWinHotkeyHandler& handler = keyBindingHotkeyHandler();
    item->setCurrentKey(handler.commandKey(id));
    item->setDefaultKey(TpWinHotkeyHandler::defaultCommandKey(id));
    category.appendChild(item);
}

// An invalid index stands for the root, following Qt's convention for parent arguments. Methods
// that work on a single cell reject invalid indexes before calling this.
TpQKeyBindingTreeItem* TpQKeyBindingTreeModel::itemOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Item*>(index.internalPointer()) : m_rootItem.get();
}

QModelIndex TpQKeyBindingTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // hasIndex checks row and column against rowCount and columnCount of the parent, so rows below
    // a command or below a hotkey cell are refused here.
    if (!hasIndex(row, column, parent)) {
        return QModelIndex();
    }
    Item* parentItem = itemOf(parent);
    if (parentItem == nullptr || parentItem->isCommand()) {
        return QModelIndex();
    }
    const std::shared_ptr<Item> child = parentItem->child(row);
    return child != nullptr ? createIndex(row, column, child.get()) : QModelIndex();
}

QModelIndex TpQKeyBindingTreeModel::parent(const QModelIndex& index) const {
    if (!index.isValid()) {
        return QModelIndex();
    }
    Item* parentItem = itemOf(index)->parentItem();
    // The parent of a category is the invisible root, which Qt has to see as an invalid index;
    // command rows go on to the lookup below.
    if (parentItem == nullptr || parentItem == m_rootItem.get() || parentItem->parentItem() == nullptr) {
        return QModelIndex();
    }
    const int row = parentItem->parentItem()->rowOf(parentItem);
    // Column 0 whichever column the child has, because rowCount gives children to that column only
    // and the result must equal the parent index the children were made from.
    return createIndex(row < 0 ? 0 : row, 0, parentItem);
}

int TpQKeyBindingTreeModel::rowCount(const QModelIndex& parent) const {
    // Children hang off the first column only, as Qt's views expect of a tree.
    if (parent.column() > 0) {
        return 0;
    }
    const Item* item = itemOf(parent);
    return item != nullptr && item->isCategory() ? item->childCount() : 0;
}

int TpQKeyBindingTreeModel::columnCount(const QModelIndex&) const {
    return 2;
}

QVariant TpQKeyBindingTreeModel::data(const QModelIndex& index, int role) const {
    // The check state has to stay invalid: the empty text that the name column gives for other
    // roles would count as a value, and Qt's item delegates would draw a check box.
    if (!index.isValid() || role == Qt::CheckStateRole) {
        return QVariant();
    }
    if (role == Qt::TextAlignmentRole) {
        return int(Qt::AlignVCenter);
    }
    const Item* item = itemOf(index);
    if (index.column() == kCommandColumn) {
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            return item->name();
        }
        // Texts and pictures answer an empty text; a size, font or colour has none, since a text would be
        // read as a bogus one.
        switch (role) {
        case Qt::SizeHintRole:
        case Qt::FontRole:
        case Qt::BackgroundRole:
        case Qt::ForegroundRole: return QVariant();
        default: return QString();
        }
    }
    if (index.column() != kHotkeyColumn) {
        return QVariant();
    }
    // The display role gives the key as text, the edit role gives the current key as a
    // QKeySequence for the editor, and the user role gives the default key, which
    // resetAllToDefaults reads.
    switch (role) {
    case Qt::DisplayRole:
        if (item->isCategory()) {
            return QString();
        }
        return keyBindingHotkeyHandler().keyTextAsQString(firstKeyOf(QKeySequence(item->currentKey())));
    case Qt::EditRole:
        return item->isCommand() ? QVariant::fromValue(QKeySequence(item->currentKey())) : QVariant();
    case Qt::UserRole:
        return item->isCommand() ? QVariant::fromValue(QKeySequence(item->defaultKey())) : QVariant();
    default: return QVariant();
    }
}

bool TpQKeyBindingTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.column() != kHotkeyColumn) {
        return false;
    }
    // A longer sequence is cut to its first chord before it is compared and stored.
    const int key = firstKeyOf(toSequence(value));
    Item* item = itemOf(index);
    // An unchanged key and a category row pass without a signal and still return true, so the
    // result does not tell whether something changed.
    if (item->isCommand() && item->currentKey() != key) {
        item->setCurrentKey(key);
        // The row of the same command in another category and a row whose key was taken repaint too.
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    }
    return true;
}

QVariant TpQKeyBindingTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QVariant();
    }
    if (section == kCommandColumn) {
        return localized(u"Command");
    }
    if (section == kHotkeyColumn) {
        return localized(u"Hotkey");
    }
    return QVariant();
}

Qt::ItemFlags TpQKeyBindingTreeModel::flags(const QModelIndex& index) const {
    // The root is no row: Qt's views ask it for drops only.
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    if (itemOf(index)->isCategory()) {
        return Qt::ItemIsEnabled;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == kHotkeyColumn) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

// Takes the first match in tree order: 508 gives row 8 under Edit, not its row under Tools. The
// parent index has to be in column 0, since index() finds no rows under column 1.
QModelIndex TpQKeyBindingTreeModel::hotkeyIndexOf(int32_t command) const {
    for (int c = 0; c < m_rootItem->childCount(); ++c) {
        const std::shared_ptr<Item> category = m_rootItem->child(c);
        for (int r = 0; r < category->childCount(); ++r) {
            if (category->child(r)->commandId() == command) {
                return index(r, kHotkeyColumn, index(c, kCommandColumn));
            }
        }
    }
    return QModelIndex();
}

bool TpQKeyBindingTreeModel::listsCommand(int32_t command) const {
    return hotkeyIndexOf(command).isValid();
}

void TpQKeyBindingTreeModel::takeKeyFromUnlistedCommand(int32_t command) {
    // A listed command is left out because its own row carries its key; clear that row instead.
    if (!listsCommand(command)) {
        m_keylessCommands.insert(command);
    }
}

// ---- reset and apply --------------------------------------------------------------------------------------

void TpQKeyBindingTreeModel::resetAllToDefaults() {
    // A stack of parent indexes walks the tree, starting with the invalid index of the root.
    // Categories have no default key and setData leaves them unchanged; command rows report no
    // children, which ends the walk.
    std::vector<QModelIndex> parents{QModelIndex()};
    while (!parents.empty()) {
        const QModelIndex parent = parents.back();
        parents.pop_back();
        for (int r = 0; r < rowCount(parent); ++r) {
            const QModelIndex i0 = index(r, kCommandColumn, parent);
            const QModelIndex i1 = index(r, kHotkeyColumn, parent);
            const QVariant value = i1.model() != nullptr ? data(i1, Qt::UserRole) : QVariant();
            setData(i1, value, Qt::EditRole);
            parents.push_back(i0);
        }
    }
    // The defaults never clash, so no unlisted command needs to give its key up any more.
    m_keylessCommands.clear();
}

bool TpQKeyBindingTreeModel::applyChanges() {
    // Rows are written first, then the commands that gave up their key. The key map is rebuilt
    // after the last write, so one rebuild covers both groups.
    bool changed = applyItemChanges(*m_rootItem);
    TpWinHotkeyHandler& handler = keyBindingHotkeyHandler();
    for (const int32_t command : m_keylessCommands) {
        // A command that already has no key is skipped, so it does not cause a rebuild or
        // hotkeysDirty by itself.
        if (handler.commandKey(command) != 0) {
            TpKeyBindingTargets::current().setCommandKey(command, 0);
            publishHotkey(command, 0, kAllTargets);
            changed = true;
        }
    }
    m_keylessCommands.clear();
    if (changed) {
        TpKeyBindingTargets::current().rebuildKeyMap();
        emit hotkeysDirty();
    }
    return true;
}

bool TpQKeyBindingTreeModel::applyItemChanges(TpQKeyBindingTreeItem& item) {
    bool changed = false;
    // Comparing with the handler instead of keeping an edited flag means that a key changed and
    // then put back counts as no change. Once the first row of 508 has written its key to the
    // handler, the second row finds it equal and publishes nothing.
    if (item.isCommand() && item.currentKey() != keyBindingHotkeyHandler().commandKey(item.commandId())) {
        changed = true;
        TpKeyBindingTargets::current().setCommandKey(item.commandId(), item.currentKey());
        publishHotkey(item.commandId(), item.currentKey(), item.refreshTargets());
    }
    for (int i = 0; i < item.childCount(); ++i) {
        // The call has to stand left of ||. Written the other way round, the first changed row
        // would short-circuit the calls for its later siblings and their keys would not be
        // applied.
        changed = applyItemChanges(*item.child(i)) || changed;
    }
    return changed;
}

void TpQKeyBindingTreeModel::publishHotkey(int32_t command, int key, int targets) {
    TpKeyBindingTargets& to = TpKeyBindingTargets::current();
    if ((targets & Item::RefreshMenuItem) != 0) {
        to.updateMenuHotkeyLabel(command, key);
    }
    if ((targets & Item::RefreshToolDefinition) != 0) {
        to.updateHotkeyLabel(command, key);
    }
    if ((targets & Item::RefreshCommandItem) != 0) {
        to.setCommandItemHotkey(command, key);
    }
    // Done whatever the bits say. Targets 5, for example, refreshes the menu label, the command
    // item and then this shortcut.
    to.setCommandShortcutFromKey(command, key);
}
