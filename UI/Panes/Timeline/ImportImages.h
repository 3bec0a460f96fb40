#pragma once
// Importing image files as flipbook frames: "New Flipbook from Image Sequence..." and "Add Images as
// Frames...". TpImportImagesController lets the user pick the files in an image-file dialog with one
// extra check box, "Image Sequence": ticked with a single file whose name ends in a number, the whole
// run of consecutively numbered files from it is taken. The controller then limits the number of
// frames, fixes the frame size and warns when images will be dropped or resized, leaving the list and
// the size in the action; the document reads the images afterwards.
//
// TpImportImagesDialog is the dialog as the controller sees it; TpWin32ImportImagesDialog is the
// program's, a file dialog of the toolkit with the check box in its own layout.

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/String.h"

class TpImportImagesAction;
class TpWin32ImportImagesDialog;

class TpImportImagesDialogDelegate {
public:
    virtual ~TpImportImagesDialogDelegate() = default;
    virtual void setSequencePreference(bool ticked) = 0;
    virtual void onSelectionChanged() = 0;
    virtual const omString::IString& defaultFolder() = 0;
};

class TpImportImagesDialog {
public:
    virtual ~TpImportImagesDialog() = default;
    // Appends the paths of the selected existing regular files.
    virtual void getSelectedFiles(std::vector<omString::IString>& list) { (void)list; }
    virtual void setSequenceOptionEnabled(bool enabled) { (void)enabled; }
    virtual bool isSequenceOptionChecked() { return false; }
    virtual void setSequenceOptionChecked(bool checked) { (void)checked; }
    virtual void setSequenceOptionLabel(const omString::IString& text) { (void)text; }
    // True when the user confirmed.
    virtual bool show() = 0;

    TpImportImagesDialogDelegate* delegate = nullptr;
};

class TpImportImagesController : public TpImportImagesDialogDelegate {
public:
    static constexpr int32_t kFrameLimit = 1000;
    static constexpr int32_t kMaximumWidth = 3840;
    static constexpr int32_t kMaximumHeight = 3508;

    explicit TpImportImagesController(TpImportImagesAction* action);
    ~TpImportImagesController() override;

    // Shows the dialog and fills the action; false when the user cancelled at any point.
    bool run();
    void setSequencePreference(bool ticked) override;
    void onSelectionChanged() override;
    const omString::IString& defaultFolder() override { return m_defaultFolder; }

    // The dialog run uses; made on the first run when none was given (tests give their own).
    void setDialog(std::unique_ptr<TpImportImagesDialog> dialog);
    TpImportImagesDialog* dialog() const { return m_dialog.get(); }

    // The numbered run of regular files that starts at path: the path itself, then the files of its
    // folder with its prefix and extension numbered one more each time, up to the first gap.
    static void findImageSequence(const omString::IString& path, std::vector<omString::IString>& list);
    static void findImageSequenceOfFirst(const std::vector<omString::IString>& paths,
                                         std::vector<omString::IString>& list);
    // The base name's text before its trailing decimal digits, and those digits.
    static void splitNumberedName(const omString::IString& path, omString::IString& prefix, omString::IString& digits);
    // Shrinks the size in proportion until it fits (each side at least 1); true when it changed.
    static bool fitWithin(int32_t& width, int32_t& height, int32_t maxWidth, int32_t maxHeight);
    static bool isFlipbookOpen();
    // The "Image Sequence (n images detected)" label for n found images.
    static omString::IString sequenceLabel(int32_t found);

private:
    TpImportImagesAction* m_action;
    std::unique_ptr<TpImportImagesDialog> m_dialog;
    bool& m_sequencePreference;
    omString::IString m_defaultFolder;
};

