// The main frame's menus: construction from the menu resource, the document-dependent items, hotkey
// labels, the states shown when a menu opens, and command dispatch.
#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

#include "App/Windows/FrameController.h"
#include "App/Windows/HotkeyRouting.h"
#include "App/Windows/MenuCommandTable.h"
#include "App/Windows/MenuTemplate.h"
#include "App/Windows/ModelessDialogManager.h"
#include "App/Windows/PindleWindow.h"
#include "Commands/CommandManager/CommandContext.h"
#include "Commands/CommandManager/CommandHandlers.h"
#include "Commands/CommandManager/CommandTests.h"
#include "native/Input.h"
#include "native/Menus.h"
#include "native/Messages.h"

using namespace native;

namespace {

bool environmentSet(const char* name) { return qEnvironmentVariableIsSet(name); }

const TpCommandContext* context() { return TpCommandContext::current(); }

bool isFlipbook() {
    const TpCommandContext* c = context();
    return c != nullptr && isFlipbookOpen(c);
}

std::u16string itemText(HMENU menu, UINT item, bool byPosition) {
    MENUITEMINFOW info;
    info.fMask = MIIM_STRING;
    if (!GetMenuItemInfoW(menu, item, byPosition, &info)) {
        return {};
    }
    std::u16string text(info.cch + 1, u'\0');
    info.dwTypeData = text.data();
    info.cch = static_cast<UINT>(text.size());
    if (!GetMenuItemInfoW(menu, item, byPosition, &info)) {
        return {};
    }
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}

void setItemText(HMENU menu, UINT item, bool byPosition, std::u16string text) {
    MENUITEMINFOW info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = text.data();
    info.cch = static_cast<UINT>(text.size());
    SetMenuItemInfoW(menu, item, byPosition, &info);
}

std::u16string toU16(const omString::IString& s) { return std::u16string(s.c_str(), static_cast<std::size_t>(s.length())); }

// The Qt text field with the keyboard focus, the stand-in for a focused edit control.
QWidget* focusedTextField() {
    QWidget* w = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(w) != nullptr || qobject_cast<QPlainTextEdit*>(w) != nullptr ||
        qobject_cast<QTextEdit*>(w) != nullptr) {
        return w;
    }
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(w)) {
        return spin->findChild<QLineEdit*>();
    }
    return nullptr;
}

bool hasEditFocus() { return focusedTextField() != nullptr || TpWin32Window::focusedEditControl() != nullptr; }

bool textFieldHasSelection(QWidget* w) {
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        return line->hasSelectedText();
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        return plain->textCursor().hasSelection();
    }
    if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        return rich->textCursor().hasSelection();
    }
    return false;
}

// The edit commands on a text field, as the platform's edit control answers them.
template <class Field>
void editCommand(Field* field, int id) {
    switch (id) {
    case TpWin32PindleWindow::kUndo: field->undo(); break;
    case TpWin32PindleWindow::kCut: field->cut(); break;
    case TpWin32PindleWindow::kCopy: field->copy(); break;
    case TpWin32PindleWindow::kPaste: field->paste(); break;
    case TpWin32PindleWindow::kSelectAll: field->selectAll(); break;
    default: break;
    }
}

// The key a menu text shows after its tab ("Ctrl+Shift+S", "Ctrl++", "Del", "9"), as a virtual key with
// Qt modifier bits; false when the text shows none.
bool shortcutOfText(const std::u16string& text, UINT& virtualKey, int& modifiers) {
    const std::size_t tab = text.find(u'\t');
    if (tab == std::u16string::npos) {
        return false;
    }
    const QKeySequence sequence = QKeySequence::fromString(QString::fromStdU16String(text.substr(tab + 1)),
                                                           QKeySequence::PortableText);
    if (sequence.count() != 1) {
        return false;
    }
    const QKeyCombination combination = sequence[0];
    virtualKey = virtualKeyFromQtKey(combination.key());
    modifiers = static_cast<int>(combination.keyboardModifiers().toInt()) &
                (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return virtualKey != 0;
}

// Punctuation keys: a text such as "Ctrl++" names the character, which some layouts reach with Shift.
bool isPunctuationKey(UINT vk) { return (vk >= VK_OEM_1 && vk <= VK_OEM_3) || (vk >= VK_OEM_4 && vk <= VK_OEM_7); }

}  // namespace

// ---- construction --------------------------------------------------------------------------------
HMENU TpWin32PindleWindow::buildMenus() {
    HMENU bar = loadMenuResource(kMenuResource);
    if (bar == nullptr) {
        return nullptr;
    }
    m_bar = bar;
    m_file = GetSubMenu(bar, 0);
    m_edit = GetSubMenu(bar, 1);
    m_image = GetSubMenu(bar, 2);
    m_view = GetSubMenu(bar, 3);
    if (environmentSet("QSP_SHOW_DEBUG_MENU")) {
        m_debug = GetSubMenu(bar, 8);
    } else {
        DeleteMenu(bar, 8, MF_BYPOSITION);
    }
    m_help = GetSubMenu(bar, 7);
    adjustHelpMenu();
    DeleteMenu(bar, 6, MF_BYPOSITION);
    m_window = GetSubMenu(bar, 5);
    refreshWindowMenu(true);
    if (environmentSet("QSP_ACTION")) {
        m_action = GetSubMenu(bar, 4);
    } else {
        DeleteMenu(bar, 4, MF_BYPOSITION);
    }
    const int items = GetMenuItemCount(m_image);
    for (int i = 0; i < items && m_adjust == nullptr; ++i) {
        if (itemText(m_image, static_cast<UINT>(i), true) == u"Adjust") {
            m_adjust = GetSubMenu(m_image, i);
        }
    }
    refreshFileMenu(true);
    updateAllMenuHotkeyLabels();
    if (m_debug != nullptr) {
        addDebugMenuItems();
    }
    return bar;
}

void TpWin32PindleWindow::addDebugMenuItems() {
    static constexpr std::pair<int, const char16_t*> items[] = {{33254, u"Load Brushes..."},
                                                                {33255, u"Export Brushes..."},
                                                                {33256, u"God UI..."},
                                                                {33257, u"QSS Editor..."},
                                                                {33258, u"Crash"}};
    int position = 0;
    for (const auto& [id, text] : items) {
        insertMenuItem(m_debug, position++, id, localizedText(text));
    }
    insertSeparator(m_debug, position);
}

void TpWin32PindleWindow::adjustHelpMenu() {
    if (m_help == nullptr || context() == nullptr) {
        return;
    }
    removeItemAfterCommand(m_help, kAskQuestions);
    hideMenuItem(m_help, kAskQuestions);
    hideMenuItem(m_help, kOnline);
    removeItemAfterCommand(m_help, kCheckForUpdates);
    hideMenuItem(m_help, kCheckForUpdates);
    DeleteMenu(m_help, kArea, MF_BYCOMMAND);
    const omString::IString help = localizedText(u"Quillstead Help");
    if (help.length() > 0) {
        setItemText(m_help, kHelp, false, toU16(help) + u"\tF1");
    }
}

// ---- hidden items --------------------------------------------------------------------------------
void TpWin32PindleWindow::hideMenuItem(HMENU menu, int id) {
    // An item put back by insertion rather than showMenuItem is taken out again too; what is
    // remembered stays that of its first hiding.
    MENUITEMINFOW info;
    info.fMask = MIIM_SUBMENU;
    if (GetMenuItemInfoW(menu, static_cast<UINT>(id), false, &info)) {
        if (m_hiddenSubMenus.count(id) == 0) {
            m_hiddenSubMenus[id] = info.hSubMenu;
            const std::u16string text = itemText(menu, static_cast<UINT>(id), false);
            if (!text.empty()) {
                m_hiddenTexts[id] = omString::IString(text.c_str());
            }
        }
        RemoveMenu(menu, static_cast<UINT>(id), MF_BYCOMMAND);
    }
    m_hidden[id] = true;
}

void TpWin32PindleWindow::showMenuItem(HMENU menu, int position, int id) {
    auto sub = m_hiddenSubMenus.find(id);
    if (sub == m_hiddenSubMenus.end()) {
        return;
    }
    std::u16string text = m_hiddenTexts.count(id) != 0 ? toU16(m_hiddenTexts[id]) : std::u16string();
    MENUITEMINFOW info;
    info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    info.wID = static_cast<UINT>(id);
    info.hSubMenu = sub->second;
    info.dwTypeData = text.data();
    info.cch = static_cast<UINT>(text.size());
    InsertMenuItemW(menu, static_cast<UINT>(position), true, &info);
    m_hidden[id] = false;
}

// ---- document-dependent items ----------------------------------------------------------------------
void TpWin32PindleWindow::refreshFileMenu(bool atBuild) {
    if (m_file == nullptr) {
        return;
    }
    if (atBuild) {
        if (context() != nullptr && !isFlipbook()) {
            DeleteMenu(m_file, 10, MF_BYPOSITION);  // the "&Export" submenu, never put back
            for (int i = 0; i < 3; ++i) {
                RemoveMenu(m_file, 10, MF_BYPOSITION);
            }
            m_exportItemsAbsent = true;
        }
        return;
    }
    if (context() != nullptr) {
        // Positions follow "Save a &Copy As...": the items above it change with the recovery item.
        if (isFlipbook() && m_exportItemsAbsent) {
            const int at = findCommandPosition(m_file, kSaveCopyAs) + 1;
            if (at > 0) {
                insertMenuItem(m_file, at, kExportCurrentFrame, localizedText(u"Export Current Frame..."));
                insertMenuItem(m_file, at + 1, kExportFlipbook, localizedText(u"Export Flipbook..."));
                insertSeparator(m_file, at + 2);
                m_exportItemsAbsent = false;
            }
        } else if (!isFlipbook() && !m_exportItemsAbsent) {
            const int at = findCommandPosition(m_file, kExportCurrentFrame);
            if (at >= 0) {
                for (int i = 0; i < 3; ++i) {
                    RemoveMenu(m_file, static_cast<UINT>(at), MF_BYPOSITION);
                }
            }
            m_exportItemsAbsent = true;
        }
    }
    if (!environmentSet("QSP_ENABLE_RECOVERY_MENU_ITEM")) {
        hideMenuItem(m_file, kOpenRecovery);
    }
}

void TpWin32PindleWindow::refreshWindowMenu(bool) {
    if (m_window == nullptr) {
        return;
    }
    const bool present = findCommandPosition(m_window, kAnimationTimeline) >= 0;
    if (context() != nullptr && isFlipbook()) {
        if (!present) {
            insertMenuItem(m_window, 13, kAnimationTimeline, localizedText(u"Animation Timeline"));
            insertSeparator(m_window, 14);
            m_hidden[kAnimationTimeline] = false;
        }
    } else if (present) {
        removeItemAfterCommand(m_window, kAnimationTimeline);
        hideMenuItem(m_window, kAnimationTimeline);
    }
}

void TpWin32PindleWindow::refreshDocumentMenus() {
    refreshFileMenu(false);
    refreshWindowMenu(false);
}

// ---- hotkey labels -------------------------------------------------------------------------------
HMENU TpWin32PindleWindow::findMenuOfCommand(int menuCommandId) {
    for (HMENU menu : {m_file, m_edit, m_image, m_view, m_help, m_action, m_window}) {
        if (menu != nullptr && findCommandPosition(menu, menuCommandId) >= 0) {
            return menu;
        }
    }
    return nullptr;
}

void TpWin32PindleWindow::updateAllMenuHotkeyLabels() {
    TpHotkeyRouting* hotkeys = TpHotkeyRouting::current();
    if (hotkeys == nullptr) {
        return;
    }
    for (const auto& [command, key] : hotkeys->firstKeys()) {
        updateMenuHotkeyLabel(command, key);
    }
}

void TpWin32PindleWindow::updateMenuHotkeyLabel(int commandId, int key) {
    TpHotkeyRouting* hotkeys = TpHotkeyRouting::current();
    const int menuId = menuCommandForCommand(commandId);
    HMENU menu = menuId != 0 ? findMenuOfCommand(menuId) : nullptr;
    if (hotkeys == nullptr || menu == nullptr) {
        return;
    }
    const UINT position = static_cast<UINT>(findCommandPosition(menu, menuId));
    const omString::IString text(itemText(menu, position, true).c_str());
    const omString::IString label = hotkeys->labelWithKey(text, 0, key);
    if (toU16(label) != toU16(text)) {
        setItemText(menu, position, true, toU16(label));
    }
}

omString::IString TpWin32PindleWindow::menuTextForCommand(int commandId) {
    const int menuId = menuCommandForCommand(commandId);
    HMENU menu = menuId != 0 ? findMenuOfCommand(menuId) : nullptr;
    if (menu == nullptr) {
        return omString::IString();
    }
    std::u16string text = itemText(menu, static_cast<UINT>(findCommandPosition(menu, menuId)), true);
    if (const std::size_t tab = text.find(u'\t'); tab != std::u16string::npos) {
        text.resize(tab);
    }
    // A parenthesised mnemonic as East Asian menu texts write it: "(&X)".
    static const QRegularExpression mnemonic(QStringLiteral("\\(&[A-Za-z0-9_]\\)"));
    const QString cut = QString::fromStdU16String(text).remove(mnemonic);
    return omString::IString(cut.toStdU16String().c_str());
}

void TpWin32PindleWindow::enableMenuBar(bool enabled) {
    const int count = GetMenuItemCount(m_bar);
    for (int i = 0; i < count; ++i) {
        EnableMenuItem(m_bar, static_cast<UINT>(i), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
    }
    DrawMenuBar(handle());
}

// ---- shortcuts shown in the item texts ------------------------------------------------------------
bool TpWin32PindleWindow::runMenuShortcut(UINT virtualKey, int modifiers) {
    if (m_bar == nullptr || IsIconic(handle())) {
        return false;
    }
    onInitMenu(m_bar);
    if (runMenuShortcutIn(m_bar, virtualKey, modifiers, false)) {
        return true;
    }
    return (modifiers & Qt::ShiftModifier) != 0 && isPunctuationKey(virtualKey) &&
           runMenuShortcutIn(m_bar, virtualKey, modifiers & ~Qt::ShiftModifier, true);
}

bool TpWin32PindleWindow::runMenuShortcutIn(HMENU menu, UINT virtualKey, int modifiers, bool ignoreShift) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        const UINT position = static_cast<UINT>(i);
        const bool greyed = (GetMenuState(menu, position, MF_BYPOSITION) & MF_GRAYED) != 0;
        if (HMENU sub = GetSubMenu(menu, i)) {
            if (!greyed && runMenuShortcutIn(sub, virtualKey, modifiers, ignoreShift)) {
                return true;
            }
            continue;
        }
        UINT key = 0;
        int shown = 0;
        if (!shortcutOfText(itemText(menu, position, true), key, shown) || key != virtualKey) {
            continue;
        }
        if (ignoreShift && (shown & Qt::ShiftModifier) != 0) {
            continue;
        }
        if (shown != modifiers) {
            continue;
        }
        if (!greyed) {
            SendMessage(handle(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(menu, i), 1), 0);
        }
        return true;
    }
    return false;
}

// ---- menu open -----------------------------------------------------------------------------------
void TpWin32PindleWindow::updateRecentFiles() {
    HMENU recent = GetSubMenu(m_file, 2);
    int position = 2;
    if (recent == nullptr) {
        recent = GetSubMenu(m_file, 3);
        position = 3;
    }
    if (recent == nullptr) {
        return;
    }
    std::vector<omString::IString> list;
    if (m_controller != nullptr) {
        list = m_controller->recentFiles();
    }
    if (list.empty()) {
        EnableMenuItem(m_file, static_cast<UINT>(position), MF_BYPOSITION | MF_GRAYED);
        return;
    }
    for (int n = GetMenuItemCount(recent) - 2; n > 0; --n) {
        DeleteMenu(recent, 0, MF_BYPOSITION);
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        insertMenuItem(recent, 0, kFirstRecentFile + static_cast<int>(i), list[i]);
    }
    EnableMenuItem(m_file, static_cast<UINT>(position), MF_BYPOSITION | MF_ENABLED);
}

void TpWin32PindleWindow::onInitMenu(HMENU) {
    const TpCommandContext* c = context();
    if (m_bar == nullptr || c == nullptr || IsIconic(handle())) {
        return;
    }
    updateRecentFiles();
    int32_t count = 0;
    const TpMenuItemTest* rows = menuItemTests(count);
    for (int32_t i = 0; i < count; ++i) {
        bool enabled = true, checked = false;
        menuItemState(rows[i].menuNumber, c, enabled, checked);
        const UINT id = static_cast<UINT>(rows[i].menuNumber);
        EnableMenuItem(m_bar, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
        if (rows[i].checked != nullptr) {
            CheckMenuItem(m_bar, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
        }
    }
    bool clearEnabled = canClear(c);
    if (QWidget* field = focusedTextField()) {
        const bool selection = textFieldHasSelection(field);
        const QMimeData* clip = QApplication::clipboard()->mimeData();
        EnableMenuItem(m_bar, kCut, MF_BYCOMMAND | (selection ? MF_ENABLED : MF_GRAYED));
        EnableMenuItem(m_bar, kCopy, MF_BYCOMMAND | (selection ? MF_ENABLED : MF_GRAYED));
        EnableMenuItem(m_bar, kClear, MF_BYCOMMAND | (selection ? MF_ENABLED : MF_GRAYED));
        EnableMenuItem(m_bar, kPaste, MF_BYCOMMAND | (clip != nullptr && clip->hasText() ? MF_ENABLED : MF_GRAYED));
        EnableMenuItem(m_bar, kSelectAll, MF_BYCOMMAND | MF_ENABLED);
        clearEnabled = selection;
    }
    EnableMenuItem(m_bar, kMirrorLayer, MF_BYCOMMAND | (clearEnabled ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(m_bar, kFlipLayer, MF_BYCOMMAND | (clearEnabled ? MF_ENABLED : MF_GRAYED));
    if (m_adjust != nullptr) {
        const int at = findSubMenuPosition(m_image, m_adjust);
        if (at >= 0) {
            EnableMenuItem(m_image, static_cast<UINT>(at),
                           MF_BYPOSITION | (canAdjustImage(c) ? MF_ENABLED : MF_GRAYED));
        }
    }
    if (!m_menusOpenedOnce) {
        // Until the windows exist, their menu checks show the states saved at the last exit.
        m_menusOpenedOnce = true;
        TpAppModelessDialogManager& saved = TpAppModelessDialogManager::instance();
        const std::pair<int, bool> checks[] = {{33177, saved.toolPaletteVisible()},
                                               {33181, saved.brushPaletteVisible()},
                                               {33253, saved.brushLibraryVisible()},
                                               {33179, saved.layersEditorVisible()},
                                               {33180, saved.colorEditorVisible()},
                                               {33185, saved.customColorsEditorVisible()}};
        for (const auto& [id, on] : checks) {
            CheckMenuItem(m_bar, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
        }
    }
}

// ---- commands ------------------------------------------------------------------------------------
bool TpWin32PindleWindow::runEditControlCommand(int id) {
    QWidget* field = focusedTextField();
    if (field == nullptr) {
        return TpWin32Window::focusedEditControl() != nullptr;
    }
    if (id == kRedo) {
        return true;
    }
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        if (id == kClear) {
            line->del();
        } else {
            editCommand(line, id);
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        if (id == kClear) {
            plain->textCursor().removeSelectedText();
        } else {
            editCommand(plain, id);
        }
    } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
        if (id == kClear) {
            rich->textCursor().removeSelectedText();
        } else {
            editCommand(rich, id);
        }
    }
    return true;
}

// The Action menu's recording and playback commands, which exist only with QSP_ACTION set.
static bool isActionMenuCommand(int id) { return (id >= 33220 && id <= 33224) || id == 33175; }

void TpWin32PindleWindow::onCommand(int id, int) {
    // Posted without the menu (by another program or a stale message), they are refused.
    if (isActionMenuCommand(id) && !environmentSet("QSP_ACTION")) {
        return;
    }
    if (id >= kUndo && id <= kSelectAll && hasEditFocus()) {
        runEditControlCommand(id);
        return;
    }
    TpCommandContext* c = TpCommandContext::current();
    if (c == nullptr) {
        return;
    }
    if (id >= kFirstRecentFile && m_controller != nullptr) {
        const std::vector<omString::IString> list = m_controller->recentFiles();
        const std::size_t index = static_cast<std::size_t>(id - kFirstRecentFile);
        if (index < list.size() && list[index].length() > 0) {
            openFileCommand(c, list[index], false);
            return;
        }
    }
    runMenuCommand(id, c);
}
