/*
 * Saves the recorder's actions and their events as an XML document, or as a zip archive of that
 * document and its image files, and loads either form back into the recorder. Reading tries a
 * strict quick pass over UTF-8 bytes first and, when that gives up, parses the whole document
 * again with a general handler that also supplies the error text. Both passes keep a stack of open
 * elements and feed one kind of builder, which collects the properties and events of the current
 * action and turns them into an action when its element ends. Archives go through a temporary
 * folder that must exist until the document and its images are read or packed. Failures come back
 * as false with a text, and the recorder's recording is replaced only after a complete read.
 */
#include "Commands/Actions/ActionRecordingFile.h"

#include <stdlib.h>

#include <charconv>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "Base/Filename.h"
#include "Base/TempDirectory.h"
#include "Base/Utf8.h"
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

// Saving and loading both look for the document under this name at the top of the archive, so
// changing it makes archives saved earlier unreadable.
constexpr const char* kRecordingName = "recording.xml";

// An archive holds the document and the image files of its values; these bound what one may unpack.
const native::ExtractLimits kArchiveLimits{4096, std::uint64_t(2) << 30, std::uint64_t(1) << 30};

// UTF-8 bytes (libxml2's text, a path) as text; they need not end in a NUL.
IString fromUtf8(std::string_view bytes) {
    // Malformed input is not reported to the caller: wellFormed is filled by the decoder and then
    // dropped.
    std::u16string units;
    bool wellFormed = true;
    omString::utf8::decodeIntoString(bytes.data(), bytes.size(), bytes.size(), units, wellFormed);
    return IString(units.data(), static_cast<unsigned>(units.size()));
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

// Callers may pass null when they want only the boolean result.
void setError(IString* error, const IString& text) {
    if (error != nullptr)
        *error = text;
}

enum class Kind { xml, zip, other };

Kind kindOf(const IString& fileName) {
    // Only the last extension counts, and its letter case does not: "take.backup.ZIP" gives ".zip"
    // and Kind::zip, while "take" gives an empty extension and Kind::other. The file's content is
    // not looked at.
    IString extension = fromUtf8(std::filesystem::path(fileName.asUTF8()).extension().string());
    extension.toLower();
    if (extension == IString(u".xml"))
        return Kind::xml;
    if (extension == IString(u".zip"))
        return Kind::zip;
    return Kind::other;
}

IString folderOf(const IString& path) {
    // A bare name such as "recording.xml" has an empty parent path, which becomes "." so that the
    // result still names a folder; "/a/b/recording.xml" gives "/a/b".
    const std::filesystem::path parent = std::filesystem::path(path.asUTF8()).parent_path();
    return fromUtf8(parent.empty() ? std::string(".") : parent.string());
}

// A folder of its own for the files of one archive, which no other account can enter; removed with
// its contents when it goes out of scope.
class ScratchFolder {
public:
    ScratchFolder() {
        // The six X characters must end the pattern: mkdtemp overwrites them in place with a
        // unique suffix and creates the folder for its owner alone. On failure m_path stays empty,
        // which is what isValid() reports and what keeps the destructor from removing anything.
        std::string pattern = std::string(omOS::tempDirectory().path().asUTF8()) + "/qs-recording-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~ScratchFolder() {
        if (!m_path.empty()) {
            // The overload taking an error_code is used so that a failed removal does not throw
            // out of the destructor.
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    // A copy would hold the same path, and the first of the two to be destroyed would remove the
    // folder the other still uses.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool isValid() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    std::string file(const char* name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

bool badTime(float seconds) {
    // NaN compares false with everything, so the two range tests alone would let it through;
    // isfinite catches it together with the infinities. Both ends of the range, 0 and
    // kMaxRecordingSeconds, are accepted.
    return !std::isfinite(seconds) || seconds < 0.0f || seconds > kMaxRecordingSeconds;
}

// Lets a unique_ptr give back one reference instead of deleting, since values are reference
// counted.
struct ValueReleaser {
    void operator()(omValue* value) const { value->release(); }
};
using OwnedValue = std::unique_ptr<omDictionary, ValueReleaser>;

// Takes over the caller's reference to properties and releases it on every path, including a
// failed write. Null means there is nothing to store: no element is written and that counts as
// success, and the readers in turn accept an action or event without one.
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
    // Actions that were read but not fetched with takeActions() are still owned here.
    for (omAction* action : m_actions)
        delete action;
}

std::vector<omAction*> omActionXMLDataFile::takeActions() {
    std::vector<omAction*> actions;
    // The swap leaves the member empty, so the destructor does not delete actions that now belong
    // to the caller.
    actions.swap(m_actions);
    return actions;
}

// Each step runs only if the ones before it succeeded, so ok carries the first failure to the end,
// where the output is either discarded or closed. The actions remain the caller's.
bool omActionXMLDataFile::write(const std::vector<omAction*>& actions, float duration) {
    omXML::XMLWriter writer;
    if (!writer.open(m_fileName)) {
        m_errorText = u"cannot write the file";
        return false;
    }
    // One context serves all values of the document and knows the document's folder, the same
    // folder the readers later resolve image paths against.
    omValueXML::WriteContext context(folderOf(m_fileName));
    bool ok = writer.writeDeclaration() && writer.startElement(u"recording") &&
              writer.writeAttribute(u"version", u"1.2") &&
              writer.writeTextElement(u"duration", omXML::formatFloat(duration, 6)) &&
              writer.startElement(u"actions");
    for (size_t i = 0; ok && i < actions.size(); ++i) {
        const omAction& action = *actions[i];
        // The element names and their nesting must stay within what both readers accept. An action
        // without a type is refused by Builder::endAction, so the type is written for each one.
        ok = writer.startElement(u"action") && writer.writeTextElement(u"type", fromCString(action.typeName())) &&
             writer.writeTextElement(u"start", omXML::formatFloat(action.startTime(), 6)) &&
             writeProperties(writer, context, action.writeProperties());
        // An action without events gets no events element at all; the readers then leave its event
        // list empty.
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
    // Closing can fail as well, so success is reported only after it. When ok is already false the
    // writer has been discarded and close() is not called.
    if (!ok || !writer.close()) {
        m_errorText = u"cannot write the file";
        return false;
    }
    return true;
}

// ---- reading ---------------------------------------------------------------------------------------

omActionXMLDataFile::Builder::~Builder() {
    // A parse can stop in the middle of an action, so the unfinished one is freed along with the
    // finished ones that nobody took.
    clearAction();
    for (omAction* action : m_actions)
        delete action;
}

std::vector<omAction*> omActionXMLDataFile::Builder::takeActions() {
    std::vector<omAction*> actions;
    actions.swap(m_actions);
    return actions;
}

// Returns the event state to "nothing read". The id of -1 is what makes endEvent refuse an event
// that has no typeid element.
void omActionXMLDataFile::Builder::clearEvent() {
    eventTypeId = -1;
    if (m_eventProperties != nullptr)
        m_eventProperties->release();
    m_eventProperties = nullptr;
}

// Called when an action element starts, so nothing leaks in from the previous one. The start time
// goes back to 0, which is therefore the time of an action without a start element. The count of
// events is not reset, because its limit applies to the whole recording.
void omActionXMLDataFile::Builder::clearAction() {
    clearEvent();
    actionType = IString();
    if (m_actionProperties != nullptr)
        m_actionProperties->release();
    m_actionProperties = nullptr;
    for (omActionEvent* event : m_events)
        delete event;
    m_events.clear();
    start = 0.0f;
}

// Takes over one reference to properties. A second properties element in the same action or event
// replaces the first, while null, from an element without a dictionary, leaves an earlier one in
// place.
void omActionXMLDataFile::Builder::setProperties(bool forEvent, omDictionary* properties) {
    if (properties == nullptr)
        return;
    // A reference to the member pointer, so that the release and the assignment below act on
    // whichever of the two was chosen.
    omDictionary*& target = forEvent ? m_eventProperties : m_actionProperties;
    if (target != nullptr)
        target->release();
    target = properties;
}

void omActionXMLDataFile::Builder::setEventTypeId(double id) {
    // Large ids are cut to 1000000000 before the conversion, because converting a double beyond
    // the integer's range is undefined. The exact value no longer matters there, since endEvent
    // refuses ids above 65535. Any negative id becomes -1, and a fraction is dropped: 12.7 gives
    // 12.
    eventTypeId = id < 0.0 ? -1 : id > 1.0e9 ? std::int64_t(1000000000) : std::int64_t(id);
}

// Turns the collected type, properties, events and start time into one action. On an early failure
// the parts stay in the builder, whose destructor frees them.
bool omActionXMLDataFile::Builder::endAction(IString& error) {
    if (actionType.isEmpty()) {
        error = u"missing or empty type element";
        return false;
    }
    // Tested before the new action is added, so exactly kMaxActions are accepted.
    if (std::int64_t(m_actions.size()) >= kMaxActions) {
        error = u"too many actions";
        return false;
    }
    omActionEventList events;
    events.reserve(std::int32_t(m_events.size()));
    for (omActionEvent* event : m_events)
        events.append(event);
    // The list passed to create() now carries the events. Clearing m_events keeps clearAction from
    // deleting them a second time.
    m_events.clear();
    omAction* action =
        omActionRegistry::instance().create(omString::CString(actionType.asUTF8()), m_actionProperties, events);
    // The builder's own reference is given back whether or not an action was made.
    if (m_actionProperties != nullptr)
        m_actionProperties->release();
    m_actionProperties = nullptr;
    if (action == nullptr) {
        error = concat(u"invalid action type: ", actionType);
        return false;
    }
    action->setStartTime(start);
    m_actions.push_back(action);
    return true;
}

// Makes the event from its id and lets it read its properties, then queues it for the action that
// encloses it.
bool omActionXMLDataFile::Builder::endEvent(IString& error) {
    if (eventTypeId < 0) {
        error = u"missing or invalid typeid element";
        return false;
    }
    // Counts events across all actions of the recording, also those whose creation then fails.
    // With the increment first and a strict comparison, exactly kMaxEvents pass.
    if (++m_eventCount > kMaxEvents) {
        error = u"too many events";
        return false;
    }
    // The range test comes before the narrowing, which would otherwise wrap: 65537 would turn into
    // 1 and create an event of another type.
    omActionEvent* event =
        eventTypeId <= 0xFFFF ? TpEventFactory::instance().create(std::uint16_t(eventTypeId)) : nullptr;
    if (event == nullptr) {
        omString::CString message;
        message.sprintf("invalid event typeid: %lld", static_cast<long long>(eventTypeId));
        error = fromCString(message);
        return false;
    }
    // The properties are read before clearEvent releases them. The quick reader depends on this
    // order, because it refills the same dictionary for the next event.
    if (m_eventProperties != nullptr)
        event->readProperties(*m_eventProperties);
    clearEvent();
    m_events.push_back(event);
    return true;
}

omActionXMLDataFile::ContentHandler::ContentHandler(const IString& folder) : m_folder(folder) {}

// A dictionary still waits here only when the parse stopped between the end of its element and the
// end of the properties element.
omActionXMLDataFile::ContentHandler::~ContentHandler() {
    if (m_waiting != nullptr)
        m_waiting->release();
}

// A name's position in kNames is its Code, so the table must keep the order of that enumeration,
// with kOther following the last name. Letter case is ignored here, unlike in codeOfName.
omActionXMLDataFile::ContentHandler::Code omActionXMLDataFile::ContentHandler::codeOf(const IString& name) {
    static const char16_t* const kNames[] = {u"action", u"actions", u"dict",  u"event", u"events", u"properties",
                                             u"recording", u"start", u"duration", u"type", u"typeid"};
    for (int code = 0; code < kOther; ++code) {
        if (omXML::equalsIgnoreCase(name, kNames[code]))
            return Code(code);
    }
    return kOther;
}

// Returns false so that a handler can report a fault and stop the parse in one statement.
bool omActionXMLDataFile::ContentHandler::fail(const IString& message) {
    setErrorText(message);
    return false;
}

bool omActionXMLDataFile::ContentHandler::onStartElement(const IString& uri, const IString& localName,
                                                         const IString& qName,
                                                         const omXML::SAXAttributes& attributes) {
    // Text collected so far belongs to the enclosing element or to white space between elements.
    // Dropping it leaves a leaf with only its own characters when it ends.
    m_text = IString();
    const Code code = codeOf(localName);
    const IString unexpected = concat(u"unexpected element: ", localName);
    if (m_stack.empty()) {
        if (code != kRecording)
            return fail(u"expected recording element");
        m_stack.push_back(code);
        return true;
    }
    // The innermost open element decides what may start inside it. Each case either fails, leaves
    // the switch to push the new code, or returns after doing its own bookkeeping.
    switch (m_stack.back()) {
    case kRecording:
        if (code != kActions && code != kDuration && code != kOther)
            return fail(unexpected);
        break;
    case kActions:
        if (code != kAction)
            return fail(u"expected action element");
        m_built.clearAction();
        break;
    case kAction:
        if (code != kEvents && code != kProperties && code != kStart && code != kType && code != kOther)
            return fail(unexpected);
        break;
    case kEvents:
        if (code != kEvent)
            return fail(u"expected event element");
        m_built.clearEvent();
        break;
    case kEvent:
        if (code != kProperties && code != kType && code != kTypeId && code != kOther)
            return fail(unexpected);
        break;
    // The dictionary is read by a delegate, so its element is not pushed on m_stack;
    // onDelegateFinished brings the result back. Unknown elements beside it are skipped.
    case kProperties:
        if (code == kDict) {
            if (m_waiting != nullptr)
                return fail(concat(u"multiple ", localName, u" elements not permitted"));
            auto* child = new omValueXML::ContentHandler(m_folder);
            // If the delegation is refused, the child is still owned here and must be deleted;
            // after a success onDelegateFinished deletes it.
            if (!delegateElement(child, uri, localName, qName, attributes)) {
                delete child;
                return false;
            }
            return true;
        }
        if (code != kOther)
            return fail(unexpected);
        break;
    // Leaves hold text only, so any child element is an error, even an unknown one.
    case kStart:
    case kDuration:
    case kType:
    case kTypeId:
        return fail(unexpected);
    default:  // a skipped subtree
        // Inside an unknown element everything is pushed as kOther, even a name such as "action",
        // so that each end element pops its own entry and nothing in the subtree reaches the
        // builder.
        m_stack.push_back(kOther);
        return true;
    }
    m_stack.push_back(code);
    return true;
}

void omActionXMLDataFile::ContentHandler::onDelegateFinished(omXML::SAXContentHandler* child) {
    auto* values = static_cast<omValueXML::ContentHandler*>(child);
    // Retained before the child is deleted, so that the dictionary outlives its reader. A result
    // that is no dictionary leaves m_waiting null, and setProperties later ignores that.
    if (auto* dictionary = dynamic_cast<omDictionary*>(values->result())) {
        dictionary->retain();
        m_waiting = dictionary;
    }
    delete child;
}

bool omActionXMLDataFile::ContentHandler::onCharacters(const IString& text) {
    // The parser may deliver the text of one element in several pieces, so it is appended here and
    // used only at the element's end.
    m_text.append(text);
    return true;
}

bool omActionXMLDataFile::ContentHandler::onEndElement(const IString& uri, const IString& localName,
                                                       const IString& qName) {
    (void)uri, (void)localName, (void)qName;
    if (m_stack.empty())
        return true;
    // Popped before the switch, so that the new top is the parent. The parent tells an action's
    // type and properties from an event's.
    const int code = m_stack.back();
    m_stack.pop_back();
    const int parent = m_stack.empty() ? -1 : m_stack.back();
    IString error;
    switch (code) {
    case kAction:
        // The builder fills error only when it returns false; fail() then stores the text and
        // yields false for the whole expression.
        return m_built.endAction(error) || fail(error);
    case kEvent:
        return m_built.endEvent(error) || fail(error);
    case kProperties:
        // The reference moves to the builder, which is why m_waiting is set to null without a
        // release.
        m_built.setProperties(parent == kEvent, m_waiting);
        m_waiting = nullptr;
        return true;
    case kStart:
        m_built.start = omXML::parseFloat(m_text, 0.0f);
        if (badTime(m_built.start))
            return fail(concat(u"invalid start time: ", m_text));
        return true;
    case kDuration:
        m_built.duration = omXML::parseFloat(m_text, 0.0f);
        if (badTime(m_built.duration))
            return fail(concat(u"invalid duration: ", m_text));
        return true;
    case kType:
        // An event's type is read but not kept: its id alone makes the event.
        if (parent == kAction) {
            m_built.actionType = m_text;
            m_built.actionType.trimLeft();
            m_built.actionType.trimRight();
        }
        return true;
    case kTypeId:
        m_built.setEventTypeId(omXML::parseDouble(m_text, 0.0));
        return true;
    default:
        return true;
    }
}

// ---- the quick reader -------------------------------------------------------------------------------
//
// Reads the documents the program writes straight from libxml2's UTF-8 bytes: the names written in lower
// case, and every value the writer writes (dictionaries and arrays nested to any depth, integers, reals,
// strings, true, false, null and images). It builds what the general reader builds from the same
// document (text between elements is dropped by both), ending actions and events through the same
// builder. It gives up at anything else (other names or letter cases, unknown elements, every fault of
// the document), and the general reader then reads the whole document again, so that it alone decides
// what unusual documents hold and every error's text.

namespace {

using Code = omActionXMLDataFile::ContentHandler::Code;

// A name against a literal, compared in place (the length is known where it is called).
template <std::size_t N>
bool is(std::string_view name, const char (&literal)[N]) {
    // N counts the literal's closing NUL: for "dict" N is 5, and 4 bytes are compared. The length
    // test comes first, so memcmp does not read past the end of name.
    return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isAscii(std::string_view text) {
    for (const char c : text) {
        // char may be signed, in which case bytes from 0x80 up are negative; the cast makes the
        // comparison work on either kind of platform.
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Returns a part of the same bytes without copying, so the result is valid only as long as the
// text it came from.
std::string_view trimAscii(std::string_view text) {
    while (!text.empty() && isAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isAsciiSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The text trimmed of white space, as the general reader trims it.
IString trimmedText(std::string_view text) {
    // An ASCII byte is the same number as its UTF-16 unit, so such text can be widened byte by
    // byte without decoding. Other text is decoded first and trimmed by IString itself, as the
    // general path does.
    if (isAscii(text)) {
        const std::string_view ascii = trimAscii(text);
        std::u16string units(ascii.begin(), ascii.end());
        return IString(units.data(), static_cast<unsigned>(units.size()));
    }
    IString decoded = fromUtf8(text);
    decoded.trimLeft().trimRight();
    return decoded;
}

// Up to nine digits with an optional minus sign, where every parse of the general reader gives the number
// itself.
bool shortInteger(std::string_view text, std::int32_t& value) {
    // value is set only on success. " -12 " gives -12; an empty text, a lone "-", "+5" and any
    // text of ten digits are refused and left to the caller's slower parse.
    text = trimAscii(text);
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    if (text.empty() || text.size() > 9)
        return false;
    // Nine digits reach at most 999999999, which fits in 32 bits with either sign, so the loop
    // needs no overflow test.
    std::int32_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    value = negative ? -number : number;
    return true;
}

// Digits, a point with digits and an exponent, as the writer writes reals: parsed to the nearest double,
// as the general reader's parse does.
bool plainReal(std::string_view text, double& value) {
    // The form is checked by hand first because from_chars alone would also take words such as
    // "inf" and "nan". "-1.5e+3" passes and gives -1500; "1." and ".5" are refused for want of
    // digits on one side of the point.
    text = trimAscii(text);
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i > start;
    };
    if (i < text.size() && text[i] == '-')
        ++i;
    if (!digits())
        return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        if (!digits())
            return false;
    }
    if (i != text.size())
        return false;
    // from_chars does not depend on the locale. A number of correct form but too large, such as
    // 1e999, comes back with an error and is refused here.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// The value of an image element's path attribute as the general reader looks it up: that of the first
// name equal to "path" ignoring case, empty when there is none.
std::string_view imagePath(const omXML::SAXUtf8Attributes& attributes) {
    for (std::size_t i = 0; attributes.has(i); ++i) {
        const std::string_view name = attributes.name(i);
        bool same = name.size() == 4;
        // Setting bit 0x20 maps an ASCII capital to its small letter, as 'P' (0x50) to 'p' (0x70).
        // For these four letters no other byte gives the same result, so "PATH" matches and
        // nothing but the letters can.
        for (std::size_t c = 0; same && c < 4; ++c)
            same = (name[c] | 0x20) == "path"[c];
        if (same)
            return attributes.value(i);
    }
    return std::string_view();
}

// Two state machines in one: m_stack follows the elements of the recording, and once a properties
// element opens, m_place and m_levels follow the values within it. Returning false from a callback
// abandons the quick pass and everything it built, so each doubtful case can simply refuse.
class QuickRecordingReader : public omXML::SAXUtf8Handler {
public:
    explicit QuickRecordingReader(const IString& folder) : m_folder(folder) {}
    // The parse can stop at any point, so each holder of a reference is emptied: the cached
    // dictionaries, values not yet put into one, open nested containers, and a dictionary not yet
    // passed to the builder.
    ~QuickRecordingReader() override {
        for (Shape& shape : m_shapes)
            shape.dictionary->release();
        for (Entry& entry : m_entries)
            release(entry.tree);
        for (Level& level : m_levels)
            release(level.container);
        release(m_dictionary);
    }

    bool startElement(std::string_view name, const omXML::SAXUtf8Attributes& attributes) override {
        const bool accepted = start(name, attributes);
        // Set again after each start and end, since these are the events that change whether text
        // matters. It is based on the state after the element was handled.
        setWantsText(readsText());
        return accepted;
    }
    bool endElement(std::string_view name) override {
        (void)name;  // libxml2 has matched it with its start
        const bool accepted = end();
        setWantsText(readsText());
        return accepted;
    }
    bool characters(std::string_view text) override;

    omActionXMLDataFile::Builder& built() { return m_built; }

private:
    // Where a properties element is: its dictionary, a key, a value, and the element's end. Inside a
    // nested array only kExpectValue and kInValue occur.
    enum Place { kBeforeDict, kExpectKey, kInKey, kExpectValue, kInValue, kAfterDict };
    // The numeric values go into the signature of a dictionary as one character each, so there
    // must be no more than eight kinds; propertiesEnd uses the number 8 for negative integers.
    enum ValueKind { kInteger, kReal, kString, kTrue, kFalse, kNull, kImage, kTree };
    // Shares m_stack with the Code values and so must differ from each of them. It stands for the
    // properties element and everything inside it, for which nothing more is pushed.
    static constexpr int kInProperties = 100;

    // Takes the pointer by reference and sets it to null, so a second call on the same holder does
    // nothing.
    template <class Value>
    static void release(Value*& value) {
        if (value != nullptr)
            value->release();
        value = nullptr;
    }
    bool start(std::string_view name, const omXML::SAXUtf8Attributes& attributes);
    bool end();
    // Whether the text of the element now open is read: that of the leaves, keys and values.
    bool readsText() const;
    bool propertiesStart(std::string_view name, const omXML::SAXUtf8Attributes& attributes);
    bool propertiesEnd();
    bool inArray() const { return !m_levels.empty() && m_levels.back().isArray; }

    // One value read. In the properties' dictionary it waits there for the dictionary's end; deeper
    // down it goes into its container at once.
    struct Entry {
        std::string key;  // as written
        ValueKind kind = kInteger;
        bool negative = false;
        std::int32_t integer = 0;
        double real = 0.0;
        IString text;             // a string's, or an integer's that is not short
        omValue* tree = nullptr;  // one reference of a container or an image (kTree)
    };
    // The simple value just ended into entry; false for an image that cannot be read.
    bool readValue(Entry& entry);
    omNumberValue numberOf(const Entry& entry) const;
    // The entry's value with one reference for the caller (the tree's is handed over), or null.
    omValue* takeValue(Entry& entry) const;
    // Stores value (its reference taken) in the innermost nested container, or as the properties'
    // entry whose key was read last.
    void store(omValue* value);
    omDictionary* makeDictionary();
    omDictionary* reusedDictionary();

    // Events of one kind have the same keys and kinds of value: their dictionary is made once and its
    // numbers refilled for each (events read their numbers out and keep nothing of it).
    struct Shape {
        std::string signature;  // the keys as written, each followed by its value's kind
        omDictionary* dictionary;
        std::vector<omNumberValue*> numbers;  // in the order of the keys
    };
    // Once this many shapes are cached, a dictionary of a new shape is made afresh each time; none
    // of the old ones is thrown out.
    static constexpr std::size_t kMaxShapes = 16;
    // A container inside the properties' dictionary being read, with one reference.
    struct Level {
        omValue* container;
        bool isArray;
        IString key;  // in a dictionary: the key of the value being read
    };

    // A reference, not a copy: the string given to the constructor must outlive the reader.
    const IString& m_folder;
    omActionXMLDataFile::Builder m_built;
    std::vector<int> m_stack;
    std::string m_text;
    // The properties element being read.
    Place m_place = kBeforeDict;
    ValueKind m_valueKind = kInteger;
    IString m_imagePath;
    omDictionary* m_dictionary = nullptr;
    // Grows to the largest dictionary seen and is kept between properties elements, so that key
    // strings can reuse their memory. Only the first m_entryCount entries belong to the current
    // dictionary.
    std::vector<Entry> m_entries;
    std::size_t m_entryCount = 0;
    Entry m_nested;  // a simple value inside a nested container
    std::vector<Level> m_levels;
    // Stays true while the current dictionary has held only integers, reals, true and false, the
    // kinds numberOf can produce. Only then may a cached dictionary be refilled.
    bool m_numbersOnly = true;
    std::string m_signature;
    std::vector<Shape> m_shapes;
    std::size_t m_lastShape = 0;
};

// Switches on the length first, so at most three literals are compared. The comparison is exact:
// "Action" gives kOther, which start() refuses, and the general reader then handles the document.
Code codeOfName(std::string_view name) {
    using H = omActionXMLDataFile::ContentHandler;
    switch (name.size()) {
    case 4:
        return is(name, "dict") ? H::kDict : is(name, "type") ? H::kType : H::kOther;
    case 5:
        return is(name, "event") ? H::kEvent : is(name, "start") ? H::kStart : H::kOther;
    case 6:
        return is(name, "action") ? H::kAction : is(name, "events") ? H::kEvents : is(name, "typeid") ? H::kTypeId
                                                                                                : H::kOther;
    case 7:
        return is(name, "actions") ? H::kActions : H::kOther;
    case 8:
        return is(name, "duration") ? H::kDuration : H::kOther;
    case 9:
        return is(name, "recording") ? H::kRecording : H::kOther;
    case 10:
        return is(name, "properties") ? H::kProperties : H::kOther;
    default:
        return H::kOther;
    }
}

bool QuickRecordingReader::readsText() const {
    using H = omActionXMLDataFile::ContentHandler;
    if (m_stack.empty())
        return false;
    switch (m_stack.back()) {
    case kInProperties:
        return m_place == kInKey || m_place == kInValue;
    case H::kStart:
    case H::kDuration:
    case H::kType:
    case H::kTypeId:
        return true;
    default:
        return false;
    }
}

bool QuickRecordingReader::start(std::string_view name, const omXML::SAXUtf8Attributes& attributes) {
    using H = omActionXMLDataFile::ContentHandler;
    // Names within properties have a grammar of their own, so they must not reach codeOfName.
    if (!m_stack.empty() && m_stack.back() == kInProperties)
        return propertiesStart(name, attributes);
    m_text.clear();
    const Code code = codeOfName(name);
    if (m_stack.empty()) {
        if (code != H::kRecording)
            return false;
        m_stack.push_back(code);
        return true;
    }
    switch (m_stack.back()) {
    case H::kRecording:
        if (code != H::kActions && code != H::kDuration)
            return false;
        break;
    case H::kActions:
        if (code != H::kAction)
            return false;
        m_built.clearAction();
        break;
    case H::kAction:
        if (code != H::kEvents && code != H::kProperties && code != H::kStart && code != H::kType)
            return false;
        break;
    case H::kEvents:
        if (code != H::kEvent)
            return false;
        m_built.clearEvent();
        break;
    case H::kEvent:
        if (code != H::kProperties && code != H::kType && code != H::kTypeId)
            return false;
        break;
    // The element on top is a leaf such as start or type, and a child there is a fault whose text
    // the general reader supplies.
    default:
        return false;
    }
    // Pushes the marker in place of the code; from here until the element ends, start() and end()
    // pass everything to the properties functions.
    if (code == H::kProperties) {
        m_stack.push_back(kInProperties);
        m_place = kBeforeDict;
        return true;
    }
    m_stack.push_back(code);
    return true;
}

bool QuickRecordingReader::propertiesStart(std::string_view name, const omXML::SAXUtf8Attributes& attributes) {
    m_text.clear();
    switch (m_place) {
    case kBeforeDict:
        if (!is(name, "dict"))
            return false;
        // Only the count is reset. The entries themselves remain for reuse, and their keys are
        // overwritten one by one.
        m_entryCount = 0;
        m_numbersOnly = true;
        m_signature.clear();
        m_place = kExpectKey;
        return true;
    case kExpectKey:
        if (!is(name, "key"))
            return false;
        m_place = kInKey;
        return true;
    case kExpectValue:
        break;
    // A child inside a key or a simple value, or a second dict after the first, is not something
    // the writer produces.
    default:
        return false;
    }
    const bool isArray = is(name, "array");
    if (isArray || is(name, "dict")) {
        omValue* container = isArray ? static_cast<omValue*>(new omArray) : new omDictionary;
        // The reference belongs to the new Level. It passes to store() when the container closes,
        // or is released by the destructor if the parse stops before that.
        container->retain();
        m_levels.push_back(Level{container, isArray, IString()});
        // An array goes straight to its values; a dictionary needs a key first. An empty container
        // works as well, since propertiesEnd accepts an end in either of these places.
        m_place = isArray ? kExpectValue : kExpectKey;
        return true;
    }
    if (is(name, "integer")) {
        m_valueKind = kInteger;
    } else if (is(name, "real")) {
        m_valueKind = kReal;
    } else if (is(name, "string")) {
        m_valueKind = kString;
    } else if (is(name, "true")) {
        m_valueKind = kTrue;
    } else if (is(name, "false")) {
        m_valueKind = kFalse;
    } else if (is(name, "null")) {
        m_valueKind = kNull;
    } else if (is(name, "image")) {
        const std::string_view path = imagePath(attributes);
        // A missing path and an empty one look the same here, and both are left to the general
        // reader.
        if (path.empty())
            return false;
        // Copied because the image is loaded only in readValue, at the end of the element, when
        // the attributes of its start are no longer at hand.
        m_imagePath = fromUtf8(path);
        m_valueKind = kImage;
    } else {
        return false;
    }
    m_place = kInValue;
    return true;
}

bool QuickRecordingReader::readValue(Entry& entry) {
    entry.kind = m_valueKind;
    entry.negative = false;
    switch (m_valueKind) {
    case kInteger:
        // The sign is taken from the text, not from the parsed number, because it selects between
        // the signed and unsigned forms in numberOf.
        entry.negative = m_text.find('-') != std::string::npos;
        if (!shortInteger(m_text, entry.integer)) {
            entry.text = fromUtf8(m_text);
            // Numbers above the signed range keep their bits: 4000000000 is stored here as
            // -294967296, and numberOf turns it back into 4000000000 by casting to 32 unsigned
            // bits.
            entry.integer = entry.negative ? omXML::parseLong(entry.text, 0)
                                           : std::int32_t(omXML::parseULong(entry.text, 0));
        }
        break;
    case kReal:
        if (!plainReal(m_text, entry.real))
            entry.real = omXML::parseDouble(fromUtf8(m_text), 0.0);
        break;
    case kString:
        entry.text = trimmedText(m_text);
        break;
    case kImage:
        entry.tree = omValueXML::readImageValue(m_folder, m_imagePath);
        if (entry.tree == nullptr)
            return false;
        // Gives the entry a reference of its own, which takeValue hands on. Changing the kind to
        // kTree selects that path and keeps the dictionary out of the shape cache.
        entry.tree->retain();
        entry.kind = kTree;
        break;
    // True, false and null are told by their kind alone, and any text inside them is ignored.
    default:
        break;
    }
    return true;
}

// Meant for the four numeric kinds. The default stands for kFalse; strings, nulls and trees are
// dealt with in takeValue before it gets here.
omNumberValue QuickRecordingReader::numberOf(const Entry& entry) const {
    switch (entry.kind) {
    case kInteger:
        return entry.negative ? omNumberValue(entry.integer) : omNumberValue(std::uint32_t(entry.integer));
    case kReal:
        return omNumberValue(entry.real);
    case kTrue:
        return omNumberValue(true);
    default:
        return omNumberValue(false);
    }
}

omValue* QuickRecordingReader::takeValue(Entry& entry) const {
    omValue* value = nullptr;
    switch (entry.kind) {
    case kNull:
        return nullptr;
    case kTree:
        value = entry.tree;
        // The reference has left the entry, so a tree can be taken only once. The other kinds make
        // a new value on each call and leave the entry as it was.
        entry.tree = nullptr;
        return value;
    case kString:
        value = new omStringValue(entry.text);
        break;
    default: {
        auto* number = new omNumberValue(false);
        number->takeNumber(numberOf(entry));
        value = number;
        break;
    }
    }
    value->retain();
    return value;
}

void QuickRecordingReader::store(omValue* value) {
    // With no container open, the value is a finished top-level dict or array, and it belongs to
    // the key that was read last. The last entry exists because a value is accepted only after a
    // key.
    if (m_levels.empty()) {
        Entry& entry = m_entries[m_entryCount - 1];
        entry.kind = kTree;
        entry.tree = value;
        m_numbersOnly = false;
        m_place = kExpectKey;
        return;
    }
    Level& level = m_levels.back();
    if (level.isArray)
        static_cast<omArray*>(level.container)->append(value);
    else
        static_cast<omDictionary*>(level.container)->setValueForKey(level.key, value);
    // Gives up the reference received from the caller now that the container has been given the
    // value. The top-level branch above keeps it in the entry instead.
    if (value != nullptr)
        value->release();
    m_place = level.isArray ? kExpectValue : kExpectKey;
}

// Builds a new dictionary with one reference for the caller. Keys are trimmed only here, while the
// signature uses them as they were written.
omDictionary* QuickRecordingReader::makeDictionary() {
    auto* dictionary = new omDictionary;
    dictionary->retain();
    for (std::size_t i = 0; i < m_entryCount; ++i) {
        Entry& entry = m_entries[i];
        omValue* value = takeValue(entry);
        dictionary->setValueForKey(trimmedText(entry.key), value);
        if (value != nullptr)
            value->release();
    }
    return dictionary;
}

omDictionary* QuickRecordingReader::reusedDictionary() {
    // Events of one kind mostly follow each other: the last shape is tried first.
    Shape* found = nullptr;
    // The signature holds both the keys in order and the kinds, so equality means that entry i
    // goes with number i of the shape.
    if (m_lastShape < m_shapes.size() && m_shapes[m_lastShape].signature == m_signature) {
        found = &m_shapes[m_lastShape];
    } else {
        for (std::size_t i = 0; i < m_shapes.size(); ++i) {
            if (m_shapes[i].signature == m_signature) {
                found = &m_shapes[i];
                m_lastShape = i;
                break;
            }
        }
    }
    if (found == nullptr) {
        // Null is no error: propertiesEnd then builds a dictionary that is not shared.
        if (m_shapes.size() == kMaxShapes)
            return nullptr;
        omDictionary* dictionary = makeDictionary();
        // A key written twice leaves fewer entries than values: such a dictionary is made afresh.
        if (std::size_t(dictionary->count()) != m_entryCount) {
            // The caller will run makeDictionary a second time on the same entries. That works
            // because they are all numbers here, which takeValue does not use up.
            dictionary->release();
            return nullptr;
        }
        Shape shape{m_signature, dictionary, {}};
        // These pointers lead into the cached dictionary and stay good because the shape holds a
        // reference to it and only the numbers' contents are changed later.
        for (std::size_t i = 0; i < m_entryCount; ++i)
            shape.numbers.push_back(dictionary->numberForKey(trimmedText(m_entries[i].key)));
        m_shapes.push_back(std::move(shape));
        m_lastShape = m_shapes.size() - 1;
        found = &m_shapes.back();
    } else {
        // Overwrites the numbers of the dictionary handed out for an earlier event. That event has
        // already read them, since endEvent runs before another event can start.
        for (std::size_t i = 0; i < m_entryCount; ++i)
            found->numbers[i]->takeNumber(numberOf(m_entries[i]));
    }
    // One reference stays with the shape and one goes to the caller, which the builder releases in
    // clearEvent.
    found->dictionary->retain();
    return found->dictionary;
}

bool QuickRecordingReader::propertiesEnd() {
    using H = omActionXMLDataFile::ContentHandler;
    switch (m_place) {
    case kBeforeDict:
    case kAfterDict:
        // The end of the properties element.
        m_stack.pop_back();
        // After the pop the top is the enclosing action or event. A properties element without a
        // dict arrives here with m_dictionary null, and setProperties ignores it.
        m_built.setProperties(m_stack.back() == H::kEvent, m_dictionary);
        m_dictionary = nullptr;
        return true;
    case kInKey:
        if (!m_levels.empty()) {
            m_levels.back().key = trimmedText(m_text);
        } else {
            if (m_entries.size() == m_entryCount)
                m_entries.emplace_back();
            // assign keeps the string's memory from an earlier dictionary. The count goes up here,
            // so the entry's value is filled in at m_entryCount - 1.
            m_entries[m_entryCount++].key.assign(m_text);
            m_signature += m_text;
            // XML text cannot contain a NUL, so it marks the end of the key without doubt. The
            // keys x and y with the values 5 and 1.5 give x, NUL, 0, y, NUL, 1.
            m_signature += '\0';
        }
        m_place = kExpectValue;
        return true;
    case kInValue:
        if (!m_levels.empty()) {
            if (!readValue(m_nested))
                return false;
            // store() also sets m_place, to a further value in an array or to the next key in a
            // dictionary.
            store(takeValue(m_nested));
            return true;
        }
        {
            Entry& entry = m_entries[m_entryCount - 1];
            if (!readValue(entry))
                return false;
            if (entry.kind != kInteger && entry.kind != kReal && entry.kind != kTrue && entry.kind != kFalse)
                m_numbersOnly = false;
            // Kinds 0 to 7 become the characters 0 to 7, and a negative integer becomes 8. An
            // event with x = 5 and one with x = -5 thus have different shapes, as numberOf makes
            // an unsigned number of the first and a signed one of the second.
            m_signature += char('0' + int(entry.kind) + (entry.negative && entry.kind == kInteger ? 8 : 0));
        }
        m_place = kExpectKey;
        return true;
    case kExpectValue:
        // The end of a nested array; a dictionary's key without its value is the general reader's fault.
        if (!inArray())
            return false;
        [[fallthrough]];
    case kExpectKey: {
        // The end of a dictionary or array.
        if (!m_levels.empty()) {
            // The reference moves from the level to store(). The level must be popped first, so
            // that store() sees the enclosing container, or none, as the place for this one.
            omValue* container = m_levels.back().container;
            m_levels.pop_back();
            store(container);
            return true;
        }
        // The top of the stack is the properties marker, so its parent is one below.
        const bool forEvent = m_stack.size() >= 2 && m_stack[m_stack.size() - 2] == H::kEvent;
        // Only events get a shared dictionary. An action's properties go to the registry's
        // create(), and a later refill would change them under an action that kept them.
        m_dictionary = forEvent && m_numbersOnly ? reusedDictionary() : nullptr;
        if (m_dictionary == nullptr)
            m_dictionary = makeDictionary();
        m_place = kAfterDict;
        return true;
    }
    default:
        return false;
    }
}

bool QuickRecordingReader::characters(std::string_view text) {
    // Text inside the other elements is never read.
    if (readsText())
        m_text.append(text);
    return true;
}

bool QuickRecordingReader::end() {
    using H = omActionXMLDataFile::ContentHandler;
    if (m_stack.empty())
        return false;
    if (m_stack.back() == kInProperties)
        return propertiesEnd();
    const int code = m_stack.back();
    // Popped first, as in the general handler, so that parent names the enclosing element.
    m_stack.pop_back();
    const int parent = m_stack.empty() ? -1 : m_stack.back();
    // The builder's error text is dropped, because the general reader meets the same fault again
    // and reports it.
    IString ignored;
    switch (code) {
    case H::kAction:
        return m_built.endAction(ignored);
    case H::kEvent:
        return m_built.endEvent(ignored);
    case H::kStart:
        m_built.start = omXML::parseFloat(fromUtf8(m_text), 0.0f);
        // A time out of range ends the quick pass, after which the general reader parses the same
        // text and words the error.
        return !badTime(m_built.start);
    case H::kDuration:
        m_built.duration = omXML::parseFloat(fromUtf8(m_text), 0.0f);
        return !badTime(m_built.duration);
    case H::kType:
        // An event's type is not kept: its id alone makes the event.
        if (parent == H::kAction)
            m_built.actionType = trimmedText(m_text);
        return true;
    case H::kTypeId: {
        // Short integers skip the conversion to UTF-16; anything else is parsed just as the
        // general handler parses it.
        std::int32_t number = 0;
        if (shortInteger(m_text, number))
            m_built.setEventTypeId(double(number));
        else
            m_built.setEventTypeId(omXML::parseDouble(fromUtf8(m_text), 0.0));
        return true;
    }
    default:
        return true;
    }
}

}  // namespace

// On failure m_duration and m_actions are left untouched, and the actions already built are
// deleted together with the quick reader's builder.
bool omActionXMLDataFile::readQuickly() {
    const std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
    if (!reader)
        return false;
    // Declared before the reader that refers to it, so it is destroyed after that reader.
    const IString folder = folderOf(m_fileName);
    QuickRecordingReader quick(folder);
    if (!reader->parseFileUtf8(m_fileName, quick))
        return false;
    m_duration = quick.built().duration;
    m_actions = quick.built().takeActions();
    return true;
}

// Unless path says otherwise, both ways are tried in turn. With quickOnly a failure returns false
// without setting m_errorText, since the quick pass has no text to give.
bool omActionXMLDataFile::read(ReadPath path) {
    if (path != ReadPath::generalOnly && readQuickly())
        return true;
    if (path == ReadPath::quickOnly)
        return false;
    const std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
    if (!reader) {
        m_errorText = u"cannot create an XML reader";
        return false;
    }
    ContentHandler handler(folderOf(m_fileName));
    reader->setContentHandler(&handler);
    const bool parsed = reader->parseFile(m_fileName);
    // The handler is declared after the reader and is destroyed before it, so the reader must not
    // keep the pointer.
    reader->setContentHandler(nullptr);
    if (!parsed) {
        // The handler has a text only if it refused something itself. A fault found elsewhere,
        // such as a file that cannot be parsed, gets the general message.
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

// Writes the document into a scratch folder and packs that folder. The images land beside the
// document because write() derives their folder from the document's path.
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
    // If the folder cannot be opened, the iterator equals the end and the loop body does not run;
    // the check of failure after the loop keeps that from passing as a finished archive.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(), failure)) {
        // is_regular_file follows links, so links are tested for separately. Each file is stored
        // under its bare name, which puts recording.xml where loadRecording expects it.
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

// The recorder is touched only after the whole document has been read, so a failed load keeps the
// current recording.
bool readInto(const IString& path, IString* error) {
    omActionXMLDataFile file(path);
    if (!file.read()) {
        setError(error, file.errorText());
        return false;
    }
    // Taken out of the file object first, because its destructor deletes the actions it still
    // holds.
    std::vector<omAction*> actions = file.takeActions();
    omActionRecorder::instance().replaceRecording(actions, file.duration());
    return true;
}

}  // namespace

bool readRecordingXML(const IString& path, IString* error) {
    return readInto(path, error);
}

bool loadRecording(const IString& archivePath, IString* error) {
    // Must live until readInto returns, since image values are loaded from this folder during the
    // parse.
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
    // symlink_status does not follow links, so a link named recording.xml does not count as the
    // document. A missing file gives a status that is not regular and ends up in the same branch.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(document, ignored))) {
        setError(error, u"the archive holds no recording.xml");
        return false;
    }
    return readInto(fromUtf8(document), error);
}

// The extension alone chooses the format, and any other is refused before a file is touched.
// loadRecordingFile uses the same kindOf, so a name accepted for saving is also accepted for
// loading.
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
