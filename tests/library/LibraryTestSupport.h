#pragma once
// What the library tests share: library folders made in a temporary root,
// with items whose drawings the program's own .vq60 writer writes and
// whose thumbnails are JPEG files of a known size and colour.

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/vq60/VQ60File.h"
#include "library/LibraryStorage.h"
#include "model/VQLineShape.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace librarytest {

inline std::string Str(const QString& s)
{
    return s.toStdString();
}

inline QByteArray ReadBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteBytes(const std::string& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path;
    file.write(bytes);
}

inline void MakeFolder(const std::string& path)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path))) << path;
}

// A JPEG picture of the size in one colour.
inline QByteArray JpegBytes(int width, int height, QColor colour = Qt::red, bool progressive = false)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// A drawing with one line whose first information field is the text.
inline std::unique_ptr<CSolvaneDoc> LineDrawing(const char* info = "")
{
    auto doc = std::make_unique<CSolvaneDoc>();
    doc->SetPageSizeFromPrinter(0);
    doc->OnNewDocument(nullptr);
    auto* line = new CVQLineShape(LongPoint{Fixed(10 << 16), Fixed(10 << 16)}, LongPoint{Fixed(50 << 16), Fixed(20 << 16)}, 0);
    line->SetInfo(info, "", "", "", "");
    line->UpdateExtents();
    doc->GetLayer(0)->m_shapes.Add(line);
    return doc;
}

// Makes an item folder in the library folder: the name file (when name
// is given), a thumbnail of the size (when width > 0) and a drawing
// written by the .vq60 writer (when drawing is set). Answers the item
// folder.
inline std::string MakeItem(const std::string& library, const std::string& id, const char* name,
                            int width = 40, int height = 20, bool drawing = true)
{
    const std::string folder = library + "/" + kItemsFolderName + "/" + id;
    MakeFolder(folder);
    if (name)
        WriteBytes(folder + "/" + kItemNameFile, QByteArray(name));
    if (width > 0)
        WriteBytes(folder + "/" + kItemThumbnailFile, JpegBytes(width, height));
    if (drawing) {
        auto doc = LineDrawing();
        FileProblem problem;
        EXPECT_TRUE(WriteVQ60File(*doc, QString::fromStdString(folder + "/" + kItemDrawingFile), problem));
    }
    return folder;
}

// A UUID text whose last digits are n, so that tests can tell items by it.
inline std::string Id(int n)
{
    char text[40];
    std::snprintf(text, sizeof text, "0000abcd-0000-4000-8000-%012d", n);
    return text;
}

// Runs the event loop until the condition holds (or five seconds pass).
inline bool WaitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace librarytest
