#pragma once
// The brush XML document: the exchange form of brushes and brush sets, inside brush packages and as
// the brush editor's single-brush export.
//
//   <?xml version="1.0" encoding="UTF-8" standalone="yes"?>
//   <brushPresets version="2.0">
//     <group name="..." displayName="..." collapsed="false" maxCount="18">
//       <brush name="...">
//         <strokeParameters .../> <brushParameters .../> <mediaType .../> <metaParameter .../>...
//         <personalized .../> <customBrush .../> <paperTexture .../>
//         <default> the same elements for the brush's default version </default>
//       </brush>
//     </group>
//   </brushPresets>
//
// Element and attribute names match ignoring case, nesting is not checked (a parameter element fills
// the brush started last), floats are written "%.6f" in the "C" form. Icons ("<icon>.png",
// "<icon>@2x.png") and textures ("<texture>.tif") lie beside the document; the reader takes only
// names that stay inside the document's folder. XML from outside is hostile: no entity beyond the
// predefined five is resolved and nothing is loaded from outside the document.

#include <cstdint>
#include <memory>

#include "Brushes/Management/BrushXmlData.h"
#include "XML/PersistentData.h"

class BrushPreset;
class TpBrushManager;
struct ImportBrushParameters;

// The media-type word of a brush media type; "Unrecognized media type" for a number without one.
const char16_t* mediaTypeName(std::int32_t mediaType);
// The media type of a word (ignoring case); custom for any other word.
std::int32_t mediaTypeFromName(const omString::IString& word);

class TpDbBrushIO : public omPersistentDataIO {
public:
    // The leaf name "brushPresets.xml"; the manager (borrowed, may be null) answers the library's
    // questions of the writer.
    explicit TpDbBrushIO(TpBrushManager* manager);
    ~TpDbBrushIO() override;

    // The settings-registry forms write and read nothing here: false.
    bool write(const omPersistentDataRegistry& registry, bool onlyCategory, int category) override;
    bool read(omPersistentDataRegistry& registry) override;

    // Reads the document at path into data. True when the whole document was read; false for an
    // empty path, without a reader, for a malformed document (what was read before the fault stays in
    // data) and for an unsupported version (data.errorCode 1).
    static bool importFile(ImportBrushData& data, const omString::IString& path);

    // Writes the manager's brush set at index, each brush with its default version. False without a
    // manager or such a set, for an empty path, or when the file cannot be written (the old file then
    // stays as it was). A brush that can no longer be loaded is left out.
    bool exportBrushSet(int index, const omString::IString& path);
    // Writes one brush standing directly under the root, with defaults (the brush itself when null)
    // as its default version. False for a null brush, an empty path or a failed write.
    bool exportBrush(BrushPreset* brush, BrushPreset* defaults, const omString::IString& path);

    // One "brush" element inside the writer's open element.
    void writeBrush(omXML::XMLWriter& writer, BrushPreset& brush, BrushPreset& defaults);
    // The seven parameter elements of one brush.
    void writeBrushParameters(omXML::XMLWriter& writer, BrushPreset& brush, std::uint32_t commandId);

private:
    TpBrushManager* m_manager;
};

// Reads one brush XML document into an ImportBrushData; lives for one parse. A document whose root
// element is not "brushPresets" stops at its first element with error code 1, like an unsupported
// version.
class TpDbBrushContentHandler : public omPersistentDataContentHandler {
public:
    // folder: where the document lies; icon and texture names are read relative to it.
    TpDbBrushContentHandler(ImportBrushData& data, const omString::IString& folder);
    ~TpDbBrushContentHandler() override;

    bool startDocument() override;
    // False only for a root element of an unsupported version.
    bool startElement(const omString::IString& uri, const omString::IString& localName,
                      const omString::IString& qName, const omXML::SAXAttributes& attributes) override;
    bool endElement(const omString::IString& uri, const omString::IString& localName,
                    const omString::IString& qName) override;

private:
    void reset();
    bool readVersion(const omString::IString& version);
    bool isBeforeVersion14() const;
    void finishBrush();
    void importIcon(const omString::IString& name);
    void importBrushTexture(const omString::IString& fileName, const omString::IString& baseName,
                            std::int32_t textureType, std::int32_t imageType);
    void importPaperTexture(const omString::IString& fileName, const omString::IString& baseName);

    ImportBrushData& m_data;
    omString::IString m_folder;
    bool m_insideDefault = false;
    bool m_rootSeen = false;
    om::RefPtr<ImportBrushSet> m_set;
    om::RefPtr<BrushPreset> m_brush;
    std::unique_ptr<ImportBrushParameters> m_pending;
};
