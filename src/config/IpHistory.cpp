#include "config/IpHistory.h"

#include "app/ControlNames.h"
#include "app/Station.h"
#include "core/IpHistoryFile.h"
#include "platform/Panels.h"

#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QLineEdit>
#include <QSignalBlocker>

namespace config {

namespace {
const QColor kLightGrey(0xE0, 0xE0, 0xE0);

QComboBox* AddressBox(const app::Station& st)
{
    return platform::Ctrl<QComboBox>(st.panels.comconfpanel, names::confIpAddress);
}

// The drop-down list shows the history; the text being edited stays as it is.
void ShowHistory(app::Station& st)
{
    QComboBox* box = AddressBox(st);
    const QSignalBlocker block(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(st.ipHistory);
    box->setEditText(text);
}
} // namespace

QString IpComboBoxFileName(const app::Station& st)
{
    return QDir(st.proj_dir).filePath(QLatin1String(kIpHistoryFileName));
}

void InitIpComboBox(app::Station& st)
{
    QComboBox* box = AddressBox(st);
    QPalette palette = box->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button})
        palette.setColor(role, kLightGrey);
    box->setPalette(palette);
    if (box->lineEdit())
        box->lineEdit()->setPalette(palette);
    // The field completes typed text from the list, but letter case counts: "host" typed with
    // "Host" in the list is a new entry, not the old one.
    if (QCompleter* completer = box->completer())
        completer->setCaseSensitivity(Qt::CaseSensitive);

    st.ipHistory = ReadIpHistoryFile(IpComboBoxFileName(st));
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(st.ipHistory);
    box->setEditText(st.ipHistory.value(0));
}

int CBF_StringConfIpAdress(app::Station& st)
{
    const QString text = AddressBox(st)->currentText();
    st.links.ipBuf = text;
    st.ipHistory = UpdateIpHistory(st.ipHistory, text);
    WriteIpHistoryFile(IpComboBoxFileName(st), st.ipHistory);
    ShowHistory(st);
    return 0;
}

} // namespace config
