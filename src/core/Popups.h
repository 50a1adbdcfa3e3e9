// The one seam through which every modal popup of the station is shown (no widgets here).
//
// The program installs QtPopups (real Qt dialogs); tests install ScriptedPopups, which answers
// in order and records what was shown, so tests can assert the exact texts.
#pragma once

#include <QString>
#include <QStringList>

namespace core {

struct FileSelectRequest {
    QString startDirectory;
    QString defaultName;
    QString filter; // e.g. "*.cfg"; empty: any file
    QString title;
    bool newName = false;          // a name that does not exist yet may be typed
    bool confirmOverwrite = false; // the dialog asks before an existing file is taken
    QString acceptLabel;           // the accept button's caption; empty: the dialog's own
};

// What the printer selection returns: a printer name, or a PDF file to print into.
struct PrinterChoice {
    QString printerName;
    QString pdfFile;
    bool isEmpty() const { return printerName.isEmpty() && pdfFile.isEmpty(); }
};

class Popups {
public:
    virtual ~Popups() = default;
    virtual void MessagePopup(const QString& title, const QString& message) = 0;
    // Nonzero: Yes; 0: No (also when the box is closed without an answer).
    virtual int ConfirmPopup(const QString& title, const QString& question) = 0;
    // 1 with the typed text in `answer`; 0 when cancelled (answer then empty).
    virtual int PromptPopup(const QString& title, const QString& message, QString& answer, int maxBytes) = 0;
    // Above 0: a path was chosen and stands in `path`; 0: cancelled.
    virtual int FileSelectPopup(const FileSelectRequest& request, QString& path) = 0;
    // Above 0: a directory was chosen and stands in `path`; 0: cancelled.
    virtual int DirSelectPopup(const QString& startDirectory, const QString& title, QString& path) = 0;
    // Above 0: a printer (or PDF file) was chosen; 0: cancelled. `documentName` names the print
    // job and the PDF file offered by default ("<documentName>.pdf" in the home folder).
    virtual int SelectPrinter(const QString& documentName, PrinterChoice& choice) = 0;
};

// Answers popups from a script, in order, and records every popup shown.
// A popup with no scripted answer left counts as cancelled/No and is recorded as unanswered.
class ScriptedPopups : public Popups {
public:
    struct Shown {
        QString kind; // "message", "confirm", "prompt", "file", "dir", "printer"
        QString title; // a printer selection: the document name
        QString text;
    };

    // Answers, consumed in order by the popups that need one.
    void AnswerConfirm(bool yes) { Push("confirm", yes ? QStringLiteral("yes") : QStringLiteral("no")); }
    void AnswerPrompt(const QString& text) { Push("prompt", text); }
    void CancelPrompt() { Push("prompt-cancel", {}); }
    void AnswerFile(const QString& path) { Push("file", path); }
    void AnswerDir(const QString& path) { Push("dir", path); }
    void AnswerPrinterPdf(const QString& pdf) { Push("printer-pdf", pdf); }
    void AnswerPrinterName(const QString& name) { Push("printer-name", name); }
    // Cancels the next popup of `kind` ("file", "dir", "printer").
    void CancelNext(const QString& kind) { Push(qPrintable(kind + QStringLiteral("-cancel")), {}); }

    const QList<Shown>& shown() const { return m_shown; }
    QStringList messages() const; // "title|text" of every message box, in order
    int unansweredCount() const { return m_unanswered; }
    int pendingAnswers() const { return int(m_answers.size()); }
    void clear()
    {
        m_shown.clear();
        m_answers.clear();
        m_unanswered = 0;
    }

    void MessagePopup(const QString& title, const QString& message) override;
    int ConfirmPopup(const QString& title, const QString& question) override;
    int PromptPopup(const QString& title, const QString& message, QString& answer, int maxBytes) override;
    int FileSelectPopup(const FileSelectRequest& request, QString& path) override;
    int DirSelectPopup(const QString& startDirectory, const QString& title, QString& path) override;
    int SelectPrinter(const QString& documentName, PrinterChoice& choice) override;

private:
    struct Answer {
        QString kind;
        QString value;
    };
    bool Take(const QString& kind, Answer& out);
    void Push(const char* kind, const QString& value)
    {
        m_answers.append(Answer{QString::fromLatin1(kind), value});
    }

    QList<Shown> m_shown;
    QList<Answer> m_answers;
    int m_unanswered = 0;
};

} // namespace core
