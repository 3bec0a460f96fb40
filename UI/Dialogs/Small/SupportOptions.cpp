/*
 * Builds a plain-text report on the current document, its layers, the undo list, the screens and
 * the graphics system, and shows it in a modal dialog for copying. The dialog first shows the
 * report with a placeholder for the diagnostics, while DxDiag gathers system facts in the process
 * and then, if it can, runs an outside tool. DxDiag emits done once from the event loop or a
 * process signal and then deletes itself; the dialog stores the text and builds the whole report
 * again. The tool's path and arguments are shared by the whole process and are read when a run
 * starts.
 */
#include "UI/Dialogs/Small/SupportOptions.h"

#include <sys/utsname.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include "Commands/CommandManager/DocumentSlot.h"
#include "FileFormats/Framework/FileSystemManager.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"
#include "Session/Documents/StillDocument.h"
#include "UI/Dialogs/Framework/DialogHooks.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Qt/NativeWindowHelpers.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "XML/UserPreferences.h"

namespace {

const QString& separator() {
    static const QString line = QString(70, QLatin1Char('-')) + QLatin1Char('\n');
    return line;
}

QString qs(const omString::IString& text) {
    return QString::fromStdString(text.asUTF8());
}

// The path lives in a function-local static that setTool overwrites through this reference. A
// change therefore counts from the next start() and leaves a running tool alone.
QString& toolPath() {
    static QString path = QStringLiteral("/usr/bin/glxinfo");
    return path;
}

QStringList& toolArguments() {
    static QStringList arguments{QStringLiteral("-B")};
    return arguments;
}

// The report, section by section: a header, then the section's lines.
class Report {
public:
    void section(const char* title) {
        // A blank line parts a section from whatever came before it, so the first section in an
        // empty report gets none.
        if (!m_text.isEmpty()) {
            m_out << "\n";
        }
        m_out << title << "\n" << separator() << "\n";
    }
    QTextStream& out() { return m_out; }
    QString text() {
        // Flushing first makes sure that nothing written to the stream is still missing from the
        // returned string.
        m_out.flush();
        return m_text;
    }

private:
    // The stream holds a pointer to this string, so the string must stay declared before it:
    // members are built in order and destroyed in reverse.
    QString m_text;
    QTextStream m_out{&m_text};
};

int flag(bool value) {
    return value ? 1 : 0;
}

void documentSection(Report& report, TpStillDocument& document) {
    PaintManager& pm = PaintManager::Instance();
    const int32_t stack = document.layerStackIndex();
    report.section(document.isAnimated() ? "Animated document" : "Regular document");
    QTextStream& out = report.out();
    static const char* const units[] = {"pixels/inch", "pixels/cm", "pixels/mm"};
    const int32_t unit = document.resolutionUnit();
    // Without an undo manager the three undo lines print 0, and the short-circuit keeps canRedo
    // and canUndo from being called at all.
    const bool hasUndo = document.undoManager() != nullptr;
    int32_t x = 0, y = 0, width = 0, height = 0;
    pm.GetCanvasRect(x, y, width, height, stack);
    out << "path: " << qs(document.path()) << "\n";
    out << "working path: " << qs(document.workingFolder()) << "\n";
    out << "read only: " << flag(document.isReadOnly()) << "\n";
    out << "cancelled: " << flag(document.cancelled()) << "\n";
    out << "dirty: " << flag(document.isModified()) << "\n";
    out << "undoing: " << flag(document.isUndoing()) << "\n";
    out << "from snapshot: " << flag(document.isFromSnapshot()) << "\n";
    out << "from template: " << flag(document.isFromTemplate()) << "\n";
    out << "new document: " << flag(document.isNewFile()) << "\n";
    // A unit outside 0 to 2 prints as an empty name instead of reading past the table; unit 1
    // gives "pixels/cm".
    out << "resolution: " << document.resolution() << " " << (unit >= 0 && unit <= 2 ? units[unit] : "") << "\n";
    out << "pen mode: " << flag(document.isPenMode()) << "\n";
    out << "read save for iOS: " << omUserPreference::registerInt(u"Save for iOS Resolution", 4, 0) << "\n";
    out << "redo available: " << flag(hasUndo && document.canRedo()) << "\n";
    out << "undo available: " << flag(hasUndo && document.canUndo()) << "\n";
    out << "undo suspended: " << flag(hasUndo && pm.IsUndoSuspended()) << "\n";
    out << "bg color on: " << flag(pm.IsBackgroundVisible(stack)) << "\n";
    out << "display update: " << flag(pm.IsHostDrawingStack(stack)) << "\n";
    out << "in brush stroke: " << flag(pm.IsBrushStrokeInProgress()) << "\n";
    out << "recoverable: " << flag(document.isRecoverable()) << "\n";
    out << "canvas: " << x << " " << y << " " << width << "x" << height << "\n";
    out << "\n";
}

// Writes one layer and then, for a group, its children by recursion. The indent grows by one space
// per level and also separates the fields of the line, so a layer inside a top-level group has two
// spaces before each field.
void writeLayer(QTextStream& out, int32_t stack, int64_t handle, const QString& indent) {
    PaintManager& pm = PaintManager::Instance();
    // The name, position and bounds are asked for by index, while the tag and the group queries
    // take the handle, so both are needed.
    const int32_t index = pm.GetLayerIndex(handle, stack, 0, true);
    const char* tag = pm.GetLayerTag(handle, stack);
    int32_t x = 0, y = 0;
    pm.GetLayerPosition(x, y, index, stack);
    const ilTile bounds = pm.GetLayerBounds(index, stack, false, false, false);
    out << indent << qs(pm.GetLayerName(index, stack)) << indent << "meta:" << (tag != nullptr ? tag : "") << indent
        << "offset:" << x << " " << y << indent << "bounds:" << bounds.x << " " << bounds.y << " " << bounds.nx << "x"
        << bounds.ny << "\n";
    if (pm.IsLayerGroup(handle, stack)) {
        const int32_t children = pm.GetGroupChildCount(handle, stack, false);
        // Group children are numbered from 1, so the loop includes the count itself.
        for (int32_t n = 1; n <= children; ++n) {
            writeLayer(out, stack, pm.GetGroupChildHandle(n, handle, stack, false), indent + QLatin1Char(' '));
        }
    }
}

void layersSection(Report& report, TpStillDocument& document) {
    PaintManager& pm = PaintManager::Instance();
    const int32_t stack = document.layerStackIndex();
    report.section("Layers");
    QTextStream& out = report.out();
    const int32_t count = pm.GetLayerCount(stack, true);
    out << "Document has " << count << " layers\n\n";
    for (int32_t i = 1; i <= count; ++i) {
        const int64_t handle = pm.GetLayerHandle(i, stack, true);
        // Only layers without a parent group start here. writeLayer reaches the others through
        // their groups, and writing them here as well would list them twice.
        if (pm.GetLayerParentGroup(handle, PaintManager::kCurrent) == -1) {
            writeLayer(out, stack, handle, QStringLiteral(" "));
        }
    }
    out << "\n";
}

void undoSection(Report& report) {
    report.section("Undo Stack");
    QTextStream& out = report.out();
    // Without an undo list the section keeps its heading and stays empty.
    if (PntUndoList* list = GetPntUndoDatabase()) {
        for (const om::RefPtr<PntUndoOper>& entry : list->GetEntries()) {
            om::RefPtr<PntUndoOper> held = entry;
            out << qs(held->GetName()) << "\n";
        }
    }
    out << "\n";
}

void screensSection(Report& report) {
    report.section("Screens");
    QTextStream& out = report.out();
    for (QScreen* screen : QGuiApplication::screens()) {
        // Qt reports the size in device-independent pixels: 1920x1080 at a device pixel ratio of 2
        // stands for 3840x2160 physical pixels.
        const QRect g = screen->geometry();
        out << " " << " name: " << screen->name() << " manufacturer: " << screen->manufacturer()
            << " model: " << screen->model() << " device pixel ratio: " << screen->devicePixelRatio()
            << " log DPI: " << screen->logicalDotsPerInch() << " log DPI x: " << screen->logicalDotsPerInchX()
            << " log DPI y: " << screen->logicalDotsPerInchY() << " phys DPI: " << screen->physicalDotsPerInch()
            << " phys DPI x: " << screen->physicalDotsPerInchX() << " phys DPI y: " << screen->physicalDotsPerInchY()
            << " geometry: " << g.x() << " " << g.y() << " " << g.width() << "x" << g.height() << " \n";
    }
    out << "\n";
}

}  // namespace

// ---- the diagnostics ----------------------------------------------------------------------------------------

DxDiag::DxDiag(QObject* parent)
    : QProcess(parent),
      m_folder(qs(omFileSystemManager::instance()->temporaryFolder()) + QStringLiteral("/QsDxDiag-XXXXXX")) {
    m_folder.setAutoRemove(true);
    // Qt emits finished after a crash as well as after a normal exit, so whatever the tool managed
    // to write is still read. The flag must be set before finish(), which uses it to decide
    // whether to open the output file.
    connect(this, &QProcess::finished, this, [this] {
        m_toolRan = true;
        finish();
    });
    connect(this, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A process that never started emits no finished signal, so this case must end the run
        // itself. A crash is followed by finished, and ending the run here too would act on it
        // early.
        if (error == QProcess::FailedToStart) {
            m_report += QStringLiteral("starting the diagnostic tool failed\n");
            finish();
        }
    });
}

DxDiag::~DxDiag() {
    // The handlers are cut off first; otherwise killing the tool would emit finished and run
    // finish() on an object that is being destroyed.
    disconnect(this, nullptr, this, nullptr);
    if (state() != QProcess::NotRunning) {
        kill();
        // The wait is limited to five seconds, so closing the dialog during a run can block for
        // that long. It comes before the folder is removed because the tool writes its output
        // there.
        waitForFinished(5000);
    }
    m_folder.remove();
}

QString DxDiag::folder() const {
    return m_folder.isValid() ? m_folder.path() : QString();
}

void DxDiag::setTool(const QString& path, const QStringList& arguments) {
    toolPath() = path;
    toolArguments() = arguments;
}

QString DxDiag::inProcessReport() {
    QString text;
    QTextStream out(&text);
    out << "Qt: " << qVersion() << "\n";
    utsname system{};
    if (uname(&system) == 0) {
        out << "Kernel: " << system.sysname << " " << system.release << " " << system.version << " "
            << system.machine << "\n";
    }
    QOpenGLContext context;
    QOffscreenSurface surface;
    surface.create();
    // The strings can only be read with a context current on a valid surface. If one of the three
    // steps fails, the report says so in one line and goes on.
    if (surface.isValid() && context.create() && context.makeCurrent(&surface)) {
        QOpenGLFunctions* gl = context.functions();
        auto string = [gl](GLenum name) {
            // glGetString may return null, which is turned into an empty text.
            const auto* value = reinterpret_cast<const char*>(gl->glGetString(name));
            return QString::fromUtf8(value != nullptr ? value : "");
        };
        out << "OpenGL vendor: " << string(GL_VENDOR) << "\n";
        out << "OpenGL renderer: " << string(GL_RENDERER) << "\n";
        out << "OpenGL version: " << string(GL_VERSION) << "\n";
        context.doneCurrent();
    } else {
        out << "OpenGL: no context could be made\n";
    }
    out.flush();
    return text;
}

// The in-process part is gathered at once, before this returns; only the tool runs in the
// background. This method hides QProcess's own start overloads, which is why the call at the end
// names the base class.
void DxDiag::start() {
    m_report = inProcessReport();
    const QFileInfo tool(toolPath());
    // A bare program name is refused, so the search path is never consulted. The zero timer lets
    // done arrive from the event loop, after start() has returned to its caller.
    if (!m_folder.isValid() || !tool.isAbsolute() || !tool.exists()) {
        // No outside tool: the in-process part is the whole report.
        QTimer::singleShot(0, this, [this] { finish(); });
        return;
    }
    setWorkingDirectory(m_folder.path());
    // Standard output goes straight to a file that finish() opens under the same name, so the two
    // names must match. Standard error is dropped and cannot mix with the report.
    setStandardOutputFile(m_folder.filePath(QStringLiteral("dxdiag.txt")));
    setStandardErrorFile(QProcess::nullDevice());
    QProcess::start(tool.filePath(), toolArguments(), QIODevice::ReadOnly);
}

// The timer, a failed start and the end of the tool all lead here. The flag lets only the first of
// them through, so done is emitted once.
void DxDiag::finish() {
    if (m_finished) {
        return;
    }
    m_finished = true;
    disconnect(this, nullptr, this, nullptr);
    QString text = m_report;
    // After a failed start there is no output to read, and m_report already carries the message
    // about it.
    if (m_toolRan) {
        QFile file(m_folder.filePath(QStringLiteral("dxdiag.txt")));
        if (file.open(QIODevice::ReadOnly)) {
            text += QLatin1Char('\n') + QString::fromUtf8(file.readAll());
        } else {
            text += QStringLiteral("reading dxdiag output failed\n");
        }
    }
    emit done(text);
    // This runs inside a handler of the object's own signal, so deletion is left to the event
    // loop; a direct delete would destroy the sender while it is still emitting.
    deleteLater();
}

// ---- the dialog ---------------------------------------------------------------------------------------------

TpQSupportOptionsDialog::TpQSupportOptionsDialog(QWidget* parent) : QDialog(parent) {
    // The form comes first because the connections, the style and the report use its widgets. The
    // diagnostics text is still empty when updateReport runs, so the first report shows the
    // "Collecting" line.
    buildForm();
    connect(m_copy, &QPushButton::clicked, this, &TpQSupportOptionsDialog::copyReport);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    applyStyle();
    collectDxDiag();
    updateReport();
}

TpQSupportOptionsDialog::~TpQSupportOptionsDialog() = default;

void TpQSupportOptionsDialog::buildForm() {
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("TpQSupportOptionsDialog"));
    }
    resize(654, 442);
    QSizePolicy policy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setSizePolicy(policy);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout_2"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    layout->addWidget(m_label);
    m_information = new QPlainTextEdit(this);
    m_information->setObjectName(QStringLiteral("information"));
    QFont font;
    font.setFamily(QStringLiteral("Courier New"));
    m_information->setFont(font);
    // updateReport replaces the whole text, and no history of that is wanted in the editor.
    m_information->setUndoRedoEnabled(false);
    m_information->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The user can edit the text before copying it, but the next updateReport discards those
    // edits.
    m_information->setReadOnly(false);
    m_information->setSizePolicy(policy);
    layout->addWidget(m_information);
    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    m_copy = new QPushButton(this);
    m_copy->setObjectName(QStringLiteral("copy"));
    buttons->addWidget(m_copy);
    // The expanding spacer pushes Copy to the left edge and Close to the right. The layout takes
    // ownership of it.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setAutoDefault(true);
    m_close->setDefault(true);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    const char* context = "TpQSupportOptionsDialog";
    setWindowTitle(QCoreApplication::translate(context, "Support Options"));
    m_label->setText(QCoreApplication::translate(context, "Information"));
    m_copy->setText(QCoreApplication::translate(context, "Copy"));
    m_close->setText(QCoreApplication::translate(context, "Close"));
}

// Runs at construction and again after each scale change. It always starts from the same base
// sizes, so repeated calls do not add up.
void TpQSupportOptionsDialog::applyStyle() {
    setMinimumSize(scaleByWidgetDpi(600, this), scaleByWidgetDpi(400, this));
    setStyleSheet(QStringLiteral("* { \n   font-size: %1px;\n}\n").arg(scaleByWidgetDpi(11, this)));
}

void TpQSupportOptionsDialog::collectDxDiag() {
    // As a child of the dialog, the run is destroyed with it when the window closes early, which
    // stops the tool.
    m_diagnostics = new DxDiag(this);
    connect(m_diagnostics, &DxDiag::done, this, [this](const QString& info) {
        m_directXText = info;
        // The sender deletes itself after done, so the pointer is dropped here before it can
        // dangle.
        m_diagnostics = nullptr;
        updateReport();
    });
    m_diagnostics->start();
}

QString TpQSupportOptionsDialog::reportText(const QString& diagnostics) {
    Report report;
    // The cast gives null both when the slot is empty and when it holds another kind of document.
    // The undo list, screens and diagnostics are reported in either case.
    auto* document = dynamic_cast<TpStillDocument*>(slotDocument(currentDocumentSlot()));
    if (document != nullptr) {
        documentSection(report, *document);
        layersSection(report, *document);
    } else {
        report.out() << "No current document\n";
    }
    undoSection(report);
    screensSection(report);
    report.section("DxDiag");
    report.out() << (diagnostics.isEmpty() ? QStringLiteral("Collecting dxdiag information\n") : diagnostics);
    report.out() << "\n";
    return report.text();
}

void TpQSupportOptionsDialog::updateReport() {
    // setPlainText moves the caret to the start, so its position is saved and put back.
    const int caret = m_information->textCursor().position();
    m_information->setPlainText(reportText(m_directXText));
    QTextCursor cursor = m_information->textCursor();
    // The character count includes the closing paragraph mark: "abc" counts 4 and its last valid
    // position is 3. A caret beyond the new text stays at the start.
    if (caret <= m_information->document()->characterCount() - 1) {
        cursor.setPosition(caret);
        m_information->setTextCursor(cursor);
    }
}

void TpQSupportOptionsDialog::copyReport() {
    // What is copied is the text as it stands in the editor, edits included, and it stays selected
    // afterwards.
    m_information->selectAll();
    m_information->copy();
}

bool TpQSupportOptionsDialog::event(QEvent* event) {
    if (event->type() == TpQScaleFactorChangedEvent::eventType()) {
        applyStyle();
    }
    return QWidget::event(event);
}

void TpQSupportOptionsDialog::showEvent(QShowEvent* event) {
    if (auto begin = TpDialogHooks::instance().beginModal) {
        const native::HWND window = nativeWindowHandle(this);
        // The handle is kept so that done() passes the same window to endModal. Without a
        // beginModal hook it stays null, and done() then skips the end hook.
        m_modalWindow = window;
        begin(window);
    }
    QDialog::showEvent(event);
}

// Accepting, rejecting and closing a QDialog all pass through here, which makes it the one place
// to end the modal state. The hook runs before the base class hides the window, and clearing the
// handle keeps a second call from ending it twice.
void TpQSupportOptionsDialog::done(int result) {
    if (m_modalWindow != nullptr) {
        if (auto end = TpDialogHooks::instance().endModal) {
            end(static_cast<native::HWND>(m_modalWindow));
        }
        m_modalWindow = nullptr;
    }
    QDialog::done(result);
}

void runSupportOptionsDialog() {
    TpQSupportOptionsDialog dialog(nullptr);
    // exec() runs the event loop that the zero timer and the process signals need.
    dialog.exec();
}
