/*
 * Swaps the application cursor for the wait shape and puts the first replaced shape back on
 * destruction; while native::canSetCursor answers false, show changes nothing and asks again on
 * the next call.
 */
#include "XML/WaitCursor.h"

#include "native/Cursor.h"

std::unique_ptr<omWaitCursor> omWaitCursor::create() {
    std::unique_ptr<omWaitCursor> cursor(new omWaitCursor);
    cursor->show();
    return cursor;
}

omWaitCursor::~omWaitCursor() {
    if (m_hasPrevious) {
        native::setApplicationCursor(m_previous);
    }
}

void omWaitCursor::show() {
    if (!m_loaded) {
        m_loaded = native::canSetCursor();
        if (!m_loaded) {
            return;
        }
    }
    const native::CursorShape replaced = native::setApplicationCursor(native::CursorShape::wait);
    if (!m_hasPrevious) {
        m_previous = replaced;
        m_hasPrevious = true;
    }
}
