/*
 * Tests paths and names for the library's forms, and reads small files within limits. The
 * functions keep no state between calls. Reading goes through OpenRegularFile, also for a
 * ScopedFile in a plain read mode, and a file that is refused comes back as false, an empty array
 * or a null stream. ReadJpegSize works on an open stream and moves its place forward, so it has to
 * start at the first byte of the picture.
 */
#include "library/LibraryStorage.h"

#include "platform/CodePage.h"
#include "platform/WholeFile.h"

#include <QFile>
#include <QImageWriter>
#include <QUuid>

#include <algorithm>
#include <cstring>

#include <unistd.h>

bool IsLibraryFolder(const std::string& path)
{
    const std::size_t n = std::strlen(kLibraryExtension);
    if (path.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        // Compares the last 12 characters. Just A to Z are lowered, so the result does not depend
        // on the locale. A path with a slash after the extension does not match.
        char c = path[path.size() - n + i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != kLibraryExtension[i])
            return false;
    }
    return true;
}

std::string NewUuidString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
}

bool IsUuidText(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The hyphens part the text into groups of 8, 4, 4, 4 and 12 digits.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

bool ContainsNoCase(const std::string& text, const std::string& part)
{
    if (part.empty())
        return true;
    return QString::fromUtf8(text.data(), qsizetype(text.size()))
        .contains(QString::fromUtf8(part.data(), qsizetype(part.size())), Qt::CaseInsensitive);
}

std::string AnsiToUtf8(const std::string& text)
{
    return CodePage::ToUtf8(text);
}

QByteArray ReadFileBytes(const std::string& path, qint64 maxBytes)
{
    // A pipe or a device in the library's folder is passed over, never
    // waited on.
    QFile file(QString::fromStdString(path));
    FileProblem refused;
    if (!OpenRegularFile(file, refused))
        return {};
    const qint64 size = file.size();
    if (size > maxBytes)
        return {};
    // Asked for what the file holds (and a byte more, to see it did not
    // grow past the bound), not for the bound: the buffer is made that big.
    QByteArray bytes = file.read(size + 1);
    if (bytes.size() > maxBytes)
        return {};
    return bytes;
}

bool ReadFirstLine(const std::string& path, qint64 maxBytes, std::string& line)
{
    QFile file(QString::fromStdString(path));
    FileProblem refused;
    if (!OpenRegularFile(file, refused))
        return false;
    // A name file is a few bytes: the buffer is made as big as the file,
    // never as big as the bound.
    QByteArray bytes = file.read(std::min(file.size(), maxBytes));
    const qsizetype end = bytes.indexOf('\n');
    if (end >= 0)
        bytes.truncate(end);
    // A CR goes only when a LF followed it. Without a LF in the bytes read, a CR at their end
    // stays part of the line. An empty file gives an empty line and true.
    if (end >= 0 && bytes.endsWith('\r'))
        bytes.chop(1);
    line.assign(bytes.constData(), std::size_t(bytes.size()));
    return true;
}

// Walks the segments from the start marker on, skipping each by its length, until a start-of-frame
// segment gives the size. Running out of bytes at any step gives false.
bool ReadJpegSize(std::FILE* file, int& width, int& height)
{
    auto byte = [file](int& out) {
        out = std::getc(file);
        return out != EOF;
    };
    auto word = [&byte](int& out) {
        int hi = 0;
        int lo = 0;
        if (!byte(hi) || !byte(lo))
            return false;
        // High byte first: 0x01 and 0x2C make 300.
        out = (hi << 8) | lo;
        return true;
    };
    auto skip = [&byte](long count) {
        int unused = 0;
        for (long i = 0; i < count; ++i)
            if (!byte(unused))
                return false;
        return true;
    };
    int c = 0;
    int d = 0;
    if (!byte(c) || !byte(d) || c != 0xFF || d != 0xD8)
        return false;
    for (;;) {
        // Anything but fill bytes between two segments is damage.
        int stray = 0;
        if (!byte(c))
            return false;
        while (c != 0xFF) {
            ++stray;
            if (!byte(c))
                return false;
        }
        // A marker may have several 0xFF bytes before it; the loop ends with the marker's code in
        // c.
        while (c == 0xFF)
            if (!byte(c))
                return false;
        if (stray > 0)
            return false;
        const int marker = c;
        // The range C0 to CF holds the frame headers, except C4 (Huffman tables), C8 (reserved)
        // and CC (arithmetic coding conditions).
        const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            int h = 0;
            int w = 0;
            // The three bytes skipped are the segment's length and the sample precision. Height is
            // stored before width.
            if (!skip(3) || !word(h) || !word(w))
                return false;
            height = h;
            width = w;
            int components = 0;
            // The component count is read just to see that the header goes on past the size. Width
            // and height are already set if this fails.
            return byte(components);
        }
        if (marker == 0xD9 || marker == 0xDA)
            return false;
        int length = 0;
        if (!word(length) || length < 2)
            return false;
        // The length counts its own two bytes, so a segment of length 16 has 14 left to skip.
        if (!skip(length - 2))
            return false;
    }
}

int GetEncoderClsid(const QString& mimeType, QByteArray& format)
{
    const QList<QByteArray> types = QImageWriter::supportedMimeTypes();
    const QByteArray wanted = mimeType.toLatin1();
    for (qsizetype i = 0; i < types.size(); ++i) {
        if (types[i] == wanted) {
            const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(wanted);
            format = formats.isEmpty() ? QByteArray() : formats.front();
            return int(i);
        }
    }
    return -1;
}

ScopedFile::ScopedFile(const std::string& path, const char* mode)
{
    if (mode && mode[0] == 'r' && !std::strchr(mode, '+')) {
        // Opened to be read as every reader opens a file: a pipe or a device
        // under the name is passed over, never waited on.
        QFile file(QString::fromStdString(path));
        FileProblem refused;
        if (!OpenRegularFile(file, refused))
            return;
        // The QFile closes its own descriptor when it goes out of scope, so the stream gets a
        // duplicate. Once fdopen succeeds, fclose closes that duplicate too; if it fails, the
        // duplicate is closed by hand.
        const int fd = ::dup(file.handle());
        if (fd < 0)
            return;
        m_file = ::fdopen(fd, mode);
        if (!m_file)
            ::close(fd);
        return;
    }
    m_file = std::fopen(path.c_str(), mode);
}

ScopedFile::~ScopedFile()
{
    if (m_file)
        std::fclose(m_file);
}
