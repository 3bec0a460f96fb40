#pragma once
// The program's import-images dialog: the toolkit's own (non-native) file-open dialog with multiple
// selection, the image file types and one extra check box, "Image Sequence", in its layout. Selection
// changes and check-box toggles reach the dialog's delegate through CDlgEventHandler. The folder it
// opens in is remembered under the dialog's client identity, apart from the program's other file
// dialogs; the delegate's default folder is used while none is remembered.

#include <QObject>

#include <memory>

#include "UI/Panes/Timeline/ImportImages.h"

class QCheckBox;
class QFileDialog;
class TpWin32ImportImagesDialog;

class CDlgEventHandler : public QObject {
public:
    explicit CDlgEventHandler(TpWin32ImportImagesDialog* dialog) : m_dialog(dialog) {}
    void onSelectionChange();
    void onCheckButtonToggled(bool checked);

private:
    TpWin32ImportImagesDialog* m_dialog;
};

class TpWin32ImportImagesDialog : public TpImportImagesDialog {
public:
    static constexpr int kCheckBoxId = 1003;
    static constexpr const char16_t* kClientGuid = u"{7D5FE367-E148-4A96-B326-42EF237A3662}";

    TpWin32ImportImagesDialog();
    ~TpWin32ImportImagesDialog() override;

    void getSelectedFiles(std::vector<omString::IString>& list) override;
    void setSequenceOptionEnabled(bool enabled) override;
    bool isSequenceOptionChecked() override;
    void setSequenceOptionChecked(bool checked) override;
    void setSequenceOptionLabel(const omString::IString& text) override;
    bool show() override;

    bool isReady() const { return m_ready; }
    bool isShowing() const { return m_showing; }
    QFileDialog* fileDialog() const { return m_fileDialog.get(); }
    QCheckBox* checkBox() const { return m_checkBox; }

private:
    void build();

    std::unique_ptr<QFileDialog> m_fileDialog;
    QCheckBox* m_checkBox = nullptr;
    CDlgEventHandler m_sink;
    bool m_ready = false;
    bool m_showing = false;
    QStringList m_results;
};
