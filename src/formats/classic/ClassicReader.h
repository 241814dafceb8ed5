#pragma once
// The one reader of the classic container's two layouts, .s55 and .vqd:
// what the layouts do differently is data, one row per layout, as the
// record tables are and as the writer's rows are (ClassicWriter.h).

#include "formats/classic/ByteSwapCursor.h"
#include "formats/classic/ClassicFileHeader.h"
#include "platform/FileProblem.h"
#include "platform/Win32.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class ClassicReadContext;
class ClassicResourceBlock;
class CSolvaneDoc;
class CVQText;
class RecordImage;
struct ClassicLayout;
struct ClassicReaderRow;

// The paints of one read, which each layout numbers its own way: the
// context its records and header are read through, the resources that
// give the numbers their meaning (the pattern list, and the gradients and
// fill items where the layout has them), and what they become in the
// document.
class ClassicPaintReading {
public:
    virtual ~ClassicPaintReading() = default;

    // The context of the read. The reader gives it the fonts, the palette,
    // the file and the placed bitmaps' list; the paint conversions are the
    // layout's.
    virtual ClassicReadContext& Context() = 0;
    // After the palette, before anything else is read; throws the damage
    // error for what does not hold together. The document is only looked
    // at.
    virtual void ReadResources(const ClassicResourceBlock& block, const CSolvaneDoc& doc) = 0;
    // Into the document, once the whole file held together: after the
    // palette, before the layers.
    virtual void TakeInto(CSolvaneDoc& doc) = 0;
};

struct ClassicFileReading {
    // The records' layout (the head's size and flags word among it).
    const ClassicLayout& records;
    // Bytes of the file header.
    std::size_t fileHeaderSize;
    // Turns a record's head from file order.
    void (ByteSwapCursor::*swapHead)();
    // The reader row of a record kind (null: passed over).
    const ClassicReaderRow* (*findReader)(std::uint16_t kind);
    // The settings of the converted file header; throws the damage error for
    // values no drawing holds.
    ClassicFileHeader (*parseHeader)(const RecordImage& header, const ClassicReadContext& context);
    // The paints of a new read.
    std::unique_ptr<ClassicPaintReading> (*beginPaints)();
    // A layer's scale may be the custom scale.
    bool customLayerScale;
    // A dimension's record keeps the word that announces its label block
    // here.
    std::size_t labelFlagAt;
    // Only a word of 1 announces the label block, or the information block
    // in the head (.s55); else any word but 0 does (.vqd).
    bool blocksAnnouncedByOne;
    // A text's property block at pos (moved past it): the character sets of
    // its style runs.
    std::vector<BYTE> (*readRunCharSets)(std::span<const BYTE> file, std::size_t& pos, std::size_t end);
    // A text's body after its blocks at pos (moved past it), into the text
    // when there is one (else only passed over); false when the text is to
    // go (one without characters, in a layout that never writes one).
    bool (*readTextBody)(std::span<const BYTE> file, std::size_t& pos, std::size_t end,
                         const ClassicReadContext& context, const std::vector<BYTE>& runCharSets, CVQText* text);
};

// Reads the drawing of the layout into the document, which a failed read
// leaves as it was; false with the cause in problem. The bytes have been
// found to begin a drawing of the layout. With removeLinks the vertex links
// are not read. A drawing read whole but for records whose kind word was
// damaged (passed over, as records of kinds this version does not know are)
// returns true with RecordsPassedOver and their count in problem.
bool ReadClassic(CSolvaneDoc& doc, std::span<const BYTE> bytes, bool removeLinks, const ClassicFileReading& layout,
                 FileProblem& problem);
