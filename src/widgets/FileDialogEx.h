#pragma once
// The save dialog: a file dialog that keeps the extension of the chosen file
// type. Changing the type puts that type's extension on the name typed so
// far; a name confirmed without an extension gets the type's extension, and
// a name typed with one is taken as it stands. When a file of the name
// confirmed exists the user is asked before it is replaced ("%s already
// exists. Do you want to replace it?", No the default).

#include <QFileDialog>

// A filter of the Open dialog in the form the file dialog reads: the name as
// it stands, and the patterns (separated by ";") after it in parentheses;
// "*.*" stands for every file.
QString QtNameFilter(const QString& name, const QString& patterns);

class CFileDialogEx : public QFileDialog {
    Q_OBJECT
public:
    // filters: the file types as (name, pattern) pairs, the first selected.
    CFileDialogEx(QWidget* parent, const QString& caption, const QString& fileName,
                  const std::vector<std::pair<QString, QString>>& filters);

    // The extension of the type now selected (".s55"); empty when its
    // pattern names none.
    QString SelectedExtension() const;
    // The position of the type now selected in the list given; -1 when
    // none is.
    int SelectedFilterIndex() const;

    void accept() override;

private:
    void OnTypeChange();

    std::vector<std::pair<QString, QString>> m_filters;
    QStringList m_qtFilters;
};

// The extension a file-type pattern gives a name: the first pattern without
// its leading "*" ("*.s55" gives ".s55"); empty for "*.*" or "*".
QString PatternExtension(const QString& pattern);
// The name with its extension (if any) replaced: "plan.vqd" and ".s55"
// give "plan.s55".
QString WithExtension(const QString& fileName, const QString& extension);
