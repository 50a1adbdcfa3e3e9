// The record mode dialog: the mode (0 counted, 1 until stopped, 2 triggered), the interval and the
// number of values; only the fields the mode uses are shown.
#pragma once

#include "ui/Dialog.h"

#include <QObject>

class QComboBox;
class QSpinBox;
class QWidget;

namespace config {
struct ConfigModel;
}
namespace core {
class Popups;
}

namespace ui {

struct RecordModeControls {
    QComboBox* mode = nullptr; // item index = mode code
    QSpinBox* interval = nullptr;
    QSpinBox* values = nullptr;
};

class RecordModeDialog : public QObject {
    Q_OBJECT
public:
    // The dialog from the settings resource file, a child of `parent`; nullptr when the form is
    // missing.
    static RecordModeDialog* load(QWidget* parent, config::ConfigModel& model, core::Popups& popups);

    Dialog* dialog() const { return m_dialog; }
    const RecordModeControls& controls() const { return m_c; }

    // Every control shows the model; a mode the selector does not list shows no item, and the
    // model keeps it.
    void ShowSettings();
    // Mode 0: interval and number shown; 1: interval only; 2: neither; another mode changes nothing.
    void EditSelectDataRec();

private:
    RecordModeDialog(Dialog* dialog, config::ConfigModel& model, core::Popups& popups);
    void onModeActivated();
    void onIntervalEdited();
    void onValuesEdited();

    void onCloseRequested();

    Dialog* m_dialog;
    config::ConfigModel& m_model;
    core::Popups& m_popups;
    RecordModeControls m_c;
};

} // namespace ui
