/*
 * Keeps brush presets in a registry, each with current values and defaults, and carries them to
 * and from XML. The write methods walk the registry and put out a brush element for the presets
 * they select, with the defaults nested inside. Reading goes the other way: the content handler
 * collects one brush at a time in its members, and the closing tag passes it to addPreset, or to
 * addCustomPreset in the custom handler. A registry can hold entries of other types, so the walks
 * cast an entry and skip it if it is no preset. A media type of omMediaDisabled marks a preset as
 * disabled.
 */
#include "XML/BrushPresetFile.h"

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "Base/LogServices.h"
#include "XML/SAXContentHandler.h"
#include "XML/ValueText.h"
#include "XML/XMLWriter.h"

using omString::IString;

namespace {

// Serves both as the file name set by the constructor and as the leaf isMigrationSource compares
// with, so a change affects both.
constexpr char16_t kLeafName[] = u"brushPresets.xml";
constexpr char16_t kRootName[] = u"brushPresets";
constexpr char16_t kVersion[] = u"1.2";

// Case matters here, unlike in the element and group comparisons made with equalsIgnoreCase:
// "Custom 004" begins with "Custom", "custom 004" does not.
bool beginsWith(const IString& text, std::u16string_view prefix) {
    return std::u16string_view(text.c_str(), static_cast<std::size_t>(text.length())).starts_with(prefix);
}

// Groups whose brushes start expanded when the file does not say.
bool expandedByDefault(const IString& group) {
    return omXML::equalsIgnoreCase(group, u"Standard") || omXML::equalsIgnoreCase(group, u"Copic");
}

// One "brush" element: the run of record, then "default" with the preset's defaults.
void writeBrush(omXML::XMLWriter& writer, const IString& name, const omBrushPresetData& preset,
                const omBrushPresetParameters& record, bool withCollapsed) {
    writer.startElement(u"brush");
    writer.writeAttribute(u"name", name);
    writer.writeAttribute(u"group", preset.group());
    // Left out by writeGroup and writeMatching. A reader then works the flag out from the group,
    // so an exported brush does not carry the sender's open or closed state.
    if (withCollapsed) {
        writer.writeAttribute(u"collapsed", omXML::formatBool(preset.collapsed()));
    }
    // record is a separate argument because writeMatching passes the parameters it was given; the
    // defaults still come from the preset.
    omBrushPresetIO::writeParameters(writer, record);
    writer.startElement(u"default");
    omBrushPresetIO::writeParameters(writer, preset.defaults());
    writer.endElement();
    writer.endElement();
}

// The parameter elements and their readers, in the order they are matched.
struct ParameterElement {
    const char16_t* name;
    void (*read)(const omXML::SAXAttributes&, omBrushPresetParameters*);
};

// The names have to match those writeParameters puts out. An element that is not listed is skipped
// without failing the parse.
constexpr ParameterElement kParameterElements[] = {
    {u"strokeParameters", omBrushPresetContentHandler::readStrokeParameters},
    {u"brushParameters", omBrushPresetContentHandler::readBrushParameters},
    {u"mediaType", omBrushPresetContentHandler::readMediaType},
    {u"metaParameter", omBrushPresetContentHandler::readMetaParameter},
    {u"personalized", omBrushPresetContentHandler::readPersonalized},
    {u"customBrush", omBrushPresetContentHandler::readCustomBrush},
};

}  // namespace

// --- omBrushPresetData ---------------------------------------------------------------------------

omBrushPresetData::omBrushPresetData(const IString& name, const IString& group)
    : omPersistentData(name, 0), m_group(group) {}

omBrushPresetData::~omBrushPresetData() = default;

// Restores the brush values alone; the group and the collapsed flag stay as they are.
void omBrushPresetData::resetToDefault() {
    m_current = m_defaults;
}

// The registry is created on the first call and shared by later ones, which avoids depending on
// the initialization order of other static objects.
omPersistentDataRegistry& omBrushPresetData::registry() {
    static omPersistentDataRegistry presets;
    return presets;
}

// Null also when the name belongs to an entry of another type, so callers see that case as no
// preset.
omBrushPresetData* omBrushPresetData::find(const IString& name, const omPersistentDataRegistry& tree) {
    return dynamic_cast<omBrushPresetData*>(tree.find(name));
}

namespace {

// The preset under name, made from (name, group) with the collapsed flag when there is none; an
// existing one takes the flag only while it is disabled. Whether it was made is returned in made.
omBrushPresetData& findOrAdd(omPersistentDataRegistry& tree, const IString& name, const IString& group,
                             bool collapsed, bool& made) {
    omBrushPresetData* preset = omBrushPresetData::find(name, tree);
    made = preset == nullptr;
    if (made) {
        preset = new omBrushPresetData(name, group);
        // The registry gets the new object and nothing here deletes it. An entry of another type
        // under the same name gives way to the preset.
        tree.replace(name, preset);
        preset->setCollapsed(collapsed);
    } else if (preset->current().mediaType == omMediaDisabled) {
        preset->setCollapsed(collapsed);
    }
    return *preset;
}

}  // namespace

// Installs parameters as the defaults without losing the current values of a preset that already
// exists. If such a preset has a maxRadius of 12 and parameters has 20, the default becomes 20 and
// the current value stays 12. The returned reference lets the caller set the current values
// itself, as finishBrush does; it points into the preset and is good only as long as that lives.
omBrushPresetParameters& omBrushPresetData::addPreset(const IString& name, const IString& group,
                                                      const omBrushPresetParameters& parameters,
                                                      bool collapsed, omPersistentDataRegistry& tree) {
    bool made = false;
    omBrushPresetData& preset = findOrAdd(tree, name, group, collapsed, made);
    if (made) {
        preset.m_current = parameters;
    }
    preset.m_group = group;
    preset.m_defaults = parameters;
    return preset.m_current;
}

void omBrushPresetData::addCustomPreset(const IString& group, const omBrushPresetParameters& parameters,
                                        bool collapsed, omPersistentDataRegistry& tree) {
    // Custom brushes are numbered after the custom ones already there; a disabled preset ends the
    // count, so the presets after it in key order do not take part.
    int count = 0;
    for (auto entry = tree.begin(); entry != tree.end(); ++entry) {
        const auto* preset = dynamic_cast<const omBrushPresetData*>(entry.value());
        if (!preset) {
            continue;
        }
        const std::int32_t media = preset->current().mediaType;
        if (media == omMediaDisabled) {
            break;
        }
        // A preset counts by its medium unless its name begins with "Texture", or by a name that
        // begins with "Custom" whatever its medium. So "Leaf" with the custom medium counts, and
        // "Texture 2" with the same medium does not.
        if ((media == omMediaCustom && !beginsWith(preset->name(), u"Texture")) ||
            beginsWith(preset->name(), u"Custom")) {
            ++count;
        }
    }
    // Disabled parameters add nothing to the registry.
    if (parameters.mediaType == omMediaDisabled) {
        return;
    }
    IString name;
    // With two presets counted the name is "Custom 003". The width is a minimum, so from 1000 on
    // the number has four digits.
    name.sprintf(u"Custom %03d", count + 1);
    bool made = false;
    omBrushPresetData& preset = findOrAdd(tree, name, group, collapsed, made);
    // Both sets are assigned whether or not the preset was just made, where addPreset leaves the
    // current values of an existing one alone.
    preset.m_current = parameters;
    preset.m_defaults = parameters;
    preset.m_group = group;
}

void omBrushPresetData::resetByName(const IString& name, omPersistentDataRegistry& tree) {
    tree.resetByName(name);
}

// False for a name without a preset as well as for a disabled one.
bool omBrushPresetData::isEnabled(const IString& name, omPersistentDataRegistry& tree) {
    const omBrushPresetData* preset = find(name, tree);
    return preset && preset->m_current.mediaType != omMediaDisabled;
}

// Gives direct access to the current values: changes made through the pointer take effect in the
// preset at once. Null when there is no such preset.
omBrushPresetParameters* omBrushPresetData::currentParameters(const IString& name,
                                                              omPersistentDataRegistry& tree) {
    omBrushPresetData* preset = find(name, tree);
    return preset ? &preset->m_current : nullptr;
}

void omBrushPresetData::setGroupCollapsed(const IString& group, bool collapsed,
                                          omPersistentDataRegistry& tree) {
    for (auto entry = tree.begin(); entry != tree.end(); ++entry) {
        auto* preset = dynamic_cast<omBrushPresetData*>(entry.value());
        if (preset && preset->m_group == group) {
            preset->m_collapsed = collapsed;
        }
    }
}

// If newGroup is already in use the two groups merge, and renaming back would move the presets of
// both. The collapsed flags are not brought into line.
void omBrushPresetData::renameGroup(const IString& oldGroup, const IString& newGroup,
                                    omPersistentDataRegistry& tree) {
    for (auto entry = tree.begin(); entry != tree.end(); ++entry) {
        auto* preset = dynamic_cast<omBrushPresetData*>(entry.value());
        if (preset && preset->m_group == oldGroup) {
            preset->m_group = newGroup;
        }
    }
}

void omBrushPresetData::dumpAll(const omPersistentDataRegistry& tree, omDebugTools::omDebugOutput& output) {
    for (auto entry = tree.begin(); entry != tree.end(); ++entry) {
        if (const auto* preset = dynamic_cast<const omBrushPresetData*>(entry.value())) {
            preset->m_current.debugPrint(output);
            preset->m_defaults.debugPrint(output);
        }
    }
}

// --- omBrushPresetIO -----------------------------------------------------------------------------

omBrushPresetIO::omBrushPresetIO() {
    setFileName(kLeafName);
}

omBrushPresetIO::~omBrushPresetIO() = default;

// Tells whether writing to path would replace the presets file in the per-user data folder. The
// write methods ask this before they begin and return false if so.
bool omBrushPresetIO::isMigrationSource(const omOS::Filename& path) {
    const IString liveFolder = omPerUserDataFolder();
    if (liveFolder.isEmpty() || path.isEmpty()) {
        return false;
    }
    // The writer replaces the file a symbolic link points to, so that file is the one to judge.
    const std::string target = omXML::XMLWriter::replacedFile(path.path().asUTF8());
    const std::size_t slash = target.rfind('/');
    const std::string leaf = slash == std::string::npos ? target : target.substr(slash + 1);
    if (leaf != IString(kLeafName).asUTF8()) {
        return false;
    }
    // The folder part of the target: "brushPresets.xml" gives ".", "/brushPresets.xml" gives "/",
    // and "/a/b/brushPresets.xml" gives "/a/b".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    struct stat targetFolder, live;
    // Device and inode identify the folder, so two spellings of a path, or a linked folder, still
    // compare as equal. If either stat fails the answer is false; the order of the tests keeps the
    // structures from being read unfilled.
    return stat(folder.c_str(), &targetFolder) == 0 && stat(liveFolder.asUTF8(), &live) == 0 &&
           targetFolder.st_dev == live.st_dev && targetFolder.st_ino == live.st_ino;
}

bool omBrushPresetIO::write(const omPersistentDataRegistry& tree, bool onlyCategory, int category) {
    omXML::XMLWriter writer;
    if (isMigrationSource(file()) || !beginWrite(writer, kRootName, kVersion)) {
        return false;
    }
    for (auto entry = tree.begin(); entry != tree.end(); ++entry) {
        const auto* preset = dynamic_cast<const omBrushPresetData*>(entry.value());
        // category has a meaning only when onlyCategory is set; otherwise the presets of all
        // categories are written.
        if (preset && (!onlyCategory || preset->category() == category)) {
            writeBrush(writer, entry.key(), *preset, preset->current(), true);
        }
    }
    return endWrite(writer);
}

bool omBrushPresetIO::read(omPersistentDataRegistry& tree) {
    if (file().isEmpty()) {
        return false;
    }
    omBrushPresetContentHandler handler(tree);
    // Presets enter the tree as their brush elements close, so after a failed parse the brushes
    // completed before the error remain there. The dump that follows runs in both cases.
    const bool parsed = readWith(handler);
    omBrushPresetData::dumpAll(tree, omPersistentData::debugOutput());
    return parsed;
}

bool omBrushPresetIO::readCustomPresets(omPersistentDataRegistry& tree, const omOS::Filename& path) {
    if (path.isEmpty()) {
        return false;
    }
    // This handler differs in finishBrush: the brushes are added under new "Custom" names, not
    // under the names in the file.
    omCustomBrushPresetContentHandler handler(tree);
    const bool parsed = readWith(handler, path);
    omBrushPresetData::dumpAll(tree, omPersistentData::debugOutput());
    return parsed;
}

bool omBrushPresetIO::writeGroup(const omPersistentDataRegistry& tree, const IString& group,
                                 const omOS::Filename& path) {
    omXML::XMLWriter writer;
    if (isMigrationSource(path) || !beginWrite(writer, path, kRootName, kVersion)) {
        return false;
    }
    for (auto entry = tree.begin(); entry != tree.end(); ++entry) {
        const auto* preset = dynamic_cast<const omBrushPresetData*>(entry.value());
        // The group is matched without regard to case, whereas setGroupCollapsed and renameGroup
        // use ==. If no preset matches, the document has just its root element.
        if (preset && omXML::equalsIgnoreCase(preset->group(), group)) {
            writeBrush(writer, entry.key(), *preset, preset->current(), false);
        }
    }
    return endWrite(writer);
}

bool omBrushPresetIO::writeMatching(const omPersistentDataRegistry& tree,
                                    const omBrushPresetParameters& parameters, const omOS::Filename& path) {
    omXML::XMLWriter writer;
    if (isMigrationSource(path) || !beginWrite(writer, path, kRootName, kVersion)) {
        return false;
    }
    for (auto entry = tree.begin(); entry != tree.end(); ++entry) {
        const auto* preset = dynamic_cast<const omBrushPresetData*>(entry.value());
        // Compares the current values, not the defaults, and stops at the first match in registry
        // order, so of several equal presets one is written.
        if (preset && preset->current() == parameters) {
            writeBrush(writer, entry.key(), *preset, parameters, false);
            break;
        }
    }
    return endWrite(writer);
}

// --- omBrushPresetContentHandler -----------------------------------------------------------------

omBrushPresetContentHandler::omBrushPresetContentHandler(omPersistentDataRegistry& tree) : m_tree(&tree) {}

omBrushPresetContentHandler::~omBrushPresetContentHandler() {
    reset();
}

// Clears what belongs to one brush. It runs at the start of a document, at the root element and
// after a brush closes, so an attribute or element missing from one brush is not filled from the
// brush before it.
void omBrushPresetContentHandler::reset() {
    m_default.reset();
    m_name = IString();
    m_group = IString();
    m_main = omBrushPresetParameters();
    m_inDefault = false;
    m_collapsed = false;
}

bool omBrushPresetContentHandler::startDocument() {
    reset();
    return true;
}

bool omBrushPresetContentHandler::startElement(const IString&, const IString& localName, const IString&,
                                               const omXML::SAXAttributes& attributes) {
    if (omXML::equalsIgnoreCase(localName, kRootName)) {
        reset();
        return true;
    }
    // Parameter elements go to the defaults while a "default" element is open, and to the main
    // record before and after it.
    omBrushPresetParameters* target = m_inDefault && m_default ? m_default.get() : &m_main;
    if (omXML::equalsIgnoreCase(localName, u"brush")) {
        m_name = attributes.value(u"name");
        m_group = attributes.value(u"group");
        // Without a collapsed attribute a brush of the group "Copic" starts expanded and one of a
        // group "Markers" collapsed.
        m_collapsed = omXML::parseBool(attributes.value(u"collapsed"), !expandedByDefault(m_group));
        return true;
    }
    if (omXML::equalsIgnoreCase(localName, u"default")) {
        // The record starts from its initial values, not from the run read so far. A second
        // "default" in the same brush would replace the first.
        m_default = std::make_unique<omBrushPresetParameters>();
        m_inDefault = true;
        return true;
    }
    for (const ParameterElement& element : kParameterElements) {
        if (omXML::equalsIgnoreCase(localName, element.name)) {
            element.read(attributes, target);
            break;
        }
    }
    return true;
}

bool omBrushPresetContentHandler::endElement(const IString&, const IString& localName, const IString&) {
    if (omXML::equalsIgnoreCase(localName, u"brush")) {
        // Must come before reset, which clears the name, group and records that finishBrush hands
        // over.
        finishBrush();
        reset();
    } else if (omXML::equalsIgnoreCase(localName, u"default")) {
        // Only the flag changes; m_default is kept because finishBrush needs it at the end of the
        // brush.
        m_inDefault = false;
    }
    return true;
}

void omBrushPresetContentHandler::finishBrush() {
    // With a "default" element its record becomes the defaults and the run outside it the current
    // values; without one both are the run.
    omBrushPresetParameters& current =
        omBrushPresetData::addPreset(m_name, m_group, m_default ? *m_default : m_main, m_collapsed, *m_tree);
    // Also replaces the values of a preset that existed already, which addPreset by itself keeps.
    // With a run of maxRadius 12 and a default of 20, the preset ends with 12 as current and 20 as
    // default.
    current = m_main;
}

// Uses the main record for both sets, so the content of a "default" element has no effect here,
// and neither has the name attribute.
void omCustomBrushPresetContentHandler::finishBrush() {
    omBrushPresetData::addCustomPreset(group(), mainRecord(), collapsed(), tree());
}
