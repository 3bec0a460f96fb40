#pragma once
// Recordings on disk: the recorder's recorded actions and total duration as a plain XML document, or
// as a ZIP archive holding that document as "recording.xml" beside the image files its property
// values refer to. The extension alone, in any letter case, chooses: "xml" or "zip"; anything else
// fails.
//
// Recordings replay saves and opens of the files they name, so they are trusted input: the Action
// menu exists only when QSP_ACTION is set. The reader still refuses what would harm the program
// itself: unknown action types and event ids, start times that are negative, not finite or beyond
// kMaxRecordingSeconds, more than kMaxActions actions or kMaxEvents events, image paths outside the
// recording's folder, entity references, and archives that fail the safe extraction.

#include <cstdint>
#include <vector>

#include "Base/String.h"
#include "XML/SAXContentHandler.h"

class omAction;
class omActionEvent;
class omDictionary;

constexpr float kMaxRecordingSeconds = 1.0e6f;
constexpr std::int64_t kMaxActions = 1000000;
constexpr std::int64_t kMaxEvents = 20000000;

class omActionXMLDataFile {
public:
    explicit omActionXMLDataFile(const omString::IString& fileName) : m_fileName(fileName) {}
    // Deletes the actions it still holds.
    ~omActionXMLDataFile();
    omActionXMLDataFile(const omActionXMLDataFile&) = delete;
    omActionXMLDataFile& operator=(const omActionXMLDataFile&) = delete;

    // Writes the actions (borrowed) and duration as the XML document at the file name.
    bool write(const std::vector<omAction*>& actions, float duration);
    enum class ReadPath { quickFirst, quickOnly, generalOnly };
    // Reads the XML document; on failure the reason is in errorText and no action is kept. A document
    // as the program writes it is read by a quick reader, anything else by the general one; the other
    // two paths take one reader alone, for comparing them (quickOnly leaves errorText empty).
    bool read(ReadPath path = ReadPath::quickFirst);

    float duration() const { return m_duration; }
    // The actions read, handed over to the caller.
    std::vector<omAction*> takeActions();
    const omString::IString& errorText() const { return m_errorText; }

    class Builder;
    class ContentHandler;

private:
    bool readQuickly();

    omString::IString m_fileName;
    float m_duration = 0.0f;
    std::vector<omAction*> m_actions;
    omString::IString m_errorText;
};

// What either reader makes of a document: the action and the event being read, and the actions and
// duration read so far. Ending an action or an event is done here alone, so that both readers make and
// refuse the same.
class omActionXMLDataFile::Builder {
public:
    Builder() = default;
    // Deletes what it still holds.
    ~Builder();
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    // Forgets the action being read (with its events and event) or the event being read.
    void clearAction();
    void clearEvent();
    // Takes the reference of properties (null keeps the ones held) for the event being read, or else
    // for the action.
    void setProperties(bool forEvent, omDictionary* properties);
    // The action or event being read is complete: made and kept, or refused with the reason in error.
    bool endAction(omString::IString& error);
    bool endEvent(omString::IString& error);
    // The typeid element's number, wider than 16 bits, so that 65536 and beyond are refused rather
    // than wrapped; -1 for a negative one.
    void setEventTypeId(double id);

    std::vector<omAction*> takeActions();

    omString::IString actionType;
    float start = 0.0f;
    std::int64_t eventTypeId = -1;  // -1: missing or invalid
    float duration = 0.0f;

private:
    omDictionary* m_actionProperties = nullptr;
    std::vector<omActionEvent*> m_events;
    omDictionary* m_eventProperties = nullptr;
    std::vector<omAction*> m_actions;
    std::int64_t m_eventCount = 0;
};

// The SAX handler of one recording document.
class omActionXMLDataFile::ContentHandler : public omXML::SAXDelegatingContentHandler {
public:
    // folder: where image values are looked up (only inside it).
    explicit ContentHandler(const omString::IString& folder);
    ~ContentHandler() override;

    bool onStartElement(const omString::IString& uri, const omString::IString& localName,
                        const omString::IString& qName, const omXML::SAXAttributes& attributes) override;
    bool onEndElement(const omString::IString& uri, const omString::IString& localName,
                      const omString::IString& qName) override;
    bool onCharacters(const omString::IString& text) override;
    void onDelegateFinished(omXML::SAXContentHandler* child) override;

    float duration() const { return m_built.duration; }
    std::vector<omAction*> takeActions() { return m_built.takeActions(); }

    enum Code : int {
        kAction = 0,
        kActions = 1,
        kDict = 2,
        kEvent = 3,
        kEvents = 4,
        kProperties = 5,
        kRecording = 6,
        kStart = 7,
        kDuration = 8,
        kType = 9,
        kTypeId = 10,
        kOther = 11,
    };
    static Code codeOf(const omString::IString& name);

private:
    bool fail(const omString::IString& message);

    omString::IString m_folder;
    std::vector<int> m_stack;
    omString::IString m_text;
    Builder m_built;
    // The dictionary just read, waiting for its properties element to end.
    omDictionary* m_waiting = nullptr;
};

// By extension: writeRecordingXML or saveRecording of the recorder's recording.
bool saveRecordingFile(const omString::IString& fileName, omString::IString* error = nullptr);
// By extension: readRecordingXML or loadRecording; on success the recorder's recording is replaced,
// on failure it stays as it was.
bool loadRecordingFile(const omString::IString& fileName, omString::IString* error = nullptr);

bool writeRecordingXML(const omString::IString& path, omString::IString* error = nullptr);
bool saveRecording(const omString::IString& archivePath, omString::IString* error = nullptr);
bool readRecordingXML(const omString::IString& path, omString::IString* error = nullptr);
bool loadRecording(const omString::IString& archivePath, omString::IString* error = nullptr);
