// The history of IP addresses offered by the connection dialog's address field, kept in
// "IPComboBox.ini" in the program's directory (format: config/IpHistoryFile.h).
#pragma once

#include <QString>

namespace app {
class Station;
}

namespace config {

// proj_dir + "/IPComboBox.ini".
QString IpComboBoxFileName(const app::Station& st);

// Start-up: gives the dialog's address combo box its light grey colour and loads the history
// from its file into the station and the combo box's list.
void InitIpComboBox(app::Station& st);

// Commit of the address field: its text becomes the working address `ipBuf`, moves to the top of
// the history, and the file is rewritten (a file that cannot be written is not reported).
int CBF_StringConfIpAdress(app::Station& st);

} // namespace config
