#pragma once
// What the import and export benchmarks share: a host that answers the
// import's questions with nobody to ask, and the process's memory readings.

#include "exchange/CadImport.h"
#include "formats/dxf/DwgImportHost.h"

#include <QString>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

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
