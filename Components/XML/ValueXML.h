#pragma once
// The XML form of the value tree (XML/ValueTree.h), a property-list grammar with one element per
// node, used for the properties of recorded actions and input events:
//
//   <dict>
//     <key>radius</key>
//     <real>12.5</real>
//     <key>points</key>
//     <array>
//       <integer>-5</integer>
//       <string>two words</string>
//       <image path="00000001.tif"/>
//       <null/>
//       <true/>
//     </array>
//   </dict>
//
// Element names are written in lower case and read ignoring case. Images are stored as numbered
// TIFF files beside the recording and referenced by a path relative to the recording's folder;
// reading accepts only paths that stay inside that folder.

#include <cstdint>

#include "Base/String.h"
#include "XML/SAXContentHandler.h"

class omValue;

namespace omXML {
class XMLWriter;
}

namespace omValueXML {

// The writer's state for one recording: the folder the image files go to and their counter.
class WriteContext {
public:
    explicit WriteContext(const omString::IString& folder) : m_folder(folder) {}

    // Counts one more image; leaf becomes "%08d.%S" of the counter and the extension (the first is
    // "00000001.tif"), path the leaf in the folder.
    void nextImageFile(const omString::IString& extension, omString::IString& leaf, omString::IString& path);

    const omString::IString& folder() const { return m_folder; }
    std::int32_t imageCount() const { return m_imageCounter; }

private:
    omString::IString m_folder;
    std::int32_t m_imageCounter = 0;
};

// Writes the element form of value (or of a null entry) at the writer's position. Stops at the first
// element or image that fails and answers false; what was written stays in the output.
bool writeValue(omXML::XMLWriter& writer, WriteContext& context, const omValue* value);

// Reads one root value. Nested arrays and dictionaries are read by child handlers of this class,
// one per level. A refusal stops the parse with one of the messages of the grammar in errorText.
class ContentHandler : public omXML::SAXDelegatingContentHandler {
public:
    // folder: the recording's folder, against which image paths are resolved; owned by the caller
    // and shared with the child handlers.
    explicit ContentHandler(const omString::IString& folder);
    // Releases the result.
    ~ContentHandler() override;

    // The root value read (borrowed: the handler holds one reference until it is destroyed; an
    // owner that keeps the value retains it first). Null until a root was read, and for <null/>.
    omValue* result() const { return m_result; }

    bool onStartElement(const omString::IString& uri, const omString::IString& localName,
                        const omString::IString& qName, const omXML::SAXAttributes& attributes) override;
    bool onEndElement(const omString::IString& uri, const omString::IString& localName,
                      const omString::IString& qName) override;
    bool onCharacters(const omString::IString& text) override;
    void onDelegateFinished(omXML::SAXContentHandler* child) override;

private:
    enum State : int {
        kStart = 0,             // nothing read yet
        kDictExpectKey = 1,     // inside the root "dict", expecting a "key"
        kInKey = 2,             // inside a "key"
        kDictExpectValue = 3,   // a key was read, expecting its value element
        kDictValue = 4,         // inside a value element of the current key
        kArrayExpectValue = 5,  // inside the root "array", expecting a value element
        kArrayValue = 6,        // inside a value element of the array
        kRootValue = 7,         // inside a simple value element that is the root
        kDone = 8,              // the root value is complete
    };

    bool fail(const char16_t* message);
    // The simple value of the element just ended; false (after fail) when an image cannot be read.
    bool buildSimpleValue(const omString::IString& name, omValue*& value);
    // Stores value under the current key or at the end of the root array, as the state says.
    void storeNested(omValue* value);

    const omString::IString& m_folder;
    int m_state = kStart;
    omString::IString m_characters;
    omString::IString m_key;
    omValue* m_result = nullptr;
    omString::IString m_imagePath;
};

// The image file at path, relative to folder, as a new value; null when the path is not inside the folder
// (isPathInsideFolder) or the file cannot be read.
omValue* readImageValue(const omString::IString& folder, const omString::IString& path);

// Whether path names a file inside folder: relative, without a root, drive or ".." component
// (either separator counts), and still inside the folder once symbolic links are resolved. False
// for a file that does not exist.
bool isPathInsideFolder(const omString::IString& folder, const omString::IString& path);

}  // namespace omValueXML
