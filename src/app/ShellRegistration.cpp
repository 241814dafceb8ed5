/*
 * Puts the program's document types into the user's freedesktop folders and counts the files it
 * changed. RegisterShellFileTypes drives the work: each type's strings and embedded icon become an
 * icon file and a MIME package, the types that got through make up the desktop entry's MimeType
 * line, and that entry is then named in mimeapps.list. The files go through WriteIfChanged, whose
 * outcome decides what is counted and, with a look at what the tools made before, which database
 * tool runs. The folders come in as a value, so the same steps work on a scratch place.
 */
#include "app/ShellRegistration.h"

#include "platform/Resources.h"
#include "ids/StringIds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The desktop entry and the program's own icon are named after the program.
const QString kDesktopFile = QStringLiteral("solvane.desktop");
const QString kProgramIcon = QStringLiteral("solvane");
// One size of the hicolor theme, which every desktop looks in.
const QString kIconFolder = QStringLiteral("icons/hicolor/48x48");

// Same and Written both mean that the file now holds the bytes. Written alone adds to the count
// and can set off a tool; Failed on a type's icon or package drops that type.
enum class WriteOutcome { Same, Written, Failed };

// Writes the bytes unless the file holds them already; the file is replaced
// whole or not at all.
WriteOutcome WriteIfChanged(const QString& path, const QByteArray& bytes)
{
    // The sizes are compared before the content is read, so a file of another length is not
    // loaded. A file that is missing or cannot be opened goes on to be written.
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.size() == bytes.size() && existing.readAll() == bytes)
        return WriteOutcome::Same;
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return WriteOutcome::Failed;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in the target's place in commit();
    // returning before that discards the temporary, so a short write leaves the old file as it
    // was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return WriteOutcome::Failed;
    return WriteOutcome::Written;
}

// The built-in string cut at its line breaks. A language that lacks the id falls back to the
// English text; an id in neither table gives an empty list, which Field reads as empty strings.
QStringList DocumentFields(UiLanguage language, UINT id)
{
    const QString* text = BuiltInStringTable(language).Find(id);
    if (!text && language != UiLanguage::English)
        text = BuiltInStringTable(UiLanguage::English).Find(id);
    return text ? text->split(QLatin1Char('\n')) : QStringList();
}

QString Field(const QStringList& fields, int index)
{
    return index < fields.size() ? fields[index] : QString();
}

QString XmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// The MIME type that the shared-mime-info glob lists of the data folders give
// the pattern "*<extension>", when one does; the lists hold
// "weight:type:pattern[:flags]" lines.
QStringList TypesClaimingExtension(const ShellRegistrationPlace& place, const QString& extension)
{
    QStringList folders{place.dataHome};
    folders += place.dataDirs;
    const QString pattern = QLatin1Char('*') + extension;
    QStringList types;
    for (const QString& folder : folders) {
        QFile globs(folder + QStringLiteral("/mime/globs2"));
        if (!globs.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!globs.atEnd()) {
            const QString line = QString::fromUtf8(globs.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList parts = line.split(QLatin1Char(':'));
            // The whole pattern has to match, in either case of letters: for ".gz" the line
            // "50:application/gzip:*.GZ" yields application/gzip, while the pattern "*.tar.gz" is
            // no claim.
            if (parts.size() >= 3 && parts[2].compare(pattern, Qt::CaseInsensitive) == 0)
                types.append(parts[1]);
        }
    }
    return types;
}

QByteArray MimePackage(const QString& mimeType, const QString& nameEn, const QString& nameJa,
                       const QString& icon, const QString& glob)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    xml += QStringLiteral("  <mime-type type=\"%1\">\n").arg(XmlEscaped(mimeType));
    xml += QStringLiteral("    <comment>%1</comment>\n").arg(XmlEscaped(nameEn));
    xml += QStringLiteral("    <comment xml:lang=\"ja\">%1</comment>\n").arg(XmlEscaped(nameJa));
    xml += QStringLiteral("    <icon name=\"%1\"/>\n").arg(XmlEscaped(icon));
    if (!glob.isEmpty())
        xml += QStringLiteral("    <glob pattern=\"%1\"/>\n").arg(XmlEscaped(glob));
    xml += QStringLiteral("  </mime-type>\n</mime-info>\n");
    return xml.toUtf8();
}

QByteArray IconBytes(int index)
{
    // Index 0 is the program's own icon, the others come from ShellFileType::iconIndex. A resource
    // that cannot be opened gives empty bytes, which the callers take as missing.
    QFile file(QStringLiteral(":/images/shell-icon-%1.png").arg(index));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A desktop entry is made of lines, so a line break in the program's path would end the Exec value
// and begin a line of its own; a path with such characters gets no entry.
bool HasControlCharacter(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

// Whether the file lists every one of the words.
bool FileListsAll(const QString& path, const QStringList& words)
{
    const QByteArray bytes = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    for (const QString& word : words) {
        if (!bytes.contains(word.toUtf8()))
            return false;
    }
    return !bytes.isEmpty();
}

} // namespace

// Run on its own result it gives the same bytes, because a type that is already listed is left
// alone in both sections. That is what lets WriteIfChanged find nothing to write at the next
// start.
QByteArray MimeAppsWithProgram(const QByteArray& existing, const QStringList& mimeTypes, const QString& desktopFile)
{
    // The file as lines, grouped by section; a section the file lacks is
    // added at its end.
    QList<QByteArray> lines = existing.split('\n');
    // A final line break leaves one empty piece after the split. It is dropped here and the break
    // is put back at the return, so a last line that had none gains one.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    const QByteArray entry = desktopFile.toUtf8();
    // Sets begin and end to the lines between the first header of that name and the next line that
    // starts with a bracket, end excluded; begin is -1 without such a header. The range is worked
    // out anew for each section, since lines inserted for the first one move those of the second.
    const auto sectionRange = [&lines](const QByteArray& name, qsizetype& begin, qsizetype& end) {
        begin = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            if (begin < 0 && line == '[' + name + ']') {
                begin = i + 1;
            } else if (begin >= 0 && line.startsWith('[')) {
                end = i;
                return;
            }
        }
        end = lines.size();
    };
    const auto ensure = [&](const QByteArray& section, bool addToList) {
        qsizetype begin = 0;
        qsizetype end = 0;
        sectionRange(section, begin, end);
        if (begin < 0) {
            if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
                lines.append(QByteArray());
            lines.append('[' + section + ']');
            begin = end = lines.size();
        }
        for (const QString& type : mimeTypes) {
            const QByteArray key = type.toUtf8();
            qsizetype found = -1;
            // The search runs to the section's end, so of several lines with the same key the last
            // is the one that is extended.
            for (qsizetype i = begin; i < end; ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype equals = line.indexOf('=');
                if (equals > 0 && line.left(equals).trimmed() == key)
                    found = i;
            }
            if (found < 0) {
                // After the section's last line that is not blank.
                qsizetype at = end;
                while (at > begin && lines[at - 1].trimmed().isEmpty())
                    --at;
                // Goes in before the blank lines that part this section from the next. The end
                // moves along, so the following types are still searched for and placed within the
                // section.
                lines.insert(at, key + '=' + entry + ';');
                ++end;
                continue;
            }
            if (!addToList)
                continue;   // another application is the user's choice
            const QByteArray line = lines[found].trimmed();
            QList<QByteArray> apps = line.mid(line.indexOf('=') + 1).split(';');
            bool listed = false;
            for (const QByteArray& app : apps)
                listed = listed || app.trimmed() == entry;
            if (listed)
                continue;
            // A value that ends with a semicolon leaves an empty last piece. With it dropped,
            // "a/b=x.desktop;" becomes "a/b=x.desktop;solvane.desktop;" and not one with two
            // semicolons in the middle.
            while (!apps.isEmpty() && apps.back().trimmed().isEmpty())
                apps.removeLast();
            apps.append(entry);
            lines[found] = key + '=' + apps.join(';') + ';';
        }
    };
    ensure("Default Applications", false);
    ensure("Added Associations", true);
    return lines.join('\n') + '\n';
}

ShellRegistrationPlace ShellRegistrationPlace::FromEnvironment()
{
    ShellRegistrationPlace place;
    place.programPath = ProgramToStart(QCoreApplication::applicationFilePath());
    // Here dataDirs stays empty, so the system's glob lists have no say in which extensions are
    // free.
    if (QStandardPaths::isTestModeEnabled()) {
        place.dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        place.configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        return place;
    }
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    place.configHome = QDir::isAbsolutePath(config) ? config : QDir::homePath() + QStringLiteral("/.config");
    // Relative values are invalid in the base directory form and are ignored.
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    place.dataHome = QDir::isAbsolutePath(home) ? home : QDir::homePath() + QStringLiteral("/.local/share");
    const QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    // "/a:rel::/b" keeps /a and /b. The standard pair steps in whenever no absolute folder is
    // left, not just when the variable is unset.
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            place.dataDirs.append(dir);
    }
    if (place.dataDirs.isEmpty())
        place.dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    return place;
}

const std::vector<ShellFileType>& ShellFileTypes()
{
    static const std::vector<ShellFileType> types{{129, 1}, {134, 1}, {130, 3}, {131, 2}};
    return types;
}

QString MimeTypeForTypeId(const QString& typeId)
{
    QString name = typeId.toLower();
    name.replace(QLatin1Char('.'), QLatin1Char('-'));
    return QStringLiteral("application/x-") + name;
}

QString ProgramToStart(const QString& programFile)
{
    const QFileInfo program(programFile);
    const QFileInfo launcher(program.absolutePath() + QStringLiteral("/solvane-launcher"));
    return launcher.isFile() && launcher.isExecutable() ? launcher.absoluteFilePath() : programFile;
}

QString DesktopExecForProgram(const QString& programPath)
{
    // Quoted as an argument: within the quotes '"', '`', '$' and '\' take a
    // backslash, and '%' is doubled so that it is no field code; then the
    // value's own escaping doubles every backslash.
    QString quoted = QStringLiteral("\"");
    for (QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // Has to follow the quoting so that the backslashes added there are doubled too: /opt/a$b is
    // /opt/a\$b after the loop and /opt/a\\$b here, and a backslash in the path itself ends as
    // four.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // The field code stands after the closing quote as an argument of its own, for which the
    // desktop puts in the files to open.
    return quoted + QStringLiteral(" %F");
}

void RunShellToolWhenPresent(const QString& tool, const QString& folder)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {folder});
    // The call blocks for up to 5 seconds until the tool starts and up to 20 more while it works,
    // then kills it. The caller is not told how it ended.
    if (process.waitForStarted(5000) && !process.waitForFinished(20000))
        process.kill();
}

ShellRegistrationResult RegisterShellFileTypes(const ShellRegistrationPlace& place, const ShellToolRunner& runTool)
{
    ShellRegistrationResult result;
    if (place.dataHome.isEmpty() || !QDir::isAbsolutePath(place.dataHome))
        return result;
    const QString home = QDir::cleanPath(place.dataHome);
    bool mimeChanged = false;
    bool entryChanged = false;

    for (const ShellFileType& type : ShellFileTypes()) {
        const QStringList en = DocumentFields(UiLanguage::English, type.documentString);
        const QStringList ja = DocumentFields(UiLanguage::Japanese, type.documentString);
        const QString typeId = Field(en, 5);
        if (typeId.isEmpty())
            continue;
        const QString nameEn = Field(en, 6).isEmpty() ? typeId : Field(en, 6);
        const QString nameJa = Field(ja, 6).isEmpty() ? nameEn : Field(ja, 6);
        const QString mimeType = MimeTypeForTypeId(typeId);
        // The MIME type with its slash as a hyphen, such as application-x-solvane-drawing. The
        // icon file, the package's icon element and the package's file name all use it, so they
        // have to change together.
        QString icon = mimeType;
        icon.replace(QLatin1Char('/'), QLatin1Char('-'));

        const QByteArray iconBytes = IconBytes(type.iconIndex);
        if (iconBytes.isEmpty())
            continue;
        const WriteOutcome iconWrite =
            WriteIfChanged(home + QLatin1Char('/') + kIconFolder + QStringLiteral("/mimetypes/") + icon + QStringLiteral(".png"),
                           iconBytes);
        // The icon is written before the package, so no package is written in this run that names
        // an icon which could not be stored.
        if (iconWrite == WriteOutcome::Failed)
            continue;
        result.filesWritten += iconWrite == WriteOutcome::Written;

        // The extension is taken only when no other type claims it.
        const QString extension = Field(en, 4);
        QString glob;
        if (!extension.isEmpty()) {
            bool owned = false;
            // Once the database has been built, its list holds this program's own claim as well.
            // Just a claimant with another MIME type counts; otherwise a later run would give up
            // the extension registered by an earlier one.
            for (const QString& claimant : TypesClaimingExtension(place, extension))
                owned = owned || claimant != mimeType;
            if (owned)
                result.extensionsLeft.append(extension);
            else
                glob = QLatin1Char('*') + extension;
        }
        const WriteOutcome packageWrite =
            WriteIfChanged(home + QStringLiteral("/mime/packages/") + icon + QStringLiteral(".xml"),
                           MimePackage(mimeType, nameEn, nameJa, icon, glob));
        if (packageWrite == WriteOutcome::Failed)
            continue;
        if (packageWrite == WriteOutcome::Written) {
            ++result.filesWritten;
            mimeChanged = true;
        }
        // Reached with both icon and package in place, whether written now or earlier. This list
        // decides whether an entry is made, which types it opens and what the MIME database is
        // checked for.
        result.mimeTypes.append(mimeType);
    }

    // The program's entry opens files of the types defined; a path that a
    // desktop entry cannot carry gets no entry.
    if (!result.mimeTypes.isEmpty() && !HasControlCharacter(place.programPath) && !place.programPath.isEmpty()) {
        const QByteArray programIcon = IconBytes(0);
        if (!programIcon.isEmpty()) {
            const WriteOutcome w =
                WriteIfChanged(home + QLatin1Char('/') + kIconFolder + QStringLiteral("/apps/") + kProgramIcon + QStringLiteral(".png"),
                               programIcon);
            result.filesWritten += w == WriteOutcome::Written;
        }
        const QString nameEn = Field(DocumentFields(UiLanguage::English, kAppName), 0);
        const QString nameJa = Field(DocumentFields(UiLanguage::Japanese, kAppName), 0);
        QString entry = QStringLiteral("[Desktop Entry]\nType=Application\n");
        entry += QStringLiteral("Name=%1\n").arg(nameEn);
        entry += QStringLiteral("Name[ja]=%1\n").arg(nameJa);
        entry += QStringLiteral("Exec=%1\n").arg(DesktopExecForProgram(place.programPath));
        entry += QStringLiteral("Icon=%1\n").arg(kProgramIcon);
        entry += QStringLiteral("Terminal=false\nCategories=Graphics;VectorGraphics;\n");
        entry += QStringLiteral("MimeType=%1;\n").arg(result.mimeTypes.join(QLatin1Char(';')));
        const WriteOutcome w = WriteIfChanged(home + QStringLiteral("/applications/") + kDesktopFile, entry.toUtf8());
        if (w == WriteOutcome::Written) {
            ++result.filesWritten;
            entryChanged = true;
        }
    }

    // The desktop reads the program's place for the types from
    // mimeapps.list as it is, with or without the tools below.
    const bool entryWritten = QFile::exists(home + QStringLiteral("/applications/") + kDesktopFile);
    // mimeapps.list refers to the entry by its file name, so the entry has to exist first; one
    // left by an earlier run serves as well.
    if (entryWritten && !result.mimeTypes.isEmpty() && !place.configHome.isEmpty() &&
        QDir::isAbsolutePath(place.configHome)) {
        const QString list = QDir::cleanPath(place.configHome) + QStringLiteral("/mimeapps.list");
        const QByteArray existing = [&] {
            QFile file(list);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        const WriteOutcome w = WriteIfChanged(list, MimeAppsWithProgram(existing, result.mimeTypes, kDesktopFile));
        result.filesWritten += w == WriteOutcome::Written;
    }

    // A tool that was missing when the files were written does its work at
    // a later start: what it makes still lacks the types.
    if (!result.mimeTypes.isEmpty() &&
        (mimeChanged || !FileListsAll(home + QStringLiteral("/mime/types"), result.mimeTypes)))
        runTool(QStringLiteral("update-mime-database"), home + QStringLiteral("/mime"));
    // The cache is searched for the entry's name, which it may hold from before while the entry's
    // types have changed; entryChanged covers that case.
    if (entryWritten &&
        (entryChanged || !FileListsAll(home + QStringLiteral("/applications/mimeinfo.cache"), {kDesktopFile})))
        runTool(QStringLiteral("update-desktop-database"), home + QStringLiteral("/applications"));
    return result;
}
