#pragma once
// One language's table of user-visible strings keyed by numeric id, built
// from text files of lines "<decimal id><TAB><text>" in UTF-8 (a leading
// byte-order mark is skipped). In the text, \n, \t and \\ stand for a line
// break, a tab and a backslash. Lines whose first character is '#' are
// comments; blank lines are ignored. A file may end its lines with CR LF.
//
// A malformed line or an id given twice (in one file or across the files of
// a language) is a fault: the line is skipped, the first definition stays,
// and the fault is recorded with its file and line.

#include "platform/Win32.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <unordered_map>
#include <vector>

class StringTable {
public:
    // Ids are those of string resources: 0 to 65535.
    static constexpr UINT kMaxId = 0xFFFF;

    // Adds the entries of one file; name identifies it in fault messages.
    void AddFile(const QString& name, const QByteArray& utf8);
    // Records a fault found outside the parser (a file that cannot be read).
    void AddFault(const QString& fault);

    // The text of an id, or null when the table has none.
    const QString* Find(UINT id) const;
    std::size_t Size() const { return m_entries.size(); }
    // Every fault found, as "file:line: what is wrong".
    const QStringList& Faults() const { return m_faults; }

    // The ids of the table in ascending order.
    std::vector<UINT> Ids() const;

private:
    struct Entry {
        QString text;
        QString where;  // "file:line" of its definition
    };
    void AddLine(const QString& name, int lineNumber, const QByteArray& line);

    std::unordered_map<UINT, Entry> m_entries;
    QStringList m_faults;
};
