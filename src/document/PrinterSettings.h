#pragma once
// CPrinterSettings: the printer, paper, orientation and print scale that a
// drawing keeps for itself and saves with it, so that several open drawings
// can each print on their own printer and paper.
//
// The settings are the two Windows printer blocks that drawing files carry: a
// DEVMODE (with whatever private tail its driver appended) and a DEVNAMES.
// They are kept byte for byte, so a drawing read and saved again carries them
// unchanged, and their fields are read and written only through the
// accessors below. A block read from a file may claim anything: no accessor
// reads or writes outside it, and DEVMODE fields count only inside its public
// part, the smaller of the block and the size the DEVMODE gives for itself
// (dmSize). A field beyond that part reads as unset and cannot be written;
// the driver tail is never interpreted.
//
// Printing here goes through a QPrinter: ApplyTo configures one from these
// settings and SetFromPrinter takes back what a print or page-setup dialog
// chose. Without any installed printer the settings are a placeholder (a
// printer "dummy" with A4 paper) that still gives a page size and prints to
// PDF or preview.

#include "platform/CString.h"
#include "platform/Object.h"
#include "platform/Win32.h"

#include <vector>

class QPageLayout;
class QPrinter;
class QPrinterInfo;

class CPrinterSettings : public CObject {
    DECLARE_SERIAL(CPrinterSettings)
public:
    // DEVMODE dmFields bits: a field counts only while its bit is set.
    static constexpr DWORD DM_ORIENTATION = 0x00000001;
    static constexpr DWORD DM_PAPERSIZE = 0x00000002;
    static constexpr DWORD DM_PAPERLENGTH = 0x00000004;
    static constexpr DWORD DM_PAPERWIDTH = 0x00000008;
    static constexpr DWORD DM_SCALE = 0x00000010;
    static constexpr DWORD DM_COPIES = 0x00000100;
    static constexpr DWORD DM_PRINTQUALITY = 0x00000400;
    static constexpr DWORD DM_YRESOLUTION = 0x00002000;
    static constexpr DWORD DM_TTOPTION = 0x00004000;
    static constexpr DWORD DM_FORMNAME = 0x00010000;

    static constexpr int kPortrait = 1;
    static constexpr int kLandscape = 2;
    static constexpr int kPaperLetter = 1;
    // The size of the DEVMODE this program writes itself.
    static constexpr size_t kDevModeSize = 156;

    // No blocks; the printer name says so.
    CPrinterSettings();
    ~CPrinterSettings() override;
    // Copies hold copies of the blocks.
    CPrinterSettings(const CPrinterSettings&) = default;
    CPrinterSettings& operator=(const CPrinterSettings&) = default;

    // int32 size and the DEVMODE bytes, int32 size and the DEVNAMES bytes; a
    // size of 0 means no block. Loading refuses a negative size (generic
    // cause) and a size beyond the data left (end of file) before allocating,
    // and changes nothing unless both blocks were read.
    void Serialize(CArchive& ar) override;

    // The system's default printer with its default paper and orientation;
    // false, with the placeholder installed, when there is no printer.
    bool InitFromDefaultPrinter();
    // A 156-byte DEVMODE for the printer "dummy": portrait A4, one copy,
    // 300 dpi vertically, TrueType fonts downloaded, form "A4"; a DEVNAMES
    // naming driver "winspool", device "dummy" and output "FILE:".
    void InitPlaceholder();

    // ---- the blocks
    bool HasDevMode() const { return !m_devMode.empty(); }
    const std::vector<BYTE>& GetDevModeBlock() const { return m_devMode; }
    const std::vector<BYTE>& GetDevNamesBlock() const { return m_devNames; }
    // Takes both blocks as they stand (empty for none), as reading them from
    // an archive does.
    void SetBlocks(std::vector<BYTE> devMode, std::vector<BYTE> devNames);

    // ---- DEVMODE fields
    // The DEVMODE's device name; "printer not set..." without a DEVMODE.
    const CString& GetPrinterName() const { return m_printerName; }
    // dmOrientation when set, else portrait (1).
    int GetOrientation() const;
    // dmScale in percent when set, else 100.
    int GetScale() const;
    // dmPaperSize when set, else letter (1).
    int GetPaperSize() const;
    // dmPrintQuality as it stands, whatever its bit; 0 when the DEVMODE has
    // no such field.
    int GetPrintQuality() const;
    // dmPaperWidth and dmPaperLength in tenths of a millimetre when set, else 0.
    int GetPaperWidth() const;
    int GetPaperLength() const;
    // dmFormName up to its terminator, whatever its bit.
    CString GetFormName() const;

    // Each sets the field and its bit. They return false and change nothing
    // when the DEVMODE is missing or its public part cannot hold the field.
    bool SetOrientation(short orientation);
    bool SetScale(short percent);
    // Sets the paper code, clears the paper length and width with their bits
    // and the form-name bit, and writes the form name of the code.
    bool SetPaperSize(short code);
    // Paper code 0 with the given width and length (tenths of a millimetre,
    // taken as they stand), their bits set, and an empty form name.
    bool SetCustomPaperSize(short width, short length);

    // The form name written for a paper code: "Letter" for codes the table
    // does not name.
    static const char* PaperFormName(int code);

    // ---- DEVNAMES strings (empty when absent or outside the block)
    CString GetDriverName() const;
    // The printer's name as DEVNAMES holds it, whole (the DEVMODE's copy is
    // cut to 31 bytes); the DEVMODE's when there is no DEVNAMES.
    CString GetDeviceName() const;
    CString GetOutputName() const;

    // ---- the printer on this system
    // The installed printer these settings name, or a null info.
    QPrinterInfo FindPrinter() const;
    // The paper and orientation, without margins. A custom size is taken from
    // the paper width and length when both are set and positive; otherwise
    // the paper code, and letter for a code without a known size.
    QPageLayout GetPageLayout() const;
    // Selects the named printer into a printer of the native format when it
    // is installed (otherwise the printer stays as it is), then sets the
    // paper and orientation, with the device's smallest margins so that the
    // printable area is all the device can print.
    void ApplyTo(QPrinter& printer) const;
    // Takes the printer, paper and orientation a printer was given by a
    // dialog. For the printer these settings already name, or for a printer
    // that is a file (PDF), only paper and orientation change in the stored
    // DEVMODE, and only when they differ, so its other fields and the driver
    // tail stay. Another printer, or a DEVMODE that cannot hold the paper
    // fields, gets fresh 156-byte blocks.
    void SetFromPrinter(const QPrinter& printer);
    // The printable area in whole millimetres (what a printer device reports
    // as its horizontal and vertical size) of the named printer when it is
    // installed, else of a PDF page, at these settings' paper and orientation.
    SIZE GetPrintableSizeMM() const;

private:
    void RefreshPrinterName();
    // Fresh blocks for a printer of that name.
    void MakeBlocks(const CString& device, const CString& output, bool isDefault);

    std::vector<BYTE> m_devMode;    // empty: none
    std::vector<BYTE> m_devNames;   // empty: none
    CString m_printerName;
};
