#pragma once
// "Support Options": a modal plain-text report of the running program for support staff (the open
// document, its layer tree, the paint undo list, the screens and a diagnostics section), with Copy putting
// the whole report on the clipboard. The About box opens it when its own surface is clicked.
//
// The diagnostics come from DxDiag: the Qt and kernel versions and, when a context can be
// made, the OpenGL vendor, renderer and version, gathered in-process, followed by the report of the
// outside diagnostic tool (glxinfo -B, by absolute path) when it is installed. The tool runs in a
// temporary folder of its own under the program's private temporary folder, with that folder as its
// working directory only; the program's working directory never changes. Main thread only.

#include <QDialog>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class DxDiag : public QProcess {
    Q_OBJECT
public:
    explicit DxDiag(QObject* parent);
    // Ends a still running tool and removes the temporary folder with its contents.
    ~DxDiag() override;

    // Gathers the in-process part and starts the tool; done follows through the event loop, once.
    void start();
    // The temporary folder; empty when none could be made.
    QString folder() const;

    // The in-process part: Qt, the kernel, OpenGL.
    static QString inProcessReport();
    // The outside tool's absolute path ("/usr/bin/glxinfo" unless a test sets another) and arguments.
    static void setTool(const QString& path, const QStringList& arguments);

signals:
    void done(const QString& info);

private:
    void finish();

    QTemporaryDir m_folder;
    QString m_report;
    bool m_finished = false;
    bool m_toolRan = false;
};

class TpQSupportOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TpQSupportOptionsDialog(QWidget* parent = nullptr);
    ~TpQSupportOptionsDialog() override;

    void updateReport();
    // Selects the whole report and copies it; the selection stays.
    void copyReport();
    // The diagnostics section's text; empty until the diagnostics arrived.
    const QString& diagnosticsText() const { return m_directXText; }
    QPlainTextEdit* information() const { return m_information; }
    DxDiag* diagnostics() const { return m_diagnostics; }

    // The report of the current program state with the diagnostics text given.
    static QString reportText(const QString& diagnostics);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void buildForm();
    void applyStyle();
    void collectDxDiag();

    QLabel* m_label = nullptr;
    QPlainTextEdit* m_information = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_close = nullptr;
    DxDiag* m_diagnostics = nullptr;
    QString m_directXText;
    void* m_modalWindow = nullptr;
};

// The About box's hook: runs the dialog modally without a parent and destroys it.
void runSupportOptionsDialog();
