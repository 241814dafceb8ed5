#pragma once
// The recent-file list: the last few paths opened or saved, newest first, kept
// in the settings (section "Recent File List", values "File1", "File2" ...)
// as the framework keeps its list.

#include <QString>
#include <QStringList>

class CRecentFileList {
public:
    static constexpr const char* kSection = "Recent File List";

    explicit CRecentFileList(int size) : m_size(size > 0 ? size : 1) {}

    int GetSize() const { return m_size; }
    const QStringList& Paths() const { return m_paths; }

    // Puts the path first, taking out an earlier entry of the same path and
    // the oldest entry beyond the size.
    void Add(const QString& path);
    void Remove(int index);

    // Reads the entries, skipping empty ones; writes them all, empty ones
    // for the free places.
    void ReadList();
    void WriteList() const;

private:
    int m_size;
    QStringList m_paths;
};
