/*
 * Reads an announcement record from SAX events and carries it through checking, fetching,
 * unpacking and display. startCheck() has a worker create the handler; after waitForWorker() the
 * owner parses the feed into it and calls feedRead(), which may request a package, and
 * packageArrived() then installs it. The state lives in preference values held by reference, so
 * assigning a member changes the registered value. The "installed" members describe the unpacked
 * announcement and the "checked" ones the last one taken as seen; shouldShow() compares the two.
 */
#include "Toolkit/Panes/NotificationFeed.h"

#include <string>
#include <tuple>

#include "Base/Thread/Thread.h"
#include "Platform/ZIPFile.h"
#include "Toolkit/Controls/EditBox.h"

namespace {

// As atoi reads it, but saturated instead of undefined out of range.
std::int32_t leadingInt(const std::string& text) {
    std::int32_t value = 0;
    if (!omUI::readLeadingInt(omString::IString(text.c_str(), omString::kUTF8Encoding), value)) {
        return 0;
    }
    return value;
}

// Folds only ASCII letters, so the result does not depend on the locale and UTF-8 bytes of other
// characters stay intact.
std::string lowered(const omString::IString& name) {
    std::string s = name.asUTF8();
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return s;
}

// Orders times by year, day of the year and time of day. tm_yday stands in for month and day, so
// both sides of a comparison need it filled in.
auto calendarKey(const std::tm& t) {
    return std::make_tuple(t.tm_year, t.tm_yday, t.tm_hour, t.tm_min, t.tm_sec);
}

}  // namespace

std::tm parseNotificationTime(const omString::IString& text) {
    const std::string s = text.asUTF8();
    // Each part runs from the end of the previous one to the next separator (or the end).
    std::size_t from = 0;
    // Once a separator is not found, the current part takes the rest of the text and each later
    // part reads 0. A text holding only a date therefore means midnight.
    auto part = [&](char separator) {
        if (from == std::string::npos || from > s.size()) {
            from = std::string::npos;
            return 0;
        }
        const std::size_t at = separator == 0 ? std::string::npos : s.find(separator, from);
        const std::string piece = s.substr(from, at == std::string::npos ? std::string::npos : at - from);
        from = at == std::string::npos ? std::string::npos : at + 1;
        return int(leadingInt(piece));
    };
    std::tm t{};
    const int year = part('-');
    const int month = part('-');
    t.tm_mday = part(' ');
    t.tm_hour = part(':');
    t.tm_min = part(':');
    t.tm_sec = part(0);
    // Kept in range so that the struct's year and month fields cannot overflow.
    t.tm_year = (year < -100000 ? -100000 : year > 100000 ? 100000 : year) - 1900;
    t.tm_mon = (month < -1000 ? -1000 : month > 1000 ? 1000 : month) - 1;
    // Lets mktime decide whether daylight saving applies at that local time.
    t.tm_isdst = -1;
    // mktime works on a copy and fills in tm_yday there. It also carries excess values over, so
    // day 31 of a 30-day month becomes the first of the next.
    std::tm normalised = t;
    if (std::mktime(&normalised) != std::time_t(-1)) {
        return normalised;
    }
    return t;
}

// ---- TpNotificationContentHandler ----------------------------------------------------------------------------

void TpNotificationContentHandler::reset() {
    inNotification = false;
    id = -1;
    type = beginTime = endTime = updateTime = link = packageAddress = summary = omString::IString();
}

// An id of -1 marks a record without an id element; an empty text counts as missing.
bool TpNotificationContentHandler::isComplete() const {
    return id != -1 && !type.isEmpty() && !beginTime.isEmpty() && !endTime.isEmpty() && !updateTime.isEmpty() &&
           !link.isEmpty() && !packageAddress.isEmpty() && !summary.isEmpty();
}

bool TpNotificationContentHandler::startDocument() {
    reset();
    return true;
}

bool TpNotificationContentHandler::startElement(const omString::IString&, const omString::IString& localName,
                                                const omString::IString& qName, const omXML::SAXAttributes&) {
    // A parser that does not process namespaces may leave the local name empty, so the qualified
    // name is used then.
    const omString::IString& name = localName.isEmpty() ? qName : localName;
    if (lowered(name) == "notification") {
        reset();
        inNotification = true;
    }
    // Without this an empty element would take over the text of the element before it.
    m_text = omString::IString();
    return true;
}

bool TpNotificationContentHandler::characters(const omString::IString& text) {
    m_text = text;
    return true;
}

bool TpNotificationContentHandler::endElement(const omString::IString&, const omString::IString& localName,
                                              const omString::IString& qName) {
    const std::string name = lowered(localName.isEmpty() ? qName : localName);
    if (!inNotification || name == "notification") {
        return true;
    }
    if (name == "id") {
        id = leadingInt(m_text.asUTF8());
    } else if (name == "type") {
        type = m_text;
    } else if (name == "begintime") {
        beginTime = m_text;
    } else if (name == "endtime") {
        endTime = m_text;
    } else if (name == "updatetime") {
        updateTime = m_text;
    } else if (name == "summary") {
        summary = m_text;
    } else if (name == "link") {
        link = m_text;
    } else if (name == "zipurl") {
        packageAddress = m_text;
        // Returning false ends the parse here, so the other elements must come before this one in
        // the record for isComplete() to hold.
        return false;  // only the first record is read
    }
    return true;
}

// ---- TpNotificationInfo --------------------------------------------------------------------------------------

TpNotificationInfo::TpNotificationInfo(TpNotificationDelegate* delegate, const Keys& keys,
                                       const omString::IString& defaultString)
    : m_installedId(omUserPreference::registerInt(keys.installedId, -1, 0)),
      m_checkedId(omUserPreference::registerInt(keys.checkedId, -1, 0)),
      m_checkedUpdateTime(omUserPreference::registerString(keys.checkedUpdateTime, defaultString, 0)),
      m_type(omUserPreference::registerString(keys.type, defaultString, 0)),
      m_beginTime(omUserPreference::registerString(keys.beginTime, defaultString, 0)),
      m_endTime(omUserPreference::registerString(keys.endTime, defaultString, 0)),
      m_updateTime(omUserPreference::registerString(keys.updateTime, defaultString, 0)),
      m_localPage(omUserPreference::registerString(keys.localPage, defaultString, 0)),
      m_summary(omUserPreference::registerString(keys.summary, defaultString, 0)),
      m_defaultString(defaultString),
      m_delegate(delegate) {
    omPreferenceResetEventHandler::addHandler(this);
}

// The worker's function captures this, so it must finish before the members go.
TpNotificationInfo::~TpNotificationInfo() {
    waitForWorker();
    omPreferenceResetEventHandler::removeHandler(this);
}

void TpNotificationInfo::startCheck() {
    // Marks the installed announcement as seen: with 12 installed, 12 also becomes the checked id
    // and shouldShow() turns false until something newer is installed. Without an installed one
    // the checked values stay.
    if (m_installedId >= 0) {
        ScopedLock hold(*m_lock);
        hold.lock();
        m_checkedId = m_installedId;
        m_checkedUpdateTime = m_updateTime;
    }
    // The lock above is released by now. The worker takes the same lock, so waiting for it while
    // holding the lock would deadlock.
    waitForWorker();
    m_worker = std::make_unique<omThread::Thread>(
        [this](void*) {
            ScopedLock hold(*m_lock);
            hold.lock();
            // An existing handler is reused with its last record, which startDocument() clears at
            // the next parse.
            if (!m_handler) {
                m_handler = std::make_unique<TpNotificationContentHandler>();
            }
        },
        nullptr);
    m_worker->start();
}

void TpNotificationInfo::waitForWorker() {
    if (m_worker) {
        m_worker->wait();
        m_worker.reset();
    }
}

// Compares the update time too, so an announcement reissued under the same id counts as new. The
// callers check m_handler first.
bool TpNotificationInfo::alreadyChecked() const {
    return m_checkedId == m_handler->id && m_checkedUpdateTime == m_handler->updateTime;
}

void TpNotificationInfo::feedRead() {
    if (!m_handler) {
        return;
    }
    // A feed without a complete record withdraws the installed announcement.
    if (!m_handler->isComplete()) {
        forget(m_installedId);
        return;
    }
    if (alreadyChecked()) {
        return;
    }
    m_delegate->requestPackage(this, m_handler->packageAddress, m_handler->id);
}

void TpNotificationInfo::packageArrived() {
    // Checked again because the handler's record or the checked values may have changed while the
    // package was being fetched.
    if (!m_handler || alreadyChecked()) {
        return;
    }
    const std::int32_t id = m_handler->id;
    ScopedLock hold(*m_lock);
    hold.lock();
    std::unique_ptr<omZIPFile> zip(createZIPFile(m_delegate->packagePath(this, id)));
    // On failure nothing has been assigned yet, so the previously installed announcement stays in
    // force.
    if (!zip || !zip->extractAll(m_delegate->unpackFolder(this, id))) {
        return;
    }
    m_type = m_handler->type;
    m_beginTime = m_handler->beginTime;
    m_endTime = m_handler->endTime;
    m_updateTime = m_handler->updateTime;
    m_localPage = m_delegate->pagePath(this, id);
    m_summary = m_handler->summary;
    m_installedId = id;
    // Called last, when all values are in place, and with the lock still held. The checked id is
    // left alone: with 8 installed and 7 checked, shouldShow() can return true.
    m_delegate->packageReady(this, id);
}

// Ignores an id that is not the installed one. The checked values go as well, so the same
// announcement in a later feed counts as new and is fetched again.
void TpNotificationInfo::forget(std::int32_t id) {
    if (id != m_installedId) {
        return;
    }
    ScopedLock hold(*m_lock);
    hold.lock();
    m_installedId = -1;
    m_checkedId = -1;
    m_checkedUpdateTime = m_type = m_beginTime = m_endTime = m_updateTime = m_localPage = m_summary =
        m_defaultString;
}

// Both ends are inclusive: with an end at 18:00:00 that second is still active and 18:00:01 is
// not. The argument needs tm_yday set, which localtime_r does in isActive().
bool TpNotificationInfo::isActiveAt(const std::tm& now) const {
    if (m_installedId < 0) {
        return false;
    }
    const auto at = calendarKey(now);
    return !(at < calendarKey(parseNotificationTime(m_beginTime))) &&
           !(calendarKey(parseNotificationTime(m_endTime)) < at);
}

bool TpNotificationInfo::isActive() const {
    const std::time_t seconds = std::time(nullptr);
    std::tm now{};
    localtime_r(&seconds, &now);
    return isActiveAt(now);
}

// isActive() takes no lock itself; this holds it across both tests so that they see one consistent
// announcement.
bool TpNotificationInfo::shouldShow() const {
    ScopedLock hold(*m_lock);
    hold.lock();
    return isActive() && (m_installedId != m_checkedId || m_checkedUpdateTime != m_updateTime);
}

// Compares with the record last read from the feed, which may not be installed yet.
bool TpNotificationInfo::isCurrent(std::int32_t id) const {
    ScopedLock hold(*m_lock);
    hold.lock();
    return m_handler && id == m_handler->id;
}

// Returns by value, so the copy is made while the lock is still held; summary() and updateTime()
// do the same.
omString::IString TpNotificationInfo::localPage() const {
    ScopedLock hold(*m_lock);
    hold.lock();
    return m_localPage;
}

omString::IString TpNotificationInfo::summary() const {
    ScopedLock hold(*m_lock);
    hold.lock();
    return m_summary;
}

omString::IString TpNotificationInfo::updateTime() const {
    ScopedLock hold(*m_lock);
    hold.lock();
    return m_updateTime;
}
