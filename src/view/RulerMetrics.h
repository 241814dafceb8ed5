#pragma once
// The numbers the drawing view draws its rulers, grid and zoom field from:
// pure functions of the zoom, the resolution and the units.

#include "platform/Win32.h"

#include <QString>

#include <vector>

class CRulerMetrics {
public:
    // "1x", "4x", "-8x", "1.5x", "-1.3x".
    static QString ZoomFieldText(int level, double factor);
    struct ZoomMenuItem {
        UINT id;
        QString text;
        bool checked;
    };
    // The zoom field's popup: one item per level from -3 to the maximum.
    static std::vector<ZoomMenuItem> ZoomMenuItems(int level, double factor, int maxLevel);
    // The grid quantities at a major spacing: the spacing of the dots of
    // the major lines and of the subdivision rows (both before the rule
    // that places a spacing of 9 at 6).
    struct GridMetrics {
        int major = 0;
        int dots = 0;
        int subdivision = 0;
    };
    static GridMetrics ComputeGridMetrics(int resolution, int major);
    // The ruler's unit in pixels (in: the resolution code), label step, ticks
    // per unit and tick lengths at a magnification.
    static void GetRulerSteps(int& unit, int& labelStep, int& ticksPerUnit, int tickLength[10], double zoom,
                              bool english);
    // The decimals of scale ruler labels.
    static int RulerLabelPrecision(int unitCode, int scaleIndex, bool english);
    // Every how many ruler units a label is written (1, 2, 5, 10, 20, 50...)
    // so that labels of the given width, in pixels, keep apart on units of
    // unitPixels: long labels at a large scale (1:50 in millimetres) do not
    // run into each other.
    static int RulerLabelStride(int unitPixels, int widestLabel);
};
