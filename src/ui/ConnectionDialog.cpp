#include "ui/ConnectionDialog.h"

#include "core/ConfigModel.h"
#include "core/IpHistoryFile.h"
#include "core/Popups.h"
#include "ui/Dialog.h"
#include "ui/Forms.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

namespace ui {

namespace {
const QColor kLightGrey(0xE0, 0xE0, 0xE0);

QString Title(int index)
{
    return QStringLiteral("SENSOR %1").arg(index + 1);
}
} // namespace

ConnectionDialog* ConnectionDialog::load(QWidget* parent, config::ConfigModel& model, core::Popups& popups,
                                         const QString& historyFile, DevicePath devicePath)
{
    auto* dialog = qobject_cast<Dialog*>(
        LoadForm(parent, QLatin1String(kSettingsResources), QStringLiteral("comconfpanel")));
    return dialog ? new ConnectionDialog(dialog, model, popups, historyFile, std::move(devicePath)) : nullptr;
}

ConnectionDialog::ConnectionDialog(Dialog* dialog, config::ConfigModel& model, core::Popups& popups,
                                   QString historyFile, DevicePath devicePath)
    : QObject(dialog), m_dialog(dialog), m_model(model), m_popups(popups),
      m_historyFile(std::move(historyFile)), m_devicePath(std::move(devicePath))
{
    m_c.protocol = Find<QComboBox>(dialog, QStringLiteral("confProtocol"));
    m_c.comPort = Find<QComboBox>(dialog, QStringLiteral("confComPort"));
    m_c.baudRate = Find<QComboBox>(dialog, QStringLiteral("confBaudRate"));
    m_c.address = Find<QComboBox>(dialog, QStringLiteral("confIpAddress"));
    m_c.portNumber = Find<QLineEdit>(dialog, QStringLiteral("confPortNumber"));
    m_c.tryButton = Find<QPushButton>(dialog, QStringLiteral("confTry"));
    m_c.status = Find<QLineEdit>(dialog, QStringLiteral("confStatus"));
    m_c.accept = Find<QPushButton>(dialog, QStringLiteral("confAccept"));
    if (!m_c.address->lineEdit())
        qFatal("The connection dialog's address field must be editable");

    // What a first opening shows: RS232 on COM1 at 19200, port number 10001.
    listComPorts();
    {
        const QSignalBlocker b1(m_c.protocol), b2(m_c.comPort), b3(m_c.baudRate);
        m_c.protocol->setCurrentIndex(0);
        m_c.comPort->setCurrentIndex(std::max(0, m_c.comPort->findData(1)));
        m_c.baudRate->setCurrentIndex(1);
        m_c.portNumber->setText(QStringLiteral("10001"));
    }
    wire();
    InitIpComboBox();
}

void ConnectionDialog::wire()
{
    connect(m_c.protocol, &QComboBox::activated, this, &ConnectionDialog::InitConfConnectPanel);
    // An address picked from the list or typed and entered is committed; a later focus loss
    // without a change is not a second commit.
    connect(m_c.address, &QComboBox::activated, this, &ConnectionDialog::onAddressCommitted);
    QLineEdit* addressField = m_c.address->lineEdit();
    connect(addressField, &QLineEdit::editingFinished, this, [this, addressField] {
        if (!addressField->isModified())
            return;
        addressField->setModified(false);
        onAddressCommitted();
    });
    connect(m_c.tryButton, &QPushButton::clicked, this, &ConnectionDialog::onTryClicked);
    connect(m_c.accept, &QPushButton::clicked, this, &ConnectionDialog::onAcceptClicked);

    help(m_c.protocol, kHelpProtocol);
    help(m_c.comPort, kHelpComPort);
    help(m_c.baudRate, kHelpBaudRate);
    help(m_c.address, kHelpIpAddress);
    help(addressField, kHelpIpAddress);
    help(m_c.portNumber, kHelpPortNumber);
    help(m_c.tryButton, kHelpTry);
    help(m_c.accept, kHelpAccept);
}

// Right click on a control shows its help text.
void ConnectionDialog::help(QWidget* control, const char* text)
{
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(control, &QWidget::customContextMenuRequested, this,
            [this, text] { m_popups.MessagePopup(QStringLiteral("INFO!"), QString::fromUtf8(text)); });
}

// "COM3  /dev/ttyUSB0": the number the settings keep and the device it opens.
void ConnectionDialog::listComPorts()
{
    const QSignalBlocker block(m_c.comPort);
    const int current = m_c.comPort->currentIndex();
    m_c.comPort->clear();
    for (int port = 1; port <= kComPorts; ++port)
        m_c.comPort->addItem(QStringLiteral("COM%1  %2").arg(port).arg(m_devicePath(port)), port);
    m_c.comPort->setCurrentIndex(current);
}

void ConnectionDialog::openFor(int index)
{
    // The port map may have changed since the list was made.
    listComPorts();
    m_dialog->setWindowTitle(Title(index));
    InstallPopup(m_dialog);
}

void ConnectionDialog::InitConfConnectPanel()
{
    const int protocol = m_c.protocol->currentIndex();
    if (protocol != 0 && protocol != 1)
        return;
    const bool serial = protocol == 0;
    m_c.comPort->setVisible(serial);
    m_c.baudRate->setVisible(serial);
    if (serial)
        m_c.address->hidePopup();
    m_c.address->setVisible(!serial);
    m_c.portNumber->setVisible(!serial);
}

ConnectionSetting ConnectionDialog::setting() const
{
    ConnectionSetting s;
    s.protocol = int16_t(std::max(0, m_c.protocol->currentIndex()));
    const QVariant port = m_c.comPort->currentData();
    if (port.isValid())
        s.comPort = uint16_t(port.toInt());
    s.baudRate = int16_t(m_c.baudRate->currentIndex() >= 0 ? m_c.baudRate->currentIndex() : 1);
    s.address = m_c.address->currentText();
    s.portNumber = m_c.portNumber->text();
    return s;
}

int ConnectionDialog::titledSensor() const
{
    for (int i = 0; i < config::kSensors; ++i)
        if (m_dialog->windowTitle() == Title(i))
            return i;
    return -1;
}

void ConnectionDialog::onTryClicked()
{
    // Dimmed while the trial runs: one trial at a time.
    m_c.tryButton->setEnabled(false);
    m_c.status->setText(QStringLiteral("TRY"));
    emit tryRequested(setting());
}

void ConnectionDialog::showTrialOutcome(const std::optional<QString>& identification)
{
    m_c.status->setText(identification.value_or(QStringLiteral("TIMEOUT")));
    m_c.tryButton->setEnabled(true);
}

void ConnectionDialog::setStatus(const QString& text)
{
    m_c.status->setText(text);
}

void ConnectionDialog::setStatusToolTip(const QString& text)
{
    m_c.status->setToolTip(text);
}

void ConnectionDialog::onAcceptClicked()
{
    const int index = titledSensor();
    if (index >= 0) {
        const ConnectionSetting s = setting();
        config::SensorSettings& sensor = m_model.sensors[size_t(index)];
        sensor.comProtocol = s.protocol;
        sensor.comPort = s.comPort;
        sensor.baudRate = s.baudRate;
        sensor.ipAddress = config::CutUtf8(s.address, config::kAddressBytes);
        sensor.portNumber = config::CutUtf8(s.portNumber, config::kPortNumberBytes);
        emit assigned(index);
    }
    RemovePopup(m_dialog);
}

// ---- The address history

void ConnectionDialog::InitIpComboBox()
{
    QComboBox* box = m_c.address;
    QPalette palette = box->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button})
        palette.setColor(role, kLightGrey);
    box->setPalette(palette);
    box->lineEdit()->setPalette(palette);
    // The field completes typed text from the list, but letter case counts: "host" typed with
    // "Host" in the list is a new entry, not the old one.
    if (QCompleter* completer = box->completer())
        completer->setCaseSensitivity(Qt::CaseSensitive);

    m_history = config::ReadIpHistoryFile(m_historyFile);
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(m_history);
    box->setEditText(m_history.value(0));
}

// The drop-down list shows the history; the text being edited stays as it is.
void ConnectionDialog::showHistory()
{
    QComboBox* box = m_c.address;
    const QSignalBlocker block(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(m_history);
    box->setEditText(text);
}

// The address moves to the top of the history and the file is rewritten (a file that cannot be
// written is not reported).
void ConnectionDialog::onAddressCommitted()
{
    m_history = config::UpdateIpHistory(m_history, m_c.address->currentText());
    config::WriteIpHistoryFile(m_historyFile, m_history);
    showHistory();
}

} // namespace ui
