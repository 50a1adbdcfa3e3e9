// The real Qt dialogs behind the popups seam, driven offscreen as an operator does: a file dialog
// takes a new name only where the station asks for one, and asks its own question before an
// existing file is taken only where the station asks for that; message boxes show our text as it
// is.
#include "support/DialogDriver.h"
#include "ui/QtPopups.h"

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

class TestQtPopups : public QObject {
    Q_OBJECT
private slots:
    void fileDialogs_data();
    void fileDialogs();
    void messageTextIsPlain();
    void onlyYesIsYes();
};

void TestQtPopups::fileDialogs_data()
{
    QTest::addColumn<bool>("newName");
    QTest::addColumn<bool>("confirmOverwrite");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("seen"); // after the file dialog
    QTest::addColumn<bool>("chosen");
    QTest::newRow("data file name: a new name") << true << false << false << "" << true;
    QTest::newRow("data file name: an existing file, no question") << true << false << true << "" << true;
    QTest::newRow("saving a configuration over a file: the dialog asks")
        << true << true << true << "//QMessageBox|config|run.cfg already exists.\nDo you want to replace it?"
        << true;
    QTest::newRow("an existing file only: a new name is not taken")
        << false << false << false << "//QFileDialog|config|stayed open" << false;
}

void TestQtPopups::fileDialogs()
{
    QFETCH(bool, newName);
    QFETCH(bool, confirmOverwrite);
    QFETCH(bool, exists);
    QFETCH(QString, seen);
    QFETCH(bool, chosen);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.cfg"));
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    core::FileSelectRequest request;
    request.startDirectory = dir.path();
    request.title = QStringLiteral("config");
    request.filter = QStringLiteral("*.cfg");
    request.newName = newName;
    request.confirmOverwrite = confirmOverwrite;
    request.acceptLabel = QStringLiteral("OK");

    DialogDriver driver;
    driver.Then([](QWidget* dialog) { TypeFileName(dialog, QStringLiteral("run.cfg")); });
    driver.Then([](QWidget* box) { PressButton(box, QMessageBox::Yes); });
    ui::QtPopups popups;
    QString answer;
    const int result = popups.FileSelectPopup(request, answer);
    QCOMPARE(driver.seen().join("//"), QStringLiteral("QFileDialog|config|") + seen);
    QCOMPARE(result > 0, chosen);
    QCOMPARE(answer, chosen ? path : QString());
}

// Messages carry the refused signs '<' and '>': shown as they are, never as markup.
void TestQtPopups::messageTextIsPlain()
{
    DialogDriver driver;
    Qt::TextFormat format = Qt::AutoText;
    driver.Then([&format](QWidget* box) {
        format = qobject_cast<QMessageBox*>(box)->textFormat();
        PressButton(box, QMessageBox::Ok);
    });
    ui::QtPopups popups;
    popups.MessagePopup(QStringLiteral("ATTENTION!"), QStringLiteral("Don't use the signs <b> |"));
    QCOMPARE(driver.seen(), QStringList{QStringLiteral("QMessageBox|ATTENTION!|Don't use the signs <b> |")});
    QCOMPARE(format, Qt::PlainText);
}

// A question closed without an answer is No.
void TestQtPopups::onlyYesIsYes()
{
    ui::QtPopups popups;
    {
        DialogDriver driver;
        driver.Then([](QWidget* box) { PressButton(box, QMessageBox::Yes); });
        QCOMPARE(popups.ConfirmPopup(QStringLiteral("ATTENTION!"), QStringLiteral("Proceed?")), 1);
    }
    {
        DialogDriver driver;
        driver.Then([](QWidget* box) { qobject_cast<QDialog*>(box)->reject(); });
        QCOMPARE(popups.ConfirmPopup(QStringLiteral("ATTENTION!"), QStringLiteral("Proceed?")), 0);
        QCOMPARE(driver.seen(), QStringList{QStringLiteral("QMessageBox|ATTENTION!|Proceed?")});
    }
}

QTEST_MAIN(TestQtPopups)
#include "tst_qtpopups.moc"
