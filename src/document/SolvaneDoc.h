#pragma once
// The drawing document: layers, attribute tables, units, scales, the page
// grid and the zoom state shared by all views of one drawing.

#include "document/VersionDoc.h"
#include "model/FixedMath.h"
#include "model/LongRect.h"
#include "platform/Palette.h"
#include "render/DashStyle.h"

class CSolvaneDoc : public CVersionDoc {
public:
    CSolvaneDoc();
    ~CSolvaneDoc() override;

    // --- zoom and coordinate conversion -------------------------------------
    // Drawing coordinates are 16.16 points; device pixels are whole. The
    // magnification is 2^level while the factor is 0, else the factor. With
    // rulers shown the drawing's pixels start 18 pixels right of and below
    // the view's origin.

    int DocToDeviceLength(Fixed v) const;
    void DeviceToDocLength(Fixed& out, int pixels) const;
    void DocToDevicePoint(POINT& out, const LongPoint& p) const;
    void DeviceToDocPoint(LongPoint& out, const POINT& p) const;
    void DocToDeviceRect(RECT& out, const LongRect& r) const;
    void DeviceToDocRect(LongRect& out, const RECT& r) const;
    // A 16.16 value times the magnification, and back.
    void ZoomFixed(Fixed& out, Fixed v) const;
    void UnzoomFixed(Fixed& out, Fixed v) const;
    int ZoomValue(int v) const;
    // Times 2^level; the factor is not used.
    double ScaleFloatByZoomLevel(float v) const;

    int m_zoomLevel = 0;
    double m_zoomFactor = 0.0;
    BYTE m_rulersShown = 0;

    // --- units ----------------------------------------------------------------
    BYTE m_englishUnits = 1;
    // Drawing units per reference length: 72 English, 28 metric.
    int m_resolution = 72;

    // --- attribute tables ------------------------------------------------------
    // The colours that palette-index colours name; no palette until the
    // document's defaults make one.
    CPalette m_palette;
    DashTable m_dashTable = BuiltInDashTable();
    // Preference > Hide Fills: objects are drawn without their fills.
    BYTE m_hideFills = 0;
};
