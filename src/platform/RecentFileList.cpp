/*
 * Keeps a bounded list of distinct paths in memory, loaded from and saved to the profile by
 * separate calls.
 */
#include "platform/RecentFileList.h"

#include "platform/Profile.h"

namespace {

QString EntryKey(int index)
{
    // Indices count from 0 and names from 1, so index 0 is File1.
    return QStringLiteral("File%1").arg(index + 1);
}

}  // namespace

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    m_paths.removeAll(path);
    m_paths.prepend(path);
    while (m_paths.size() > m_size)
        m_paths.removeLast();
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < m_paths.size())
        m_paths.removeAt(index);
}

void CRecentFileList::ReadList()
{
    m_paths.clear();
    for (int i = 0; i < m_size; ++i) {
        const QString path = GetProfileString(kSection, EntryKey(i));
        if (!path.isEmpty() && !m_paths.contains(path))
            m_paths.append(path);
    }
}

void CRecentFileList::WriteList() const
{
    // Places past the end are overwritten with empty text, or entries of a longer earlier list
    // would come back.
    for (int i = 0; i < m_size; ++i)
        WriteProfileString(kSection, EntryKey(i), i < m_paths.size() ? m_paths[i] : QString());
}
