// Menu bars: the model shown by a QMenuBar, WM_INITMENU once per opening, WM_COMMAND per choice.
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <unordered_map>

#include "Native/menu/MenuModel.h"
#include "Native/window/HostWidget.h"
#include "Native/window/WindowRecord.h"
#include "native/Constants.h"
#include "native/Windows.h"

namespace native {

namespace {

// Mirrors a menu model into a Qt menu bar and passes the user's choices to the window as messages.
// bindMenuBar makes a BarBinding for the window, owned by its QMenuBar, while bindings() only
// watches it through a QPointer. Model edits reach it through menuChanged, which schedules a
// rebuild, and DrawMenuBar asks for one at once; both are put off while a menu of the bar is open.
// Popups are filled from the model as they open, so edits below the top level need no rebuild.
QString textOf(const MenuItem& item) {
    return QString::fromStdU16String(item.text);
}

// Fills a Qt menu from the model; each submenu fills itself when it opens.
void buildPopup(QMenu* qmenu, HMENU model, HWND window) {
    // clear() drops the actions but not the submenus made by an earlier opening; as children of
    // qmenu they would pile up.
    for (QMenu* old : qmenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        old->deleteLater();
    }
    qmenu->clear();
    Menu* menu = menuFromHandle(model);
    if (menu == nullptr) {
        return;
    }
    for (const MenuItem& item : menu->items) {
        if (item.separator) {
            qmenu->addSeparator();
        } else if (item.subMenu != nullptr) {
            auto* sub = new QMenu(textOf(item), qmenu);
            sub->setEnabled(!item.grayed);
            // Captured by value: the item lives in a vector that may change before the submenu
            // opens. The handle is looked up again then, and a destroyed one gives an empty popup.
            const HMENU subModel = item.subMenu;
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, subModel, window] { buildPopup(sub, subModel, window); });
            qmenu->addMenu(sub);
        } else {
            QAction* action = qmenu->addAction(textOf(item));
            action->setEnabled(!item.grayed);
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
            const UINT id = item.id;
            // Posted, so the window's handler does not run inside Qt's signal. The high word stays
            // 0, unlike the 1 an accelerator sends.
            QObject::connect(action, &QAction::triggered, action, [window, id] { PostMessage(window, WM_COMMAND, id, 0); });
        }
    }
}

class BarBinding final : public QObject {
public:
    BarBinding(HWND window, HMENU bar, QMenuBar* qbar) : QObject(qbar), m_window(window), m_bar(bar), m_qbar(qbar) {
        rebuild();
    }

    HMENU bar() const { return m_bar; }

    // Structural changes show after this turn of the loop, or once the bar has closed.
    void schedule() {
        // Ten edits in one turn cost one rebuild: the first starts the timer and the rest return
        // here.
        if (m_scheduled) {
            return;
        }
        m_scheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_scheduled = false;
            refresh();
        });
    }

    void refresh() {
        if (m_open) {
            m_dirty = true;
        } else {
            rebuild();
        }
    }

private:
    void rebuild() {
        m_dirty = false;
        for (QMenu* old : m_tops) {
            old->deleteLater();
        }
        m_tops.clear();
        m_qbar->clear();
        Menu* menu = menuFromHandle(m_bar);
        if (menu == nullptr) {
            return;
        }
        for (const MenuItem& item : menu->items) {
            if (item.separator) {
                m_qbar->addSeparator();
            } else if (item.subMenu != nullptr) {
                auto* top = new QMenu(textOf(item), m_qbar);
                top->setEnabled(!item.grayed);
                const HMENU model = item.subMenu;
                connect(top, &QMenu::aboutToShow, this, [this, top, model] { opening(top, model); });
                connect(top, &QMenu::aboutToHide, this, [this] { QTimer::singleShot(0, this, [this] { closing(); }); });
                m_qbar->addMenu(top);
                m_tops.push_back(top);
            } else {
                QAction* action = m_qbar->addAction(textOf(item));
                action->setEnabled(!item.grayed);
                const UINT id = item.id;
                const HWND window = m_window;
                connect(action, &QAction::triggered, this, [window, id] { PostMessage(window, WM_COMMAND, id, 0); });
            }
        }
    }

    void opening(QMenu* top, HMENU model) {
        if (!m_open) {
            // Set before the send: a WM_INITMENU handler that edits the menu or calls DrawMenuBar
            // then only marks the bar dirty, instead of deleting the menu that is opening.
            m_open = true;
            SendMessage(m_window, WM_INITMENU, reinterpret_cast<WPARAM>(m_bar), 0);
        }
        // Filled after WM_INITMENU has returned, so the popup shows what the handler has just
        // enabled, checked or added.
        buildPopup(top, model, m_window);
    }

    // Moving from one menu of the bar to the next hides one and shows the other in the same turn:
    // only when none is open a turn later has the bar closed.
    void closing() {
        for (QMenu* top : m_tops) {
            if (top->isVisible()) {
                return;
            }
        }
        m_open = false;
        // Catches up on changes that refresh() held back while a menu was open.
        if (m_dirty) {
            rebuild();
        }
    }

    const HWND m_window;
    const HMENU m_bar;
    QMenuBar* const m_qbar;
    std::vector<QMenu*> m_tops;
    bool m_open = false;
    bool m_dirty = false;
    bool m_scheduled = false;
};

std::unordered_map<HWND, QPointer<BarBinding>>& bindings() {
    static auto* map = new std::unordered_map<HWND, QPointer<BarBinding>>;
    return *map;
}

}  // namespace

void bindMenuBar(HWND window, HMENU menu) {
    HostWidget* host = hostOf(window);
    if (host == nullptr) {
        return;
    }
    bindings().erase(window);
    if (menuFromHandle(menu) == nullptr) {
        host->setMenuBar(nullptr);
        return;
    }
    auto* qbar = new QMenuBar;
    qbar->setNativeMenuBar(false);
    bindings()[window] = new BarBinding(window, menu, qbar);
    host->setMenuBar(qbar);
}

void menuChanged(HMENU menu) {
    for (auto it = bindings().begin(); it != bindings().end();) {
        // The QPointer turns null when the QMenuBar takes its binding with it; such entries, and
        // those of vanished windows, are dropped here.
        if (it->second.isNull() || !IsWindow(it->first)) {
            it = bindings().erase(it);
            continue;
        }
        if (it->second->bar() == menu) {
            it->second->schedule();
        }
        ++it;
    }
}

bool DrawMenuBar(HWND window) {
    auto it = bindings().find(window);
    if (it == bindings().end() || it->second.isNull()) {
        return IsWindow(window);
    }
    // Does not wait for the timer, but an open bar still delays the rebuild until it closes.
    it->second->refresh();
    return true;
}

}  // namespace native
