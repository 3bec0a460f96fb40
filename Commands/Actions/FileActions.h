#pragma once
// The document file actions: File New (also the blank document made at start-up), New Flipbook, Open,
// Save, Save As, Save a Copy, Export, Next and Previous Image, Import Images, and Add Image. They carry
// the operation's parameters and the answers the user gave on the way (save changes first, flatten, save a
// copy, the chosen file, the canvas size), so that a recording replays the same sequence without dialogs.
// The window controller (WindowController.h) does the work and fills the fields; Add Image reads the file
// itself through the image-file manager.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "Base/Filename.h"
#include "Base/String.h"
#include "Commands/Actions/Action.h"
#include "Commands/CommandManager/Services/ActionRecorderServices.h"

// "pixels/inch" 0, "pixels/cm" 1, "pixels/mm" 2, compared without regard to letter case; anything else -1.
int32_t resolutionUnitFromName(const omString::IString& name);
// The empty string for a unit outside 0 to 2.
omString::IString resolutionUnitName(int32_t unit);

class TpSaveFileAsAction : public omAction {
public:
    TpSaveFileAsAction() = default;

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "SaveFileAs"; }

    // False (and the name left alone) when no file is set.
    bool fileToSave(omOS::Filename& file) const;
    const omOS::Filename& fileToSave() const { return m_fileToSave; }
    void setFileToSave(const omOS::Filename& file) { m_fileToSave = file; }

    // The playback rule of the questions the controller asks on the way: while the recorder plays, the
    // stored answer is the answer; otherwise ask() is asked and its answer stored.
    bool answerOkToFlatten(const std::function<bool()>& ask);
    bool answerSaveAsCopy(const std::function<bool()>& ask);
    // The file to write: the one set, else (not while playing) the dialog's choice, stored with the format
    // index it reports. False when there is none (the operation stops).
    bool chooseFileToSave(const std::function<bool(omOS::Filename& file, int32_t& formatIndex)>& dialog);

    bool okToFlatten = false;
    bool saveAsCopy = false;
    // The format the user chose in the save or export dialog; not recorded.
    int32_t formatIndex = 0;

protected:
    omOS::Filename m_fileToSave;
};

class TpSaveFileAction : public TpSaveFileAsAction {
public:
    bool perform() override;
    omString::CString typeName() const override { return "SaveFile"; }
};

class TpFileExportAction : public TpSaveFileAction {
public:
    TpFileExportAction() = default;
    explicit TpFileExportAction(const FlipBookExportSettings& settings) : settings(settings) {}

    bool perform() override;
    omString::CString typeName() const override { return "ExportFile"; }

    // The flipbook export settings; not recorded.
    FlipBookExportSettings settings;
};

class TpFileNewAction : public TpSaveFileAsAction {
public:
    TpFileNewAction() : TpFileNewAction(false, false) {}
    // A flipbook starts at 1920 x 1080.
    TpFileNewAction(bool isFlipbook, bool skipSavePrompt);

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "FileNew"; }
    // Whether a new flipbook first shows the new-flipbook settings dialog.
    virtual bool askForFlipbookSettings() const { return true; }

    // The save-changes question before the open document is replaced: while playing the stored answer,
    // otherwise ask() (-1 cancel, 0 do not save, 1 save) stored. skipSavePrompt answers 0 without asking.
    int32_t answerSaveChanges(const std::function<int32_t()>& ask);

    // -1 cancel, 0 do not save, 1 save.
    int32_t saveAnswer = 0;
    // 0 x 0: the document's default size.
    int32_t canvasWidth = 0;
    int32_t canvasHeight = 0;
    float canvasResolution = 0;
    int32_t canvasResolutionUnit = -1;
    // Not recorded.
    bool isFlipbook = false;
    int32_t frameRate = 24;
    int32_t frameCount = 240;
    bool skipSavePrompt = false;

protected:
    // The two steps after a document was made or opened: the selection and the copied-image places go.
    static void forgetSelectionAndCopies();
};

class TpFileNextAction : public TpFileNewAction {
public:
    explicit TpFileNextAction(int32_t distance = 1) : distance(distance) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "FileNext"; }

    // The window controller always steps one file.
    int32_t distance = 1;
};

class TpFilePrevAction : public TpFileNextAction {
public:
    using TpFileNextAction::TpFileNextAction;
    bool perform() override;
    omString::CString typeName() const override { return "FilePrev"; }
};

class TpImportImagesAction : public TpFileNewAction {
public:
    // What a recording rebuilds: the files are not recorded, so a replay runs the import dialog's answer
    // of an add to the open flipbook, which never replaces a document.
    TpImportImagesAction() : TpImportImagesAction(false) { skipSavePrompt = true; }
    explicit TpImportImagesAction(bool asNewFlipbook)
        : TpFileNewAction(true, false), asNewFlipbook(asNewFlipbook) {}

    bool perform() override;
    omString::CString typeName() const override { return "ImportImages"; }
    bool askForFlipbookSettings() const override { return false; }

    // The file-name part of the first file; empty when there are none.
    omString::IString firstFileName() const;

    // Filled by the import dialog; not recorded.
    std::vector<omOS::Filename> files;
    bool asNewFlipbook = false;
};

class TpOpenFileAction : public TpFileNewAction {
public:
    TpOpenFileAction() = default;
    TpOpenFileAction(const omOS::Filename& file, bool skipSavePrompt);

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "OpenFile"; }
    virtual bool hasFileToOpen() const { return !m_fileToOpen.path().isEmpty(); }

    const omOS::Filename& fileToOpen() const { return m_fileToOpen; }
    void setFileToOpen(const omOS::Filename& file) { m_fileToOpen = file; }
    // The file to read: the one set, else (not while playing) the dialog's choice, stored. False when
    // there is none.
    bool chooseFileToOpen(const std::function<bool(omOS::Filename& file)>& dialog);

    // Carried in recordings; the open operation does not consult it.
    bool openAsReadOnly = false;
    bool openAsTemplate = false;

private:
    omOS::Filename m_fileToOpen;
};

// An image file placed on the canvas: read flattened (a layered document composed into one image first)
// and handed to the layer transform tool as a floating image.
class TpAddImageAction : public omAction {
public:
    TpAddImageAction() = default;
    explicit TpAddImageAction(const omString::IString& filePath) : filePath(filePath) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "AddImage"; }

    omString::IString filePath;

private:
    bool canAddImage() const;
};
