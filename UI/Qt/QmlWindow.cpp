#include "UI/Qt/QmlWindow.h"

#include <QEvent>
#include <QMetaEnum>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScreen>
#include <QVBoxLayout>
#include <QtQml>

#include "UI/Qt/MessageDialog.h"
#include "UI/Qt/QtConversions.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"

Q_LOGGING_CATEGORY(qmlWindowLog, "qml.window")

namespace {

TpQmlWindow::Hooks g_hooks;
TpQmlWindow::InputCapture g_capture = TpQmlWindow::InputCapture::None;

}  // namespace

void TpQmlWindow::setHooks(const Hooks& hooks) { g_hooks = hooks; }

TpQmlWindow::InputCapture TpQmlWindow::currentInputCapture() { return g_capture; }

TpQmlWindow::TpQmlWindow(QWidget* parent) : TpQDecoratedWindow(parent) {
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(1, 0, 1, 0);
    layout->setSpacing(0);
}

TpQmlWindow::~TpQmlWindow() {
    // The scene goes first, while its "backend" is still whole: bindings must not see it vanish.
    delete m_quickWidget;
    if (m_shownTouchKeyboard && g_hooks.hideTouchKeyboard != nullptr) {
        g_hooks.hideTouchKeyboard();
    }
}

void TpQmlWindow::loadQml(const QString& file) {
    m_source = QStringLiteral("qrc:/qml/") + file;
    createScene();
}

void TpQmlWindow::createScene() {
    auto* widget = new QQuickWidget(content());
    widget->setAttribute(Qt::WA_AcceptTouchEvents);
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    widget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    widget->setClearColor(Qt::white);
    widget->engine()->addImportPath(QStringLiteral("qrc:/qml/"));
    widget->installEventFilter(this);
    if (m_quickWidget != nullptr) {
        m_quickWidget->removeEventFilter(this);
        delete content()->layout()->replaceWidget(m_quickWidget, widget, Qt::FindChildrenRecursively);
        m_quickWidget->hide();
        m_quickWidget->deleteLater();
    } else {
        content()->layout()->addWidget(widget);
    }
    m_quickWidget = widget;
    widget->rootContext()->setContextProperty(QStringLiteral("backend"), this);
    registerQmlTypes();
    connect(widget, &QQuickWidget::statusChanged, this, [this, widget](QQuickWidget::Status status) {
        if (status == QQuickWidget::Ready && widget == m_quickWidget) {
            onQmlLoaded();
            emit scaleFactorChanged();
        }
    });
    widget->setSource(QUrl(m_source));
}

void TpQmlWindow::registerQmlTypes() {
    // Once per process: a second registration into an imported module may be refused.
    static const bool registered = [] {
        qRegisterMetaType<TpQmlWindow::InputCapture>("InputCapture");
        qmlRegisterUncreatableType<TpQmlWindow>("Controls", 1, 0, "QmlWindow", QStringLiteral("Created by C++."));
        return true;
    }();
    (void)registered;
}

QString TpQmlWindow::imagePath(const QString& path) const {
    return scaledImagePath(const_cast<TpQmlWindow*>(this), path, true);
}

bool TpQmlWindow::messageBoxYesNo(const QString& title, const QString& message) {
    return MessageDialog::question(this, title, message);
}

void TpQmlWindow::setInputCapture(TpQmlWindow::InputCapture capture) {
    qCDebug(qmlWindowLog) << "set QML capture" << QMetaEnum::fromType<InputCapture>().valueToKey(int(capture));
    g_capture = capture;
    if (g_hooks.setInputCaptureMode != nullptr) {
        g_hooks.setInputCaptureMode(int(capture));
    }
    if (capture == InputCapture::Full) {
        const bool physical = g_hooks.hasPhysicalKeyboard == nullptr || g_hooks.hasPhysicalKeyboard();
        if (!physical && g_hooks.showTouchKeyboard != nullptr) {
            g_hooks.showTouchKeyboard();
            m_shownTouchKeyboard = true;
        }
    } else if (m_shownTouchKeyboard) {
        if (g_hooks.hideTouchKeyboard != nullptr) {
            g_hooks.hideTouchKeyboard();
        }
        m_shownTouchKeyboard = false;
    }
}

bool TpQmlWindow::event(QEvent* e) {
    if (e->type() == TpQScaleFactorChangedEvent::eventType()) {
        qCDebug(qmlWindowLog) << "scale factor changed event";
        emit scaleFactorChanged();
        if (m_quickWidget != nullptr) {
            createScene();
        }
    } else if (e->type() == QEvent::ActivationChange) {
        if (!isActiveWindow()) {
            setInputCapture(InputCapture::None);
        }
    } else if (e->type() == QEvent::Move) {
        const QScreen* s = screen();
        const double dpi = s != nullptr ? s->logicalDotsPerInch() : 0.0;
        if (dpi != m_lastLogicalDpi) {
            qCDebug(qmlWindowLog) << "scale factor changed due to screen change" << m_lastLogicalDpi << "=>" << dpi;
            emit scaleFactorChanged();
            m_lastLogicalDpi = dpi;
        }
    }
    return TpQDecoratedWindow::event(e);
}

bool TpQmlWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_quickWidget && event->type() == QEvent::MouseButtonPress && !isActiveWindow()) {
        if (QQuickItem* root = m_quickWidget->rootObject()) {
            root->forceActiveFocus();
        }
    }
    return TpQDecoratedWindow::eventFilter(watched, event);
}
