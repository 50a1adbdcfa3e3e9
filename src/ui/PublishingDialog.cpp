/*
 * Builds the publishing dialog from a form in the program's resources and moves a
 * PublishingSettings value between it and its controls. The constructor loads the form, finds
 * every control by object name and shows the host's defaults. setSettings() fills the controls and
 * settings() reads them back, both through core::Normalized. OK checks what is typed and either
 * shows the reason in the problem field or accepts the dialog and emits accepted(); every other
 * way out ends in rejected().
 */
#include "ui/PublishingDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QUiLoader>

namespace ui {

namespace {

// The form is compiled into this library (qt_add_resources in src/ui/CMakeLists.txt).
const QString kFormPath = QStringLiteral(":/forms/publishingpanel.ui");

QDialog* LoadForm(QWidget* parent)
{
    // A missing or unreadable form, or one whose top widget is not a QDialog, stops the program,
    // so no caller has to handle a null dialog.
    QFile file(kFormPath);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The form %s is missing from the program", qPrintable(kFormPath));
    QUiLoader loader;
    auto* dialog = qobject_cast<QDialog*>(loader.load(&file, parent));
    if (!dialog)
        qFatal("The form %s did not load as a dialog: %s", qPrintable(kFormPath),
               qPrintable(loader.errorString()));
    return dialog;
}

template <class T> T* Control(const QDialog* dialog, const char* name)
{
    // The lookup matches object name and type together: a renamed control, or one of another class
    // in the form, aborts here at construction.
    T* control = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!control)
        qFatal("The publishing form has no %s named %s", T::staticMetaObject.className(), name);
    return control;
}

} // namespace

PublishingDialog::PublishingDialog(QWidget* parent, const QString& hostName)
    : QObject(parent), m_hostName(hostName), m_dialog(LoadForm(parent))
{
    enable = Control<QCheckBox>(m_dialog, "enablePublishing");
    brokerHost = Control<QLineEdit>(m_dialog, "brokerHost");
    brokerPort = Control<QSpinBox>(m_dialog, "brokerPort");
    clientId = Control<QLineEdit>(m_dialog, "clientId");
    topicPrefix = Control<QLineEdit>(m_dialog, "topicPrefix");
    qos = Control<QComboBox>(m_dialog, "qos");
    userName = Control<QLineEdit>(m_dialog, "userName");
    password = Control<QLineEdit>(m_dialog, "password");
    tls = Control<QCheckBox>(m_dialog, "tls");
    caFile = Control<QLineEdit>(m_dialog, "caFile");
    problem = Control<QLineEdit>(m_dialog, "problem");
    okButton = Control<QPushButton>(m_dialog, "okButton");
    cancelButton = Control<QPushButton>(m_dialog, "cancelButton");

    // Esc and the close box reject the dialog like Cancel does.
    connect(okButton, &QPushButton::clicked, this, &PublishingDialog::onOkClicked);
    connect(cancelButton, &QPushButton::clicked, m_dialog, &QDialog::reject);
    connect(m_dialog, &QDialog::rejected, this, &PublishingDialog::rejected);
    // toggled, not clicked: an accessible "Toggle" emits only toggled.
    connect(tls, &QCheckBox::toggled, this, &PublishingDialog::onTlsToggled);
    connect(enable, &QCheckBox::toggled, this, &PublishingDialog::updateEnabledControls);

    setSettings(core::DefaultPublishingSettings(m_hostName));
}

PublishingDialog::~PublishingDialog()
{
    // m_dialog is a QPointer, so if the parent widget has already destroyed the dialog it holds
    // null and this delete does nothing.
    delete m_dialog;
}

void PublishingDialog::setSettings(const core::PublishingSettings& in)
{
    const core::PublishingSettings s = core::Normalized(in, m_hostName);
    // Blocking the two boxes keeps onTlsToggled from moving the port that the loaded value sets.
    // Because their toggled handlers stay silent, updateEnabledControls is called by hand at the
    // end.
    const QSignalBlocker blockEnable(enable);
    const QSignalBlocker blockTls(tls);
    enable->setChecked(s.enabled);
    brokerHost->setText(s.brokerHost);
    brokerPort->setValue(s.brokerPort);
    clientId->setText(s.clientId);
    topicPrefix->setText(s.topicPrefix);
    qos->setCurrentIndex(s.qos);
    userName->setText(s.userName);
    password->setText(s.password);
    tls->setChecked(s.tls);
    caFile->setText(s.caFile);
    problem->clear();
    updateEnabledControls();
}

core::PublishingSettings PublishingDialog::settings() const
{
    core::PublishingSettings s;
    s.enabled = enable->isChecked();
    s.brokerHost = brokerHost->text();
    s.brokerPort = brokerPort->value();
    s.clientId = clientId->text();
    s.topicPrefix = topicPrefix->text();
    // Index 0 gives QoS 0, and any other index gives 1, including -1 when nothing is selected.
    s.qos = qos->currentIndex() == 0 ? 0 : 1;
    s.userName = userName->text();
    s.password = password->text();
    s.tls = tls->isChecked();
    s.caFile = caFile->text();
    return core::Normalized(s, m_hostName);
}

void PublishingDialog::open()
{
    m_dialog->open();
}

void PublishingDialog::onOkClicked()
{
    // A spin box commits typed text only on Enter or focus loss: take what is typed now.
    brokerPort->interpretText();
    const core::PublishingSettings s = settings();
    const QString reason = core::PublishingSettingsProblem(s);
    // A value with a problem leaves the dialog open with the reason shown, so the operator can
    // correct it and press OK again.
    if (!reason.isEmpty()) {
        problem->setText(reason);
        return;
    }
    problem->clear();
    // The dialog is accepted before accepted() is emitted, so receivers find it already closed.
    m_dialog->accept();
    emit accepted(s);
}

// The usual ports follow TLS on and off, unless another port was chosen.
void PublishingDialog::onTlsToggled(bool on)
{
    // Only a port equal to one default is swapped for the other. With TLS switched on, a port at
    // kDefaultBrokerPort becomes kDefaultTlsBrokerPort, while a port the operator typed by hand
    // stays.
    if (on && brokerPort->value() == core::kDefaultBrokerPort)
        brokerPort->setValue(core::kDefaultTlsBrokerPort);
    else if (!on && brokerPort->value() == core::kDefaultTlsBrokerPort)
        brokerPort->setValue(core::kDefaultBrokerPort);
    updateEnabledControls();
}

void PublishingDialog::updateEnabledControls()
{
    // The CA file field is editable only while TLS is checked.
    caFile->setEnabled(tls->isChecked());
}

} // namespace ui
