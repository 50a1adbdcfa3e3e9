// The data files of a recording: their paths at Start (with the operator's overwrite question),
// their creation with the header, and one appended line per reading.
#pragma once

namespace app {
class Station;
}

namespace recording {

// Forms every enabled sensor's data file path (st.rec.recordFileNameSens / sensorName).
// 1: go on (paths formed, or saving disabled); 0: refused (the operator has been told), the file
// dialog cancelled, or the overwrite question answered No.
int InitOutputPath(app::Station& st);

// True when the last InitOutputPath refused the start with a message of its own (a name with a
// refused sign, two sensors in one file, a path too long): the Start command then adds none.
bool OutputPathRefusalShown(const app::Station& st);

// Creates every enabled sensor's data file with its header. 1: all created, or saving disabled;
// 0 at the first file that cannot be created or written, or when the output directory is not an
// absolute path.
int WriteFileHeaders(app::Station& st);

// Creates sensor n's data file afresh (an existing one loses its contents) holding the header.
// False when it cannot be created or the header not be written whole.
bool WriteHeader(app::Station& st, int n);

// Appends the line of the current reading (st.proto.reading) to sensor n's data file. A line that
// cannot be written is lost and the recording goes on; the sensor's status line says so until a
// line is written again.
void WriteDataToFile(app::Station& st, int n);

// Status line text while a sensor's data lines are not being written.
inline constexpr const char* kWriteFailedStatus = "Data file write failed.";

} // namespace recording
