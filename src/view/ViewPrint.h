#pragma once
// Printing a drawing: the whole drawing tiled page by page at full size, the
// active layer alone, or the layers as slides (each layer a slide, layer 1
// optionally under every other as a master, tiled at full size or reduced to
// fit one sheet). The page arithmetic stands apart from the printer so that
// each page's place can be checked on its own.

#include "kernel/FixedMath.h"

class CDC;
class CSolvaneDoc;
class QPrinter;

struct PrintJob {
    enum Mode { kWholeDrawing = 0, kActiveLayer = 1, kSlides = 2 };
    int mode = kWholeDrawing;
    bool reducedToFit = false;
    bool layer1Master = false;
};

// The number of pages the job prints (the last page number).
int PrintPageCount(const CSolvaneDoc& doc, const PrintJob& job);

// Where page (from 1) of the job lies: the slide it belongs to and the
// drawing point at the page's top-left corner.
struct PrintPagePlace {
    int slide = 0;
    LongPoint origin{0, 0};
};
PrintPagePlace PlacePrintPage(const CSolvaneDoc& doc, const PrintJob& job, int page);

// Device pixels per drawing unit: the device's pixels to the inch over the
// drawing's units to the inch (72 English, 71.12 metric, whose units are
// 1/2.8 mm), or for slides reduced to fit whatever makes the whole drawing
// fit the printable area.
double PrintScale(const CSolvaneDoc& doc, const PrintJob& job, int printableWidth, int printableHeight,
                  int pixelsPerInch);

// Draws page (from 1) of the job on the device: registration marks when the
// drawing asks for them, then the job's layers.
void PrintPage(CDC& dc, CSolvaneDoc& doc, const PrintJob& job, int page);

// Prints pages first to last (within the job's pages) on the printer; false
// when nothing could be painted on it.
bool PrintPages(QPrinter& printer, CSolvaneDoc& doc, const PrintJob& job, int first, int last);
