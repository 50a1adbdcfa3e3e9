// The two printed reports: a configuration file, and the monitoring data.
#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <functional>

namespace config {
struct ConfigModel;
}
namespace core {
class Popups;
}

namespace ui {

class SensorPage;

inline constexpr const char* kNoFileSelected = "No file was selected. \nprint will not be done!";
inline constexpr const char* kReportsFailed = "Could not initialize Reports...";
inline constexpr const char* kPrintSuccessful = "Print successful!";
inline constexpr const char* kPrintError = "Print error ";

// What the monitoring report takes from the last recording.
struct LastRecording {
    std::array<QString, 10> parameterValues; // the values taken at its start; parameter 1 first
    std::array<bool, 8> sensorsEnabled{};    // the sensors that took part; sensor 1 first
    std::array<QString, 8> dataFiles;        // their data file paths
};

class Printing {
public:
    // The report's date comes from `now`; the page images go to `programDirectory`.
    Printing(core::Popups& popups, const config::ConfigModel& model, const QString& programDirectory,
             const SensorPage& first, const SensorPage& second, std::function<QDateTime()> now);

    // Asks for a configuration file and prints its text.
    void PrintConfFile();
    // Prints the product parameters (enable flags and questions as configured now, values of the
    // last recording), an image of each sensor page that held a sensor of the last recording, and
    // that recording's data file paths. The page images are written to the program directory as
    // "Page1Screenshot.bmp" and "Page2Screenshot.bmp" before the printer is chosen.
    void PrintData(const LastRecording& last);

    // The configuration file chosen last for printing.
    QString configurationFile() const { return m_configurationFile; }

private:
    core::Popups& m_popups;
    const config::ConfigModel& m_model;
    QString m_programDirectory;
    const SensorPage& m_first;
    const SensorPage& m_second;
    std::function<QDateTime()> m_now;
    QString m_configurationFile;
};

} // namespace ui
