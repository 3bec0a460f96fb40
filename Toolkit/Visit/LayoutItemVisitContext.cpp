#include "Toolkit/Visit/LayoutItemVisitContext.h"

#include "Toolkit/Layout/WindowLayoutItem.h"

namespace omUI {

ILayoutItemVisitContext::ILayoutItemVisitContext(std::int32_t kind, Window* delegate)
    : m_kind(kind), m_delegate(delegate) {}

ILayoutItemVisitContext::~ILayoutItemVisitContext() = default;

bool ILayoutItemVisitContext::offsetAfter(std::size_t chosen, omLinear::Point2d& offset) const {
    if (chosen + 1 >= m_path.size()) {
        return false;
    }
    omLinear::Point2d sum(0, 0);
    for (std::size_t i = chosen + 1; i < m_path.size(); ++i) {
        int x = 0;
        int y = 0;
        if (m_path[i]->pixelPosition(x, y)) {
            sum.x += x;
            sum.y += y;
        }
    }
    offset = sum;
    return true;
}

bool ILayoutItemVisitContext::pathOffsetFromRoot(omLinear::Point2d& offset) const {
    return !m_path.empty() && offsetAfter(0, offset);
}

bool ILayoutItemVisitContext::pathOffsetFrom(const WindowLayoutItem* item, omLinear::Point2d& offset) const {
    for (std::size_t i = 0; i < m_path.size(); ++i) {
        if (m_path[i] == item) {
            return offsetAfter(i, offset);
        }
    }
    return false;
}

bool ILayoutItemVisitContext::pathOffsetFromNamed(const omString::CString& name, omLinear::Point2d& offset) const {
    for (std::size_t i = 0; i < m_path.size(); ++i) {
        if (m_path[i]->name() == name) {
            return offsetAfter(i, offset);
        }
    }
    return false;
}

bool ILayoutItemVisitContext::pathOffsetFromParent(omLinear::Point2d& offset) const {
    return m_path.size() >= 2 && offsetAfter(m_path.size() - 2, offset);
}

bool ILayoutItemVisitContext::pathOffsetFromLayout(omLinear::Point2d& offset) const {
    for (std::size_t i = m_path.size(); i-- > 1;) {
        if (m_path[i - 1]->isLayout()) {
            return offsetAfter(i - 1, offset);
        }
    }
    return false;
}

}  // namespace omUI
