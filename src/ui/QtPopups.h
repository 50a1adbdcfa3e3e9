// Real Qt dialogs behind the popups seam, parented to the active window.
#pragma once

#include "core/Popups.h"

namespace ui {

using core::FileSelectRequest;
using core::PrinterChoice;

// Real dialogs, parented to the active window.
class QtPopups : public core::Popups {
public:
    void MessagePopup(const QString& title, const QString& message) override;
    int ConfirmPopup(const QString& title, const QString& question) override;
    int PromptPopup(const QString& title, const QString& message, QString& answer, int maxBytes) override;
    int FileSelectPopup(const FileSelectRequest& request, QString& path) override;
    int DirSelectPopup(const QString& startDirectory, const QString& title, QString& path) override;
    int SelectPrinter(const QString& documentName, PrinterChoice& choice) override;
};

} // namespace ui
