#pragma once
// Images of a window's size (back buffers, kept pictures) in memory of their
// own, aligned to and asking for the system's large pages where it gives
// them on request: a window-sized image is megabytes whose 4 KiB pages each
// cost a fault when first touched, a few hundred of them at every start and
// resize, against one or two faults in 2 MiB pages. Images under 1 MiB, or
// where the memory cannot be had so, are ordinary images.

#include <QImage>
#include <QSize>

// An image of this size and format, its pixels not set (zero where the
// memory is new). Copies share it until one is written to, as with any image.
QImage MakeLargeImage(QSize size, QImage::Format format);
