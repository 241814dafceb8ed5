#pragma once
// Document archives built field by field from the byte layout, independent
// of the document's own writer: each field is a parameter, so that a test
// can make an archive of any version or damage one field.

#include "document/FactoryTables.h"
#include "document/VersionDoc.h"
#include "kernel/DimFormat.h"
#include "kernel/DimStandard.h"
#include "kernel/FillModel.h"
#include "kernel/PackedDIB.h"
#include "kernel/ParallelAttr.h"
#include "kernel/PenModel.h"
#include "kernel/TextParams.h"
#include "platform/Archive.h"
#include "platform/DibSection.h"
#include "platform/File.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct DocumentArchiveFields {
    std::int16_t unitCode = 0x4000;
    std::int16_t version = 2;
    std::int32_t lengthPrecision = 2;
    std::int32_t angleFormat = 0;
    std::int32_t angleChoice = -1;        // written from version 1 on
    std::int32_t anglePrecision = 1;
    std::int32_t resolution = 72;
    std::int32_t zoomCode = 0;
    std::int32_t previousZoomCode = 0;
    std::int32_t defaultScale = 4;
    std::int32_t customNumerator = 1;     // written when the default scale is negative
    std::int32_t customDenominator = 1;
    std::int32_t pageWidth = 612;
    std::int32_t pageHeight = 792;
    std::int32_t pagesAcross = 1;
    std::int32_t pagesDown = 1;
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    std::int32_t activeLayer = -1;
    // The layers, reports and saved views as written by these; none when unset.
    std::function<void(CArchive&)> layers;
    std::function<void(CArchive&)> reports;
    std::function<void(CArchive&)> savedViews;
    std::int32_t paletteCount = 2;        // entries (i, i, i, 0) from the last down
    std::optional<std::int32_t> paletteEntriesWritten;   // fewer than the count
    // From version 2 on the count is written; the patterns are factory ones.
    std::int32_t patternCount = 71;
    std::optional<std::int32_t> patternsWritten;
    std::optional<std::int32_t> lastPatternBlockSize;   // a damaged last block
    int patternOffset = 0;                // pattern i is factory pattern (i + offset) % 71
    std::int32_t gradientCount = 8;
    std::optional<std::int32_t> gradientsWritten;
    bool printerSettings = true;
};

inline QByteArray BuildDocumentArchive(const DocumentArchiveFields& s)
{
    CVersionDoc versionDoc;
    versionDoc.Tables().m_archiveVersion = s.version;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = &versionDoc;
        ar << s.unitCode << s.version << BYTE(1);                       // hide metric
        ar << s.lengthPrecision << s.angleFormat;
        if (s.version >= 1)
            ar << s.angleChoice;
        ar << s.anglePrecision;
        ar << BYTE(0) << BYTE(1) << BYTE(0) << BYTE(1) << BYTE(s.unitCode & 0x4400 ? 1 : 0);
        ar << s.resolution << s.zoomCode << s.previousZoomCode;
        ar << std::int32_t(5) << std::int32_t(6);                        // previous scroll
        ar << s.pageWidth << s.pageHeight << s.pagesAcross << s.pagesDown;
        ar << std::int32_t(0) << std::int32_t(0);                        // numbering, last first
        ar << s.originX << s.originY;
        ar << s.defaultScale;
        if (s.defaultScale < 0)
            ar << s.customDenominator << s.customNumerator;
        ar << BYTE(0) << BYTE(0) << s.activeLayer << BYTE(0);
        for (const auto* part : {&s.layers, &s.reports, &s.savedViews}) {
            if (*part)
                (*part)(ar);
            else
                ar.WriteCount(0);
        }
        ar << PenModel() << FillModel() << ParallelAttr(1) << TextParams();
        ar << DimStandard();
        for (short type = 0; type < 3; ++type) {
            DimFormat format;
            format.Init(type, 0);
            ar << format;
        }
        ar << BYTE(1) << BYTE(2);
        for (const char* name : {"Name", "Area", "", "", "Cost"})
            ar << CString(name);
        ar << s.paletteCount;
        const int entries = s.paletteEntriesWritten.value_or(s.paletteCount);
        for (int i = entries - 1; i >= 0; --i)
            ar << BYTE(i) << BYTE(i) << BYTE(i) << BYTE(0);
        if (s.version >= 2)
            ar << s.patternCount;
        const int patterns = s.version >= 2 ? s.patternsWritten.value_or(s.patternCount) : 71;
        for (int i = 0; i < patterns; ++i) {
            if (i == patterns - 1 && s.lastPatternBlockSize) {
                ar << *s.lastPatternBlockSize;
                continue;
            }
            CPackedDIB dib;
            dib.SetFromDib(FactoryPatternDib((i + s.patternOffset) % 71));
            ar << dib;
        }
        if (s.version >= 2) {
            ar << s.gradientCount;
            for (int i = 0; i < s.gradientsWritten.value_or(s.gradientCount); ++i)
                ar << FactoryGradient(i % 8);
        }
        ar.Write(FactoryDashTable().data(), 256);
        if (s.printerSettings)
            ar << std::int32_t(0) << std::int32_t(0);
        ar.Close();
    }
    return file.Detach();
}
