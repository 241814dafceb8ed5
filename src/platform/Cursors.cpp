/*
 * Loads cursor pictures from the program's resources and builds cursors and hint images from them.
 * Lookups by id go through one cache that lasts as long as the program, so a picture is read and
 * its hot spot parsed on first use only.
 */
#include "platform/Cursors.h"

#include "platform/ResourcePicture.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>

namespace {

struct CursorPicture {
    QImage image;
    POINT hotSpot{0, 0};
};

const CursorPicture& Picture(UINT id)
{
    // An id without a picture is cached too, as a null image, so the resource is not tried again.
    // The returned reference stays good as entries are added, since a std::map does not move its
    // elements.
    static std::map<UINT, CursorPicture> cache;
    auto it = cache.find(id);
    if (it != cache.end())
        return it->second;
    CursorPicture picture;
    const QImage image = ReadResourcePng(QStringLiteral(":/cursors/%1.png").arg(id));
    if (!image.isNull()) {
        picture.image = image.convertToFormat(QImage::Format_ARGB32);
        const QStringList hot = image.text(QStringLiteral("hotspot")).split(QLatin1Char(','));
        if (hot.size() == 2) {
            // Keeps the hot spot inside the picture: in one 32 pixels wide, an x of 40 becomes 31.
            // Text that is not a number reads as 0, and an entry without exactly two parts leaves
            // (0, 0).
            picture.hotSpot.x = std::clamp(hot[0].toInt(), 0, image.width() - 1);
            picture.hotSpot.y = std::clamp(hot[1].toInt(), 0, image.height() - 1);
        }
    }
    return cache.emplace(id, std::move(picture)).first->second;
}

}  // namespace

bool HasCursorImage(UINT id)
{
    return !Picture(id).image.isNull();
}

QImage LoadCursorImage(UINT id, POINT* hotSpot)
{
    const CursorPicture& picture = Picture(id);
    if (hotSpot)
        *hotSpot = picture.hotSpot;
    return picture.image;
}

QCursor LoadCursor(UINT id)
{
    if (id == IDC_ARROW)
        return QCursor(Qt::ArrowCursor);
    const CursorPicture& picture = Picture(id);
    if (id == IDC_NO || picture.image.isNull())
        return QCursor(Qt::ForbiddenCursor);
    return QCursor(QPixmap::fromImage(picture.image), picture.hotSpot.x, picture.hotSpot.y);
}

QImage MakeCursorHintImage(const QImage& cursor, const QString& text)
{
    QFont font = QGuiApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text);
    const int textHeight = metrics.height();
    // The width is the text's offset of 24 plus its own width plus 8 to spare.
    QImage image(textWidth + 32, std::max(textHeight, 32), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(24, 8, textWidth + 8, textHeight), Qt::AlignLeft | Qt::AlignTop, text);
    // Drawn after the text, so the cursor lies on top where the two overlap.
    if (!cursor.isNull())
        painter.drawImage(0, 0, cursor);
    painter.end();
    return image;
}
