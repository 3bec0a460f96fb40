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

    class ContentHandler;

private:
    bool readQuickly();

    omString::IString m_fileName;
    float m_duration = 0.0f;
    std::vector<omAction*> m_actions;
    omString::IString m_errorText;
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

    float duration() const { return m_duration; }
    std::vector<omAction*> takeActions();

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
    void clearAction();
    void clearEvent();

    omString::IString m_folder;
    std::vector<int> m_stack;
    omString::IString m_text;
    // The action being read.
    omString::IString m_actionType;
    omDictionary* m_actionProperties = nullptr;
    std::vector<omActionEvent*> m_events;
    float m_start = 0.0f;
    // The event being read.
    omString::IString m_eventType;
    std::int64_t m_eventTypeId = -1;
    omDictionary* m_eventProperties = nullptr;
    // The dictionary just read, waiting for its properties element to end.
    omDictionary* m_waiting = nullptr;

    float m_duration = 0.0f;
    std::vector<omAction*> m_actions;
    std::int64_t m_eventCount = 0;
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
