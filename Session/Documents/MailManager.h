#pragma once
// Sends the open document as an e-mail attachment: a copy in the format the e-mail options dialog
// chooses is saved in a private temporary folder (made once, mode 0700, removed at shutdown) and handed
// to the desktop's mail program. The portable manager does the document work; the platform's sends.
//
// Main thread only.

#include <functional>

#include "Base/String.h"

class TpStillDocument;

// What the e-mail options dialog answers: the format extension without the dot, and a file already made
// for that format (an exported flipbook), empty when a copy is to be saved.
struct TpMailOptionsAnswer {
    omString::IString extension;
    omString::IString file;
};

class TpMailManager {
public:
    virtual ~TpMailManager() = default;

    // A document is open and the application has a window controller.
    virtual bool canSend();
    virtual bool sendCurrentImage();
    virtual bool sendFile(const omString::IString& path) = 0;

    // A copy of the document named after its file (or "Snapshot" / "Pindle" while untitled) with the
    // extension, in the temporary folder; false when no copy was written.
    bool saveTemporaryCopy(TpStillDocument* document, const omString::IString& extension, omString::IString& path);
    void deleteTempFolder();
    void showSendFailure(const omString::IString& detail);
    const omString::IString& tempFolder() const { return m_tempFolder; }

    // The e-mail options dialog, installed by its owner; unset counts as Cancel.
    static std::function<bool(TpMailOptionsAnswer& answer)>& optionsDialog();
    // The process-wide manager; null before install.
    static TpMailManager* current() { return s_current; }

protected:
    static inline TpMailManager* s_current = nullptr;
    omString::IString m_tempFolder;
};

class TpWinMailManager final : public TpMailManager {
public:
    bool sendFile(const omString::IString& path) override;
    // The mail program's answer: 0 sent, 1 cancelled in the mail program, below 0 failures (-1 no mail
    // program, -2 mail program not set up, -3 other).
    int mapiSendFile(const omString::IString& path, const omString::IString& displayName);
    // Made on first use and published as current.
    static TpWinMailManager& install();
};
