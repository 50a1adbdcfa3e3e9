// The two printed reports: a configuration file, and the monitoring data.
#pragma once

namespace app {
class Station;

// Asks for a configuration file and prints its text.
void PrintConfFile(Station& st);
// Prints the product parameters, an image of each sensor page that held a sensor of the last
// recording, and that recording's data file paths. The page images are written to the program
// directory as "Page1Screenshot.bmp" and "Page2Screenshot.bmp" before the printer is chosen.
void PrintData(Station& st);

inline constexpr const char* kNoFileSelected = "No file was selected. \nprint will not be done!";
inline constexpr const char* kReportsFailed = "Could not initialize Reports...";
inline constexpr const char* kPrintSuccessful = "Print successful!";
inline constexpr const char* kPrintError = "Print error ";

} // namespace app
