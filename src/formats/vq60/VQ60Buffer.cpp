#include "formats/vq60/VQ60Buffer.h"

#include <QFile>
#include <QIODevice>
#include <QString>

#include <new>

bool VQ60Buffer::Allocate(std::size_t n)
{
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

bool VQ60Buffer::LoadFrom(QIODevice& file, qint64 offset, qint64 length)
{
    if (length <= 0 || offset < 0)
        return false;
    // A sequential device has no size to check against; every file and
    // memory buffer this format is read from has one.
    if (!file.isSequential() && (offset > file.size() || length > file.size() - offset))
        return false;
    if (!Allocate(std::size_t(length)))
        return false;
    if (!file.seek(offset))
        return false;
    return file.read(reinterpret_cast<char*>(m_data.data()), length) == length;
}

bool VQ60Buffer::LoadResource(int id, const char* type)
{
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
