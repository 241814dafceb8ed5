#pragma once
// The pixel operations of the pattern editor on a square pattern of 8, 16
// or 32 pixels, monochrome (QImage::Format_Mono with the table {black,
// white}) or colour (Format_RGB32), and the pattern's way to and from the
// drawing's bitmaps (1 or 32 bits per pixel).

#include "platform/Dib.h"

#include <QColor>
#include <QImage>

// A white pattern of the side, monochrome or colour.
QImage MakePattern(int side, bool monochrome);
bool IsMonochromePattern(const QImage& pattern);
// The pattern at another side: enlarged or reduced smoothly in colour when
// scaled, else repeated or cut at its depth.
QImage ResizePattern(const QImage& pattern, int side, bool scaled);
QImage InvertPattern(const QImage& pattern);
QImage FlipPattern(const QImage& pattern, bool horizontally);
QImage ClearPattern(const QImage& pattern);
// Black and white by the nearer of the two.
QImage PatternToBlackAndWhite(const QImage& pattern);
// A monochrome pattern becomes colour when the colour is neither black
// nor white; true when it did.
bool PromotePattern(QImage& pattern, QRgb colour);
// The area of one colour around the pixel (pixels meeting at a side)
// takes the colour.
void FloodFillPattern(QImage& pattern, int x, int y, QRgb colour);
// The pattern shifted round by dx, dy (either sign).
QImage ShiftPattern(const QImage& pattern, int dx, int dy);
// Another pattern laid over this one, repeated: its black pixels paint the
// colour, its white ones leave the pixel, others are copied.
void StampPattern(QImage& pattern, const QImage& stamp, QRgb colour);
// The colour halfway between two, channel by channel.
QRgb AverageColour(QRgb a, QRgb b);

// From and to the drawing's bitmaps: a pattern of a square 1- or 32-bit
// bitmap of a side the editor takes (others give a null image).
QImage PatternFromDib(const Dib& dib);
Dib PatternToDib(const QImage& pattern);
