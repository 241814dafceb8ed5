#pragma once
// The one writer of the classic container's two layouts, .s55 and .vqd:
// what the layouts do differently is data, one row per layout, as the
// record tables are.

#include "platform/AtomicSave.h"
#include "platform/FileProblem.h"

#include <QString>

#include <memory>
#include <vector>

class CFile;
class CSolvaneDoc;
class CVQShape;
class ClassicWriteContext;
class RecordImage;

struct ClassicFileWriting {
    // What the layout's record writers keep for the length of a write,
    // made once the context is ready (null: nothing).
    std::shared_ptr<void> (*begin)(ClassicWriteContext& context, const CSolvaneDoc& doc);
    // The file header.
    void (*buildHeader)(CSolvaneDoc& doc, ClassicWriteContext& context, RecordImage& header);
    // The records of one object through the layout's record table; answers
    // how many it wrote.
    int (*writeRecords)(const CVQShape& shape, ClassicWriteContext& context);
    // The table scale a layer of a custom scale is written with (null: the
    // layer's own index goes out as it is).
    int (*customScale)(const CSolvaneDoc& doc);
    // The bitmap index's header names its entries' size a second time.
    bool bitmapIndexWord20;
    // The colour patterns are refused when their resource ids would pass
    // the last one.
    bool limitColorPatterns;
    // The gradient table and the fill item list go out as resources.
    bool gradientsAndFillItems;
};

// Writes the drawing in the layout to file; throws what the write meets,
// a ClassicWriteLimit for what the layout cannot hold.
void WriteClassic(CSolvaneDoc& doc, CFile& file, const ClassicFileWriting& layout);

// Writes the drawing in the layout to path through a temporary file beside
// it, which takes the target's place only when readBack takes what it holds;
// false with the cause in problem, the file that was there unchanged.
bool WriteClassicFile(CSolvaneDoc& doc, const QString& path, const ClassicFileWriting& layout, FileProblem& problem,
                      const WrittenFileCheck& readBack);

// A name of the drawing that a classic file cannot keep as it is: the file
// holds it in the system code page, which lacks some of its characters
// (they would be written '?' or as a likeness), or cut to the room the file
// gives it. As typed, in the order the file holds them: the layers, the
// information fields' names, the reports.
struct ClassicNameNotKept {
    enum Kind { kLayer, kFieldName, kReport };
    Kind kind;
    QString name;
};
std::vector<ClassicNameNotKept> ClassicNamesNotKept(const CSolvaneDoc& doc);
