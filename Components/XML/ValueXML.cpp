/*
 * Turns a tree of omValue nodes into nested XML elements and rebuilds the tree from SAX events.
 * Writing is a recursion: writeValue picks the element by the node's dynamic type and takes image
 * file names from the shared WriteContext. Reading is a state machine in ContentHandler: a start
 * tag moves m_state, text gathers in m_characters, and the end tag builds the value and stores it.
 * A dict or array inside another goes to a child ContentHandler, whose result comes back through
 * onDelegateFinished and storeNested. Image paths read from the XML must pass isPathInsideFolder
 * before the file is opened.
 */
#include "XML/ValueXML.h"

#include <charconv>
#include <cstdlib>
#include <memory>
#include <string>

#include "Base/Filename.h"
#include "Platform/ImageFileManager.h"
#include "XML/TextScan.h"
#include "XML/ValueText.h"
#include "XML/ValueTree.h"
#include "XML/XMLWriter.h"

using omString::IString;
using omXML::equalsIgnoreCase;

namespace omValueXML {

namespace {

// The text without white space (as iswspace defines it) at both ends.
IString trimmed(IString text) {
    text.trimLeft().trimRight();
    return text;
}

// A real as omNumberValue::toString writes it ("%0.20g", every significant digit) but always in the
// "C" form: toString follows the thread's numeric locale, a file must not.
IString realText(double value) {
    // Twenty digits show the stored binary value, so 0.1 gives 0.10000000000000000555, while 12.5
    // stays 12.5 because the general form drops trailing zeros. Sign, digits, point and exponent
    // fit well within 64 bytes.
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 20);
    return error == std::errc() ? omXML::detail::asciiText(buffer, static_cast<int>(end - buffer), 63)
                                : IString();
}

bool isSimpleElement(const IString& name) {
    for (const char16_t* simple : {u"string", u"integer", u"real", u"true", u"false", u"image", u"null"}) {
        if (equalsIgnoreCase(name, simple)) {
            return true;
        }
    }
    return false;
}

// The canonical form of an existing path, or empty.
std::string realPath(const IString& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.asUTF8(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

omValue* readImage(const IString& path) {
    omImageFileManager* manager = omImageFileManager::createInstance();
    if (manager == nullptr) {
        return nullptr;
    }
    omImageFileDescriptor descriptor;
    descriptor.fileName = path;
    if (!manager->readFlattened(descriptor) || descriptor.image == nullptr) {
        return nullptr;
    }
    return new omImageValue(descriptor.image);
}

bool writeImage(ilImage* image, const IString& path) {
    omImageFileManager* manager = omImageFileManager::createInstance();
    if (manager == nullptr || image == nullptr) {
        return false;
    }
    omImageFileDescriptor descriptor;
    descriptor.setImage(image);
    descriptor.fileName = path;
    descriptor.formatTag = "TIFF";
    return manager->writeWithGdiPlus(descriptor);
}

}  // namespace

// Works in two stages: the text of the path is checked first, then the real locations on disk,
// since a link inside the folder can lead out of it without any "..".
bool isPathInsideFolder(const IString& folder, const IString& path) {
    if (path.isEmpty() || path.charAt(0) == u'/' || path.charAt(0) == u'\\' ||
        (path.length() >= 2 && path.charAt(1) == u':')) {
        return false;
    }
    int start = 0;
    for (int i = 0; i <= path.length(); ++i) {
        // The end of the string counts as a separator, so the last component is checked too. For
        // "a/../b" the pieces are "a" and then "..", which refuses it; a name such as "a..b" is
        // one piece and passes.
        if (i == path.length() || path.charAt(i) == u'/' || path.charAt(i) == u'\\') {
            if (path.substr(start, i - start) == IString(u"..")) {
                return false;
            }
            start = i + 1;
        }
    }
    std::string base = realPath(folder);
    if (base.empty()) {
        return false;
    }
    // Without the closing slash, the folder /rec would also match /rec2/a.tif by prefix. The root
    // folder already ends in one.
    if (base.back() != '/') {
        base += '/';
    }
    const std::string file = realPath(omOS::Filename(folder, path).path());
    return file.size() > base.size() && file.compare(0, base.size(), base) == 0;
}

omValue* readImageValue(const IString& folder, const IString& path) {
    // Recordings come from anywhere: a path that leaves the recording's folder is not followed.
    return isPathInsideFolder(folder, path) ? readImage(omOS::Filename(folder, path).path()) : nullptr;
}

// --- Writing -------------------------------------------------------------------------------------

void WriteContext::nextImageFile(const IString& extension, IString& leaf, IString& path) {
    ++m_imageCounter;
    leaf.sprintf(u"%08d.%S", m_imageCounter, extension.c_str());
    path = omOS::Filename(m_folder, leaf).path();
}

bool writeValue(omXML::XMLWriter& writer, WriteContext& context, const omValue* value) {
    if (value == nullptr) {
        writer.startElement(u"null");
        return writer.endElement();
    }
    if (const auto* text = dynamic_cast<const omStringValue*>(value)) {
        return writer.writeTextElement(u"string", text->string());
    }
    if (const auto* number = dynamic_cast<const omNumberValue*>(value)) {
        switch (number->kind()) {
            case omNumberValue::Bool:
                // A boolean carries no text: its printed form is the element name itself, which
                // buildSimpleValue matches as true or false.
                writer.startElement(number->toString());
                return writer.endElement();
            case omNumberValue::Real:
                return writer.writeTextElement(u"real", realText(number->doubleValue()));
            case omNumberValue::Signed:
            case omNumberValue::Unsigned:
                return writer.writeTextElement(u"integer", number->toString());
        }
        return false;
    }
    if (const auto* array = dynamic_cast<const omArray*>(value)) {
        writer.startElement(u"array");
        for (std::int32_t i = 0; i < array->count(); ++i) {
            if (!writeValue(writer, context, array->valueAt(i))) {
                return false;
            }
        }
        return writer.endElement();
    }
    if (const auto* dictionary = dynamic_cast<const omDictionary*>(value)) {
        writer.startElement(u"dict");
        for (omDictionary::Iterator entry(*dictionary); !entry.atEnd(); entry.next()) {
            if (!writer.writeTextElement(u"key", entry.key()) ||
                !writeValue(writer, context, entry.value())) {
                return false;
            }
        }
        return writer.endElement();
    }
    if (const auto* image = dynamic_cast<const omImageValue*>(value)) {
        IString leaf;
        IString path;
        // The number is used up even if writing the image then fails, so the next image gets a new
        // name. The attribute holds the bare leaf, which readImageValue resolves against the
        // folder, while the full path goes to writeImage.
        context.nextImageFile(u"tif", leaf, path);
        writer.startElement(u"image");
        writer.writeAttribute(u"path", leaf);
        if (!writer.endElement()) {
            return false;
        }
        return writeImage(image->image(), path);
    }
    return false;
}

// --- Reading -------------------------------------------------------------------------------------

ContentHandler::ContentHandler(const IString& folder) : m_folder(folder) {}

ContentHandler::~ContentHandler() {
    if (m_result != nullptr) {
        m_result->release();
    }
}

bool ContentHandler::fail(const char16_t* message) {
    setErrorText(message);
    return false;
}

bool ContentHandler::onStartElement(const IString& uri, const IString& localName, const IString& qName,
                                    const omXML::SAXAttributes& attributes) {
    // Drops text gathered before this tag, such as the indentation between elements, so that the
    // end tag of a simple value or key finds its own text.
    m_characters.erase();
    switch (m_state) {
        case kDictExpectKey:
            if (!equalsIgnoreCase(localName, u"key")) {
                return fail(u"next element must be a key");
            }
            m_state = kInKey;
            return true;
        case kInKey:
            return fail(u"can't have nested element in key element");
        case kRootValue:
            return fail(u"can't have nested element within simple value");
        case kDone:
            return fail(u"can only handle a single root value");
        case kStart:
        case kDictExpectValue:
        case kDictValue:
        case kArrayExpectValue:
        case kArrayValue:
            break;
        default:
            return false;
    }

    if (isSimpleElement(localName)) {
        // The new state records where the value goes once its end tag comes. A tag that arrives
        // inside a simple value of a dict or array falls to the default, so a string within an
        // integer is refused.
        switch (m_state) {
            case kStart:
                m_state = kRootValue;
                break;
            case kDictExpectValue:
                m_state = kDictValue;
                break;
            case kArrayExpectValue:
                m_state = kArrayValue;
                break;
            default:
                return fail(u"can't have nested simple values");
        }
        if (equalsIgnoreCase(localName, u"image")) {
            m_imagePath = attributes.value(u"path");
            if (m_imagePath.isEmpty()) {
                return fail(u"missing path attribute");
            }
        }
        return true;
    }

    const bool isArray = equalsIgnoreCase(localName, u"array");
    if (!isArray && !equalsIgnoreCase(localName, u"dict")) {
        return fail(u"unrecognized tag");
    }
    if (m_state == kStart) {
        m_result = isArray ? static_cast<omValue*>(new omArray) : new omDictionary;
        m_result->retain();
        m_state = isArray ? kArrayExpectValue : kDictExpectKey;
        return true;
    }
    if (m_state != kDictExpectValue && m_state != kArrayExpectValue) {
        return fail(isArray ? u"can't declare array here" : u"can't have nested simple values");
    }
    // The state must say where the value belongs before the child takes over, because storeNested
    // reads it when the child finishes. The child begins in kStart, so the nested container is the
    // root of its own handler. A refused child is deleted here, an accepted one in
    // onDelegateFinished.
    m_state = m_state == kDictExpectValue ? kDictValue : kArrayValue;
    auto* child = new ContentHandler(m_folder);
    if (!delegateElement(child, uri, localName, qName, attributes)) {
        delete child;
        return false;
    }
    return true;
}

bool ContentHandler::buildSimpleValue(const IString& name, omValue*& value) {
    // Null together with a true answer is a valid outcome: the null element matches no branch
    // below and yields it. Callers must tell failure by the answer, not by the pointer.
    value = nullptr;
    if (equalsIgnoreCase(name, u"string")) {
        value = new omStringValue(trimmed(m_characters));
    } else if (equalsIgnoreCase(name, u"integer")) {
        // A minus sign selects the signed parser, as for -5. Other text goes through the unsigned
        // one, even where the number was written from a Signed value.
        if (m_characters.find(u'-') >= 0) {
            value = new omNumberValue(omXML::parseLong(m_characters, 0));
        } else {
            value = new omNumberValue(omXML::parseULong(m_characters, 0));
        }
    } else if (equalsIgnoreCase(name, u"real")) {
        value = new omNumberValue(omXML::parseDouble(m_characters, 0.0));
    } else if (equalsIgnoreCase(name, u"true")) {
        value = new omNumberValue(true);
    } else if (equalsIgnoreCase(name, u"false")) {
        value = new omNumberValue(false);
    } else if (equalsIgnoreCase(name, u"image")) {
        value = readImageValue(m_folder, m_imagePath);
        if (value == nullptr) {
            return fail(u"can't open image file");
        }
    }
    return true;
}

bool ContentHandler::onEndElement(const IString&, const IString& localName, const IString&) {
    omValue* value = nullptr;
    // In these states the ending tag belongs to a simple value. In the others it closes a key or
    // the container itself, and there is nothing to build.
    if (m_state == kDictValue || m_state == kArrayValue || m_state == kRootValue) {
        if (!buildSimpleValue(localName, value)) {
            return false;
        }
    }
    switch (m_state) {
        case kInKey:
            m_key = trimmed(m_characters);
            m_state = kDictExpectValue;
            return true;
        case kDictExpectValue:
            return fail(u"unexpected end of dictionary");
        case kDictValue:
        case kArrayValue:
            storeNested(value);
            return true;
        case kRootValue:
            if (value != nullptr) {
                value->retain();
            }
            m_result = value;
            m_state = kDone;
            return true;
        // The end tag of the root container itself. It is accepted only between entries, so an
        // empty dict or array is complete here too.
        case kDictExpectKey:
        case kArrayExpectValue:
            m_state = kDone;
            return true;
        default:
            return false;
    }
}

// SAX may deliver the text of one element in several pieces, so they are joined here and used at
// the end tag.
bool ContentHandler::onCharacters(const IString& text) {
    m_characters.append(text);
    return true;
}

void ContentHandler::onDelegateFinished(omXML::SAXContentHandler* child) {
    auto* reader = static_cast<ContentHandler*>(child);
    omValue* value = reader->result();
    // The child's reference goes with the child; this one keeps the value until it is stored.
    if (value != nullptr) {
        value->retain();
    }
    delete reader;
    storeNested(value);
    if (value != nullptr) {
        value->release();
    }
}

// After storing, the state goes back to expecting the next key or value. The casts hold because
// kDictValue is reached only after a root dict was made, and kArrayValue only after a root array.
// In other states nothing takes the value, so it is released if it has no reference yet.
void ContentHandler::storeNested(omValue* value) {
    if (m_state == kDictValue) {
        static_cast<omDictionary*>(m_result)->setValueForKey(m_key, value);
        m_key.erase();
        m_state = kDictExpectKey;
    } else if (m_state == kArrayValue) {
        static_cast<omArray*>(m_result)->append(value);
        m_state = kArrayExpectValue;
    } else if (value != nullptr && value->referenceCount() == 0) {
        value->release();
    }
}

}  // namespace omValueXML
