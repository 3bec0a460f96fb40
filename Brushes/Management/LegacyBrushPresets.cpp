// The older brush-presets file: its brush and group records, the store, and the reader.

#include "Brushes/Management/LegacyBrushPresets.h"

#include <limits>
#include <memory>

#include "Base/Filename.h"
#include "Brushes/Management/BrushPresetIconManager.h"
#include "Platform/ResourceManager.h"
#include "XML/BrushPresetFile.h"
#include "XML/SAXReader.h"
#include "XML/ValueText.h"

using omString::IString;

namespace {

constexpr char16_t kFileName[] = u"brushPresets.xml";

// Without a resource manager the key itself is the text, so set and brush names stay readable
// English words.
IString legacyBrushPresetsLocalized(const IString& key) {
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key;
}

bool named(const IString& name, const char16_t* expected) {
    return omXML::equalsIgnoreCase(name, IString(expected));
}

// The leading decimal digits of text as a number (0 when it does not start with a digit), held below
// 2^31 so a long run of digits cannot overflow.
std::int32_t leadingNumber(const IString& text) {
    // The sum is 64 bits wide and clamped after each digit, so it is at most 2147483647 * 10 + 9
    // before the clamp and cannot overflow. "4b" gives 4, "99999999999" gives 2147483647.
    std::int64_t value = 0;
    for (int i = 0; i < text.length(); ++i) {
        const char16_t c = text.charAt(unsigned(i));
        if (c < u'0' || c > u'9') {
            break;
        }
        value = value * 10 + (c - u'0');
        if (value > std::numeric_limits<std::int32_t>::max()) {
            value = std::numeric_limits<std::int32_t>::max();
        }
    }
    return std::int32_t(value);
}

// Prints the parser's diagnostics as usual and keeps the first one for the caller.
class RecordingErrorHandler : public omXML::SAXErrorHandler {
public:
    explicit RecordingErrorHandler(omXML::SAXContentHandler* content) : omXML::SAXErrorHandler(content) {}

    bool error(const omXML::SAXLocator& locator, const IString& message) override {
        // Recorded before the base class handles the message, so the text is kept whatever the
        // base then answers.
        keep(locator, message);
        return omXML::SAXErrorHandler::error(locator, message);
    }
    void fatalError(const omXML::SAXLocator& locator, const IString& message) override {
        keep(locator, message);
        omXML::SAXErrorHandler::fatalError(locator, message);
    }

    IString first;

private:
    void keep(const omXML::SAXLocator& locator, const IString& message) {
        if (first.isEmpty()) {
            first.sprintf(u"line %d: %S", locator.getLineNumber(), message.c_str());
        }
    }
};

}  // namespace

// ---- older brush ----------------------------------------------------------------------------------------

bool TpBrushPresetItem::isFloodFill() const {
    return m_current.mediaType == omMediaFloodFill || m_current.mediaType == omMediaFloodFillAll;
}

IString TpBrushPresetItem::displayName(bool storedOnly) const {
    if (storedOnly || !m_current.personalizedName.isEmpty()) {
        return m_current.personalizedName;
    }
    if (!m_name.isEmpty()) {
        return legacyBrushPresetsLocalized(m_name);
    }
    if (m_current.mediaType == omMediaCustom) {
        return legacyBrushPresetsLocalized(IString(u"Do-It-Yourself Brush"));
    }
    return legacyBrushPresetsLocalized(IString(m_current.mediaTypeName()));
}

void TpBrushPresetItem::iconName(IString& name) const {
    if (!m_current.personalizedIcon.isEmpty()) {
        name = m_current.personalizedIcon;
    } else if (m_current.useTextureIcon && !m_current.customBrushName.isEmpty()) {
        // The texture's own name doubles as the icon name here; a record that asks for a texture
        // icon but names no texture falls through to the palette icon.
        name = m_current.customBrushName;
    } else if (std::uint32_t(m_current.mediaType) <= 27u) {
        // The manager instance is created before the palette icon is asked for, since this may be
        // the first use of it.
        TpBrushPresetIconManager::createInstance();
        name = TpBrushPresetIconManager::paletteIconFileName(*this);
    }
}

// ---- group ------------------------------------------------------------------------------------------------

void TpBrushPresetGroup::addBrush(TpBrushPresetItem* item) {
    if (item == nullptr) {
        return;
    }
    // Overwrites whatever id the default record was read with, so both records of a grouped brush
    // carry the same id. The current record's id must therefore be final before this call.
    item->defaults().cmdId = item->id();
    m_brushes.emplace_back(item);
}

// ---- store ------------------------------------------------------------------------------------------------

TpBrushPresetStore& TpBrushPresetStore::instance() {
    static TpBrushPresetStore store;
    return store;
}

TpBrushPresetStore::TpBrushPresetStore() = default;

TpBrushPresetStore::~TpBrushPresetStore() = default;

// Group names are unique and not empty, so a search for an empty name finds nothing and each
// unnamed group becomes a new set. Without search, a name already in use is replaced by newGroup
// rather than shared.
bool TpBrushPresetStore::findOrAddGroup(const IString& name, int& index, bool search) {
    if (search) {
        const int found = findGroup(name);
        if (found >= 0) {
            index = found;
            return true;
        }
    }
    m_groups.push_back(newGroup(name));
    index = int(m_groups.size()) - 1;
    return true;
}

std::unique_ptr<TpBrushPresetGroup> TpBrushPresetStore::newGroup(IString name) const {
    // The name is a by-value copy, so the caller's string keeps its old text even when the group
    // gets another name.
    makeUniqueGroupName(name);
    auto group = std::make_unique<TpBrushPresetGroup>();
    group->setName(name);
    return group;
}

void TpBrushPresetStore::makeUniqueGroupName(IString& name) const {
    if (!name.isEmpty() && !hasGroup(name)) {
        return;
    }
    // A used name is discarded, not extended: a second "Basic" becomes "Set 01", or "Set 02" when
    // "Set 01" is taken. Numbering restarts at 1 on each call, so the lowest free number wins.
    const IString format = legacyBrushPresetsLocalized(IString(u"Set %02d"));
    for (int n = 1;; ++n) {
        name.sprintf(format.c_str(), n);
        if (!hasGroup(name)) {
            return;
        }
    }
}

// The result is a position in the group list. Groups are only appended until clear empties the
// list, so an index handed out stays valid up to then.
int TpBrushPresetStore::findGroup(const IString& name) const {
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i]->name().compareNoCase(name) == 0) {
            return int(i);
        }
    }
    return -1;
}

bool TpBrushPresetStore::addBrush(int index, TpBrushPresetItem* item, bool newId) {
    if (item == nullptr || index < 0 || std::size_t(index) >= m_groups.size()) {
        return false;
    }
    // A new item starts with a count of 0. This reference keeps it alive through the call and,
    // when its records are merely merged below, frees it on return if nobody else holds it.
    om::RefPtr<TpBrushPresetItem> held(item);
    if (newId) {
        // The counter holds the highest id in use, so it is raised first: the first new id after
        // clear is 10001. The id is set before the group copies it into the default record and
        // before it becomes the map key.
        ++m_nextId;
        item->current().cmdId = m_nextId;
    } else {
        // For a repeated id the stored brush keeps its name and its group; index is then only
        // range-checked. The group and the map share one object, so the new records show up in
        // both.
        const auto known = m_brushes.find(item->id());
        if (known != m_brushes.end()) {
            known->second->current() = item->current();
            known->second->defaults() = item->defaults();
            return true;
        }
        // Keeps later new ids above those read from a file: after a brush with id 10007 the next
        // new one gets 10008. Built-in ids below 10000 leave the counter alone.
        if (item->id() >= m_nextId) {
            m_nextId = item->id();
        }
    }
    m_groups[std::size_t(index)]->addBrush(item);
    m_brushes[item->id()] = held;
    return true;
}

bool TpBrushPresetStore::addQuickCommand(std::int32_t id) {
    // The brush must be stored before its quick command arrives; an id that comes earlier is
    // dropped, not remembered. An id given twice is listed twice.
    if (m_brushes.count(id) == 0) {
        return false;
    }
    m_quickGroup.push_back(id);
    return true;
}

bool TpBrushPresetStore::setGroupCollapsed(int index, bool collapsed) {
    if (index < 0 || std::size_t(index) >= m_groups.size()) {
        return false;
    }
    m_groups[std::size_t(index)]->setCollapsed(collapsed);
    return true;
}

void TpBrushPresetStore::setGroupMaxCount(int index, std::int32_t count) {
    if (index >= 0 && std::size_t(index) < m_groups.size()) {
        m_groups[std::size_t(index)]->setMaxCount(count);
    }
}

bool TpBrushPresetStore::setGroupDisplayName(int index, const IString& text) {
    if (index < 0 || std::size_t(index) >= m_groups.size()) {
        return false;
    }
    m_groups[std::size_t(index)]->setDisplayName(stripXmlSpecialCharacters(text));
    return true;
}

om::RefPtr<TpBrushPresetItem> TpBrushPresetStore::brush(std::int32_t id) const {
    const auto found = m_brushes.find(id);
    return found != m_brushes.end() ? found->second : nullptr;
}

IString TpBrushPresetStore::brushName(std::int32_t id) const {
    const auto found = m_brushes.find(id);
    return found != m_brushes.end() ? found->second->name() : IString();
}

// Drops the references of the groups and of the id map; a brush that a caller still holds through
// a RefPtr outlives this.
void TpBrushPresetStore::clear() {
    m_groups.clear();
    m_brushes.clear();
    m_quickGroup.clear();
    m_nextId = kFirstUserBrushId;
}

void TpBrushPresetStore::reset() {
    clear();
    setVersion(1, 4);
}

IString stripXmlSpecialCharacters(const IString& text) {
    IString out;
    out.reserve(unsigned(text.length()));
    for (int i = 0; i < text.length(); ++i) {
        const char16_t c = text.charAt(unsigned(i));
        // Characters are dropped, not escaped or replaced, so "Ink & Wash" keeps both spaces
        // around the missing sign.
        if (c != u'<' && c != u'>' && c != u'"' && c != u'\'' && c != u'&') {
            out += c;
        }
    }
    return out;
}

// ---- reader --------------------------------------------------------------------------------------------

TpBrushPresetIO::TpBrushPresetIO() {
    setFileName(IString(kFileName));
}

TpBrushPresetIO::~TpBrushPresetIO() = default;

void TpBrushPresetIO::placeInFolder(const IString& folder) {
    m_folder = folder;
}

IString TpBrushPresetIO::filePath() const {
    // A folder given to placeInFolder wins over the location kept by the base class.
    if (!m_folder.isEmpty()) {
        return omOS::joinPath(m_folder, fileName());
    }
    return file().isEmpty() ? IString() : file().path();
}

bool TpBrushPresetIO::read(TpBrushPresetStore& store) {
    // Cleared first so that an error from an earlier read does not survive a successful one.
    m_error = IString();
    const IString path = filePath();
    if (path.isEmpty()) {
        m_error = u"The older brush presets file has no path.";
        return false;
    }
    std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
    if (!reader) {
        m_error = u"No XML reader could be made.";
        return false;
    }
    TpBrushPresetContentHandler handler(store);
    RecordingErrorHandler errors(nullptr);
    reader->setErrorHandler(&errors);
    reader->setContentHandler(&handler);
    const bool parsed = reader->parseFile(path);
    // The reader is declared before both handlers and so destroyed after them. Detaching them here
    // keeps it from holding pointers to dead objects.
    reader->setContentHandler(nullptr);
    reader->setErrorHandler(nullptr);
    if (!parsed) {
        // The handler's own reason, such as a refused version, is more exact than a parser
        // message, so it goes first; then the first diagnostic, then a general text.
        IString why = handler.errorText();
        if (why.isEmpty()) {
            why = errors.first.isEmpty() ? IString(u"the file cannot be read") : errors.first;
        }
        m_error.sprintf(u"%S: %S", path.c_str(), why.c_str());
    }
    return parsed;
}

// ---- content handler -------------------------------------------------------------------------------------

TpBrushPresetContentHandler::TpBrushPresetContentHandler(TpBrushPresetStore& store) : m_store(&store) {}

TpBrushPresetContentHandler::~TpBrushPresetContentHandler() = default;

void TpBrushPresetContentHandler::reset() {
    // -1 means no open group. The two record pointers below point into the item held by m_brush,
    // so they have to be cleared together with it.
    m_group = -1;
    m_insideDefault = false;
    m_insideQuickGroup = false;
    m_brush.reset();
    m_currentRecord = nullptr;
    m_defaultRecord = nullptr;
}

bool TpBrushPresetContentHandler::startDocument() {
    reset();
    return true;
}

bool TpBrushPresetContentHandler::parseVersion(const IString& text, std::int32_t& major, std::int32_t& minor) {
    // Splits at the first dot and reads leading digits on each side: "1.4" gives 1 and 4, "1.4.2"
    // also gives 1 and 4, ".4" gives 0 and 4, and "1." is refused.
    const int dot = text.find(u'.');
    if (dot < 0 || dot == text.length() - 1) {
        return false;
    }
    major = leadingNumber(text.substr(0, unsigned(dot)));
    minor = leadingNumber(text.substr(unsigned(dot + 1)));
    return true;
}

bool TpBrushPresetContentHandler::startElement(const IString&, const IString& localName, const IString&,
                                               const omXML::SAXAttributes& attributes) {
    if (named(localName, u"brushPresets")) {
        reset();
        const IString version = attributes.value(u"version");
        std::int32_t major = 0;
        std::int32_t minor = 0;
        // The parts are compared as numbers: "0.9" and "1.4" pass, while "1.10" is refused because
        // 10 is above 4. The check precedes setVersion, so a refused version is not stored.
        if (!parseVersion(version, major, minor) || major > 1 || (major == 1 && minor > 4)) {
            IString why;
            why.sprintf(u"version \"%S\" of the older brush presets file is not read", version.c_str());
            setErrorText(why);
            return false;
        }
        m_store->setVersion(major, minor);
        return true;
    }
    // Parameter elements do not name their record; the surrounding state picks it. Outside a brush
    // both pointers are null, and so is the target.
    omBrushPresetParameters* target = m_insideDefault ? m_defaultRecord : m_currentRecord;
    if (named(localName, u"groups")) {
        m_group = -1;
    } else if (named(localName, u"group")) {
        const IString name = attributes.value(u"name");
        const IString displayName = attributes.value(u"displayName");
        // These fallbacks, collapsed and 18, differ from the group's own initial values, open and
        // 36, which stay in force for a set made for brushes outside a group element.
        const bool collapsed = omXML::parseBool(attributes.value(u"collapsed"), true);
        const std::int32_t maxCount = omXML::parseInt(attributes.value(u"maxCount"), 18);
        int index = -1;
        // A second group element of the same name, in any case, adds its brushes to the first
        // group, and its attributes replace that group's state, display name and maximum count.
        m_store->findOrAddGroup(name, index, true);
        m_group = index;
        m_store->setGroupCollapsed(index, collapsed);
        m_store->setGroupDisplayName(index, displayName);
        m_store->setGroupMaxCount(index, maxCount);
    } else if (named(localName, u"brush")) {
        const IString name = attributes.value(u"name");
        const IString displayName = attributes.value(u"displayName");
        m_brush = om::RefPtr<TpBrushPresetItem>(new TpBrushPresetItem());
        m_brush->setName(name);
        if (!displayName.isEmpty()) {
            m_brush->setDisplayName(displayName);
        }
        // Pointers into the item, valid only while m_brush holds it.
        m_currentRecord = &m_brush->current();
        m_defaultRecord = &m_brush->defaults();
    } else if (named(localName, u"default")) {
        m_insideDefault = true;
    } else if (named(localName, u"strokeParameters")) {
        omBrushPresetContentHandler::readStrokeParameters(attributes, target);
    } else if (named(localName, u"brushParameters")) {
        omBrushPresetContentHandler::readBrushParameters(attributes, target);
    } else if (named(localName, u"mediaType")) {
        omBrushPresetContentHandler::readMediaType(attributes, target);
    } else if (named(localName, u"metaParameter")) {
        omBrushPresetContentHandler::readMetaParameter(attributes, target);
    } else if (named(localName, u"personalized")) {
        omBrushPresetContentHandler::readPersonalized(attributes, target);
    } else if (named(localName, u"customBrush")) {
        omBrushPresetContentHandler::readCustomBrush(attributes, target);
    } else if (named(localName, u"quickGroup")) {
        m_insideQuickGroup = true;
    } else if (named(localName, u"cmdId") && m_insideQuickGroup) {
        const std::uint32_t id = omXML::parseUInt(attributes.value(u"value"), 0);
        // Brush ids are 32-bit signed numbers: a larger value names no brush.
        if (id <= std::uint32_t(std::numeric_limits<std::int32_t>::max())) {
            m_store->addQuickCommand(std::int32_t(id));
        }
    }
    return true;
}

bool TpBrushPresetContentHandler::endElement(const IString&, const IString& localName, const IString&) {
    if (named(localName, u"group")) {
        m_group = -1;
    } else if (named(localName, u"brush")) {
        if (m_brush) {
            // The new index is kept in m_group, so a run of brushes outside a group shares one
            // unnamed set, say "Set 01", instead of getting one each. The next group or groups
            // element ends the run.
            if (m_group == -1) {
                int index = -1;
                m_store->findOrAddGroup(IString(), index, false);
                m_group = index;
            }
            // Flood fill brushes are left out of the store, so a quick command finds no brush
            // through them.
            if (!m_brush->isFloodFill()) {
                // Storing waits for the end tag because the child elements fill the records, the
                // id among them. The id from the file is kept, as quick commands refer to it.
                m_store->addBrush(m_group, m_brush.get(), false);
            }
            m_brush.reset();
            m_currentRecord = nullptr;
            m_defaultRecord = nullptr;
        }
    } else if (named(localName, u"default")) {
        m_insideDefault = false;
        // Only the first default element of a brush has a record behind it; for a second one the
        // target is null.
        m_defaultRecord = nullptr;
    } else if (named(localName, u"quickGroup")) {
        m_insideQuickGroup = false;
    }
    return true;
}
