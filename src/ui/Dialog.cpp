#include "ui/Dialog.h"

namespace ui {

void Dialog::reject()
{
    if (m_onClose && isVisible())
        m_onClose();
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
