// The INI text store behind configuration files and "SerialPorts.ini": an unsorted list of
// sections holding tagged items, the exact text we write, and the parser for that text (which
// also reads files written by older stations). Widget-free; names and values are kept as the
// bytes that go to disk (UTF-8 for what we put, whatever a file held for what we read).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace config {

// Result codes of the store operations.
inline constexpr int kIniFound = 1;
inline constexpr int kIniOk = 0; // success, or not found
inline constexpr int kIniOutOfMemory = -12;
inline constexpr int kIniNoStore = -65;
inline constexpr int kIniCannotWrite = -95;
inline constexpr int kIniCannotOpen = -5001;
inline constexpr int kIniReadError = -5002;
inline constexpr int kIniNotInteger = -5021;
inline constexpr int kIniNotNumber = -5023;

// Longest value text written on one line, and longest line the reader keeps (UTF-8 bytes).
inline constexpr int kIniPieceBytes = 80;
inline constexpr int kIniLineBytes = 255;

class IniStore {
public:
    IniStore() = default; // Ini_New: an empty, unsorted store

    int Ini_PutInt(QStringView section, QStringView tag, int32_t value);
    int Ini_PutDouble(QStringView section, QStringView tag, double value);
    int Ini_PutString(QStringView section, QStringView tag, QStringView text);

    // 1 found and valid, 0 missing or blank, negative for a value that is not a number; the
    // output is changed only on 1.
    int Ini_GetInt(QStringView section, QStringView tag, int32_t* value) const;
    int Ini_GetDouble(QStringView section, QStringView tag, double* value) const;
    // Empties `text`, then, when the item exists, sets it to the unescaped value cut to
    // maxBytes - 1 UTF-8 bytes (never inside a character) and returns 1; 0 when missing.
    int Ini_GetStringIntoBuffer(QStringView section, QStringView tag, QString* text, int maxBytes) const;

    // Parse and append the sections found: 0, or -5001 when the file cannot be opened (store
    // unchanged), or -5002 on a read error (the sections read until then stay).
    int Ini_ReadFromFile(const QString& path);
    // Replace the file atomically with the whole store: 0, or -95 when it cannot be written (the
    // old file stays as it was and no temporary file is left behind).
    int Ini_WriteToFile(const QString& path) const;

    // The same text without a file.
    void Ini_ReadFromBytes(const QByteArray& text);
    QByteArray Ini_WriteToBytes() const;

    int SectionCount() const { return int(sections_.size()); }

private:
    friend class IniParser;
    struct Item {
        QByteArray tag;
        QByteArray value; // escaped text for strings, printed digits for numbers
        bool quoted = false;
    };
    struct Section {
        QByteArray name;
        std::vector<Item> items;
    };

    const Item* Find(QStringView section, QStringView tag) const;
    void Put(QStringView section, QStringView tag, QByteArray value, bool quoted);

    std::vector<Section> sections_;
};

// The handle forms of the operations: a null store gives -65.
int Ini_PutInt(IniStore* store, QStringView section, QStringView tag, int32_t value);
int Ini_PutDouble(IniStore* store, QStringView section, QStringView tag, double value);
int Ini_PutString(IniStore* store, QStringView section, QStringView tag, QStringView text);
int Ini_GetInt(const IniStore* store, QStringView section, QStringView tag, int32_t* value);
int Ini_GetDouble(const IniStore* store, QStringView section, QStringView tag, double* value);
int Ini_GetStringIntoBuffer(const IniStore* store, QStringView section, QStringView tag, QString* text,
                            int maxBytes);
int Ini_ReadFromFile(IniStore* store, const QString& path);
int Ini_WriteToFile(const IniStore* store, const QString& path);

// Escaping of string values as stored and written, and its reverse (exposed for tests).
QByteArray IniEscape(const QByteArray& raw);
QByteArray IniUnescape(const QByteArray& stored);

} // namespace config
