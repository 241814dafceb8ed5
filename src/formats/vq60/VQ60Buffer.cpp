/*
 * Fills one heap block from a file range or an embedded Qt resource; both loaders size it through
 * Allocate.
 */
#include "formats/vq60/VQ60Buffer.h"

#include "platform/File.h"

#include <QFile>
#include <QString>

#include <new>

bool VQ60Buffer::Allocate(std::size_t n)
{
    // The old block is released before the new one is requested, so the two never coexist; after a
    // failure the buffer is empty.
    std::vector<std::uint8_t>().swap(m_data);
    try {
        m_data.resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

bool VQ60Buffer::LoadFrom(CFile& file, ULONGLONG offset, ULONGLONG length)
{
    // The upper limit keeps the UINT cast for Read lossless.
    if (length == 0 || length > 0xFFFFFFFFu)
        return false;
    try {
        const ULONGLONG size = file.GetLength();
        // Subtracting avoids the wraparound that offset + length could have.
        if (offset > size || length > size - offset)
            return false;
        if (!Allocate(std::size_t(length)))
            return false;
        file.Seek(LONGLONG(offset), CFile::begin);
        return file.Read(m_data.data(), UINT(length)) == length;
    } catch (const CFileException&) {
        return false;
    }
}

bool VQ60Buffer::LoadResource(int id, const char* type)
{
    // 341 and "XML" give ":/xml/341.xml".
    const QString kind = QString::fromLatin1(type).toLower();
    QFile resource(QStringLiteral(":/%1/%2.%1").arg(kind).arg(id));
    if (!resource.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = resource.readAll();
    if (!Allocate(std::size_t(bytes.size())))
        return false;
    std::copy(bytes.begin(), bytes.end(), m_data.begin());
    return true;
}
