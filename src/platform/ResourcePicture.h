#pragma once
// The pictures built into the program (PNG files among its resources: ribbon
// and palette pictures, bitmaps, cursors), read with the toolkit's own PNG
// reader. An image read without its format named, or with it named but left
// to be guessed again, makes the toolkit load and ask every image-format
// plugin (SVG, GIF, ICO, JPEG with its library...) whether it reads the data
// before its built-in reader is tried: milliseconds at the first picture of
// every start, for pictures that are all PNG.

#include <QImage>

class QByteArray;
class QString;

// The PNG picture at the path (":/bitmaps/12.png"), with its text chunks; a
// null image when there is none or it is not a readable PNG.
QImage ReadResourcePng(const QString& path);
// The same, from the bytes of a PNG file.
QImage ReadPngBytes(const QByteArray& bytes);
