/*
 * Reads the text files of a language's resource folder into one table and answers id lookups from
 * it. The code page text is converted from the screen text, so both lookups choose their table in
 * the same way.
 */
#include "platform/Resources.h"

#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>


namespace {

StringTable LoadTable(const QString& folder)
{
    StringTable table;
    const QDir dir(folder);
    // Sorted by name, so that the files reach the table in the same order on every run.
    for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            table.AddFault(file.fileName() + QStringLiteral(": cannot be read"));
            continue;
        }
        table.AddFile(file.fileName(), file.readAll());
    }
    for (const QString& fault : table.Faults())
        qWarning("string table: %s", qUtf8Printable(fault));
    return table;
}

} // namespace

const StringTable& BuiltInStringTable(UiLanguage language)
{
    if (language == UiLanguage::Japanese) {
        // Built on the first call for this language; the reference handed out stays valid until
        // the program exits.
        static const StringTable japanese = LoadTable(QStringLiteral(":/strings/ja"));
        return japanese;
    }
    static const StringTable english = LoadTable(QStringLiteral(":/strings/en"));
    return english;
}

QString LoadQString(UINT id)
{
    if (InterfaceLanguage() == UiLanguage::Japanese) {
        if (const QString* text = BuiltInStringTable(UiLanguage::Japanese).Find(id))
            return *text;
    }
    if (const QString* text = BuiltInStringTable(UiLanguage::English).Find(id))
        return *text;
    return {};
}

CString LoadString(UINT id)
{
    return CString(CodePage::FromQString(LoadQString(id)));
}
