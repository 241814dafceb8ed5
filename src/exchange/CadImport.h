#pragma once
// What reading a foreign CAD drawing (DXF now, DWG through the same
// database) shares with its callers: the error that refuses a file and says
// why, the user's break from the progress meter, the progress meter the
// reader drives, and the budgets every drawing is held to before anything of
// it is converted.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace cad {

// The budgets. A drawing beyond one of them is refused as a whole, before
// any object is made of it.
struct Limits {
    // Blocks inserted inside blocks: model space's own inserts are level 1.
    // Every level becomes a group inside a group, which all of the
    // program's own formats hold at this depth.
    int maxNesting = 32;
    // Objects the whole drawing may become, counting each copy a block
    // reference or a multiple insert makes of its block's objects.
    std::uint64_t maxEntities = 2'000'000;
    // Copies one multiple insert may make (rows x columns).
    std::uint64_t maxInsertCopies = 100'000;
    // The longest value a file may hold on one line (or one binary string):
    // far beyond any text or name a CAD program writes.
    std::size_t maxValueLength = 1 << 16;
    // The most bytes the chunks of one multiline text are joined into: 32
    // bytes for each of the 32,767 characters a text object takes, room for
    // any formatting codes a CAD program puts between them. What lies
    // beyond is dropped, and the text is cut as a longer one is.
    std::size_t maxTextLength = std::size_t(32767) * 32;
};

// Why a file was refused.
class ImportError : public std::runtime_error {
public:
    enum class Cause {
        NotDxf,            // neither ASCII nor binary DXF
        Damaged,           // a group code or value that does not parse, or structure broken (at m_where)
        Truncated,         // the file ends before its end-of-file marker
        CountTooLarge,     // a count that does not fit what is left of the file (at m_where)
        TooDeep,           // blocks nested deeper than the budget (m_detail: the limit)
        SelfContaining,    // a block that contains itself (m_detail: its name)
        InsertTooLarge,    // a multiple insert of more copies than the budget (m_detail: the copies)
        TooManyEntities,   // more objects than the budget (m_detail: the limit)
        // A DWG drawing, read by a helper program before our DXF reader reads
        // what it hands over.
        DwgNodeMissing,     // the program that runs the reader is not installed
        DwgReaderMissing,   // the reader is not installed (m_detail: its folder)
        DwgProtected,       // protected by a password
        DwgUnknownVersion,  // not a version the reader knows (m_detail: the version)
        DwgRefused,         // the reader refused it (m_detail: its words)
        DwgTimedOut,        // the reader ran out of time (m_detail: the seconds)
        DwgReaderFailed,    // the reader broke down (m_detail: what is known)
        DwgBadOutput,       // what the reader handed over does not read (m_detail: the line)
        DwgTooOld,          // older than the versions the reader takes (m_detail: the version)
        DwgOutputTooLarge,  // the reader handed over far more than the file can hold (m_detail: megabytes)
    };

    ImportError(Cause cause, std::string detail = {}, std::uint64_t where = 0, bool whereIsLine = false)
        : std::runtime_error(detail.empty() ? "refused" : detail), m_cause(cause), m_detail(std::move(detail)),
          m_where(where), m_whereIsLine(whereIsLine)
    {
    }

    Cause m_cause;
    std::string m_detail;
    // The line (ASCII) or byte offset (binary) where the damage was found; 0 when not known.
    std::uint64_t m_where;
    bool m_whereIsLine;
};

// The user cancelled from the progress meter.
class UserBreak {};

// The progress meter a reader or writer drives: started, given its number
// of steps, stepped and stopped. MeterProgress throws UserBreak when the
// user has asked to stop.
class ProgressMeter {
public:
    virtual ~ProgressMeter() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void MeterProgress() = 0;
    virtual void SetLimit(int maximum) = 0;
    // While the reader waits on something outside (a helper program): keeps
    // the windows painted and throws UserBreak when the user has asked to
    // stop, without moving the bar.
    virtual void Idle() {}
};

// A meter started for as long as it lives: stopped on every way out of the
// work it measures.
class MeterRun {
public:
    explicit MeterRun(ProgressMeter& meter) : m_meter(meter) { m_meter.Start(); }
    ~MeterRun() { m_meter.Stop(); }
    MeterRun(const MeterRun&) = delete;
    MeterRun& operator=(const MeterRun&) = delete;

private:
    ProgressMeter& m_meter;
};

} // namespace cad
