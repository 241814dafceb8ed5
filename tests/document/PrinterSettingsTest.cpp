// The printer settings a drawing keeps: the two printer blocks kept byte for
// byte, their fields read and written only inside the blocks however the
// blocks are damaged, and the conversions to and from a QPrinter.

#include "document/PrinterSettings.h"

#include "platform/CodePage.h"
#include "support/ArchiveBytes.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using PS = CPrinterSettings;
using Block = std::vector<BYTE>;

// Puts a space between the bytes, so a failed comparison shows which one differs.
std::string Hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toStdString();
}

Block ToBlock(const QByteArray& bytes)
{
    return Block(bytes.begin(), bytes.end());
}

// A DEVMODE as a driver might hand it over: the 156-byte public part with
// the given size fields and a private tail of tailBytes bytes 0xA0, 0xA1...
Block DriverDevMode(WORD dmSize = 156, WORD driverExtra = 12, size_t tailBytes = 12)
{
    // Starts from zeros, so fields not set below read as 0 and the two names are followed by zeros
    // up to the end of their fields.
    Block b(156, 0);
    const char name[] = "Office Laser 5";
    std::memcpy(b.data(), name, sizeof name);
    // Values are copied in the byte order of the machine, at plain byte offsets into the block.
    auto put16 = [&](size_t at, WORD v) { std::memcpy(b.data() + at, &v, 2); };
    auto put32 = [&](size_t at, DWORD v) { std::memcpy(b.data() + at, &v, 4); };
    put16(32, 0x0401);
    put16(34, 0x0600);
    // The size fields are written as given and do not change the real length. DriverDevMode(60000)
    // still returns 156 + 12 = 168 bytes, which is how the tests build a header that disagrees
    // with its block.
    put16(36, dmSize);
    put16(38, driverExtra);
    // The mask at offset 40 says which fields count. Length and width have no bit here, so the
    // block starts without a custom size.
    put32(40, PS::DM_ORIENTATION | PS::DM_PAPERSIZE | PS::DM_SCALE | PS::DM_COPIES | PS::DM_PRINTQUALITY |
                  PS::DM_FORMNAME);
    put16(44, 2);        // landscape
    put16(46, 8);        // A3
    put16(52, 75);       // scale
    put16(54, 3);        // copies
    put16(58, 600);      // print quality
    const char form[] = "A3 plain";
    std::memcpy(b.data() + 70, form, sizeof form);
    // Each tail byte has its own value, 0xA0 to 0xAB by default, so a lost or shifted byte shows.
    for (size_t i = 0; i < tailBytes; ++i)
        b.push_back(BYTE(0xA0 + i));
    return b;
}

// Builds a DEVNAMES block: four words, of which the first three are byte offsets from the start of
// the block, then the three strings with their ending zeros. For "winspool", "dummy" and "FILE:"
// the offsets are 8, 8 + 8 + 1 = 17 and 17 + 5 + 1 = 23.
Block DevNames(std::string_view driver, std::string_view device, std::string_view output)
{
    Bytes b;
    const WORD d1 = 8;
    const WORD d2 = WORD(d1 + driver.size() + 1);
    const WORD d3 = WORD(d2 + device.size() + 1);
    b.w(d1).w(d2).w(d3).w(0);
    b.raw(driver).b(0).raw(device).b(0).raw(output).b(0);
    return ToBlock(b);
}

// Leaving out devNames gives settings with a DEVMODE only, where the device name has to come from
// the DEVMODE.
PS WithBlocks(Block devMode, Block devNames = {})
{
    PS settings;
    settings.SetBlocks(std::move(devMode), std::move(devNames));
    return settings;
}

// Takes a non-const reference because the same Serialize both stores and loads.
QByteArray StoreSettings(PS& settings)
{
    return Store([&](CArchive& ar) { settings.Serialize(ar); });
}

// Copies the two bytes out, so the offset needs no alignment. There is no bounds check: the caller
// must make sure that at + 2 lies within the block.
short Short(const Block& b, size_t at)
{
    short v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

// Reads the mask of valid fields, so the block must hold at least 44 bytes.
DWORD Fields(const Block& b)
{
    DWORD v;
    std::memcpy(&v, b.data() + 40, 4);
    return v;
}

// Without a DEVMODE the getters answer with defaults (portrait, 100 percent, letter) and the
// setters return false instead of creating a block.
TEST(PrinterSettings, NewSettingsHaveNoPrinter)
{
    PS settings;
    EXPECT_FALSE(settings.HasDevMode());
    EXPECT_EQ(settings.GetPrinterName(), "printer not set...");
    EXPECT_EQ(settings.GetOrientation(), 1);
    EXPECT_EQ(settings.GetScale(), 100);
    EXPECT_EQ(settings.GetPaperSize(), 1);
    EXPECT_EQ(settings.GetPrintQuality(), 0);
    EXPECT_EQ(settings.GetDeviceName(), "");
    // Nothing to change, and nothing is made up.
    EXPECT_FALSE(settings.SetOrientation(2));
    EXPECT_FALSE(settings.SetScale(50));
    EXPECT_FALSE(settings.SetPaperSize(9));
    EXPECT_FALSE(settings.SetCustomPaperSize(1000, 2000));
    EXPECT_FALSE(settings.HasDevMode());
    // Each block is stored as a 32-bit size and its bytes, so two missing blocks make two zero
    // sizes.
    EXPECT_EQ(Hex(StoreSettings(settings)), "00 00 00 00 00 00 00 00");
    const QPageLayout layout = settings.GetPageLayout();
    EXPECT_EQ(layout.pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
}

TEST(PrinterSettings, PlaceholderBlocks)
{
    PS settings;
    settings.InitPlaceholder();

    // The expected DEVMODE is written out field by field, so that the test does not depend on the
    // code it checks.
    Bytes mode;
    // The name field is 32 bytes: 5 letters and 27 zeros. The next line brings the block to 44
    // bytes, where the orientation begins.
    mode.raw("dummy").raw(std::string(27, '\0'));
    mode.w(0x0401).w(0).w(156).w(0).d(0x00016103);
    mode.w(1).w(9).w(0).w(0).w(0).w(1).w(0).w(0);   // orientation .. print quality
    mode.w(0).w(0).w(300).w(2).w(0);                // colour, duplex, y resolution, TrueType, collate
    // The form name starts at offset 70 and fills 32 bytes, up to 102. The zeros after it complete
    // the 156 bytes.
    mode.raw("A4").raw(std::string(30, '\0'));
    mode.raw(std::string(156 - 102, '\0'));
    ASSERT_EQ(mode.data.size(), 156);
    EXPECT_EQ(Hex(QByteArray(reinterpret_cast<const char*>(settings.GetDevModeBlock().data()),
                             qsizetype(settings.GetDevModeBlock().size()))),
              Hex(mode));
    EXPECT_EQ(settings.GetDevNamesBlock(), DevNames("winspool", "dummy", "FILE:"));
    // 8 bytes of header, then 9, 6 and 6 bytes for the strings with their zeros.
    EXPECT_EQ(settings.GetDevNamesBlock().size(), 29u);

    EXPECT_EQ(settings.GetPrinterName(), "dummy");
    EXPECT_EQ(settings.GetDriverName(), "winspool");
    EXPECT_EQ(settings.GetDeviceName(), "dummy");
    EXPECT_EQ(settings.GetOutputName(), "FILE:");
    EXPECT_EQ(settings.GetOrientation(), 1);
    EXPECT_EQ(settings.GetPaperSize(), 9);
    // The scale word in the block is 0, but its bit is not set in the mask, so the getter gives
    // the default of 100.
    EXPECT_EQ(settings.GetScale(), 100);
    EXPECT_EQ(settings.GetFormName(), "A4");
    EXPECT_EQ(settings.GetPageLayout().pageSize().id(), QPageSize::A4);
}

TEST(PrinterSettings, BlocksRoundTripByteForByte)
{
    // A driver's DEVMODE with its private tail and a DEVNAMES that this
    // program would never write itself.
    const Block devMode = DriverDevMode();
    // The device name here carries a server path that the DEVMODE name lacks, so the checks below
    // can tell which block each getter reads.
    const Block devNames = DevNames("winspool", "\\\\server\\Office Laser 5", "Ne01:");
    PS settings = WithBlocks(devMode, devNames);
    const QByteArray stored = StoreSettings(settings);

    Bytes expected;
    // The DEVMODE comes first, then the DEVNAMES, each after its own 32-bit size. The private tail
    // is counted in the size, 168 in all.
    expected.d(DWORD(devMode.size())).raw(devMode.data(), devMode.size());
    expected.d(DWORD(devNames.size())).raw(devNames.data(), devNames.size());
    EXPECT_EQ(Hex(stored), Hex(expected));

    PS loaded;
    Load(stored, [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(loaded.GetDevModeBlock(), devMode);
    EXPECT_EQ(loaded.GetDevNamesBlock(), devNames);
    EXPECT_EQ(loaded.GetPrinterName(), "Office Laser 5");
    EXPECT_EQ(loaded.GetDeviceName(), "\\\\server\\Office Laser 5");
    EXPECT_EQ(loaded.GetOutputName(), "Ne01:");
    EXPECT_EQ(loaded.GetOrientation(), 2);
    EXPECT_EQ(loaded.GetPaperSize(), 8);
    EXPECT_EQ(loaded.GetScale(), 75);
    EXPECT_EQ(loaded.GetPrintQuality(), 600);
    // Storing what was loaded must give the same bytes, so opening and saving a drawing leaves the
    // printer data alone.
    EXPECT_EQ(StoreSettings(loaded), stored);

    // Loading settings without blocks forgets the printer.
    Load(Bytes().d(0).d(0), [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_FALSE(loaded.HasDevMode());
    EXPECT_TRUE(loaded.GetDevNamesBlock().empty());
    EXPECT_EQ(loaded.GetPrinterName(), "printer not set...");
}

// A copy must own its blocks: if the two objects shared them, turning the copy to landscape would
// turn the original as well.
TEST(PrinterSettings, CopiesAreIndependent)
{
    PS original;
    original.InitPlaceholder();
    PS copy = original;
    ASSERT_TRUE(copy.SetOrientation(2));
    EXPECT_EQ(original.GetOrientation(), 1);
    EXPECT_EQ(copy.GetOrientation(), 2);
    EXPECT_EQ(copy.GetPrinterName(), "dummy");
}

// Sizes that cannot be true are refused before anything is allocated, and
// the settings keep what they had.
TEST(PrinterSettings, LoadingRefusesImpossibleSizes)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        CArchiveException::Cause cause;
    };
    // A size with the top bit set counts as negative and gives the general error. 0x7FFFFFFF is
    // positive but far more than the four bytes left, so it ends as end of file. Three cases
    // deliver a whole DEVMODE and fail only at the DEVNAMES, so loading may not replace the old
    // DEVMODE before both blocks have been read.
    const Case cases[] = {
        {"negative DEVMODE size", Bytes().d(0xFFFFFFFF).d(0), CArchiveException::genericException},
        {"negative DEVNAMES size", Bytes().d(4).d(1).d(0x80000000), CArchiveException::genericException},
        {"DEVMODE beyond the data", Bytes().d(0x7FFFFFFF).d(0), CArchiveException::endOfFile},
        {"DEVMODE one byte short", Bytes().d(5).raw(std::string(4, '\0')), CArchiveException::endOfFile},
        {"DEVNAMES beyond the data", Bytes().d(2).w(1).d(100).raw("x"), CArchiveException::endOfFile},
        {"no DEVNAMES size", Bytes().d(1).b(7), CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        PS settings;
        settings.InitPlaceholder();
        // A copy, not a reference, since a reference would follow any change made by the failed
        // load.
        const Block before = settings.GetDevModeBlock();
        EXPECT_EQ(LoadError(c.bytes, [&](CArchive& ar) { settings.Serialize(ar); }), c.cause) << c.what;
        EXPECT_EQ(settings.GetDevModeBlock(), before) << c.what;
        EXPECT_EQ(settings.GetPrinterName(), "dummy") << c.what;
    }
}

TEST(PrinterSettings, PaperSizeWritesTheFormName)
{
    struct Case {
        short code;
        const char* form;
    };
    // Codes 13 and 65 share the name "B5". Codes 70, 0 and -3 fall back to the name "Letter", yet
    // the code itself is stored as given, which the GetPaperSize check below confirms.
    const Case cases[] = {
        {3, "Tabloid"}, {5, "Legal"}, {8, "A3"}, {9, "A4"}, {11, "A5"}, {13, "B5"}, {65, "B5"},
        {20, "Envelope #10"}, {27, "Envelope DL"}, {34, "iso B5"}, {52, "Arch B"}, {58, "13x19"},
        {73, "Japanese Envelope Choukei 3"}, {1, "Letter"}, {70, "Letter"}, {0, "Letter"}, {-3, "Letter"},
    };
    for (const Case& c : cases) {
        PS settings = WithBlocks(DriverDevMode());
        // A custom size is set first, so that length, width and their bits are really there for
        // SetPaperSize to clear. Without this step the zero checks below would pass on an
        // untouched block.
        ASSERT_TRUE(settings.SetCustomPaperSize(1000, 2000));
        ASSERT_TRUE(settings.SetPaperSize(c.code));
        const Block& b = settings.GetDevModeBlock();
        EXPECT_EQ(settings.GetPaperSize(), c.code);
        EXPECT_EQ(settings.GetFormName(), c.form) << c.code;
        // The name fills the field with zeros after it: no trace of the old one.
        for (size_t i = 70 + std::strlen(c.form); i < 102; ++i)
            EXPECT_EQ(b[i], 0) << c.code << " byte " << i;
        // The custom size is gone with its bits, and so is the form-name bit.
        EXPECT_EQ(Short(b, 48), 0);
        EXPECT_EQ(Short(b, 50), 0);
        EXPECT_EQ(Fields(b) & (PS::DM_PAPERLENGTH | PS::DM_PAPERWIDTH | PS::DM_FORMNAME), 0u);
        EXPECT_EQ(settings.GetPaperWidth(), 0);
        // The other fields and the driver tail stay.
        EXPECT_EQ(settings.GetOrientation(), 2);
        EXPECT_EQ(settings.GetScale(), 75);
        // A fresh block from the helper serves as the reference for the 12 tail bytes, which start
        // at offset 156.
        const Block original = DriverDevMode();
        EXPECT_EQ(Block(b.begin() + 156, b.end()), Block(original.begin() + 156, original.end()));
    }
}

TEST(PrinterSettings, CustomPaperSizeAndOtherSetters)
{
    PS settings;
    settings.InitPlaceholder();
    ASSERT_TRUE(settings.SetCustomPaperSize(1500, 2500));
    // A reference to the block inside the settings, so the later checks through b see what the
    // setters have changed in the meantime.
    const Block& b = settings.GetDevModeBlock();
    // Paper code 0 marks a custom size; width and length are then in tenths of a millimetre.
    EXPECT_EQ(settings.GetPaperSize(), 0);
    EXPECT_EQ(settings.GetPaperWidth(), 1500);
    EXPECT_EQ(settings.GetPaperLength(), 2500);
    EXPECT_EQ(Short(b, 48), 2500);   // length comes before width
    EXPECT_EQ(Short(b, 50), 1500);
    EXPECT_EQ(settings.GetFormName(), "");
    const DWORD paperBits = PS::DM_PAPERSIZE | PS::DM_PAPERLENGTH | PS::DM_PAPERWIDTH | PS::DM_FORMNAME;
    // The paper size bit is set although the code is 0, because a field counts only with its bit.
    // The form-name bit is set as well, with an empty name.
    EXPECT_EQ(Fields(b) & paperBits, paperBits);
    const QSizeF mm = settings.GetPageLayout().pageSize().size(QPageSize::Millimeter);
    // 1500 and 2500 tenths of a millimetre are 150 and 250 mm.
    EXPECT_DOUBLE_EQ(mm.width(), 150);
    EXPECT_DOUBLE_EQ(mm.height(), 250);

    // A zero size is stored as it stands; the page falls back to letter.
    ASSERT_TRUE(settings.SetCustomPaperSize(0, 0));
    EXPECT_EQ(settings.GetPaperWidth(), 0);
    EXPECT_EQ(settings.GetPageLayout().pageSize().id(), QPageSize::Letter);

    ASSERT_TRUE(settings.SetOrientation(2));
    ASSERT_TRUE(settings.SetScale(80));
    EXPECT_EQ(settings.GetOrientation(), 2);
    EXPECT_EQ(settings.GetScale(), 80);
    EXPECT_EQ(Fields(b) & (PS::DM_ORIENTATION | PS::DM_SCALE), PS::DM_ORIENTATION | PS::DM_SCALE);
    EXPECT_EQ(settings.GetPageLayout().orientation(), QPageLayout::Landscape);
}

// A field counts only while its bit is set.
TEST(PrinterSettings, UnsetFieldsReadAsTheirDefaults)
{
    // Only the mask is cleared. The block still holds landscape, A3 and 75 percent, so a getter
    // that ignored the mask would return 2, 8 and 75 here.
    Block b = DriverDevMode();
    const DWORD none = 0;
    std::memcpy(b.data() + 40, &none, 4);
    const PS settings = WithBlocks(b);
    EXPECT_EQ(settings.GetOrientation(), 1);
    EXPECT_EQ(settings.GetPaperSize(), 1);
    EXPECT_EQ(settings.GetScale(), 100);
    EXPECT_EQ(settings.GetPrintQuality(), 600);   // read whatever its bit
}

// A DEVMODE whose size field disagrees with its block: fields count only
// inside the smaller of the two, nothing outside is read or written, and
// the block keeps its size and every byte a setter may not touch.
TEST(PrinterSettings, DamagedDevModeIsReadAndWrittenOnlyInsideItsPublicPart)
{
    struct Case {
        const char* what;
        Block block;
        const char* name;
        int orientation, paper, scale;
        bool canOrient, canPaper, canCustom, canScale;
        const char* formAfterPaper;
    };
    // Makes a block shorter than its size field claims: the field still says 156 when the cut
    // leaves it in place.
    auto cut = [](size_t n) {
        Block b = DriverDevMode(156, 0, 0);
        b.resize(n);
        return b;
    };
    // With a limit of 50 bytes, orientation (44) and paper code (46) fit, but width (50) and scale
    // (52) do not, so custom size and scale are refused. The paper code can still be set, while
    // the form name at 70 stays out of reach and reads as empty. At 90 bytes all the numbers fit,
    // but the form name, which ends at 102, does not. At 40 bytes the mask itself lies outside, so
    // no field can be set. At 37 bytes the size field is cut in half and even the name reads as
    // empty.
    const Case cases[] = {
        {"whole", DriverDevMode(), "Office Laser 5", 2, 8, 75, true, true, true, true, "Letter"},
        {"size field says 40", DriverDevMode(40), "Office Laser 5", 1, 1, 100, false, false, false, false, ""},
        {"size field says 0", DriverDevMode(0), "", 1, 1, 100, false, false, false, false, ""},
        {"size field says 50", DriverDevMode(50), "Office Laser 5", 2, 8, 100, true, true, false, false, ""},
        {"size field says 60000", DriverDevMode(60000), "Office Laser 5", 2, 8, 75, true, true, true, true, "Letter"},
        {"block of 50 bytes", cut(50), "Office Laser 5", 2, 8, 100, true, true, false, false, ""},
        {"block of 90 bytes", cut(90), "Office Laser 5", 2, 8, 75, true, true, true, true, ""},
        {"block of 37 bytes", cut(37), "", 1, 1, 100, false, false, false, false, ""},
        {"block of 1 byte", cut(1), "", 1, 1, 100, false, false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PS settings = WithBlocks(c.block);
        EXPECT_TRUE(settings.HasDevMode());
        EXPECT_EQ(settings.GetPrinterName(), c.name);
        EXPECT_EQ(settings.GetOrientation(), c.orientation);
        EXPECT_EQ(settings.GetPaperSize(), c.paper);
        EXPECT_EQ(settings.GetScale(), c.scale);

        // The getters are checked before the setters change anything. SetPaperSize comes last, so
        // the form name checked after it is the one it wrote: "Letter", the fallback for code 70.
        EXPECT_EQ(settings.SetOrientation(1), c.canOrient);
        EXPECT_EQ(settings.SetScale(33), c.canScale);
        EXPECT_EQ(settings.SetCustomPaperSize(111, 222), c.canCustom);
        EXPECT_EQ(settings.SetPaperSize(70), c.canPaper);
        EXPECT_EQ(settings.GetFormName(), c.formAfterPaper);
        const Block& after = settings.GetDevModeBlock();
        // Stops the test here if the size changed, because the loop below indexes both blocks by
        // the old length.
        ASSERT_EQ(after.size(), c.block.size());
        // What lies past the public part is exactly as it was.
        const size_t dmSize = c.block.size() >= 38 ? size_t(WORD(Short(c.block, 36))) : 0;
        // Checks start at the smaller of block length and size field. A block under 38 bytes has
        // no whole size field and counts as 0, so all its bytes are checked. The cast to WORD
        // matters for 60000, which Short returns as -5536.
        for (size_t i = std::min(c.block.size(), dmSize); i < c.block.size(); ++i) {
            EXPECT_EQ(after[i], c.block[i]) << "byte " << i;
        }
        // In the cases where orientation is refused the other setters are refused too, so the
        // whole block must be unchanged.
        if (!c.canOrient) {
            EXPECT_EQ(after, c.block);
        }
        // The page layout is always a real page.
        EXPECT_TRUE(settings.GetPageLayout().isValid());
    }
}

TEST(PrinterSettings, DeviceNameFillingItsFieldStopsAtTheField)
{
    Block b = DriverDevMode();
    // Leaves no zero in the name field. The bytes right after it are not zero either, so a reader
    // looking only for a zero would add them to the name.
    std::memset(b.data(), 'N', 32);
    const PS settings = WithBlocks(b);
    EXPECT_EQ(settings.GetPrinterName(), std::string(32, 'N'));
    // Without DEVNAMES the DEVMODE names the printer.
    EXPECT_EQ(settings.GetDeviceName(), std::string(32, 'N'));
}

TEST(PrinterSettings, DamagedDevNamesStringsStayInsideTheBlock)
{
    struct Case {
        const char* what;
        Block block;
        const char* driver;
        const char* device;
        const char* output;
    };
    auto block = [](const Bytes& b) { return ToBlock(b); };
    // In the last case the offsets point into the header, whose bytes are 02 00 00 00 07 00 00 00.
    // Offset 2 finds a zero and gives an empty string, offset 0 gives the single byte 2, and
    // offset 7 is the last zero. Such offsets are accepted, since they lie inside the block. An
    // unterminated string ends with the block, as "LPT" does.
    const Case cases[] = {
        {"shorter than its header", block(Bytes().w(8).w(9)), "", "", ""},
        {"offsets past the end", block(Bytes().w(8).w(200).w(0xFFFF).w(0).raw("drv").b(0)), "drv", "", ""},
        {"last string unterminated", block(Bytes().w(8).w(12).w(14).w(0).raw("drv").b(0).raw("p").b(0).raw("LPT")),
         "drv", "p", "LPT"},
        {"offsets into the header", block(Bytes().w(2).w(0).w(7).w(0)), "", "\x02", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The DEVMODE names a printer here, yet an empty device name is expected in two cases: a
        // DEVNAMES block that is present but damaged does not fall back to the DEVMODE name.
        const PS settings = WithBlocks(DriverDevMode(), c.block);
        EXPECT_EQ(settings.GetDriverName(), c.driver);
        EXPECT_EQ(settings.GetDeviceName(), c.device);
        EXPECT_EQ(settings.GetOutputName(), c.output);
    }
}

// ---- QPrinter

// A PDF printer: the target that exists on every system.
std::unique_ptr<QPrinter> PdfPrinter()
{
    // QPrinter cannot be copied, so it is handed out through a pointer.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    return printer;
}

TEST(PrinterSettings, ApplyToSetsPaperAndOrientationWithoutMargins)
{
    struct Case {
        const char* what;
        short paper;
        short width, length;   // custom when non-zero
        short orientation;
        int widthMM, heightMM;
    };
    // Sizes are whole millimetres after rounding and already turned for landscape. Legal, 215.9 by
    // 355.6 mm, becomes 216 by 356. Code 500 is unknown and gives letter, 216 by 279.
    const Case cases[] = {
        {"A3 landscape", 8, 0, 0, 2, 420, 297},
        {"A4 portrait", 9, 0, 0, 1, 210, 297},
        {"legal", 5, 0, 0, 1, 216, 356},
        {"custom", 0, 1500, 2500, 1, 150, 250},
        {"custom landscape", 0, 1500, 2500, 2, 250, 150},
        {"unknown code", 500, 0, 0, 1, 216, 279},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PS settings;
        settings.InitPlaceholder();
        if (c.width)
            settings.SetCustomPaperSize(c.width, c.length);
        else
            settings.SetPaperSize(c.paper);
        settings.SetOrientation(c.orientation);
        auto printer = PdfPrinter();
        settings.ApplyTo(*printer);
        EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ(printer->pageLayout().orientation(),
                  c.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
        // QPrinter reports the printable area here. It equals the full paper only if the margins
        // are zero.
        EXPECT_EQ(printer->widthMM(), c.widthMM);
        EXPECT_EQ(printer->heightMM(), c.heightMM);
        // The settings must give the same size on their own as the printer they were applied to.
        const SIZE printable = settings.GetPrintableSizeMM();
        EXPECT_EQ(printable.cx, c.widthMM);
        EXPECT_EQ(printable.cy, c.heightMM);
    }
}

// What a page-setup dialog chose on a file printer changes paper and
// orientation in the stored DEVMODE and nothing else.
TEST(PrinterSettings, SetFromPrinterChangesOnlyPaperAndOrientation)
{
    const Block original = DriverDevMode();
    const Block names = DevNames("winspool", "Office Laser 5", "USB001");
    PS settings = WithBlocks(original, names);

    auto printer = PdfPrinter();
    // The form in this block is called "A3 plain", while setting paper code 8 would write "A3".
    // The block can stay the same only if SetFromPrinter leaves the paper fields alone when the
    // page has not changed.
    settings.ApplyTo(*printer);
    settings.SetFromPrinter(*printer);
    EXPECT_EQ(settings.GetDevModeBlock(), original) << "an unchanged page changes no byte";

    printer->setPageSize(QPageSize(QPageSize::A5));
    printer->setPageOrientation(QPageLayout::Portrait);
    settings.SetFromPrinter(*printer);
    const Block& b = settings.GetDevModeBlock();
    // A5 has a paper code, 11, so code and form name are written instead of a custom size.
    EXPECT_EQ(settings.GetPaperSize(), 11);
    EXPECT_EQ(settings.GetFormName(), "A5");
    EXPECT_EQ(settings.GetOrientation(), 1);
    EXPECT_EQ(settings.GetScale(), 75);
    EXPECT_EQ(Short(b, 54), 3);   // copies
    EXPECT_EQ(settings.GetPrintQuality(), 600);
    EXPECT_EQ(Block(b.begin() + 156, b.end()), Block(original.begin() + 156, original.end()));
    EXPECT_EQ(settings.GetDevNamesBlock(), names);
    EXPECT_EQ(settings.GetPrinterName(), "Office Laser 5");

    // A size without a paper code becomes a custom size in tenths of a millimetre.
    printer->setPageSize(QPageSize(QSizeF(123.4, 200), QPageSize::Millimeter, {}, QPageSize::ExactMatch));
    // ExactMatch keeps Qt from taking a standard size that is close. 123.4 mm is stored as 1234
    // and 200 mm as 2000, with paper code 0.
    settings.SetFromPrinter(*printer);
    EXPECT_EQ(settings.GetPaperSize(), 0);
    EXPECT_EQ(settings.GetPaperWidth(), 1234);
    EXPECT_EQ(settings.GetPaperLength(), 2000);

    // And back to a paper code.
    printer->setPageSize(QPageSize(QPageSize::Letter));
    settings.SetFromPrinter(*printer);
    EXPECT_EQ(settings.GetPaperSize(), 1);
    // Going back to a paper code must clear the custom size, or the old width would still count.
    EXPECT_EQ(settings.GetPaperWidth(), 0);
    EXPECT_EQ(settings.GetPageLayout().pageSize().id(), QPageSize::Letter);
}

// Settings whose DEVMODE cannot hold the paper get fresh blocks that keep
// the printer's name.
TEST(PrinterSettings, SetFromPrinterRebuildsUnusableBlocks)
{
    auto printer = PdfPrinter();
    printer->setPageSize(QPageSize(QPageSize::A3));
    printer->setPageOrientation(QPageLayout::Landscape);

    // Settings without any block take the placeholder's names, then the paper and orientation of
    // the printer.
    PS none;
    none.SetFromPrinter(*printer);
    EXPECT_EQ(none.GetDevModeBlock().size(), PS::kDevModeSize);
    EXPECT_EQ(none.GetPrinterName(), "dummy");
    EXPECT_EQ(none.GetOutputName(), "FILE:");
    EXPECT_EQ(none.GetPaperSize(), 8);
    EXPECT_EQ(none.GetOrientation(), 2);

    // With a size field of 40 the name in the first 32 bytes can still be read, but the mask and
    // the paper fields lie outside. The name is therefore carried into a new block of the standard
    // size.
    PS damaged = WithBlocks(DriverDevMode(40), DevNames("winspool", "Office Laser 5", "USB001"));
    damaged.SetFromPrinter(*printer);
    EXPECT_EQ(damaged.GetDevModeBlock().size(), PS::kDevModeSize);
    EXPECT_EQ(damaged.GetPrinterName(), "Office Laser 5");
    EXPECT_EQ(damaged.GetDeviceName(), "Office Laser 5");
    EXPECT_EQ(damaged.GetPaperSize(), 8);
    EXPECT_EQ(damaged.GetOrientation(), 2);
}

// The outcome depends on the machine, so both are accepted: with a default printer its name must
// be taken over and found again, without one the blocks must equal the placeholder's.
TEST(PrinterSettings, DefaultPrinterOrPlaceholder)
{
    PS settings;
    const bool found = settings.InitFromDefaultPrinter();
    // Asks Qt directly, as a second opinion on what InitFromDefaultPrinter found.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    EXPECT_EQ(found, !info.isNull());
    if (!found) {
        PS placeholder;
        placeholder.InitPlaceholder();
        EXPECT_EQ(settings.GetDevModeBlock(), placeholder.GetDevModeBlock());
        EXPECT_EQ(settings.GetDevNamesBlock(), placeholder.GetDevNamesBlock());
    } else {
        // The settings keep the name as code page bytes, so it is converted before it is compared
        // with Qt's string.
        EXPECT_EQ(CodePage::ToQString(settings.GetDeviceName()), info.printerName());
        EXPECT_FALSE(settings.FindPrinter().isNull());
    }
}

TEST(PrinterSettings, PlaceholderNamesNoInstalledPrinterAndPrintsToPdf)
{
    PS settings;
    settings.InitPlaceholder();
    // The test needs a name that no printer has, so it is skipped where one really is called
    // "dummy".
    if (!QPrinterInfo::printerInfo("dummy").isNull())
        GTEST_SKIP() << "a printer named dummy is installed";
    EXPECT_TRUE(settings.FindPrinter().isNull());
    const SIZE printable = settings.GetPrintableSizeMM();
    // With no printer to ask, the printable size is the whole A4 sheet.
    EXPECT_EQ(printable.cx, 210);
    EXPECT_EQ(printable.cy, 297);
}

} // namespace
