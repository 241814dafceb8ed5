/*
 * Parses string files into a map from id to text, line by line. AddFile cuts the bytes into lines
 * numbered from 1, and AddLine checks each for its tab, id, encoding and escapes; the first check
 * to fail records a fault and drops that line alone. All files share one map and one fault list,
 * so the order of the AddFile calls decides which definition of a repeated id stays.
 */
#include "platform/StringTable.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

bool IsBlank(const QByteArray& line)
{
    for (char c : line)
        if (c != ' ' && c != '\t')
            return false;
    return true;
}

} // namespace

void StringTable::AddFile(const QString& name, const QByteArray& utf8)
{
    QByteArrayView content(utf8);
    if (content.startsWith("\xEF\xBB\xBF"))
        content = content.sliced(3);
    const QList<QByteArray> lines = content.toByteArray().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        AddLine(name, int(i + 1), line);
    }
}

void StringTable::AddFault(const QString& fault)
{
    m_faults.append(fault);
}

void StringTable::AddLine(const QString& name, int lineNumber, const QByteArray& line)
{
    // Blank lines go before the tab check: a line of tabs alone would otherwise be a fault for its
    // empty id.
    if (line.isEmpty() || line.startsWith('#') || IsBlank(line))
        return;
    const QString where = QStringLiteral("%1:%2").arg(name).arg(lineNumber);
    auto fault = [&](const QString& what) { m_faults.append(where + QStringLiteral(": ") + what); };

    const qsizetype tab = line.indexOf('\t');
    if (tab < 0) {
        fault(QStringLiteral("no tab between id and text"));
        return;
    }
    const QByteArray idText = line.left(tab);
    if (idText.isEmpty() || idText.size() > 5) {
        fault(QStringLiteral("the id must be 1 to 5 decimal digits"));
        return;
    }
    UINT id = 0;
    for (char c : idText) {
        if (c < '0' || c > '9') {
            fault(QStringLiteral("the id must be 1 to 5 decimal digits"));
            return;
        }
        // At most five digits get here, so the sum ends at 99999 or less and cannot overflow;
        // 65536 to 99999 fall to the check below.
        id = id * 10 + UINT(c - '0');
    }
    if (id > kMaxId) {
        fault(QStringLiteral("id %1 is above %2").arg(id).arg(kMaxId));
        return;
    }

    // Stateless makes a sequence cut off at the line's end an error, rather than held over for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString raw = decoder(QByteArrayView(line).sliced(tab + 1));
    if (decoder.hasError()) {
        fault(QStringLiteral("the text is not valid UTF-8"));
        return;
    }
    QString text;
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != u'\\') {
            text.append(c);
            continue;
        }
        const QChar next = i + 1 < raw.size() ? raw[i + 1] : QChar();
        if (next == u'n')
            text.append(u'\n');
        else if (next == u't')
            text.append(u'\t');
        else if (next == u'\\')
            text.append(u'\\');
        else {
            fault(next.isNull() ? QStringLiteral("a backslash ends the text")
                                : QStringLiteral("unknown escape \\%1").arg(next));
            return;
        }
        // Steps over the escaped character as well, so that two backslashes and an n give a
        // backslash and an n, not a line break.
        ++i;
    }

    const auto [it, inserted] = m_entries.try_emplace(id, Entry{text, where});
    if (!inserted)
        fault(QStringLiteral("id %1 is already defined at %2").arg(id).arg(it->second.where));
}

std::vector<UINT> StringTable::Ids() const
{
    std::vector<UINT> ids;
    ids.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Later AddFile calls leave the pointer valid: they only add entries, and an unordered_map does
// not move its elements when it rehashes.
const QString* StringTable::Find(UINT id) const
{
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : &it->second.text;
}
