#include "Commands/Actions/ActionRecordingFile.h"

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

#include "Base/Filename.h"
#include "Base/TempDirectory.h"
#include "Commands/Actions/Action.h"
#include "Commands/Actions/ActionRecorder.h"
#include "XML/SAXReader.h"
#include "XML/ValueText.h"
#include "XML/ValueTree.h"
#include "XML/ValueXML.h"
#include "XML/XMLWriter.h"
#include "native/Zip.h"

using omString::IString;

namespace {

constexpr const char* kRecordingName = "recording.xml";

// An archive holds the document and the image files of its values; these bound what one may unpack.
const native::ExtractLimits kArchiveLimits{4096, std::uint64_t(2) << 30, std::uint64_t(1) << 30};

IString fromUtf8(const std::string& text) {
    return IString(text.c_str(), omString::kUTF8Encoding);
}

IString fromCString(const omString::CString& text) {
    return IString(text, omString::kUTF8Encoding);
}

IString concat(const IString& a, const IString& b, const IString& c = IString()) {
    IString text = a;
    text.append(b);
    text.append(c);
    return text;
}

void setError(IString* error, const IString& text) {
    if (error != nullptr)
        *error = text;
}

enum class Kind { xml, zip, other };

Kind kindOf(const IString& fileName) {
    IString extension = fromUtf8(std::filesystem::path(fileName.asUTF8()).extension().string());
    extension.toLower();
    if (extension == IString(u".xml"))
        return Kind::xml;
    if (extension == IString(u".zip"))
        return Kind::zip;
    return Kind::other;
}

IString folderOf(const IString& path) {
    const std::filesystem::path parent = std::filesystem::path(path.asUTF8()).parent_path();
    return fromUtf8(parent.empty() ? std::string(".") : parent.string());
}

// A folder of its own for the files of one archive, which no other account can enter; removed with
// its contents when it goes out of scope.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = std::string(omOS::tempDirectory().path().asUTF8()) + "/qs-recording-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~ScratchFolder() {
        if (!m_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool isValid() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    std::string file(const char* name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

bool badTime(float seconds) {
    return !std::isfinite(seconds) || seconds < 0.0f || seconds > kMaxRecordingSeconds;
}

struct ValueReleaser {
    void operator()(omValue* value) const { value->release(); }
};
using OwnedValue = std::unique_ptr<omDictionary, ValueReleaser>;

bool writeProperties(omXML::XMLWriter& writer, omValueXML::WriteContext& context, omDictionary* properties) {
    if (properties == nullptr)
        return true;
    const OwnedValue owned(properties);
    return writer.startElement(u"properties") && omValueXML::writeValue(writer, context, properties) &&
           writer.endElement();
}

}  // namespace

// ---- writing ---------------------------------------------------------------------------------------

omActionXMLDataFile::~omActionXMLDataFile() {
    for (omAction* action : m_actions)
        delete action;
}

std::vector<omAction*> omActionXMLDataFile::takeActions() {
    std::vector<omAction*> actions;
    actions.swap(m_actions);
    return actions;
}

bool omActionXMLDataFile::write(const std::vector<omAction*>& actions, float duration) {
    omXML::XMLWriter writer;
    if (!writer.open(m_fileName)) {
        m_errorText = u"cannot write the file";
        return false;
    }
    omValueXML::WriteContext context(folderOf(m_fileName));
    bool ok = writer.writeDeclaration() && writer.startElement(u"recording") &&
              writer.writeAttribute(u"version", u"1.2") &&
              writer.writeTextElement(u"duration", omXML::formatFloat(duration, 6)) &&
              writer.startElement(u"actions");
    for (size_t i = 0; ok && i < actions.size(); ++i) {
        const omAction& action = *actions[i];
        ok = writer.startElement(u"action") && writer.writeTextElement(u"type", fromCString(action.typeName())) &&
             writer.writeTextElement(u"start", omXML::formatFloat(action.startTime(), 6)) &&
             writeProperties(writer, context, action.writeProperties());
        if (ok && !action.events().empty()) {
            ok = writer.startElement(u"events");
            for (const omActionEvent* event : action.events()) {
                // Type and id always go out, so that every event the program writes reads back.
                ok = ok && writer.startElement(u"event") &&
                     writer.writeTextElement(u"type", fromCString(event->typeName())) &&
                     writer.writeTextElement(u"typeid", omXML::formatUInt(event->typeId())) &&
                     writeProperties(writer, context, event->writeProperties()) && writer.endElement();
            }
            ok = ok && writer.endElement();
        }
        ok = ok && writer.endElement();
    }
    ok = ok && writer.endAllElements();
    // A value that could not be written (an image file) leaves the old recording in place.
    if (!ok)
        writer.discard();
    if (!ok || !writer.close()) {
        m_errorText = u"cannot write the file";
        return false;
    }
    return true;
}

// ---- reading ---------------------------------------------------------------------------------------

omActionXMLDataFile::ContentHandler::ContentHandler(const IString& folder) : m_folder(folder) {}

omActionXMLDataFile::ContentHandler::~ContentHandler() {
    clearAction();
    if (m_waiting != nullptr)
        m_waiting->release();
    for (omAction* action : m_actions)
        delete action;
}

std::vector<omAction*> omActionXMLDataFile::ContentHandler::takeActions() {
    std::vector<omAction*> actions;
    actions.swap(m_actions);
    return actions;
}

omActionXMLDataFile::ContentHandler::Code omActionXMLDataFile::ContentHandler::codeOf(const IString& name) {
    static const char16_t* const kNames[] = {u"action", u"actions", u"dict",  u"event", u"events", u"properties",
                                             u"recording", u"start", u"duration", u"type", u"typeid"};
    for (int code = 0; code < kOther; ++code) {
        if (omXML::equalsIgnoreCase(name, kNames[code]))
            return Code(code);
    }
    return kOther;
}

bool omActionXMLDataFile::ContentHandler::fail(const IString& message) {
    setErrorText(message);
    return false;
}

void omActionXMLDataFile::ContentHandler::clearEvent() {
    m_eventType = IString();
    m_eventTypeId = -1;
    if (m_eventProperties != nullptr)
        m_eventProperties->release();
    m_eventProperties = nullptr;
}

void omActionXMLDataFile::ContentHandler::clearAction() {
    clearEvent();
    m_actionType = IString();
    if (m_actionProperties != nullptr)
        m_actionProperties->release();
    m_actionProperties = nullptr;
    for (omActionEvent* event : m_events)
        delete event;
    m_events.clear();
    m_start = 0.0f;
}

bool omActionXMLDataFile::ContentHandler::onStartElement(const IString& uri, const IString& localName,
                                                         const IString& qName,
                                                         const omXML::SAXAttributes& attributes) {
    m_text = IString();
    const Code code = codeOf(localName);
    const IString unexpected = concat(u"unexpected element: ", localName);
    if (m_stack.empty()) {
        if (code != kRecording)
            return fail(u"expected recording element");
        m_stack.push_back(code);
        return true;
    }
    switch (m_stack.back()) {
    case kRecording:
        if (code != kActions && code != kDuration && code != kOther)
            return fail(unexpected);
        break;
    case kActions:
        if (code != kAction)
            return fail(u"expected action element");
        clearAction();
        break;
    case kAction:
        if (code != kEvents && code != kProperties && code != kStart && code != kType && code != kOther)
            return fail(unexpected);
        break;
    case kEvents:
        if (code != kEvent)
            return fail(u"expected event element");
        clearEvent();
        break;
    case kEvent:
        if (code != kProperties && code != kType && code != kTypeId && code != kOther)
            return fail(unexpected);
        break;
    case kProperties:
        if (code == kDict) {
            if (m_waiting != nullptr)
                return fail(concat(u"multiple ", localName, u" elements not permitted"));
            auto* child = new omValueXML::ContentHandler(m_folder);
            if (!delegateElement(child, uri, localName, qName, attributes)) {
                delete child;
                return false;
            }
            return true;
        }
        if (code != kOther)
            return fail(unexpected);
        break;
    case kStart:
    case kDuration:
    case kType:
    case kTypeId:
        return fail(unexpected);
    default:  // a skipped subtree
        m_stack.push_back(kOther);
        return true;
    }
    m_stack.push_back(code);
    return true;
}

void omActionXMLDataFile::ContentHandler::onDelegateFinished(omXML::SAXContentHandler* child) {
    auto* values = static_cast<omValueXML::ContentHandler*>(child);
    if (auto* dictionary = dynamic_cast<omDictionary*>(values->result())) {
        dictionary->retain();
        m_waiting = dictionary;
    }
    delete child;
}

bool omActionXMLDataFile::ContentHandler::onCharacters(const IString& text) {
    m_text.append(text);
    return true;
}

bool omActionXMLDataFile::ContentHandler::onEndElement(const IString& uri, const IString& localName,
                                                       const IString& qName) {
    (void)uri, (void)localName, (void)qName;
    if (m_stack.empty())
        return true;
    const int code = m_stack.back();
    m_stack.pop_back();
    const int parent = m_stack.empty() ? -1 : m_stack.back();
    switch (code) {
    case kAction: {
        if (m_actionType.isEmpty())
            return fail(u"missing or empty type element");
        if (std::int64_t(m_actions.size()) >= kMaxActions)
            return fail(u"too many actions");
        omActionEventList events;
        events.reserve(std::int32_t(m_events.size()));
        for (omActionEvent* event : m_events)
            events.append(event);
        m_events.clear();
        omAction* action = omActionRegistry::instance().create(
            omString::CString(m_actionType.asUTF8()), m_actionProperties, events);
        if (m_actionProperties != nullptr)
            m_actionProperties->release();
        m_actionProperties = nullptr;
        if (action == nullptr)
            return fail(concat(u"invalid action type: ", m_actionType));
        action->setStartTime(m_start);
        m_actions.push_back(action);
        return true;
    }
    case kEvent: {
        if (m_eventTypeId < 0)
            return fail(u"missing or invalid typeid element");
        if (++m_eventCount > kMaxEvents)
            return fail(u"too many events");
        omActionEvent* event = m_eventTypeId <= 0xFFFF
                                   ? TpEventFactory::instance().create(std::uint16_t(m_eventTypeId))
                                   : nullptr;
        if (event == nullptr) {
            omString::CString message;
            message.sprintf("invalid event typeid: %lld", static_cast<long long>(m_eventTypeId));
            return fail(fromCString(message));
        }
        if (m_eventProperties != nullptr)
            event->readProperties(*m_eventProperties);
        clearEvent();
        m_events.push_back(event);
        return true;
    }
    case kProperties:
        if (m_waiting != nullptr) {
            omDictionary*& target = parent == kEvent ? m_eventProperties : m_actionProperties;
            if (target != nullptr)
                target->release();
            target = m_waiting;
            m_waiting = nullptr;
        }
        return true;
    case kStart:
        m_start = omXML::parseFloat(m_text, 0.0f);
        if (badTime(m_start))
            return fail(concat(u"invalid start time: ", m_text));
        return true;
    case kDuration:
        m_duration = omXML::parseFloat(m_text, 0.0f);
        if (badTime(m_duration))
            return fail(concat(u"invalid duration: ", m_text));
        return true;
    case kType: {
        IString type = m_text;
        type.trimLeft();
        type.trimRight();
        if (parent == kAction)
            m_actionType = type;
        else if (parent == kEvent)
            m_eventType = type;
        else
            return fail(IString());
        return true;
    }
    case kTypeId:
        // Wider than 16 bits, so that 65536 and beyond are refused rather than wrapped.
        {
            const double id = omXML::parseDouble(m_text, 0.0);
            m_eventTypeId = id < 0.0 ? -1 : id > 1.0e9 ? std::int64_t(1000000000) : std::int64_t(id);
        }
        return true;
    default:
        return true;
    }
}

bool omActionXMLDataFile::read() {
    const std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
    if (!reader) {
        m_errorText = u"cannot create an XML reader";
        return false;
    }
    ContentHandler handler(folderOf(m_fileName));
    reader->setContentHandler(&handler);
    const bool parsed = reader->parseFile(m_fileName);
    reader->setContentHandler(nullptr);
    if (!parsed) {
        m_errorText = handler.errorText().isEmpty() ? IString(u"not a readable recording document")
                                                    : handler.errorText();
        return false;
    }
    m_duration = handler.duration();
    m_actions = handler.takeActions();
    return true;
}

// ---- the recorder's recording ----------------------------------------------------------------------

bool writeRecordingXML(const IString& path, IString* error) {
    omActionXMLDataFile file(path);
    const omActionRecorder& recorder = omActionRecorder::instance();
    if (file.write(recorder.recorded(), recorder.totalDuration()))
        return true;
    setError(error, file.errorText());
    return false;
}

bool saveRecording(const IString& archivePath, IString* error) {
    ScratchFolder folder;
    if (!folder.isValid()) {
        setError(error, u"cannot make a temporary folder");
        return false;
    }
    if (!writeRecordingXML(fromUtf8(folder.file(kRecordingName)), error))
        return false;
    native::ZipWriter zip;
    if (!zip.create(archivePath.asUTF8())) {
        setError(error, u"cannot create the archive");
        return false;
    }
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(), failure)) {
        if (!entry.is_regular_file() || entry.is_symlink())
            continue;
        if (!zip.addFile(entry.path().string(), entry.path().filename().string())) {
            zip.discard();
            setError(error, u"cannot add a file to the archive");
            return false;
        }
    }
    if (failure) {
        zip.discard();
        setError(error, u"cannot list the temporary folder");
        return false;
    }
    // The central directory is written when the archive closes: a failed close is a failed save.
    if (!zip.close()) {
        setError(error, u"cannot write the archive");
        return false;
    }
    return true;
}

namespace {

bool readInto(const IString& path, IString* error) {
    omActionXMLDataFile file(path);
    if (!file.read()) {
        setError(error, file.errorText());
        return false;
    }
    std::vector<omAction*> actions = file.takeActions();
    omActionRecorder::instance().replaceRecording(actions, file.duration());
    return true;
}

}  // namespace

bool readRecordingXML(const IString& path, IString* error) {
    return readInto(path, error);
}

bool loadRecording(const IString& archivePath, IString* error) {
    ScratchFolder folder;
    if (!folder.isValid()) {
        setError(error, u"cannot make a temporary folder");
        return false;
    }
    std::string reason;
    if (!native::extractAll(archivePath.asUTF8(), folder.path(), kArchiveLimits, &reason)) {
        setError(error, concat(u"cannot extract the archive: ", fromUtf8(reason)));
        return false;
    }
    const std::string document = folder.file(kRecordingName);
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(document, ignored))) {
        setError(error, u"the archive holds no recording.xml");
        return false;
    }
    return readInto(fromUtf8(document), error);
}

bool saveRecordingFile(const IString& fileName, IString* error) {
    switch (kindOf(fileName)) {
    case Kind::xml:
        return writeRecordingXML(fileName, error);
    case Kind::zip:
        return saveRecording(fileName, error);
    default:
        setError(error, u"a recording is saved as .xml or .zip");
        return false;
    }
}

bool loadRecordingFile(const IString& fileName, IString* error) {
    switch (kindOf(fileName)) {
    case Kind::xml:
        return readRecordingXML(fileName, error);
    case Kind::zip:
        return loadRecording(fileName, error);
    default:
        setError(error, u"a recording is read from .xml or .zip");
        return false;
    }
}
