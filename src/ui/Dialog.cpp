/*
 * Lets the operator's close announce itself while the dialog is still visible, and shows and
 * removes popups without blocking.
 */
#include "ui/Dialog.h"

namespace ui {

void Dialog::reject()
{
    if (isVisible())
        emit closeRequested();
    QDialog::reject();
}

void InstallPopup(QDialog* dialog)
{
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void RemovePopup(QDialog* dialog)
{
    if (dialog->isVisible())
        dialog->accept();
}

} // namespace ui
