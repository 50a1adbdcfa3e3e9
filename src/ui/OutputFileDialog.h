// The output file dialog: whether and where data files are written, how they are named, which
// product parameters go into an automatic name and which channels go into the files.
//
// Only the elements that matter for the current choices are shown; the two naming boxes stay
// exclusive; a product parameter that is switched off cannot go into a name.
#pragma once

#include "ui/Dialog.h"

#include <QObject>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace config {
struct ConfigModel;
}
namespace core {
class Popups;
}

namespace ui {

struct OutputFileControls {
    static constexpr int kParameters = 10;
    static constexpr int kChannels = 9;
    QCheckBox* saveData = nullptr;
    QPushButton* selectDirectory = nullptr;
    QLineEdit* directory = nullptr;
    QLineEdit* extension = nullptr;
    QCheckBox* manualName = nullptr;
    QCheckBox* automaticName = nullptr;
    std::array<QCheckBox*, kParameters> parameterInName{}; // parameter 1 first
    QLabel* channelCaption = nullptr;
    std::array<QCheckBox*, kChannels> channels{}; // DATA1 first
};

class OutputFileDialog : public QObject {
    Q_OBJECT
public:
    // The dialog from the settings resource file, a child of `parent`; nullptr when the form is
    // missing.
    static OutputFileDialog* load(QWidget* parent, config::ConfigModel& model, core::Popups& popups);

    Dialog* dialog() const { return m_dialog; }
    const OutputFileControls& controls() const { return m_c; }

    // Every control shows the model.
    void ShowSettings();

    // The rules.
    void EnaSaveData();    // without data saving only the save data box is shown
    void EnaOutPathAuto(); // manual := not automatic; parameter boxes by automatic
    void EnaOutPathMan();  // automatic := not manual; parameter boxes by automatic
    void EnaProParas();    // a disabled product parameter: its box cleared and dimmed

private:
    OutputFileDialog(Dialog* dialog, config::ConfigModel& model, core::Popups& popups);
    void wire();
    void showParameterBoxes(bool shown);

    void onSaveDataToggled();
    void onSelectDirectoryClicked();
    void onDirectoryEdited();
    void onExtensionEdited();
    void onManualToggled();
    void onAutomaticToggled();

    void onCloseRequested();

    Dialog* m_dialog;
    config::ConfigModel& m_model;
    core::Popups& m_popups;
    OutputFileControls m_c;
};

} // namespace ui
