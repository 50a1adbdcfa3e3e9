#include "core/Popups.h"

namespace core {

QStringList ScriptedPopups::messages() const
{
    QStringList out;
    for (const Shown& s : m_shown)
        if (s.kind == QLatin1String("message"))
            out << s.title + QLatin1Char('|') + s.text;
    return out;
}

bool ScriptedPopups::Take(const QString& kind, Answer& out)
{
    if (m_answers.isEmpty()) {
        ++m_unanswered;
        return false;
    }
    const Answer next = m_answers.constFirst();
    // A prefix match lets "prompt-cancel" answer a prompt and "printer-pdf" answer a printer
    // choice. A mismatch leaves the answer queued for a later popup.
    if (!next.kind.startsWith(kind)) {
        qWarning("ScriptedPopups: a %s popup was shown, the script expected %s", qPrintable(kind),
                 qPrintable(next.kind));
        ++m_unanswered;
        return false;
    }
    m_answers.removeFirst();
    out = next;
    return true;
}

void ScriptedPopups::MessagePopup(const QString& title, const QString& message)
{
    m_shown.append({QStringLiteral("message"), title, message});
}

int ScriptedPopups::ConfirmPopup(const QString& title, const QString& question)
{
    m_shown.append({QStringLiteral("confirm"), title, question});
    Answer a;
    // `&&` binds before `?:`. Only a taken answer whose value is exactly "yes" gives 1; no answer
    // or any other value gives 0.
    return Take(QStringLiteral("confirm"), a) && a.value == QLatin1String("yes") ? 1 : 0;
}

int ScriptedPopups::PromptPopup(const QString& title, const QString& message, QString& answer, int)
{
    m_shown.append({QStringLiteral("prompt"), title, message});
    Answer a;
    if (!Take(QStringLiteral("prompt"), a) || a.kind == QLatin1String("prompt-cancel")) {
        answer.clear();
        return 0;
    }
    answer = a.value;
    return 1;
}

int ScriptedPopups::FileSelectPopup(const FileSelectRequest& request, QString& path)
{
    m_shown.append({QStringLiteral("file"), request.title, request.startDirectory});
    Answer a;
    // The kind must be exactly "file". A longer kind such as "file-cancel" is consumed by Take and
    // still returns 0, leaving `path` unchanged.
    if (!Take(QStringLiteral("file"), a) || a.kind != QLatin1String("file"))
        return 0;
    path = a.value;
    return 1;
}

int ScriptedPopups::DirSelectPopup(const QString& startDirectory, const QString& title, QString& path)
{
    m_shown.append({QStringLiteral("dir"), title, startDirectory});
    Answer a;
    if (!Take(QStringLiteral("dir"), a) || a.kind != QLatin1String("dir"))
        return 0;
    path = a.value;
    return 1;
}

int ScriptedPopups::SelectPrinter(const QString& documentName, PrinterChoice& choice)
{
    m_shown.append({QStringLiteral("printer"), documentName, {}});
    Answer a;
    if (!Take(QStringLiteral("printer"), a) || a.kind == QLatin1String("printer-cancel"))
        return 0;
    // "printer-pdf" fills pdfFile. Any other taken printer kind fills printerName, and the other
    // field is left as it was.
    if (a.kind == QLatin1String("printer-pdf"))
        choice.pdfFile = a.value;
    else
        choice.printerName = a.value;
    return 1;
}

} // namespace core
