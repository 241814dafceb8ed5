#pragma once
// What the import and export benchmarks share: a host that answers the
// import's questions with nobody to ask, and the process's memory readings.

#include "exchange/CadImport.h"
#include "formats/dxf/DwgImportHost.h"

#include <QString>

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

// No meter shown, kinds without a converter passed over without a report,
// errors unsaid.
class QuietHost : public DwgImportHost {
public:
    struct Meter : cad::ProgressMeter {
        void Start() override {}
        void Stop() override {}
        void MeterProgress() override {}
        void SetLimit(int) override {}
    } meter;
    cad::ProgressMeter& ProgressMeter() override { return meter; }
    UnsupportedAnswer ReportUnsupported(const QString&) override { return UnsupportedAnswer::ContinueWithoutReports; }
    void ShowError(const QString&) override {}
};

// The most memory the process has held so far, in megabytes.
inline double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The memory the process holds now, in megabytes.
inline double ResidentMegabytes()
{
    long pages = 0;
    long resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A DXF file's text, written a group (code and value) at a time; reals with
// the decimals given at the start.
class DxfText {
public:
    DxfText(std::size_t reserve, int decimals) : m_decimals(decimals) { m_text.reserve(reserve); }
    void operator()(int code, std::string_view value)
    {
        m_text += std::to_string(code);
        m_text += '\n';
        m_text += value;
        m_text += '\n';
    }
    void operator()(int code, double value)
    {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%.*f", m_decimals, value);
        (*this)(code, std::string_view(buffer));
    }
    // The header of an AutoCAD 2000 drawing that says nothing but its version.
    void Header()
    {
        (*this)(0, "SECTION");
        (*this)(2, "HEADER");
        (*this)(9, "$ACADVER");
        (*this)(1, "AC1015");
        (*this)(0, "ENDSEC");
    }
    std::string Take() { return std::move(m_text); }

private:
    std::string m_text;
    int m_decimals;
};
