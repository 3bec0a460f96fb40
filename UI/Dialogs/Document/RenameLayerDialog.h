#pragma once
// "Rename Layer": a line with the layer's name, all of it selected so that typing replaces it, and OK
// and Cancel. It neither checks nor trims the name and does not touch the layer: the layer pane records
// the rename. The main window's menu bar is greyed from its making to its end. Main thread only.

#include <QDialog>

#include "Base/String.h"

class QLineEdit;

class TpRenameLayerDialog : public QDialog {
public:
    explicit TpRenameLayerDialog(const omString::IString& currentName);

    // The line's text.
    omString::IString name() const;
    QLineEdit* nameField() const { return m_name; }
    void done(int result) override;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void applyStyle();

    QLineEdit* m_name;
};

// Runs the dialog with the name; on OK the name becomes the typed one and the answer is true, otherwise
// the name stays as it was.
bool runRenameLayerDialog(omString::IString& name);
