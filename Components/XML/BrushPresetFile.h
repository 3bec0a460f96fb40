#pragma once
// The older brush-preset store and its file "brushPresets.xml":
//
//   <brushPresets version="1.2">
//     <brush name="..." group="..." collapsed="false">
//       <strokeParameters .../> <brushParameters .../> <mediaType .../> <metaParameter .../>...
//       <personalized .../> <customBrush .../>          (the current record)
//       <default> the same run for the defaults record </default>
//     </brush>
//   </brushPresets>
//
// The run of parameter elements is the XML form of one omBrushPresetParameters record; the brush
// manager reads the same elements from its own older files with the readers of
// omBrushPresetContentHandler, and writes them with omBrushPresetIO::writeParameters.
//
// The brush manager migrates "brushPresets.xml" of the preference folder (the per-user data
// folder) into its brush library once. Every writer here refuses that file as its target, so this
// store can never overwrite what the migration reads.

#include <memory>

#include "XML/BrushPresetParameters.h"
#include "XML/PersistentData.h"

namespace omXML {
class SAXAttributes;
class XMLWriter;
}  // namespace omXML

// One named preset: the record in use, the record a reset restores, its group and whether the group
// is shown collapsed. Category 0.
class omBrushPresetData : public omPersistentData {
public:
    // Both records default-constructed, not collapsed.
    omBrushPresetData(const omString::IString& name, const omString::IString& group);
    // current = defaults.
    void resetToDefault() override;
    ~omBrushPresetData() override;

    omBrushPresetParameters& current() { return m_current; }
    const omBrushPresetParameters& current() const { return m_current; }
    omBrushPresetParameters& defaults() { return m_defaults; }
    const omBrushPresetParameters& defaults() const { return m_defaults; }
    const omString::IString& group() const { return m_group; }
    void setGroup(const omString::IString& group) { m_group = group; }
    bool collapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed) { m_collapsed = collapsed; }

    // The process-wide store, made on first use; its presets live until exit. Every operation below
    // works on it unless given another tree, and skips entries that are null or of another kind.
    static omPersistentDataRegistry& registry();

    // The preset of name, made from (name, group) with current = parameters and the collapsed flag
    // when the name holds no preset; an existing preset takes the collapsed flag only while its
    // current media type is disabled. Either way group and defaults (a copy of parameters) are set.
    // Returns the preset's current record, which the caller may overwrite.
    static omBrushPresetParameters& addPreset(const omString::IString& name, const omString::IString& group,
                                              const omBrushPresetParameters& parameters, bool collapsed,
                                              omPersistentDataRegistry& tree = registry());
    // Registers parameters (current and defaults) under the next free "Custom %03d" name; nothing for
    // a disabled media type.
    static void addCustomPreset(const omString::IString& group, const omBrushPresetParameters& parameters,
                                bool collapsed, omPersistentDataRegistry& tree = registry());
    // resetToDefault of the entry under name; never creates one.
    static void resetByName(const omString::IString& name, omPersistentDataRegistry& tree = registry());
    // A preset whose current media type is not disabled.
    static bool isEnabled(const omString::IString& name, omPersistentDataRegistry& tree = registry());
    // The current record of the named preset, or null.
    static omBrushPresetParameters* currentParameters(const omString::IString& name,
                                                      omPersistentDataRegistry& tree = registry());
    // Every preset whose group is exactly group (case-sensitive).
    static void setGroupCollapsed(const omString::IString& group, bool collapsed,
                                  omPersistentDataRegistry& tree = registry());
    static void renameGroup(const omString::IString& oldGroup, const omString::IString& newGroup,
                            omPersistentDataRegistry& tree = registry());
    // The current and then the defaults record of every preset, in key order.
    static void dumpAll(const omPersistentDataRegistry& tree, omDebugTools::omDebugOutput& output);

    // The entry under name when it is a preset of this kind.
    static omBrushPresetData* find(const omString::IString& name, const omPersistentDataRegistry& tree);

private:
    omBrushPresetParameters m_current;
    omBrushPresetParameters m_defaults;
    omString::IString m_group;
    bool m_collapsed = false;
};

class omBrushPresetIO : public omPersistentDataIO {
public:
    // The leaf name "brushPresets.xml".
    omBrushPresetIO();
    ~omBrushPresetIO() override;

    // Every preset of the tree (of one category with onlyCategory) in key order, each "brush" with
    // name, group and collapsed. False without a path, when the file cannot be written (the old file
    // stays as it was), and when the path is the file the brush manager migrates from.
    bool write(const omPersistentDataRegistry& tree, bool onlyCategory, int category) override;
    // Registers the file's presets into tree; the parse result. Afterwards the tree is dumped to the
    // persistent-data debug channel.
    bool read(omPersistentDataRegistry& tree) override;
    // The same for a file of custom brushes at path, registered under generated names.
    bool readCustomPresets(omPersistentDataRegistry& tree, const omOS::Filename& path);
    // The presets whose group equals group ignoring case, without the collapsed attribute. False as
    // for write.
    bool writeGroup(const omPersistentDataRegistry& tree, const omString::IString& group,
                    const omOS::Filename& path);
    // The first preset in key order whose current record equals parameters: its name and group, the
    // run of parameters and its defaults record. Without a match the file holds only the empty root;
    // true either way when the file was written.
    bool writeMatching(const omPersistentDataRegistry& tree, const omBrushPresetParameters& parameters,
                       const omOS::Filename& path);

    // The run of parameter elements of record, inside the writer's open element: "strokeParameters",
    // "brushParameters", "mediaType", one "metaParameter" per entry in key order, "personalized" when
    // a personalised name or icon is set, "customBrush" when customBrushName is set. Floats with six
    // decimals in the "C" form. tiltFactor and eraser are not written.
    static void writeParameters(omXML::XMLWriter& writer, const omBrushPresetParameters& record);

    // Whether path is "brushPresets.xml" directly in the per-user data folder (omPerUserDataFolder),
    // the file the brush manager migrates from; folders compare by device and inode, and a symbolic
    // link counts as the file it points to.
    static bool isMigrationSource(const omOS::Filename& path);
};

// Reads "brushPresets.xml" into a tree. Element names match ignoring case, nesting is not checked
// (a parameter element outside any "brush" fills the record the next brush registers), unknown
// elements and attributes are ignored, and every callback answers true.
class omBrushPresetContentHandler : public omPersistentDataContentHandler {
public:
    explicit omBrushPresetContentHandler(omPersistentDataRegistry& tree = omBrushPresetData::registry());
    ~omBrushPresetContentHandler() override;

    bool startDocument() override;
    bool startElement(const omString::IString& uri, const omString::IString& localName,
                      const omString::IString& qName, const omXML::SAXAttributes& attributes) override;
    bool endElement(const omString::IString& uri, const omString::IString& localName,
                    const omString::IString& qName) override;

    // No default record, empty name and group, a default-constructed main record, flags cleared.
    void reset();

    // The readers of the parameter elements, called for an element whose name the caller matched.
    // Attributes are looked up ignoring case; a missing or unreadable one takes its reading default
    // (which is not always the record's default), and an unknown profile or media-type text leaves
    // the field unchanged. A null record is left alone.
    static void readStrokeParameters(const omXML::SAXAttributes& attributes, omBrushPresetParameters* record);
    // Exchanges minRadius and maxRadius when they come in the wrong order. eraser is not read.
    static void readBrushParameters(const omXML::SAXAttributes& attributes, omBrushPresetParameters* record);
    // "eraser" and "softEraser" also set the stamp blend style to eraser; the older marker nib words
    // read as pencil.
    static void readMediaType(const omXML::SAXAttributes& attributes, omBrushPresetParameters* record);
    // Stored under the name lower-cased, replacing an entry of that key.
    static void readMetaParameter(const omXML::SAXAttributes& attributes, omBrushPresetParameters* record);
    static void readPersonalized(const omXML::SAXAttributes& attributes, omBrushPresetParameters* record);
    // The name, or "texturePath" when the name is empty.
    static void readCustomBrush(const omXML::SAXAttributes& attributes, omBrushPresetParameters* record);

protected:
    // The end of a "brush" element: registers what was read.
    virtual void finishBrush();

    omPersistentDataRegistry& tree() const { return *m_tree; }
    const omString::IString& group() const { return m_group; }
    const omBrushPresetParameters& mainRecord() const { return m_main; }
    bool collapsed() const { return m_collapsed; }

private:
    omPersistentDataRegistry* m_tree;
    omString::IString m_name;
    omString::IString m_group;
    std::unique_ptr<omBrushPresetParameters> m_default;
    omBrushPresetParameters m_main;
    bool m_inDefault = false;
    bool m_collapsed = false;
};

// Reads a file of custom brushes: each "brush" is registered with omBrushPresetData::addCustomPreset,
// its name and its "default" element ignored.
class omCustomBrushPresetContentHandler : public omBrushPresetContentHandler {
public:
    using omBrushPresetContentHandler::omBrushPresetContentHandler;

protected:
    void finishBrush() override;
};
