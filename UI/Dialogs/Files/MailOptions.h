#pragma once
// The format question of Send Mail: JPEG, PNG or TIFF, with the size each would have once "Calculate
// File Sizes" has written the three temporary copies. The copy of the chosen format is reused as the
// attachment. Main thread only.

#include <cstdint>
#include <map>

#include "Base/String.h"
#include "UI/Dialogs/Framework/Win32Dialog.h"

class TpDialogOwner;
class TpStillDocument;

class TpSendMailOptionsController {
public:
    // The extension starts as "tif", or that of the document's path when it is saved and unchanged.
    TpSendMailOptionsController(TpDialogOwner* windowController, TpStillDocument* document);
    virtual ~TpSendMailOptionsController() = default;

    virtual bool run() = 0;

    const omString::IString& extension() const { return m_extension; }
    void setExtension(const omString::IString& extension) { m_extension = extension; }
    // The temporary copy already written for the chosen extension.
    bool attachmentPath(omString::IString& path) const;
    // Bytes of the document written in that format (written once per extension); 0 when unknown.
    int64_t fileSizeForExtension(const omString::IString& extension);

    // Writes a temporary copy; replaceable for tests, unset uses the mail manager.
    static inline bool (*writeCopy)(TpStillDocument* document, const omString::IString& extension,
                                    omString::IString& path) = nullptr;

protected:
    TpDialogOwner* m_windowController;
    TpStillDocument* m_document;
    omString::IString m_extension;
    std::map<std::u16string, omString::IString> m_files;
};

class TpWinSendMailOptionsController final : public TpSendMailOptionsController {
public:
    using TpSendMailOptionsController::TpSendMailOptionsController;
    bool run() override;
};

class TpWin32SendMailOptionsDialog final : public TpWin32Dialog {
public:
    static constexpr int kTemplate = 3090;
    static constexpr int kJpeg = 1000;
    static constexpr int kPng = 1001;
    static constexpr int kTiff = 1002;
    static constexpr int kCalculate = 1003;

    explicit TpWin32SendMailOptionsDialog(TpSendMailOptionsController& controller) : m_controller(controller) {}

    native::INT_PTR onInitDialog() override;
    native::INT_PTR onCommand(int code, int id) override;

private:
    TpSendMailOptionsController& m_controller;
};
