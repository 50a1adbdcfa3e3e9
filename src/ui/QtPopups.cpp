#include "ui/QtPopups.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

namespace ui {

namespace {
QWidget* Parent()
{
    return QApplication::activeWindow();
}

// Messages carry '<' and '>' (the refused signs): never let a box read them as markup.
QMessageBox* Box(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    auto* box = new QMessageBox(icon, title, text, QMessageBox::NoButton, Parent());
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    return box;
}
} // namespace

void QtPopups::MessagePopup(const QString& title, const QString& message)
{
    std::unique_ptr<QMessageBox> box(Box(QMessageBox::Information, title, message));
    box->setStandardButtons(QMessageBox::Ok);
    box->exec();
}

int QtPopups::ConfirmPopup(const QString& title, const QString& question)
{
    std::unique_ptr<QMessageBox> box(Box(QMessageBox::Question, title, question));
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::No);
    // Only an explicit Yes is Yes: a box closed by the window manager or after quit() is No.
    return box->exec() == QMessageBox::Yes ? 1 : 0;
}

int QtPopups::PromptPopup(const QString& title, const QString& message, QString& answer, int maxBytes)
{
    QInputDialog dialog(Parent());
    dialog.setWindowTitle(title);
    dialog.setLabelText(message);
    dialog.setTextValue(answer);
    dialog.setInputMode(QInputDialog::TextInput);
    if (auto* edit = dialog.findChild<QLineEdit*>())
        edit->setMaxLength(maxBytes);
    if (dialog.exec() != QDialog::Accepted) {
        answer.clear();
        return 0;
    }
    answer = dialog.textValue();
    return 1;
}

int QtPopups::FileSelectPopup(const FileSelectRequest& request, QString& path)
{
    QFileDialog dialog(Parent(), request.title, request.startDirectory);
    // Only a save dialog takes a new name, on every platform's dialog. Its question before an
    // existing file is taken is left out where the station asks its own, or none.
    dialog.setAcceptMode(request.newName ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.newName ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    if (!request.acceptLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
    if (!request.filter.isEmpty())
        dialog.setNameFilter(request.filter);
    if (!request.defaultName.isEmpty())
        dialog.selectFile(request.defaultName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return 0;
    path = dialog.selectedFiles().constFirst();
    return 1;
}

int QtPopups::DirSelectPopup(const QString& startDirectory, const QString& title, QString& path)
{
    const QString dir = QFileDialog::getExistingDirectory(Parent(), title, startDirectory);
    if (dir.isEmpty())
        return 0;
    path = dir;
    return 1;
}

int QtPopups::SelectPrinter(const QString& documentName, PrinterChoice& choice)
{
    QPrinter printer;
    printer.setDocName(documentName);
    // Where no printer is installed the dialog offers only printing to a PDF file: offer one whose
    // name says what it holds, in the home folder. Choosing a printer drops it.
    printer.setOutputFileName(QDir::home().filePath(documentName + QStringLiteral(".pdf")));
    QPrintDialog dialog(&printer, Parent());
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        choice.pdfFile = printer.outputFileName();
    else
        choice.printerName = printer.printerName();
    return choice.isEmpty() ? 0 : 1;
}

} // namespace ui
