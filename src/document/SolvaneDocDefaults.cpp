// What a new drawing starts with: the saved document defaults section by
// section, else the factory settings; and the opening of a drawing or
// stationery file in the archive form on top of them.

#include "document/SolvaneDoc.h"

#include "document/DocumentDefaultsSection.h"
#include "document/DocumentPrompts.h"
#include "document/FactoryTables.h"
#include "document/Layer.h"
#include "ids/StringIds.h"
#include "kernel/Paint.h"
#include "platform/File.h"
#include "platform/FileProblem.h"
#include "platform/KeyState.h"
#include "platform/Resources.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

namespace {

// The factory drawing: metric, centimetres, 1:100.
constexpr int kFactoryUnitCode = 1;
constexpr int kFactoryScale = 14;
constexpr BYTE kFactoryEndMark = 6;
// The page when it does not come from the printer.
constexpr int kFactoryPageWidth = CSolvaneDoc::kDefaultPageWidth;
constexpr int kFactoryPageHeight = CSolvaneDoc::kDefaultPageHeight;

using Section = DocumentDefaultsSection;

}  // namespace

bool CSolvaneDoc::OnNewDocument(const DocumentDefaultsSource* defaults)
{
    DeleteContents();
    SetModifiedFlag(false);

    // Alt held as the drawing is made: the factory settings throughout.
    const bool alt = KeyState().IsDown(VK_MENU);
    const DocumentDefaultsSource* saved = alt ? nullptr : defaults;
    auto load = [&](Section::Kind section) { return saved && saved->LoadSection(section, *this); };

    if (load(Section::kScaleAndLayerSetup)) {
        ScaleUnitsSettings settings;
        settings.unitCode = m_unitCode;
        settings.hideMetric = m_hideMetric;
        settings.angleFormat = m_angleSnap.GetAngleFormat();
        settings.lengthPrecision = m_lengthPrecision;
        settings.anglePrecision = m_anglePrecision;
        settings.defaultScale = m_defaultLayerScale;
        ApplyScaleAndUnits(settings);
    } else {
        m_activeLayer = -1;
        m_activeLayerTempShown = 0;
        m_defaultLayerScale = kFactoryScale;
        auto* layer = new CLayer;
        layer->m_name = UnusedLayerName(1);
        layer->m_scaleIndex = kFactoryScale;
        layer->m_gridIndex = CLayer::kDefaultGridIndex;
        m_layers.push_back(layer);
        m_activeLayer = int(m_layers.size()) - 1;
        ScaleUnitsSettings settings;
        settings.unitCode = kFactoryUnitCode;
        settings.hideMetric = 1;
        settings.angleFormat = 0;
        settings.lengthPrecision = 2;
        settings.anglePrecision = 1;
        settings.defaultScale = kFactoryScale;
        ApplyScaleAndUnits(settings);
    }

    if (!load(Section::kFieldNames)) {
        for (int i = 0; i < kFieldCount; ++i)
            m_fieldNames[size_t(i)] = LoadString(kFirstFieldName + UINT(i));
    }

    if (alt) {
        m_dimEndMarks = {kFactoryEndMark, kFactoryEndMark};
    } else {
        load(Section::kDimStandards);
        load(Section::kDimFormats);
        if (!load(Section::kDimEndMarks))
            m_dimEndMarks = {kFactoryEndMark, kFactoryEndMark};
    }

    Tables().m_packedItems.clear();
    if (!load(Section::kFillPatternsColors)) {
        SetFactoryTables();
        m_fill = FillModel();
        m_fill.m_kind = kPaintColor;
        m_fill.m_value = std::int32_t(PaletteColor(0));
    }
    if (!load(Section::kLineSettings))
        Tables().m_dashTable = FactoryDashTable();

    Tables().m_hideFills = 0;
    m_hideText = 0;
    m_hidePageBreaks = saved && saved->HidePageBreaks() ? 1 : 0;
    m_hideGridLines = saved && saved->HideGridLines() ? 1 : 0;
    m_rulersShown = !saved || saved->ShowRulers() ? 1 : 0;
    m_standardRulers = 0;
    m_snapToObject = !saved || saved->SnapToObject() ? 1 : 0;
    m_zoomLevel = 0;
    m_previousZoomLevel = 0;
    m_zoomFactor = 0.0;
    m_previousZoomFactor = 0.0;
    m_previousScroll = POINT{0, 0};

    if (!load(Section::kDrawAndPageSetup)) {
        if (m_pageSizeFromPrinter) {
            m_printerSettings.InitFromDefaultPrinter();
            GetPrintablePageSize(m_pageWidth, m_pageHeight);
        } else {
            m_pageWidth = kFactoryPageWidth;
            m_pageHeight = kFactoryPageHeight;
        }
        m_pagesAcross = 1;
        m_pagesDown = 1;
        m_pageNumberingOrder = 0;
        m_printLastPageFirst = 0;
    }
    m_origin = LongPoint{0, 0};

    load(Section::kTextSettings);

    m_nativeFile = 1;
    SetModifiedFlag(false);
    return true;
}

bool CSolvaneDoc::OnOpenDocument(const QString& path, const DocumentDefaultsSource* defaults, bool removeLinks)
{
    if (!OnNewDocument(defaults))
        return false;
    CFile file;
    CFileException error(CFileException::none, {});
    if (!file.Open(path, CFile::modeRead, &error)) {
        // A pipe, a device or a folder under the name is said to be one, as
        // every other reader says it.
        const QFileInfo info(path);
        const FileProblem problem = info.exists() && !info.isFile() ? FileProblem(FileProblem::Cause::NotAFile)
                                                                     : FileProblem::FromFileException(error);
        DocumentPrompts::Current().ShowFileMessage(FileFailureText(FileAction::Open, path, problem));
        return false;
    }
    if (!ReadArchiveFile(file))
        return false;
    if (removeLinks) {
        for (CLayer* layer : m_layers)
            layer->m_links.DeleteAll();
    }
    // The zoom a file stored stays within what its drawing width allows; the
    // views that open with the drawing start from it, so nothing else is told.
    FinishReadDrawing(ReadDrawingFinish{.measureTexts = false, .refreshAttributes = false});
    return true;
}
