// Reads arbitrary bytes as the printer settings and the saved views that a
// document archive carries: the settings' two blocks, then an array of saved
// views. Whatever the bytes, loading must end in objects or an archive
// error, with nothing leaked or freed twice. Settings that load store again
// to exactly the bytes they were read from; every accessor, setter and the
// page layout then work on them without leaving their blocks, which keep
// their sizes.
//
// SOLVANE_WRITE_SEEDS=<folder> writes the seed archives into that folder
// and exits (fuzz/corpus/viewdata/ was made so).

#include "SanitizerOptions.h"
#include "document/PrinterSettings.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "document/SavedView.h"

#include <QPageLayout>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Contents {
    CPrinterSettings settings;
    std::vector<CSavedView*> views;
    ~Contents()
    {
        for (CSavedView* view : views)
            delete view;
    }
};

QByteArray StoreSettings(CPrinterSettings& settings)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    settings.Serialize(ar);
    ar.Close();
    return file.Detach();
}

QByteArray StoreContents(Contents& c)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    c.settings.Serialize(ar);
    SerializeObjects(ar, c.views);
    ar.Close();
    return file.Detach();
}

void Exercise(const CPrinterSettings& loaded)
{
    volatile int sink = 0;
    sink = sink + loaded.GetOrientation() + loaded.GetScale() + loaded.GetPaperSize() + loaded.GetPrintQuality() +
           loaded.GetPaperWidth() + loaded.GetPaperLength();
    sink = sink + int(loaded.GetFormName().size() + loaded.GetPrinterName().size() + loaded.GetDriverName().size() +
                      loaded.GetDeviceName().size() + loaded.GetOutputName().size());
    if (!loaded.GetPageLayout().isValid())
        std::abort();

    CPrinterSettings changed = loaded;
    changed.SetOrientation(2);
    changed.SetScale(50);
    changed.SetCustomPaperSize(2100, 2970);
    changed.SetPaperSize(short(loaded.GetPaperSize() + 1));
    if (changed.GetDevModeBlock().size() != loaded.GetDevModeBlock().size() ||
        changed.GetDevNamesBlock() != loaded.GetDevNamesBlock())
        std::abort();
    if (!changed.GetPageLayout().isValid())
        std::abort();
}

void WriteSeed(const std::string& folder, const char* name, const QByteArray& bytes)
{
    const std::string path = folder + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    }
}

void WriteSeeds(const std::string& folder)
{
    Contents placeholder;
    placeholder.settings.InitPlaceholder();
    auto* plan = new CSavedView;
    plan->m_name = "Plan";
    plan->m_x = 120;
    plan->m_y = 40;
    plan->m_zoom = -2;
    plan->m_shortcut = 1;
    placeholder.views.push_back(plan);
    auto* detail = new CSavedView;
    detail->m_name = "Detail";
    detail->m_zoom = 3;
    placeholder.views.push_back(detail);
    WriteSeed(folder, "placeholder-two-views", StoreContents(placeholder));

    // A driver's DEVMODE with a private tail, a custom paper, a DEVNAMES of
    // a network printer, and no views.
    Contents driver;
    driver.settings.InitPlaceholder();
    std::vector<BYTE> devMode = driver.settings.GetDevModeBlock();
    const WORD extra = 16;
    std::memcpy(devMode.data() + 38, &extra, sizeof extra);
    for (int i = 0; i < extra; ++i)
        devMode.push_back(BYTE(0xA0 + i));
    const char devNames[] = "\x08\x00\x11\x00\x22\x00\x00\x00winspool\0\\\\server\\Laser 5\0Ne01:";
    driver.settings.SetBlocks(devMode, std::vector<BYTE>(devNames, devNames + sizeof devNames));
    driver.settings.SetCustomPaperSize(1500, 2500);
    driver.settings.SetOrientation(2);
    WriteSeed(folder, "driver-tail-custom-paper", StoreContents(driver));

    // A DEVMODE whose size field says less than its block holds.
    Contents shortSize;
    shortSize.settings.InitPlaceholder();
    devMode = shortSize.settings.GetDevModeBlock();
    const WORD small = 50;
    std::memcpy(devMode.data() + 36, &small, sizeof small);
    shortSize.settings.SetBlocks(devMode, {});
    WriteSeed(folder, "short-size-field", StoreContents(shortSize));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("SOLVANE_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile file(data, size);
    Contents contents;
    std::vector<CObject*> unowned;
    bool settingsLoaded = false;
    try {
        // A small buffer so that values straddle refills.
        CArchive ar(&file, CArchive::load, 64);
        contents.settings.Serialize(ar);
        settingsLoaded = true;
        SerializeObjects(ar, contents.views);
        ar.Close();
        unowned = ar.TakeUnownedObjects();
    } catch (const CArchiveException&) {
    } catch (const CFileException&) {
    }
    for (CObject* object : unowned)
        delete object;
    if (!settingsLoaded)
        return 0;

    // The blocks are kept byte for byte.
    const QByteArray stored = StoreSettings(contents.settings);
    if (size_t(stored.size()) > size || std::memcmp(stored.constData(), data, size_t(stored.size())) != 0)
        std::abort();
    Exercise(contents.settings);

    // Views that loaded store, load back and store to the same bytes.
    const QByteArray first = StoreContents(contents);
    Contents again;
    {
        CMemFile copy(first);
        CArchive ar(&copy, CArchive::load);
        again.settings.Serialize(ar);
        SerializeObjects(ar, again.views);
        ar.Close();
    }
    if (StoreContents(again) != first)
        std::abort();
    return 0;
}
