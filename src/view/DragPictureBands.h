#pragma once
// The picture a selection drag shows, drawn in horizontal bands on several
// threads. Each thread draws its bands on a picture of its own of the whole
// size (so that every object meets the same device edges as on one
// picture: the painter's clipping of a thin stroke moves the pixels it
// keeps) and copies the band's rows into the picture. A band draws, in the
// order given (back to front), the objects whose painted extents, grown by
// twice their pen's width in pixels (four times with end marks, and then by
// the longest mark too) and a few pixels, reach its rows: objects draw no
// pixel beyond that, as a paint that passes over objects out of view by
// their painted extents relies on. The pixels are those of one picture.

#include "platform/Gdi.h"

#include <QImage>

#include <cstddef>
#include <vector>

class CMapper;
class CSolvaneDoc;
class CVQShape;

namespace DragPictureBands {

// The most threads a picture is drawn on; 0 takes the cores the process
// may run on (at most four). 1 draws it as one band on the calling thread: tests set
// it to compare the bands' picture with that one.
extern int threads;
// The fewest objects worth the threads: below it one band is drawn.
extern int minimumObjects;

// Whether the objects can be drawn on several threads at once: lines,
// polylines and polygons, rectangles, rounded rectangles, circles,
// ellipses, arcs and curves, with pens and fills of plain colour. Their
// drawing reads the object and the document and writes only the device
// context and the drawing context it is given; text, bitmaps, patterns,
// groups and dimensions keep to one thread.
bool CanDrawInBands(const std::vector<CVQShape*>& shapes);

// A new 32-bit picture (not cleared) whose memory can be had in large
// pages when it is large: a fresh picture of many megabytes would
// otherwise cost a page fault for every four kilobytes of it.
QImage LargePicture(int width, int height, QImage::Format format);

// Clears the 32-bit premultiplied picture, draws the objects into it with
// logical (page pixel) coordinates at device = logical + origin, and
// scales every pixel by alpha / 255 (alpha 255 leaves them as drawn). On
// several threads when threads and the objects allow it; returns the
// number of bands drawn.
int DrawPicture(QImage& picture, POINT origin, CMapper& mapper, CSolvaneDoc* doc,
                 const std::vector<CVQShape*>& shapes, int alpha);

// The threads a pass over so many objects takes: 1 below minimumObjects
// or when threads is 1.
unsigned ThreadsFor(std::size_t objects);

} // namespace DragPictureBands
