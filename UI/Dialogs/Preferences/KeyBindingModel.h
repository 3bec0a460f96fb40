#pragma once
// The data behind the Hotkeys page: a Qt item model over a small tree of an invisible root, eight
// category rows and under each a fixed list of commands, each command row showing the command's name
// (column 0) and its main hotkey (column 1). The tree is filled from the hotkey handler when the model is
// made; edits change only the model; applyChanges, on the dialog's OK, writes the changed keys into the
// handler and publishes them to every place that shows a command's hotkey text.
//
// Key codes are Qt key values OR'ed with Qt's modifier flags; 0 is no key. Only a command's first key is
// edited here; its further keys in the handler stay. A command listed in two categories has two rows,
// which the editor keeps equal.
//
// Besides the rows the model keeps the commands the tree does not list whose key the user gave to a listed
// command (a clash answered with OK): applying leaves those commands without a key.
//
// Main thread only.

#include <QAbstractItemModel>
#include <QString>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class QKeySequence;
class TpWinHotkeyHandler;

class TpQKeyBindingTreeItem : public std::enable_shared_from_this<TpQKeyBindingTreeItem> {
public:
    // Where a command's hotkey text shows outside the dialog.
    enum RefreshTarget : int {
        RefreshMenuItem = 1,        // the main window's menu item
        RefreshToolDefinition = 2,  // the tool pane's tool-definition table
        RefreshCommandItem = 4,     // the command items of the lagoon and the marking menus
    };

    explicit TpQKeyBindingTreeItem(int32_t commandId);
    virtual ~TpQKeyBindingTreeItem();

    std::shared_ptr<TpQKeyBindingTreeItem> child(int row) const;
    int childCount() const { return int(m_children.size()); }
    // False for a null item or one already in this item's subtree; a row not below childCount appends.
    bool insertChild(int row, const std::shared_ptr<TpQKeyBindingTreeItem>& item);
    bool appendChild(const std::shared_ptr<TpQKeyBindingTreeItem>& item) { return insertChild(childCount(), item); }
    bool removeChild(int row);
    // Whether the item is a child or a deeper descendant, by address.
    bool contains(const TpQKeyBindingTreeItem* item) const;
    // The position of a child, -1 when it is none.
    int rowOf(const TpQKeyBindingTreeItem* item) const;
    bool isCommand() const { return m_commandId != -1; }
    bool isCategory() const { return !isCommand(); }
    TpQKeyBindingTreeItem* rootItem();

    TpQKeyBindingTreeItem* parentItem() const { return m_parentItem; }
    void setParentItem(TpQKeyBindingTreeItem* parent) { m_parentItem = parent; }
    int32_t commandId() const { return m_commandId; }
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    int refreshTargets() const { return m_refreshTargets; }
    void setRefreshTargets(int targets) { m_refreshTargets = targets; }
    int currentKey() const { return m_currentKey; }
    void setCurrentKey(int key) { m_currentKey = key; }
    int defaultKey() const { return m_defaultKey; }
    void setDefaultKey(int key) { m_defaultKey = key; }
    // The command registry's (localized) name of the command without its "&" marks; empty for an id the
    // registry does not hold.
    void setNameFromCommand();

private:
    TpQKeyBindingTreeItem* m_parentItem = nullptr;
    int32_t m_commandId;
    QString m_name;
    int m_refreshTargets = 0;
    int m_currentKey = 0;
    int m_defaultKey = 0;
    std::vector<std::shared_ptr<TpQKeyBindingTreeItem>> m_children;
};

// Where applied keys go: the hotkey handler and the four places that show hotkey texts. The program's
// answers unless a test installs its own.
class TpKeyBindingTargets {
public:
    virtual ~TpKeyBindingTargets() = default;
    // The command's main key in the handler, the key map not yet rebuilt.
    virtual void setCommandKey(int32_t command, int key);
    virtual void rebuildKeyMap();
    virtual void updateMenuHotkeyLabel(int32_t command, int key);
    virtual void updateHotkeyLabel(int32_t command, int key);
    virtual void setCommandItemHotkey(int32_t command, int key);
    virtual void setCommandShortcutFromKey(int32_t command, int key);

    static TpKeyBindingTargets& current();
    // Borrowed; null puts the program's back.
    static void install(TpKeyBindingTargets* targets);
};

// The process's hotkey handler, made when there is none yet.
TpWinHotkeyHandler& keyBindingHotkeyHandler();
// The key code of a sequence's first chord; 0 for an empty sequence.
int firstKeyOf(const QKeySequence& sequence);

class TpQKeyBindingTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int kCommandColumn = 0;
    static constexpr int kHotkeyColumn = 1;

    explicit TpQKeyBindingTreeModel(QObject* parent);
    ~TpQKeyBindingTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // On OK: the changed keys into the handler and out to the places that show them; one rebuild of the
    // key map and hotkeysDirty when anything changed. Always true.
    bool applyChanges();
    // Every command row takes its default key; the unlisted commands keep theirs.
    void resetAllToDefaults();

    TpQKeyBindingTreeItem* rootItem() const { return m_rootItem.get(); }
    TpQKeyBindingTreeItem* itemOf(const QModelIndex& index) const;
    // The hotkey cell of the first row of a command; invalid when the tree does not list it.
    QModelIndex hotkeyIndexOf(int32_t command) const;
    bool listsCommand(int32_t command) const;
    // A clash with an unlisted command answered with OK: applying takes its main key from it.
    void takeKeyFromUnlistedCommand(int32_t command);
    bool keyTakenFrom(int32_t command) const { return m_keylessCommands.count(command) != 0; }

signals:
    void hotkeysDirty();

private:
    void buildTree();
    void addCommandItem(TpQKeyBindingTreeItem& category, int32_t id, int targets);
    bool applyItemChanges(TpQKeyBindingTreeItem& item);
    void publishHotkey(int32_t command, int key, int targets);

    std::shared_ptr<TpQKeyBindingTreeItem> m_rootItem;
    std::set<int32_t> m_keylessCommands;
};
