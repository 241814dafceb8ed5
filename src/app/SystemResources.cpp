/*
 * Decides whether the system has memory left for another document and tells the user when it has
 * not. CheckSystemResources gets the amounts from ReadMemoryStatus, which prefers /proc/meminfo
 * and falls back on sysinfo(), and leaves the verdict to IsMemorySufficient.
 */
#include "app/SystemResources.h"

#include "platform/MessageBox.h"
#include "ids/StringIds.h"

#include <QFile>

#include <sys/sysinfo.h>

namespace {

// A "Name:   1234 kB" line of /proc/meminfo, in bytes.
bool MemInfoValue(const QByteArray& text, const char* name, std::uint64_t& out)
{
    // The colon belongs to the key, so a longer name with the same beginning does not match.
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith(key))
            continue;
        QByteArray value = line.mid(key.size()).trimmed();
        std::uint64_t unit = 1;
        if (value.endsWith(" kB")) {
            value.chop(3);
            unit = 1024;
        }
        bool ok = false;
        const qulonglong n = value.trimmed().toULongLong(&ok);
        if (!ok)
            return false;
        // "MemTotal: 16384 kB" gives 16384 * 1024 = 16777216 bytes; a value without the suffix is
        // taken as it stands.
        out = std::uint64_t(n) * unit;
        return true;
    }
    return false;
}

}  // namespace

int GetFreeSystemResourcesPercent()
{
    return 99;
}

bool ReadMemoryStatus(std::uint64_t& available, std::uint64_t& total)
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (file.open(QIODevice::ReadOnly)) {
        // Files in /proc report a size of 0, so the read names an upper limit instead of relying
        // on the size.
        const QByteArray text = file.read(64 * 1024);
        if (MemInfoValue(text, "MemAvailable", available) && MemInfoValue(text, "MemTotal", total) && total > 0)
            return true;
    }
    struct sysinfo info {};
    if (::sysinfo(&info) != 0 || info.totalram == 0)
        return false;
    // The counts are in units of mem_unit bytes and are widened to 64 bits before multiplying.
    // Both outputs are written anew, whatever the first attempt left in them.
    available = (std::uint64_t(info.freeram) + info.bufferram) * info.mem_unit;
    total = std::uint64_t(info.totalram) * info.mem_unit;
    return true;
}

bool IsMemorySufficient(std::uint64_t available, std::uint64_t total)
{
    if (total == 0)
        return false;
    // Rounded to the nearest whole percent, as the share is computed.
    const long double share = (long double)(available) * 100.0L / (long double)(total);
    // 95 of 1000 MiB is 9.5, rounds to 10 and passes; 94 is 9.4, rounds to 9 and fails.
    const std::uint64_t percent = std::uint64_t(share + 0.5L);
    return percent > 9 && available > 4194303;
}

bool CheckSystemResources()
{
    if (GetFreeSystemResourcesPercent() <= 9) {
        AfxMessageBox(kResourcesLow, MB_OK);
        return false;
    }
    std::uint64_t available = 0;
    std::uint64_t total = 0;
    // Memory that cannot be measured is not taken to be short.
    if (ReadMemoryStatus(available, total) && !IsMemorySufficient(available, total)) {
        AfxMessageBox(kMemoryLow, MB_OK);
        return false;
    }
    return true;
}
