#pragma once
// The application's settings, in the form of the framework's profile calls:
// values by section and key, kept in an INI file through QSettings
// (~/.config/Quorvelin/Solvane.ini). Sections are the INI file's groups.
// Integers and strings are stored as text, binary values as bytes that come
// back exactly as they were written.

#include <QByteArray>
#include <QString>

// The stored integer, or defaultValue when the value is absent or not an integer.
int GetProfileInt(const QString& section, const QString& key, int defaultValue);
bool WriteProfileInt(const QString& section, const QString& key, int value);

// The stored text, or defaultValue when the value is absent or binary.
QString GetProfileString(const QString& section, const QString& key, const QString& defaultValue = {});
bool WriteProfileString(const QString& section, const QString& key, const QString& value);

// The stored bytes; empty when the value is absent or not binary.
QByteArray GetProfileBinary(const QString& section, const QString& key);
bool WriteProfileBinary(const QString& section, const QString& key, const QByteArray& value);

// The writers answer false when the file cannot be written.

// The settings file: Quorvelin/Solvane.ini in the user's configuration folder
// (which QStandardPaths' test mode moves aside), unless SetProfilePath chose
// another. An empty path restores the default. For tests.
QString ProfilePath();
void SetProfilePath(const QString& path);
