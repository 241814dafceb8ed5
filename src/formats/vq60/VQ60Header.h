#pragma once
// The 960-byte header of a .vq60 drawing and the 25-slot section directory
// that follows it at file offset 960. Fields are named by their meaning and
// sit in offset order; VQ60Archive::SerializeHeader moves each one at its
// own offset. Values carry nothing the header does not: turning them into
// document settings is the reader's work.

#include "formats/vq60/VQ60SubRecords.h"

#include <array>
#include <cstdint>

class VQ60Archive;

namespace formatVQ60 {
class serializable;
}

struct VQ60Header {
    static constexpr std::uint32_t kMagic = 0x56513630;   // "VQ60"
    static constexpr std::uint16_t kVersion = 0x3230;
    static constexpr std::uint16_t kFileType = 7;
    static constexpr std::uint32_t kCreator = 0x79656B2F;
    static constexpr int kSize = 960;

    std::uint32_t magic = 0;                  // 0
    std::uint16_t version = 0;                // 4
    std::uint16_t fileType = 0;               // 6
    std::uint32_t creator = 0;                // 8
    formatVQ60::PhShortRect pageRect;         // 12: top, left, bottom, right
    std::int16_t pagesDown = 0;               // 20
    std::int16_t pagesAcross = 0;             // 22
    std::uint16_t unitCode = 0;               // 24
    std::int16_t lengthPrecision = 0;         // 26
    std::int16_t angleCode = 0;               // 28, see EncodeAngleCode
    std::int16_t anglePrecision = 0;          // 30
    std::int16_t resolutionWritten = 0;       // 32
    std::int16_t resolution = 0;              // 34
    std::int16_t scaleIndex = 0;              // 36, see EncodeScaleIndex
    std::int16_t constant38 = 0;              // 38, written 4
    formatVQ60::PhDimStandard englishStandard;               // 40
    formatVQ60::PhDimStandard metricStandard;                // 120
    std::array<formatVQ60::PhDimFormat, 3> englishFormats;   // 200, 248, 296
    std::array<formatVQ60::PhDimFormat, 3> metricFormats;    // 344, 392, 440
    formatVQ60::PhPoint3 origin;              // 488
    formatVQ60::PhColor fill;                 // 512
    formatVQ60::PhPen pen;                    // 540
    formatVQ60::PhTextFormat textFormat;      // 602
    formatVQ60::PhParallelAttr parallel;      // 654
    std::int16_t viewPositionV = 0;           // 698
    std::int16_t viewPositionH = 0;           // 700
    float value702 = 0;                       // 702
    float value706 = 0;                       // 706
    std::uint16_t pageOptions = 0;            // 710
    std::uint16_t value712 = 0;               // 712
    std::uint16_t value714 = 0;               // 714
    std::uint8_t value716 = 0;                // 716
    std::uint8_t gridShown = 0;               // 717
    std::uint8_t flagC = 0;                   // 718
    std::uint8_t rulersShown = 0;             // 719
    std::uint8_t snapToObject = 0;            // 720
    std::uint8_t flagD = 0;                   // 721
    std::uint8_t pageBreaksHidden = 0;        // 722
    std::array<std::uint8_t, 3> values723{};  // 723
    std::int16_t value726 = 0;                // 726
    std::int16_t value728 = 0;                // 728
    std::uint8_t previousZoom = 0;            // 730
    float filletRadius = 0;                   // 731
    std::uint32_t filletTrim = 0;             // 735
    std::uint8_t filletArc = 0;               // 739
    float chamferLength1 = 0;                 // 740
    float chamferLength2 = 0;                 // 744
    std::uint32_t chamferTrim = 0;            // 748
    std::int16_t value752 = 0;                // 752
    std::int16_t value754 = 0;                // 754
    std::array<std::uint8_t, 6> values756{};  // 756
    std::int16_t value762 = 0;                // 762
    std::uint32_t value764 = 0;               // 764
    double value768 = 0;                      // 768
    std::int16_t scrollV = 0;                 // 776
    std::int16_t scrollH = 0;                 // 778
    double zoomFactor = 0;                    // 780
    std::array<std::uint8_t, 172> reserved{}; // 788

    // True when magic, version and file type are those of a .vq60 drawing.
    bool IsValid() const { return magic == kMagic && version == kVersion && fileType == kFileType; }

    // The angular display code is stored as c * 256 for c >= 0 and as
    // 1024 - c for a negative c.
    static std::int16_t EncodeAngleCode(int code);
    static int DecodeAngleCode(std::int16_t stored);

    // The .vq60 metric scale table has one more entry above index 20.
    static std::int16_t EncodeScaleIndex(int index, bool english);
    static int DecodeScaleIndex(std::int16_t stored, std::uint16_t unitCode);

    friend bool operator==(const VQ60Header&, const VQ60Header&) = default;
};

// The section directory: a descriptor {u32 offset, u32 length} every 8 bytes
// from file offset 960. A length of 0 means the section is absent.
struct VQ60Directory {
    enum Slot {
        PatternTable = 960,
        LayerTable = 968,
        FieldNames = 976,
        LayerBlocks = 984,
        BitmapTable = 992,
        Palette = 1008,
        DashTable = 1016,
        Reports = 1032,
        PageFormat = 1040,
        PrintSettings = 1048,
        FontTable = 1072,
        LayersInfo = 1080,
        // A slot the format keeps reserved, which its readers pass over:
        // this program's own addition, the fonts' character sets
        // (VQ60Archive::kFontCharSetsTag), lives there, so that the font
        // table stays as every reader of the format expects it.
        FontCharSets = 1088,
    };
    static constexpr int kFirstSlot = 960;
    static constexpr int kSlotCount = 25;
    static constexpr int kDataStart = 1160;

    struct Descriptor {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        friend bool operator==(const Descriptor&, const Descriptor&) = default;
    };
    std::array<Descriptor, kSlotCount> descriptors{};

    // The descriptor at a slot's file offset (960, 968, ... 1152).
    Descriptor& At(int slotOffset);
    const Descriptor& At(int slotOffset) const;

    friend bool operator==(const VQ60Directory&, const VQ60Directory&) = default;
};
