// Start-up of the station and its shutdown.
#pragma once

#include <QString>

namespace app {
class Station;

// The process entry: start-up, event loop, shutdown. 0 after a normal end, -1 when the user
// interface cannot start or a resource file or panel is missing (nothing is shown then).
int WinMain(int argc, char** argv);

// The folder of the station's own files (startup configuration, IP history, password file, serial
// port mapping, page images): the program's folder when a file can be created there, else the
// user's data folder for the station (~/.local/share/station on Linux), created when missing.
QString ProgramDirectory(const QString& applicationDirectory);

// Everything after the panels are loaded and before the main window is shown: protocol and link
// defaults, IP history, password state, the startup configuration and the panel rules.
void InitAll(Station& st);

// Places the sensor pages in the main window and shows it with the page of sensors 1 to 4.
void ShowMainWindow(Station& st);

} // namespace app
