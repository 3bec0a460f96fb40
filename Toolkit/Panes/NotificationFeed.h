#pragma once
// One announcement from an XML feed: TpNotificationContentHandler reads the first "notification"
// record of a feed document (element names in any letter case; reading stops at the record's
// "zipUrl"), and TpNotificationInfo decides whether the record is new, has its delegate fetch the
// announcement's ZIP package, unpacks it through the program's safe extraction, remembers the
// announcement in user preferences and answers whether it should be shown now.
//
// Nothing here fetches anything: the owner's delegate does the network and file work and calls
// feedRead and packageArrived once the feed or the package is there.

#include <cstdint>
#include <ctime>
#include <memory>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Base/Thread/Mutex.h"
#include "XML/SAXContentHandler.h"
#include "XML/UserPreferences.h"

namespace omThread {
class Thread;
}

// Year-month-day hour:minute:second, each part read as a leading number (saturated); missing parts
// read 0. The result is a local calendar time with its day of the year filled in.
std::tm parseNotificationTime(const omString::IString& text);

class TpNotificationContentHandler : public omXML::SAXContentHandler {
public:
    bool startDocument() override;
    bool startElement(const omString::IString& uri, const omString::IString& localName,
                      const omString::IString& qName, const omXML::SAXAttributes& attributes) override;
    bool characters(const omString::IString& text) override;
    bool endElement(const omString::IString& uri, const omString::IString& localName,
                    const omString::IString& qName) override;
    bool endDocument() override { return true; }

    // An id and all seven texts.
    bool isComplete() const;
    void reset();

    bool inNotification = false;
    std::int32_t id = -1;
    omString::IString type;
    omString::IString beginTime;
    omString::IString endTime;
    omString::IString updateTime;
    omString::IString link;
    omString::IString packageAddress;
    omString::IString summary;

private:
    // Kept per handler: each worker makes its own.
    omString::IString m_text;
};

class TpNotificationInfo;

class TpNotificationDelegate {
public:
    virtual ~TpNotificationDelegate() = default;
    // Fetch the package at the address, then call packageArrived.
    virtual void requestPackage(TpNotificationInfo* info, const omString::IString& address, std::int32_t id) = 0;
    virtual omString::IString unpackFolder(TpNotificationInfo* info, std::int32_t id) = 0;
    virtual omString::IString packagePath(TpNotificationInfo* info, std::int32_t id) = 0;
    virtual omString::IString pagePath(TpNotificationInfo* info, std::int32_t id) = 0;
    virtual void packageReady(TpNotificationInfo* info, std::int32_t id) = 0;
};

class TpNotificationInfo : public omPreferenceResetEventHandler, public om::ReferenceCount {
public:
    struct Keys {
        omString::IString installedId, checkedId, checkedUpdateTime, type, beginTime, endTime, updateTime,
            localPage, summary;
    };

    // delegate: not owned, outlives the info.
    TpNotificationInfo(TpNotificationDelegate* delegate, const Keys& keys, const omString::IString& defaultString);
    ~TpNotificationInfo() override;

    // The owner's lock, shared with the worker; must be set before any operation below.
    void setLock(Mutex* lock) { m_lock = lock; }

    // Takes the installed announcement as checked, then (re)starts the worker that prepares the reader.
    void startCheck();
    // Waits for the worker; the handler exists afterwards.
    void waitForWorker();
    TpNotificationContentHandler* handler() const { return m_handler.get(); }

    // After a feed was read into the handler.
    void feedRead();
    // After the delegate fetched the package.
    void packageArrived();
    void forget(std::int32_t id);

    bool isActive() const;
    bool isActiveAt(const std::tm& now) const;
    bool shouldShow() const;
    bool isCurrent(std::int32_t id) const;
    std::int32_t installedId() const { return m_installedId; }
    std::int32_t checkedId() const { return m_checkedId; }
    omString::IString localPage() const;
    omString::IString summary() const;
    omString::IString updateTime() const;

private:
    bool alreadyChecked() const;

    std::int32_t& m_installedId;
    std::int32_t& m_checkedId;
    omString::IString& m_checkedUpdateTime;
    omString::IString& m_type;
    omString::IString& m_beginTime;
    omString::IString& m_endTime;
    omString::IString& m_updateTime;
    omString::IString& m_localPage;
    omString::IString& m_summary;
    omString::IString m_defaultString;
    std::unique_ptr<omThread::Thread> m_worker;
    Mutex* m_lock = nullptr;
    std::unique_ptr<TpNotificationContentHandler> m_handler;
    TpNotificationDelegate* m_delegate;
};
