/*
 * Reads and writes single settings in an INI file. The typed functions go through Read and Write,
 * which open the file at ProfilePath for each call, so a changed path takes effect at the next
 * one. The path override is shared state behind a mutex.
 */
#include "platform/Profile.h"

#include <QMetaType>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

namespace {

QMutex g_pathMutex;
QString g_path;  // empty: the default

QString Key(const QString& section, const QString& key)
{
    // QSettings takes the part before the slash as the INI group.
    return section + u'/' + key;
}

QVariant Read(const QString& section, const QString& key)
{
    QSettings settings(ProfilePath(), QSettings::IniFormat);
    return settings.value(Key(section, key));
}

bool Write(const QString& section, const QString& key, const QVariant& value)
{
    QSettings settings(ProfilePath(), QSettings::IniFormat);
    settings.setValue(Key(section, key), value);
    // Writes the value out now, so that the status below also covers a failure to write the file.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace

QString ProfilePath()
{
    {
        QMutexLocker lock(&g_pathMutex);
        // The lock covers only the override; the default is worked out after it is released.
        if (!g_path.isEmpty())
            return g_path;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Quorvelin/Solvane.ini");
}

void SetProfilePath(const QString& path)
{
    QMutexLocker lock(&g_pathMutex);
    g_path = path;
}

int GetProfileInt(const QString& section, const QString& key, int defaultValue)
{
    const QVariant value = Read(section, key);
    // An absent value gives the default here, and text such as \"abc\" gives it through ok below.
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    const int result = value.toInt(&ok);
    return ok ? result : defaultValue;
}

bool WriteProfileInt(const QString& section, const QString& key, int value)
{
    return Write(section, key, value);
}

QString GetProfileString(const QString& section, const QString& key, const QString& defaultValue)
{
    const QVariant value = Read(section, key);
    if (!value.isValid() || value.typeId() == QMetaType::QByteArray)
        return defaultValue;
    return value.toString();
}

bool WriteProfileString(const QString& section, const QString& key, const QString& value)
{
    return Write(section, key, value);
}

QByteArray GetProfileBinary(const QString& section, const QString& key)
{
    const QVariant value = Read(section, key);
    // Text is not converted to bytes; it gives an empty array.
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

bool WriteProfileBinary(const QString& section, const QString& key, const QByteArray& value)
{
    return Write(section, key, value);
}
