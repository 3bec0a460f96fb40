#pragma once
// "What's New": the release notes of this version in the user's language, from the program's embedded
// pages (":/WhatsNew/Header.html", the locale's "Content-<locale>.html", "Footer.html"), with OK and
// Learn More, which opens the product's web page in the default browser (web addresses only). Nothing in
// the program opens it: the Help menu's What's New goes to the web page directly. Main thread only.

#include <QDialog>
#include <QUrl>

class QPushButton;
class QTextBrowser;

class TpQWhatsNewDialog : public QDialog {
    Q_OBJECT
public:
    TpQWhatsNewDialog();

    QTextBrowser* textBrowser() const { return m_textBrowser; }
    // The scaled font size of the last applied scale.
    int fontSize() const { return m_fontSize; }
    // The page last handed to the text browser; empty while none could be put together.
    const QString& page() const { return m_page; }
    // The page Learn More opens: the product's web site.
    static QUrl productPage();
    // Opens the address in the default browser when it is an http or https address; false otherwise.
    static bool openWebPage(const QUrl& address);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool event(QEvent* event) override;

private:
    void applyScale();
    void loadContent();

    QTextBrowser* m_textBrowser = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_learnMore = nullptr;
    int m_fontSize = 11;
    QString m_page;
    void* m_modalWindow = nullptr;
};

// Makes the dialog, runs it modally and destroys it.
void showWhatsNew();
