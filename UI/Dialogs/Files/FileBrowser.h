#pragma once
// The file questions of the document commands: filters built from the registered format plug-ins, the
// open and save dialogs (Qt's own, run modally with the program's windows disabled), the plug-in of the
// filter the user chose, and the chosen format's save options. Main thread only.

#include <memory>
#include <vector>

#include "Base/String.h"
#include "Platform/ImageFileManager.h"
#include "native/Types.h"

class omImageFileIO;
class TpSaveOptionController;

// What is exported: the format number (0, 1 and 6 are stills of the image-file manager) and the range.
struct TpFileBrowserExportSettings {
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    int32_t format = 0;
    bool loop = true;
    bool includeBackground = true;
};

class TpFileBrowserControllerImpl {
public:
    virtual ~TpFileBrowserControllerImpl() = default;

    virtual void setInitialFolder(const omString::IString& folder) { (void)folder; }
    virtual void setFileName(const omString::IString& name) { m_fileName = name; }
    // 0 when a file was chosen, 1 when cancelled.
    virtual int openWithExtensions(const omString::IString& extensionList) { return (void)extensionList, 1; }
    virtual int openDocument(bool includeAnimations) = 0;
    virtual int saveDocument(bool saveACopy, TpSaveOptionController* saveOptions, bool isAnimation, bool exporting,
                             const TpFileBrowserExportSettings& exportSettings) = 0;
    virtual omString::IString path() { return m_path; }

    omImageFileIO* chosenFileIO() const { return m_chosen; }

protected:
    omString::IString m_path;
    omString::IString m_fileName;
    omImageFileIO* m_chosen = nullptr;
};

class TpSystemFileBrowserControllerImpl : public TpFileBrowserControllerImpl {
public:
    void setInitialFolder(const omString::IString& folder) override { m_initialFolder = folder; }
    // The platform's browser, owned by the caller.
    static TpSystemFileBrowserControllerImpl* create();

protected:
    omString::IString m_initialFolder;
};

class TpWinSystemFileBrowserControllerImpl final : public TpSystemFileBrowserControllerImpl {
public:
    int openWithExtensions(const omString::IString& extensionList) override;
    int openDocument(bool includeAnimations) override;
    int saveDocument(bool saveACopy, TpSaveOptionController* saveOptions, bool isAnimation, bool exporting,
                     const TpFileBrowserExportSettings& exportSettings) override;

    // The filter texts ("description|patterns|" entries ended by one more "|"), with the plug-in
    // recorded for each entry of the save and export filters.
    static omString::IString extensionListFilter(const omString::IString& extensionList);
    static omString::IString documentOpenFilter(bool includeAnimations);
    static omString::IString saveFilter(bool isAnimation, std::vector<omImageFileIO*>& recorded);
    static omString::IString exportFilter(const TpFileBrowserExportSettings& settings,
                                          std::vector<omImageFileIO*>& recorded);
    // The dialog's default extension and file name for a proposed name.
    static void defaultsForName(const omString::IString& proposed, bool isAnimation, bool exporting,
                                omString::IString& defaultExtension, omString::IString& fileName);

private:
    int runOpen(const omString::IString& filter);
};

class TpFileBrowserController {
public:
    TpFileBrowserController();
    ~TpFileBrowserController();
    TpFileBrowserController(const TpFileBrowserController&) = delete;
    TpFileBrowserController& operator=(const TpFileBrowserController&) = delete;

    void setInitialFolder(const omString::IString& folder) { m_initialFolder = folder; }
    void setFileName(const omString::IString& name) { m_fileName = name; }
    void setAnimation(bool animation) { m_animation = animation; }

    bool open();
    // True when a file was chosen and its format's options (if any) confirmed.
    bool saveAs(bool saveACopy);
    bool exportFile(const TpFileBrowserExportSettings& settings);
    omString::IString path();
    omImageFileIO* selectedFileIO();

    TpSaveOptionController* saveOptions() { return m_saveOptions.get(); }

private:
    TpFileBrowserControllerImpl& browser();

    std::unique_ptr<TpFileBrowserControllerImpl> m_browser;
    std::unique_ptr<TpSaveOptionController> m_saveOptions;
    omString::IString m_initialFolder;
    omString::IString m_fileName;
    bool m_animation = false;
    bool m_exported = false;
    TpFileBrowserExportSettings m_exportSettings;
};
