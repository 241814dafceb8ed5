/*
 * Runs a save dialog on Qt's own widgets and keeps the typed name in step with the selected file
 * type. The constructor turns the name and pattern pairs into Qt filter strings, in a list
 * parallel to the pairs, so one index serves both. A change of type and the final confirmation
 * both go through SelectedExtension and WithExtension; the confirmation also settles the question
 * of replacing a file before Qt's accept runs.
 */
#include "widgets/FileDialogEx.h"

#include "platform/MessageBox.h"
#include "ids/StringIds.h"
#include "platform/Resources.h"

#include <QDir>
#include <QFileInfo>

// Blanks and empty parts are dropped and the rest joined by spaces: "Drawings" with "*.s55; *.*"
// gives "Drawings (*.s55 *)".
QString QtNameFilter(const QString& name, const QString& patterns)
{
    QStringList list;
    for (const QString& p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString pattern = p.trimmed();
        if (!pattern.isEmpty())
            list.append(pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
    }
    return QStringLiteral("%1 (%2)").arg(name, list.join(QLatin1Char(' ')));
}

// Only the first pattern counts, so "*.s55;*.vqd" gives ".s55". For an empty pattern value(0)
// yields an empty string, which ends as no extension.
QString PatternExtension(const QString& pattern)
{
    const QString first = pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts).value(0).trimmed();
    if (!first.startsWith(QLatin1String("*.")) || first == QLatin1String("*.*"))
        return {};
    return first.mid(1);
}

QString WithExtension(const QString& fileName, const QString& extension)
{
    const QFileInfo info(fileName);
    const QString name = info.fileName();
    // The dot is sought in the file name alone, so a dot in a folder name cuts nothing. The last
    // one counts ("a.b.vqd" becomes "a.b.s55"), and a dot at position 0 stays part of the title.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString title = dot > 0 ? name.left(dot) : name;
    const QString dir = fileName.left(fileName.size() - name.size());
    return dir + title + extension;
}

CFileDialogEx::CFileDialogEx(QWidget* parent, const QString& caption, const QString& fileName,
                             const std::vector<std::pair<QString, QString>>& filters)
    : QFileDialog(parent, caption), m_filters(filters)
{
    // The dialog's own widgets: the type-change notice and the check of the
    // confirmed name come to this class.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    for (const auto& [name, pattern] : m_filters)
        m_qtFilters.append(QtNameFilter(name, pattern));
    setNameFilters(m_qtFilters);
    if (!m_qtFilters.isEmpty())
        selectNameFilter(m_qtFilters.front());
    if (!fileName.isEmpty())
        selectFile(fileName);
    connect(this, &QFileDialog::filterSelected, this, &CFileDialogEx::OnTypeChange);
}

int CFileDialogEx::SelectedFilterIndex() const
{
    // The dialog answers the filter as listed or, with its details hidden,
    // by its name alone.
    const QString selected = selectedNameFilter();
    for (size_t i = 0; i < m_filters.size(); ++i) {
        if (m_qtFilters[qsizetype(i)] == selected || m_filters[i].first == selected)
            return int(i);
    }
    return -1;
}

QString CFileDialogEx::SelectedExtension() const
{
    const int index = SelectedFilterIndex();
    return index < 0 ? QString() : PatternExtension(m_filters[size_t(index)].second);
}

void CFileDialogEx::OnTypeChange()
{
    const QString typed = selectedFiles().value(0);
    if (typed.isEmpty() || QFileInfo(typed).fileName().isEmpty())
        return;
    const QString extension = SelectedExtension();
    // A type without an extension, such as "*.*", leaves the typed name alone.
    if (!extension.isEmpty())
        selectFile(QFileInfo(WithExtension(typed, extension)).fileName());
}

void CFileDialogEx::accept()
{
    const QString typed = selectedFiles().value(0);
    if (typed.isEmpty() || QFileInfo(typed).isDir()) {
        QFileDialog::accept();
        return;
    }
    const QString extension = SelectedExtension();
    // "plan." also has an empty suffix; WithExtension cuts its dot, so the result is "plan.s55"
    // and not "plan..s55".
    const bool addExtension = QFileInfo(typed).suffix().isEmpty() && !extension.isEmpty();
    const QString path = addExtension ? WithExtension(typed, extension) : typed;
    // The one question about replacing a file, whether or not the name was
    // typed with its extension, asked the program's way.
    const bool confirm = !testOption(QFileDialog::DontConfirmOverwrite);
    if (confirm && QFileInfo::exists(path)) {
        QString text = LoadQString(kAlreadyExists);
        text.replace(QStringLiteral("%s"), QDir::toNativeSeparators(path));
        // Any answer but Yes returns before Qt's accept, so the dialog stays open for another
        // name.
        if (AfxMessageBox(text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            return;
    }
    // The question has been asked: the dialog does not ask again.
    setOption(QFileDialog::DontConfirmOverwrite, true);
    // QFileDialog::accept reads the selection afresh, so the completed name has to be put in
    // first.
    if (addExtension)
        selectFile(path);
    QFileDialog::accept();
    // Puts the option back as it was found, so a dialog that stays open or is used again still
    // asks.
    setOption(QFileDialog::DontConfirmOverwrite, !confirm);
}
