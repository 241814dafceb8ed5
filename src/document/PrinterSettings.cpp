/*
 * Keeps a printer choice as two raw byte blocks and turns it into Qt page layouts and printers,
 * and back again. Loading an archive and building fresh blocks both end in SetBlocks, which also
 * renews the printer name kept beside them. The getters and setters reach the numeric fields
 * through helpers that check the bounds first. Going out, ApplyTo looks the printer up and sets
 * its paper and orientation; coming back, SetFromPrinter changes the stored fields, or starts
 * fresh blocks when another printer was chosen.
 */
#include "document/PrinterSettings.h"

#include "document/PrintSystemAnswers.h"

#include "platform/Archive.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <string_view>
#include <tuple>

IMPLEMENT_SERIAL(CPrinterSettings, CObject, 1)

namespace {

constexpr const char* kNoPrinter = "printer not set...";

// DEVMODE (the single-byte form) byte offsets.
constexpr size_t kDeviceNameOffset = 0;
constexpr size_t kNameBytes = 32;           // device and form names, terminator included
constexpr size_t kSpecVersionOffset = 32;
constexpr size_t kSizeOffset = 36;
constexpr size_t kFieldsOffset = 40;
constexpr size_t kOrientationOffset = 44;
constexpr size_t kPaperSizeOffset = 46;
constexpr size_t kPaperLengthOffset = 48;
// Also serves as the test for room: a public part of 52 bytes holds the width and, since they lie
// before it, the field bits, orientation, paper code and length.
constexpr size_t kPaperWidthOffset = 50;
constexpr size_t kScaleOffset = 52;
constexpr size_t kCopiesOffset = 54;
constexpr size_t kPrintQualityOffset = 58;
constexpr size_t kYResolutionOffset = 64;
constexpr size_t kTTOptionOffset = 66;
constexpr size_t kFormNameOffset = 70;

constexpr WORD kSpecVersion = 0x0401;
constexpr short kPaperA4 = 9;
constexpr short kTTDownload = 2;            // TrueType fonts downloaded as soft fonts

// DEVNAMES: four WORDs (driver, device and output offsets, default flag),
// then the strings the offsets point at, in characters (bytes here).
constexpr size_t kDevNamesHeader = 8;
constexpr WORD kDefaultPrinterFlag = 1;
// Each string this program writes stays short enough for WORD offsets.
constexpr size_t kMaxDevNamesString = 4096;

// The part of a DEVMODE whose fields count: the block up to the size the
// DEVMODE gives for itself. A block too short to give it has none.
size_t PublicSize(const std::vector<BYTE>& devMode)
{
    // The size field ends at byte 38, so a block of 37 bytes has no public part at all.
    if (devMode.size() < kSizeOffset + sizeof(WORD))
        return 0;
    WORD dmSize = 0;
    std::memcpy(&dmSize, devMode.data() + kSizeOffset, sizeof dmSize);
    // A 156-byte block claiming 220 counts as 156; one claiming 100 counts as 100, and its last 56
    // bytes are left alone as driver tail.
    return std::min<size_t>(devMode.size(), dmSize);
}

bool Fits(const std::vector<BYTE>& devMode, size_t offset, size_t bytes)
{
    // Callers pass small constant offsets, so the sum cannot wrap. The orientation at 44 needs a
    // public part of at least 46 bytes.
    return offset + bytes <= PublicSize(devMode);
}

// Leaves out untouched when the field does not fit, so callers put their fallback in it first.
// Copying by memcpy spares the bytes any need to be aligned for T.
template <class T>
bool ReadField(const std::vector<BYTE>& devMode, size_t offset, T& out)
{
    if (!Fits(devMode, offset, sizeof(T)))
        return false;
    std::memcpy(&out, devMode.data() + offset, sizeof(T));
    return true;
}

// T follows from the value passed and decides how many bytes are written. Callers therefore cast
// to short: a plain int would write four bytes and spill into the next field.
template <class T>
bool WriteField(std::vector<BYTE>& devMode, size_t offset, T value)
{
    if (!Fits(devMode, offset, sizeof(T)))
        return false;
    std::memcpy(devMode.data() + offset, &value, sizeof(T));
    return true;
}

// Gives 0 when the bits themselves do not fit, so FieldIfSet then takes its fallback whichever bit
// it asks for.
DWORD Fields(const std::vector<BYTE>& devMode)
{
    DWORD fields = 0;
    ReadField(devMode, kFieldsOffset, fields);
    return fields;
}

// Only called once the field after dmFields is known to fit.
void ChangeFields(std::vector<BYTE>& devMode, DWORD set, DWORD clear)
{
    // Clearing comes before setting, so a bit named in both ends up set; bits named in neither
    // keep their state.
    WriteField(devMode, kFieldsOffset, (Fields(devMode) & ~clear) | set);
}

// A short field whose bit is set, else the fallback.
int FieldIfSet(const std::vector<BYTE>& devMode, DWORD bit, size_t offset, int fallback)
{
    short value = 0;
    if ((Fields(devMode) & bit) && ReadField(devMode, offset, value))
        return value;
    return fallback;
}

// Bytes from offset up to a terminator or limit, whichever comes first.
CString StringAt(const std::vector<BYTE>& block, size_t offset, size_t limit)
{
    // The limit is a position in the block, not a length: for the form name at 70 the caller
    // passes 102.
    limit = std::min(limit, block.size());
    if (offset >= limit)
        return {};
    const char* first = reinterpret_cast<const char*>(block.data()) + offset;
    const size_t n = limit - offset;
    const void* end = std::memchr(first, 0, n);
    return CString(first, end ? static_cast<const char*>(end) - first : n);
}

// A name field of 32 bytes: the name, cut to leave a terminator and never
// inside a double-byte character, and zeros after it.
void WriteName(std::vector<BYTE>& devMode, size_t offset, std::string_view name)
{
    // Nothing here checks the block: the caller must know that 32 bytes from offset on lie inside
    // it, through Fits or because it has just made the block.
    size_t n = 0;
    while (n < name.size() && name[n] != '\0') {
        const size_t step = CodePage::IsLeadByte(BYTE(name[n])) ? 2 : 1;
        // A double-byte character starting at byte 30 would end at 32, past the 31 usable bytes,
        // so it is dropped whole and the name ends at 30. A lead byte with nothing after it is
        // dropped too.
        if (n + step > kNameBytes - 1 || n + step > name.size())
            break;
        n += step;
    }
    std::memset(devMode.data() + offset, 0, kNameBytes);
    if (n)
        std::memcpy(devMode.data() + offset, name.data(), n);
}

// Stops at the first zero byte as well, so that each DEVNAMES offset leads to exactly one string.
// With "winspool" first and a device cut to 4096 bytes, the output's offset is at most 8 + 9 +
// 4097 = 4114, which a WORD holds easily.
std::string_view CutString(std::string_view s)
{
    size_t n = 0;
    while (n < s.size() && s[n] != '\0') {
        const size_t step = CodePage::IsLeadByte(BYTE(s[n])) ? 2 : 1;
        if (n + step > kMaxDevNamesString || n + step > s.size())
            break;
        n += step;
    }
    return s.substr(0, n);
}

} // namespace

CPrinterSettings::CPrinterSettings()
    : m_printerName(kNoPrinter)
{
}

CPrinterSettings::~CPrinterSettings() = default;

void CPrinterSettings::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        for (const std::vector<BYTE>* block : {&m_devMode, &m_devNames}) {
            // The size is stored as a signed 32-bit number; a larger one could come out negative,
            // which loading refuses.
            if (block->size() > size_t(std::numeric_limits<std::int32_t>::max()))
                throw CArchiveException(CArchiveException::genericException, "printer settings block too large");
            ar << std::int32_t(block->size());
            if (!block->empty())
                ar.Write(block->data(), UINT(block->size()));
        }
        return;
    }
    // Both blocks are gathered in locals and handed over together at the end, so an exception on
    // the way leaves the members as they were.
    std::vector<BYTE> blocks[2];
    for (std::vector<BYTE>& block : blocks) {
        std::int32_t size = 0;
        ar >> size;
        if (size < 0)
            throw CArchiveException(CArchiveException::genericException, "negative printer settings block size");
        ar.CheckCount(ULONGLONG(size), 1);
        block.resize(size_t(size));
        if (size)
            ar.ReadExact(block.data(), UINT(size));
    }
    SetBlocks(std::move(blocks[0]), std::move(blocks[1]));
}

void CPrinterSettings::SetBlocks(std::vector<BYTE> devMode, std::vector<BYTE> devNames)
{
    m_devMode = std::move(devMode);
    m_devNames = std::move(devNames);
    RefreshPrinterName();
}

void CPrinterSettings::RefreshPrinterName()
{
    // A DEVMODE that is there but too short to give its size has a public part of 0, so the name
    // becomes empty, not the "printer not set..." text.
    if (m_devMode.empty())
        m_printerName = kNoPrinter;
    else
        m_printerName = StringAt(m_devMode, kDeviceNameOffset, std::min(kNameBytes, PublicSize(m_devMode)));
}

// Replaces everything held before, the driver tail included. SetBlocks comes last, once both
// strings have been copied out of the arguments.
void CPrinterSettings::MakeBlocks(const CString& device, const CString& output, bool isDefault)
{
    std::vector<BYTE> devMode(kDevModeSize, 0);
    WriteName(devMode, kDeviceNameOffset, device);
    std::memcpy(devMode.data() + kSpecVersionOffset, &kSpecVersion, sizeof kSpecVersion);
    const WORD size = WORD(kDevModeSize);
    // Must come before the first WriteField: while the size field is still 0 the public part is 0
    // as well, and every such write would be refused.
    std::memcpy(devMode.data() + kSizeOffset, &size, sizeof size);
    // Paper length, paper width and scale keep their bits clear, so their getters answer 0, 0 and
    // 100.
    WriteField(devMode, kFieldsOffset,
               DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_YRESOLUTION | DM_TTOPTION | DM_FORMNAME);
    WriteField(devMode, kOrientationOffset, short(kPortrait));
    WriteField(devMode, kPaperSizeOffset, kPaperA4);
    WriteField(devMode, kCopiesOffset, short(1));
    WriteField(devMode, kYResolutionOffset, short(300));
    WriteField(devMode, kTTOptionOffset, kTTDownload);
    WriteName(devMode, kFormNameOffset, PaperFormName(kPaperA4));

    const std::string_view strings[3] = {"winspool", CutString(device), CutString(output)};
    std::vector<BYTE> devNames(kDevNamesHeader, 0);
    for (size_t i = 0; i < 3; ++i) {
        // The block's length before a string is added is that string's offset. For "dummy" and
        // "FILE:" the offsets are 8, 17 and 23, and the block ends up 29 bytes long.
        const WORD offset = WORD(devNames.size());
        std::memcpy(devNames.data() + 2 * i, &offset, sizeof offset);
        devNames.insert(devNames.end(), strings[i].begin(), strings[i].end());
        devNames.push_back(0);
    }
    const WORD flag = isDefault ? kDefaultPrinterFlag : 0;
    std::memcpy(devNames.data() + 6, &flag, sizeof flag);
    SetBlocks(std::move(devMode), std::move(devNames));
}

void CPrinterSettings::InitPlaceholder()
{
    MakeBlocks("dummy", "FILE:", false);
}

bool CPrinterSettings::InitFromDefaultPrinter()
{
    const QPrinterInfo info = PrintSystemAnswers::DefaultPrinter();
    if (info.isNull()) {
        InitPlaceholder();
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    // The blocks are made first so that SetFromPrinter finds this name already stored and changes
    // only paper and orientation. Blocks made there would carry the default flag as 0.
    MakeBlocks(CodePage::FromQString(info.printerName()), {}, true);
    SetFromPrinter(printer);
    return true;
}

// ---- DEVMODE fields

int CPrinterSettings::GetOrientation() const
{
    return FieldIfSet(m_devMode, DM_ORIENTATION, kOrientationOffset, kPortrait);
}

int CPrinterSettings::GetScale() const
{
    return FieldIfSet(m_devMode, DM_SCALE, kScaleOffset, 100);
}

int CPrinterSettings::GetPaperSize() const
{
    return FieldIfSet(m_devMode, DM_PAPERSIZE, kPaperSizeOffset, kPaperLetter);
}

int CPrinterSettings::GetPrintQuality() const
{
    short quality = 0;
    ReadField(m_devMode, kPrintQualityOffset, quality);
    return quality;
}

int CPrinterSettings::GetPaperWidth() const
{
    return FieldIfSet(m_devMode, DM_PAPERWIDTH, kPaperWidthOffset, 0);
}

int CPrinterSettings::GetPaperLength() const
{
    return FieldIfSet(m_devMode, DM_PAPERLENGTH, kPaperLengthOffset, 0);
}

CString CPrinterSettings::GetFormName() const
{
    if (!Fits(m_devMode, kFormNameOffset, kNameBytes))
        return {};
    // The end is given as 70 + 32 = 102, so a name that fills its field without a terminator still
    // stops there.
    return StringAt(m_devMode, kFormNameOffset, kFormNameOffset + kNameBytes);
}

bool CPrinterSettings::SetOrientation(short orientation)
{
    // The value goes in before its bit, so a refused write never leaves a bit promising a value.
    // The field bits lie at 40, before this field, so they fit whenever it does. SetScale works
    // the same way.
    if (!WriteField(m_devMode, kOrientationOffset, orientation))
        return false;
    ChangeFields(m_devMode, DM_ORIENTATION, 0);
    return true;
}

bool CPrinterSettings::SetScale(short percent)
{
    if (!WriteField(m_devMode, kScaleOffset, percent))
        return false;
    ChangeFields(m_devMode, DM_SCALE, 0);
    return true;
}

bool CPrinterSettings::SetPaperSize(short code)
{
    if (!WriteField(m_devMode, kPaperSizeOffset, code))
        return false;
    // With bits 0x1000F this leaves 0x00003: orientation and paper code stay set, while length,
    // width and form name are cleared.
    ChangeFields(m_devMode, DM_PAPERSIZE, DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME);
    // The results are ignored on purpose: a public part of 48 bytes holds the code but neither
    // length nor width, and the paper is still set.
    WriteField(m_devMode, kPaperLengthOffset, short(0));
    WriteField(m_devMode, kPaperWidthOffset, short(0));
    if (Fits(m_devMode, kFormNameOffset, kNameBytes))
        WriteName(m_devMode, kFormNameOffset, PaperFormName(code));
    return true;
}

bool CPrinterSettings::SetCustomPaperSize(short width, short length)
{
    // The width lies furthest along of the three fields, so this one check covers them all and
    // nothing is half changed.
    if (!Fits(m_devMode, kPaperWidthOffset, sizeof(short)))
        return false;
    WriteField(m_devMode, kPaperSizeOffset, short(0));
    WriteField(m_devMode, kPaperLengthOffset, length);
    WriteField(m_devMode, kPaperWidthOffset, width);
    // The form-name bit promises a form name, so it is set only with one.
    if (Fits(m_devMode, kFormNameOffset, kNameBytes)) {
        WriteName(m_devMode, kFormNameOffset, {});
        ChangeFields(m_devMode, DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME, 0);
    } else {
        ChangeFields(m_devMode, DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH, DM_FORMNAME);
    }
    return true;
}

// Two codes, 13 and 65, share the name "B5", so a name does not lead back to one code; compare
// codes, not names. The pointers returned are to literals and stay valid.
const char* CPrinterSettings::PaperFormName(int code)
{
    struct Form {
        int code;
        const char* name;
    };
    static constexpr Form kForms[] = {
        {3, "Tabloid"},
        {5, "Legal"},
        {8, "A3"},
        {9, "A4"},
        {11, "A5"},
        {13, "B5"},
        {65, "B5"},
        {20, "Envelope #10"},
        {27, "Envelope DL"},
        {34, "iso B5"},
        {52, "Arch B"},
        {58, "13x19"},
        {73, "Japanese Envelope Choukei 3"},
    };
    for (const Form& form : kForms)
        if (form.code == code)
            return form.name;
    return "Letter";
}

// ---- DEVNAMES strings

namespace {

// Takes 0 for the driver, 1 for the device and 2 for the output. Offsets count from the start of
// the block, header included; one past the end gives an empty string through StringAt.
CString DevNamesString(const std::vector<BYTE>& devNames, int which)
{
    if (devNames.size() < kDevNamesHeader)
        return {};
    WORD offset = 0;
    std::memcpy(&offset, devNames.data() + 2 * which, sizeof offset);
    return StringAt(devNames, offset, devNames.size());
}

} // namespace

CString CPrinterSettings::GetDriverName() const
{
    return DevNamesString(m_devNames, 0);
}

CString CPrinterSettings::GetDeviceName() const
{
    // Only a missing DEVNAMES falls back on the DEVMODE; one that is present but names nothing
    // gives an empty name. With neither block the answer is empty too, since m_printerName then
    // holds "printer not set...", which FindPrinter would look up as a printer.
    if (m_devNames.empty())
        return m_devMode.empty() ? CString() : m_printerName;
    return DevNamesString(m_devNames, 1);
}

CString CPrinterSettings::GetOutputName() const
{
    return DevNamesString(m_devNames, 2);
}

// ---- the printer on this system

QPrinterInfo CPrinterSettings::FindPrinter() const
{
    const CString name = GetDeviceName();
    // Settings without a name are answered here, without troubling the print system.
    if (name.empty())
        return {};
    return PrintSystemAnswers::PrinterNamed(CodePage::ToQString(name));
}

QPageLayout CPrinterSettings::GetPageLayout() const
{
    const int width = GetPaperWidth();
    const int length = GetPaperLength();
    QPageSize size;
    // Stored measures win over the paper code: 2100 by 2970 becomes 210 by 297 mm. ExactMatch
    // keeps a size that is merely close to a standard one from being taken for it.
    if (width > 0 && length > 0) {
        size = QPageSize(QSizeF(width / 10.0, length / 10.0), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    } else {
        // Custom is what Qt gives for a code it does not know; without measures it would make an
        // invalid page size, so letter takes its place.
        const QPageSize::PageSizeId id = QPageSize::id(GetPaperSize());
        size = QPageSize(id == QPageSize::Custom ? QPageSize::Letter : id);
    }
    // Any stored value other than 2 counts as portrait.
    const auto orientation = GetOrientation() == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(size, orientation, QMarginsF());
}

void CPrinterSettings::ApplyTo(QPrinter& printer) const
{
    // The printer is chosen before the paper, because the margins read further down are those of
    // the chosen device. A printer writing PDF skips the lookup.
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        const QPrinterInfo info = FindPrinter();
        if (!info.isNull())
            printer.setPrinterName(info.printerName());
    }
    const QPageLayout layout = GetPageLayout();
    printer.setPageSize(layout.pageSize());
    printer.setPageOrientation(layout.orientation());
    // Read only after paper and orientation are set, as the smallest margins can differ with both.
    const QPageLayout now = printer.pageLayout();
    printer.setPageMargins(now.minimumMargins(), now.units());
}

void CPrinterSettings::SetFromPrinter(const QPrinter& printer)
{
    const bool native = printer.outputFormat() == QPrinter::NativeFormat;
    // Empty for file output, so printing to PDF never counts as changing to another printer.
    const CString name = native ? CString(CodePage::FromQString(printer.printerName())) : CString();
    const bool otherPrinter = !name.empty() && name != GetDeviceName();
    if (otherPrinter || !Fits(m_devMode, kPaperWidthOffset, sizeof(short))) {
        // The name is copied before the blocks are replaced: the printer's own first, then the
        // stored one, then "dummy".
        CString device = name;
        if (device.empty())
            device = GetDeviceName();
        if (device.empty())
            device = "dummy";
        MakeBlocks(device, native ? CString() : CString("FILE:"), false);
    }

    const QPageLayout layout = printer.pageLayout();
    const int orientation = layout.orientation() == QPageLayout::Landscape ? kLandscape : kPortrait;
    // A missing orientation reads as portrait, so a portrait layout leaves a DEVMODE without that
    // bit unchanged.
    if (GetOrientation() != orientation)
        SetOrientation(short(orientation));

    const QPageSize& size = layout.pageSize();
    const bool customNow = GetPaperWidth() > 0 && GetPaperLength() > 0;
    const int code = size.windowsId();
    // Codes from 256 up are the user's and the drivers' own sizes.
    if (code > 0 && code < 256) {
        // An equal code is not enough: leftover width and length would still win in GetPageLayout,
        // and SetPaperSize clears them.
        if (customNow || GetPaperSize() != code)
            SetPaperSize(short(code));
    } else {
        const QSizeF mm = size.size(QPageSize::Millimeter);
        // 215.9 mm becomes 2159. The lower bound of 1 keeps the size positive, since 0 would read
        // as no custom size; the upper one, 3276.7 mm, is the most a short can hold.
        auto tenths = [](qreal v) { return short(std::clamp<long>(std::lround(v * 10), 1, 32767)); };
        const short width = tenths(mm.width());
        const short length = tenths(mm.height());
        // A paper code whose bit is clear reads as letter, not 0, so such a DEVMODE is rewritten
        // as well.
        if (!customNow || GetPaperSize() != 0 || GetPaperWidth() != width || GetPaperLength() != length)
            SetCustomPaperSize(width, length);
    }
    RefreshPrinterName();
}

SIZE CPrinterSettings::GetPrintableSizeMM() const
{
    // A QPrinter asks the print system for its default printer as it is
    // made, which costs more than most saves. The answer depends only on the
    // printer found and the paper, so each pair is measured once; the printer
    // is looked for every time (the print system's answer is kept a couple of
    // seconds), so one installed meanwhile is met.
    const QPrinterInfo info = FindPrinter();
    using Key = std::tuple<QString, int, int, int, int>;
    // Without an installed printer the name is empty, so all settings whose printer is missing
    // share one PDF answer for each paper and orientation.
    const Key key{info.isNull() ? QString() : info.printerName(), GetPaperSize(), GetPaperWidth(), GetPaperLength(),
                  GetOrientation()};
    // The lock and the answers are shared by all settings objects. The lock is let go while a
    // printer is measured, so two threads may measure the same pair; emplace then keeps the answer
    // that came first.
    static std::mutex lock;
    static std::map<Key, SIZE> measured;
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (const auto it = measured.find(key); it != measured.end())
            return it->second;
    }
    QPrinter printer(QPrinter::HighResolution);
    // With the format set to PDF, ApplyTo looks for no printer and sets only the paper,
    // orientation and margins.
    if (info.isNull())
        printer.setOutputFormat(QPrinter::PdfFormat);
    ApplyTo(printer);
    // Taken after ApplyTo, whose smallest margins make this the printable area, not the whole
    // sheet.
    const SIZE size{printer.widthMM(), printer.heightMM()};
    const std::lock_guard<std::mutex> hold(lock);
    // Files may name any paper size: the kept answers stay few.
    if (measured.size() >= 64)
        measured.clear();
    measured.emplace(key, size);
    return size;
}
