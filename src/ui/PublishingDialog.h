// "Configuration > Publishing...": the Designer form publishingpanel.ui over a PublishingSettings
// value. The dialog shows a value and hands back the edited one: OK emits accepted() with it (when
// it can publish, or is off), Cancel, Esc and the close box discard it. Nothing is stored here.
#pragma once

#include "core/PublishingSettings.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace ui {

class PublishingDialog : public QObject {
    Q_OBJECT
public:
    // Loads the form (from this library's own resources); a missing control aborts loudly.
    // `hostName` gives the defaults of the client id and the topic prefix.
    explicit PublishingDialog(QWidget* parent = nullptr, const QString& hostName = core::StationHostName());
    ~PublishingDialog() override;

    // Shows `settings` in the controls (no commit handler runs).
    void setSettings(const core::PublishingSettings& settings);
    // What the controls hold now, normalised as the file would hold it.
    core::PublishingSettings settings() const;

    // Opens the dialog window modal, without blocking.
    void open();
    QDialog* dialog() const { return m_dialog; }

    // The controls, found once at load.
    QCheckBox* enable = nullptr;
    QLineEdit* brokerHost = nullptr;
    QSpinBox* brokerPort = nullptr;
    QLineEdit* clientId = nullptr;
    QLineEdit* topicPrefix = nullptr;
    QComboBox* qos = nullptr;
    QLineEdit* userName = nullptr;
    QLineEdit* password = nullptr;
    QCheckBox* tls = nullptr;
    QLineEdit* caFile = nullptr;
    QLineEdit* problem = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

signals:
    void accepted(const core::PublishingSettings& settings);
    void rejected();

private:
    void onOkClicked();
    void onTlsToggled(bool on);
    void updateEnabledControls();

    QString m_hostName;
    QPointer<QDialog> m_dialog;
};

} // namespace ui
