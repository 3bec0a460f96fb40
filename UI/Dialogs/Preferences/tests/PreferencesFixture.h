#pragma once
// What the preferences tests share: an answerer of the program's message dialogs that presses queued
// answers and keeps what the dialogs said, a recorder of the platform message boxes (omMessageBox), and
// a page whose answers the test sets and whose calls go into a shared log.

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UI/Dialogs/Preferences/PreferencesTab.h"
#include "UI/Qt/MessageDialog.h"
#include "native/MessageBox.h"

namespace preferences_fixture {

// Presses the queued answers of the message dialogs as they open, one each, and keeps their texts.
class DialogAnswers {
public:
    DialogAnswers() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    ~DialogAnswers() { EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " answers were never asked for"; }

    void queue(QDialogButtonBox::StandardButton answer) { m_answers.push_back(answer); }
    // The titles and texts of the dialogs answered, in order.
    std::vector<std::pair<QString, QString>> seen;

private:
    void poll() {
        auto* dialog = dynamic_cast<MessageDialog*>(QApplication::activeModalWidget());
        // A dialog made after another may take its address: the answered one is marked instead.
        if (dialog == nullptr || !dialog->isVisible() || dialog->property("answered").toBool()) {
            return;
        }
        dialog->setProperty("answered", true);
        QString text;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            text += label->text();
        }
        seen.emplace_back(dialog->windowTitle(), text);
        if (m_answers.empty()) {
            ADD_FAILURE() << "an unexpected dialog: " << text.toStdString();
            dialog->reject();
            return;
        }
        const QDialogButtonBox::StandardButton answer = m_answers.front();
        m_answers.pop_front();
        dialog->findChild<QDialogButtonBox*>()->button(answer)->click();
    }

    QTimer m_timer;
    std::deque<QDialogButtonBox::StandardButton> m_answers;
};

// The texts of the platform message boxes, each answered with its first button.
inline std::vector<std::string>& platformBoxes() {
    static std::vector<std::string> texts;
    return texts;
}

struct PlatformBoxes {
    PlatformBoxes() {
        platformBoxes().clear();
        native::setMessageBoxAnswerer([](QMessageBox& box) -> QAbstractButton* {
            platformBoxes().push_back(box.text().toStdString());
            return box.buttons().isEmpty() ? nullptr : box.buttons().front();
        });
    }
    ~PlatformBoxes() { native::setMessageBoxAnswerer(nullptr); }
};

// A page of the test's: what it answers, and a log of its calls ("<name>.<call>").
class StubPage : public TpQPreferencesTab {
public:
    StubPage(int id, std::string name, std::vector<std::string>& log, QWidget* parent)
        : TpQPreferencesTab(parent), m_id(id), m_name(std::move(name)), m_log(log) {}

    int tabId() const override { return m_id; }
    bool hasResetButton() const override { return resetText != nullptr; }
    QString resetButtonText() const override { return resetText != nullptr ? QString::fromUtf8(resetText) : QString(); }
    void resetToDefaults(bool fromFactoryReset) override {
        note(fromFactoryReset ? "resetToDefaults(true)" : "resetToDefaults(false)");
    }
    void loadValues() override { note("loadValues"); }
    bool applyValues() override {
        note("applyValues");
        return apply;
    }
    bool canLeaveTab() override {
        note("canLeaveTab");
        return leave;
    }
    bool canCancel() override { return cancel; }
    bool validateValues() override {
        note("validateValues");
        return valid;
    }
    void updateStyleSheet() override {}

    bool apply = true;
    bool leave = true;
    bool cancel = true;
    bool valid = true;
    const char* resetText = nullptr;

private:
    void note(const char* call) { m_log.push_back(m_name + "." + call); }

    int m_id;
    std::string m_name;
    std::vector<std::string>& m_log;
};

}  // namespace preferences_fixture
