// "tooltips_class32": a popup that shows the text of the tool under the pointer. Tools with
// TTF_SUBCLASS watch their window's help events (Qt sends them after the pointer rests).
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Native/dialog/Controls.h"
#include "Native/window/HostWidget.h"
#include "native/Constants.h"
#include "native/Dialogs.h"

namespace native {

namespace {

struct Tool {
    HWND target = nullptr;
    UINT_PTR id = 0;
    UINT flags = 0;
    RECT rect;
    QString text;
};

class Watch;

struct TooltipState {
    std::vector<Tool> tools;
    QPointer<QLabel> label;
    std::vector<QPointer<Watch>> watches;
};

std::unordered_map<HWND, TooltipState>& states() {
    static auto* map = new std::unordered_map<HWND, TooltipState>;
    return *map;
}

void hideTip(HWND tooltip) {
    if (QWidget* host = hostWidget(tooltip)) {
        host->hide();
    }
}

bool inside(const RECT& r, const QPoint& p) {
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

void showTipAt(HWND tooltip, HWND target, const QPoint& clientPoint, const QPoint& global) {
    auto it = states().find(tooltip);
    if (it == states().end()) {
        return;
    }
    const auto& tools = it->second.tools;
    auto tool = std::find_if(tools.begin(), tools.end(), [&](const Tool& t) {
        return t.target == target && ((t.flags & TTF_IDISHWND) != 0 || inside(t.rect, clientPoint));
    });
    QWidget* host = hostWidget(tooltip);
    if (tool == tools.end() || tool->text.isEmpty() || host == nullptr || !it->second.label) {
        hideTip(tooltip);
        return;
    }
    QLabel* label = it->second.label;
    label->setText(tool->text);
    // A wrapping label guesses a narrow width: the tip is as wide as its text, up to the maximum width.
    const int chrome = 2 * (label->margin() + label->frameWidth());
    const int limit = std::clamp(label->maximumWidth() - chrome, 1, 1 << 16);
    const QRect text = label->fontMetrics().boundingRect(QRect(0, 0, limit, 1 << 16), Qt::TextWordWrap, tool->text);
    label->setMinimumWidth(std::min(text.width() + chrome + 1, label->maximumWidth()));
    host->adjustSize();
    host->move(global + QPoint(0, 20));
    host->show();
}

// Watches one target window's host for the help events and the pointer leaving.
class Watch final : public QObject {
public:
    Watch(HWND tooltip, HWND target, QObject* parent) : QObject(parent), tooltip(tooltip), target(target) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            HostWidget* host = hostOf(target);
            const QPoint client = host != nullptr ? help->pos() - host->clientOrigin() : help->pos();
            showTipAt(tooltip, target, client, help->globalPos());
            return true;
        }
        if (event->type() == QEvent::Leave || event->type() == QEvent::MouseButtonPress) {
            hideTip(tooltip);
        }
        return false;
    }
    const HWND tooltip;
    const HWND target;
};

void watch(HWND tooltip, TooltipState& state, HWND target) {
    QWidget* host = hostWidget(target);
    if (host == nullptr) {
        return;
    }
    for (const QPointer<Watch>& w : state.watches) {
        if (w && w->target == target) {
            return;
        }
    }
    auto* w = new Watch(tooltip, target, host);
    host->installEventFilter(w);
    state.watches.push_back(w);
}

void tooltipCreate(HWND window) {
    QWidget* host = hostWidget(window);
    if (host == nullptr) {
        return;
    }
    host->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    // The host paints nothing of its own: the label covers it with the tooltip's colours and frame.
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setPalette(QToolTip::palette());
    label->setBackgroundRole(QPalette::ToolTipBase);
    label->setForegroundRole(QPalette::ToolTipText);
    label->setAutoFillBackground(true);
    label->setFrameShape(QFrame::Box);
    label->setMargin(3);
    layout->addWidget(label);
    TooltipState& state = states()[window];
    state.label = label;
}

const TOOLINFOW* toolInfo(LPARAM lParam) {
    const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
    return info != nullptr && info->cbSize >= sizeof(TOOLINFOW) ? info : nullptr;
}

}  // namespace

std::u16string shownToolTipText(HWND tooltip) {
    auto it = states().find(tooltip);
    QWidget* host = hostWidget(tooltip);
    if (it == states().end() || host == nullptr || !host->isVisible() || !it->second.label) {
        return std::u16string();
    }
    return it->second.label->text().toStdU16String();
}

LRESULT tooltipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        tooltipCreate(window);
        return 0;
    }
    auto it = states().find(window);
    if (it == states().end()) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    TooltipState& state = it->second;
    switch (message) {
        case TTM_ADDTOOLW: {
            const TOOLINFOW* info = toolInfo(lParam);
            if (info == nullptr || !IsWindow(info->hwnd)) {
                return 0;
            }
            Tool tool;
            tool.target = info->hwnd;
            tool.id = info->uId;
            tool.flags = info->uFlags;
            tool.rect = info->rect;
            tool.text = QString::fromUtf16(info->lpszText != nullptr ? info->lpszText : u"");
            auto& tools = state.tools;
            tools.erase(
                std::remove_if(tools.begin(), tools.end(),
                               [&](const Tool& t) { return t.target == tool.target && t.id == tool.id; }),
                tools.end());
            tools.push_back(tool);
            if ((info->uFlags & TTF_SUBCLASS) != 0) {
                watch(window, state, info->hwnd);
            }
            return 1;
        }
        case TTM_DELTOOLW:
            if (const TOOLINFOW* info = toolInfo(lParam)) {
                auto& tools = state.tools;
                tools.erase(std::remove_if(
                                tools.begin(), tools.end(),
                                [&](const Tool& t) { return t.target == info->hwnd && t.id == info->uId; }),
                            tools.end());
            }
            return 0;
        case TTM_UPDATETIPTEXTW:
            if (const TOOLINFOW* info = toolInfo(lParam)) {
                for (Tool& t : state.tools) {
                    if (t.target == info->hwnd && t.id == info->uId) {
                        t.text = QString::fromUtf16(info->lpszText != nullptr ? info->lpszText : u"");
                    }
                }
            }
            return 0;
        case TTM_GETTOOLCOUNT:
            return static_cast<LRESULT>(state.tools.size());
        case TTM_SETMAXTIPWIDTH: {
            const int previous = state.label ? state.label->maximumWidth() : -1;
            if (state.label) {
                state.label->setMaximumWidth(static_cast<int>(lParam) > 0 ? static_cast<int>(lParam)
                                                                          : QWIDGETSIZE_MAX);
            }
            return previous;
        }
        case WM_NCDESTROY:
            for (const QPointer<Watch>& w : state.watches) {
                delete w.data();
            }
            states().erase(it);
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace native
