// The product parameters dialog: ten parameters, each an enable box and a text (parameters 1 to 5
// fixed values, 6 to 10 questions put at every start).
#pragma once

#include "ui/Dialog.h"

#include <QObject>
#include <array>

class QCheckBox;
class QLineEdit;
class QWidget;

namespace config {
struct ConfigModel;
}
namespace core {
class Popups;
}

namespace ui {

struct ProductParameterRow {
    QCheckBox* enable = nullptr;
    QLineEdit* text = nullptr;
};

class ProductParametersDialog : public QObject {
    Q_OBJECT
public:
    static constexpr int kParameters = 10;

    // The dialog from the settings resource file, a child of `parent`; nullptr when the form is
    // missing.
    static ProductParametersDialog* load(QWidget* parent, config::ConfigModel& model, core::Popups& popups);

    Dialog* dialog() const { return m_dialog; }
    const ProductParameterRow& row(int index) const { return m_rows.at(size_t(index)); }

    // Every control shows the model.
    void ShowSettings();
    // This dialog's part of the rule: a disabled parameter's text field is dimmed.
    void EnaProParas();

signals:
    // The operator switched a parameter on or off (the model holds it already).
    void parameterEnablesChanged();
    // The operator closes the dialog (close box or Esc), before the reminder, while it is still
    // shown: the TCP links are closed now.
    void closing();

private:
    ProductParametersDialog(Dialog* dialog, config::ConfigModel& model, core::Popups& popups);
    void onEnableToggled(int index);
    void onTextEdited(int index);
    void onCloseRequested();

    Dialog* m_dialog;
    config::ConfigModel& m_model;
    core::Popups& m_popups;
    std::array<ProductParameterRow, kParameters> m_rows;
};

} // namespace ui
