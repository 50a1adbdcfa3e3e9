// "Configuration > Publishing...": the form's controls and their accessible names, the value shown
// and handed back, OK / Cancel / Esc, the check of what cannot publish, and the password kept out
// of sight. Offscreen, driven by key presses and clicks.
#include "station/PublishingSettingsText.h"
#include "ui/PublishingDialog.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

using core::PublishingSettings;

namespace {

// Host name the dialog is built with; the defaults derive from it, giving client id "line7" and
// topic prefix "station/line7".
const QString kHost = QStringLiteral("line7");

PublishingSettings Full()
{
    // Every field is set away from its default, so a round trip shows which fields are kept; qos
    // is 0 and tls is off.
    PublishingSettings s;
    s.enabled = true;
    s.brokerHost = QStringLiteral("broker.plant.example");
    s.brokerPort = 1884;
    s.clientId = QStringLiteral("press-4");
    s.topicPrefix = QStringLiteral("plant/press4");
    s.qos = 0;
    s.userName = QStringLiteral("station");
    s.password = QStringLiteral("Zebra-Horse-Battery-9271");
    s.tls = false;
    return s;
}

void Retype(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    // Select all and Delete empty the field; the new text then goes in as key events.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

} // namespace

// Lets PublishingSettings travel in a QVariant, which QSignalSpy needs to keep the accepted
// argument; initTestCase registers it as well.
Q_DECLARE_METATYPE(PublishingSettings)

class TestPublishingDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<PublishingSettings>(); }

    void controlsCarryTheirNames()
    {
        ui::PublishingDialog d(nullptr, kHost);
        const std::pair<QWidget*, const char*> named[] = {
            {d.enable, "Enable publishing"}, {d.brokerHost, "Broker host"},   {d.brokerPort, "Broker port"},
            {d.clientId, "Client id"},       {d.topicPrefix, "Topic prefix"}, {d.qos, "QoS"},
            {d.userName, "User name"},       {d.password, "Password"},        {d.tls, "TLS"},
            {d.caFile, "CA file"},           {d.problem, "Problem"},          {d.okButton, "OK"},
            {d.cancelButton, "Cancel"}};
        // Each widget must carry exactly the accessible name a screen reader announces.
        for (const auto& [widget, name] : named)
            QCOMPARE(widget->accessibleName(), QString::fromLatin1(name));
        QCOMPARE(d.password->echoMode(), QLineEdit::Password);
        // Neither button is auto-default, so Return in a line edit presses no button (see
        // enterDoesNotAccept).
        QVERIFY(!d.okButton->autoDefault() && !d.cancelButton->autoDefault());
        QCOMPARE(d.brokerPort->minimum(), 1);
        QCOMPARE(d.brokerPort->maximum(), 65535);
        // Without keyboard tracking a typed value is committed only on leaving or Enter;
        // okReturnsTheEditedValue relies on OK committing it.
        QVERIFY(!d.brokerPort->keyboardTracking());
        QCOMPARE(d.qos->count(), 2);
        QVERIFY(d.problem->isReadOnly());
        QCOMPARE(d.dialog()->windowTitle(), QStringLiteral("Publishing"));
    }

    void showsDefaults()
    {
        ui::PublishingDialog d(nullptr, kHost);
        QCOMPARE(d.settings(), core::DefaultPublishingSettings(kHost));
        QVERIFY(!d.enable->isChecked());
        QCOMPARE(d.clientId->text(), kHost);
        QCOMPARE(d.topicPrefix->text(), QStringLiteral("station/line7"));
        QVERIFY(!d.caFile->isEnabled());
    }

    void showsAndReturnsAValue()
    {
        ui::PublishingDialog d(nullptr, kHost);
        d.setSettings(Full());
        QCOMPARE(d.brokerHost->text(), QStringLiteral("broker.plant.example"));
        QCOMPARE(d.brokerPort->value(), 1884);
        QCOMPARE(d.qos->currentIndex(), 0);
        QCOMPARE(d.settings(), Full());
        // The echo mode masks the password, so the displayed text is never the password itself.
        QVERIFY(d.password->displayText() != Full().password);
    }

    // Edited with the keyboard and mouse, OK hands back the new value and closes the dialog.
    void okReturnsTheEditedValue()
    {
        ui::PublishingDialog d(nullptr, kHost);
        d.setSettings(core::DefaultPublishingSettings(kHost));
        QSignalSpy accepted(&d, &ui::PublishingDialog::accepted);
        QSignalSpy rejected(&d, &ui::PublishingDialog::rejected);
        d.open();
        QVERIFY(QTest::qWaitForWindowExposed(d.dialog()));
        // Clicked 5 pixels from the left edge, halfway down, so the click lands on the box itself.
        QTest::mouseClick(d.enable, Qt::LeftButton, {}, QPoint(5, d.enable->height() / 2));
        Retype(d.brokerHost, QStringLiteral(" 10.1.2.3 "));
        d.brokerPort->setFocus();
        d.brokerPort->selectAll();
        // Not committed yet: OK must still hand back 1999.
        QTest::keyClicks(d.brokerPort, QStringLiteral("1999")); // typed, not yet committed
        Retype(d.topicPrefix, QStringLiteral("plant/a/"));
        Retype(d.userName, QStringLiteral("op"));
        Retype(d.password, QStringLiteral("pw"));
        d.qos->setFocus();
        // Up moves to the previous entry or stays on the first, so the expected qos is 0 either
        // way.
        QTest::keyClick(d.qos, Qt::Key_Up);
        QTest::mouseClick(d.okButton, Qt::LeftButton);

        QCOMPARE(accepted.size(), 1);
        QVERIFY(rejected.isEmpty());
        QVERIFY(!d.dialog()->isVisible());
        PublishingSettings expected = core::DefaultPublishingSettings(kHost);
        expected.enabled = true;
        expected.brokerHost = QStringLiteral("10.1.2.3");
        expected.brokerPort = 1999;
        expected.topicPrefix = QStringLiteral("plant/a");
        expected.userName = QStringLiteral("op");
        expected.password = QStringLiteral("pw");
        expected.qos = 0;
        // The first argument of the accepted signal carries the settings handed back.
        QCOMPARE(accepted.first().first().value<PublishingSettings>(), expected);
    }

    void cancelAndEscapeDiscard()
    {
        ui::PublishingDialog d(nullptr, kHost);
        QSignalSpy accepted(&d, &ui::PublishingDialog::accepted);
        QSignalSpy rejected(&d, &ui::PublishingDialog::rejected);
        d.open();
        QVERIFY(QTest::qWaitForWindowExposed(d.dialog()));
        Retype(d.brokerHost, QStringLiteral("elsewhere"));
        QTest::mouseClick(d.cancelButton, Qt::LeftButton);
        QCOMPARE(rejected.size(), 1);
        QVERIFY(!d.dialog()->isVisible());

        // The same dialog object is opened a second time after Cancel; the spies keep counting.
        d.open();
        QVERIFY(QTest::qWaitForWindowExposed(d.dialog()));
        // Escape sent to a line edit still reaches the dialog, and rejected counts 2.
        QTest::keyClick(d.brokerHost, Qt::Key_Escape);
        QCOMPARE(rejected.size(), 2);
        QVERIFY(accepted.isEmpty());
    }

    // Enter in a line edit does not press OK.
    void enterDoesNotAccept()
    {
        ui::PublishingDialog d(nullptr, kHost);
        QSignalSpy accepted(&d, &ui::PublishingDialog::accepted);
        d.open();
        QVERIFY(QTest::qWaitForWindowExposed(d.dialog()));
        d.brokerHost->setFocus();
        QTest::keyClick(d.brokerHost, Qt::Key_Return);
        QVERIFY(accepted.isEmpty());
        QVERIFY(d.dialog()->isVisible());
    }

    // Enabled without a broker host: OK says why and the dialog stays.
    void okRefusesWhatCannotPublish()
    {
        ui::PublishingDialog d(nullptr, kHost);
        QSignalSpy accepted(&d, &ui::PublishingDialog::accepted);
        d.open();
        QVERIFY(QTest::qWaitForWindowExposed(d.dialog()));
        // The accessible "Toggle" emits toggled only, as assistive tools do it.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(d.enable);
        QVERIFY(iface && iface->actionInterface());
        // The dialog must therefore react to toggled as well as to a click.
        iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(d.enable->isChecked());
        QTest::mouseClick(d.okButton, Qt::LeftButton);
        QVERIFY(accepted.isEmpty());
        QVERIFY(d.dialog()->isVisible());
        // OK keeps the dialog open and shows the reason in the read-only problem field.
        QCOMPARE(d.problem->text(), QStringLiteral("No broker host is set."));

        Retype(d.brokerHost, QStringLiteral("broker"));
        QTest::mouseClick(d.okButton, Qt::LeftButton);
        QCOMPARE(accepted.size(), 1);
        // A successful OK clears the problem text.
        QVERIFY(d.problem->text().isEmpty());
    }

    // TLS on and off moves the usual port along and enables the CA file.
    void tlsMovesTheUsualPort()
    {
        ui::PublishingDialog d(nullptr, kHost);
        QCOMPARE(d.brokerPort->value(), 1883);
        d.tls->toggle();
        // Turning TLS on moves the port from 1883 to 8883 only when it still holds 1883; turning
        // it off moves it back.
        QCOMPARE(d.brokerPort->value(), 8883);
        QVERIFY(d.caFile->isEnabled());
        d.tls->toggle();
        QCOMPARE(d.brokerPort->value(), 1883);
        QVERIFY(!d.caFile->isEnabled());

        d.brokerPort->setValue(1999);
        d.tls->toggle();
        // A port set by hand, 1999, stays where it is whichever way TLS is toggled.
        QCOMPARE(d.brokerPort->value(), 1999);
        // Loading a value moves nothing.
        PublishingSettings s = Full();
        s.tls = true;
        s.brokerPort = 1883;
        // setSettings keeps the given port even with TLS on, so a loaded 1883 stays 1883.
        d.setSettings(s);
        QCOMPARE(d.brokerPort->value(), 1883);
    }

    void passwordInNoToolTip()
    {
        ui::PublishingDialog d(nullptr, kHost);
        d.setSettings(Full());
        const QList<QWidget*> all = d.dialog()->findChildren<QWidget*>();
        // Every child widget is searched, labels and buttons included, in both its tooltip and its
        // accessible description.
        for (QWidget* w : all) {
            QVERIFY(!w->toolTip().contains(Full().password));
            QVERIFY(!w->accessibleDescription().contains(Full().password));
        }
    }
};

QTEST_MAIN(TestPublishingDialog)
#include "tst_publishingdialog.moc"
