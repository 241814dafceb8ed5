/*
 * Checks which addresses may be opened as web pages, when free memory counts as sufficient, how it
 * is worded, and which message a missing manual brings up. The limits are tested through tables
 * with values on both sides of each boundary. Tests that touch the profile or raise messages first
 * create a ScopedProfile and a MessageRecorder, then compare the recorded texts with the program's
 * own strings.
 */
#include "AppTestSupport.h"

#include "app/AboutDlg.h"
#include "app/SystemResources.h"
#include "app/WebPages.h"

#include <QUrl>

namespace {

TEST(WebPages, OnlyWebAddressesAreOpened)
{
    struct Case {
        const char* address;
        bool openable;
    };
    const Case cases[] = {
        {"http://www.example.com/", true},
        {"https://www.example.com/upgrade?v=6", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
        {"mailto:someone@example.com", false},
        {"http://", false},
        {"www.example.com", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOpenableWebAddress(QUrl(c.address, QUrl::StrictMode)), c.openable) << c.address;
}

TEST(WebPages, AnAddressThatIsNotAWebPageIsReportedAndNotOpened)
{
    ScopedProfile profile;
    MessageRecorder messages;
    WriteProfileString("URL", "Upgrade", "file:///bin/sh");
    // The profile entry comes back as it stands; the refusal happens only on opening.
    EXPECT_EQ(WebPageAddress("Upgrade", 812), "file:///bin/sh");
    EXPECT_FALSE(OpenWebPage(WebPageAddress("Upgrade", 812)));
    OpenWebPageOrReport("Upgrade", 812);
    // Exactly one text: the plain OpenWebPage call above failed without a message, and only the
    // reporting variant adds one.
    EXPECT_EQ(messages.texts, std::vector<QString>{LoadQString(644)});
}

TEST(SystemResources, MemoryIsShortAtNinePercentOrFourMegabytes)
{
    struct Case {
        std::uint64_t available;
        std::uint64_t total;
        bool sufficient;
    };
    // Sufficient means a rounded share of at least 10 percent and at least 4194304 bytes
    // available. A total of zero counts as insufficient.
    const Case cases[] = {
        {1000000000, 8000000000, true},
        {95000000, 1000000000, true},     // 9.5 % rounds to 10
        {94000000, 1000000000, false},    // 9.4 % rounds to 9
        {90000000, 1000000000, false},
        {4194304, 10000000, true},
        {4194303, 10000000, false},       // the share is enough, the bytes are not
        {0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMemorySufficient(c.available, c.total), c.sufficient) << c.available << "/" << c.total;
    EXPECT_EQ(GetFreeSystemResourcesPercent(), 99);
}

TEST(AboutBox, FreeMemoryIsShownInKilobytesBelowTenMillionBytes)
{
    const QString format = LoadQString(1036);
    auto expected = [&](int value, char unit) {
        // replace changes its string in place, so each call works on a copy of the format.
        return QString(format).replace("%d", QString::number(value)).replace("%c", QString(QChar(unit)));
    };
    // Both units are cut, not rounded: 10239999 / 1024 gives 9999, while 10240000 bytes, exactly
    // 10000 K, switch to megabytes and show 9 for 9.77.
    EXPECT_EQ(FormatFreeMemory(10239999), expected(9999, 'K'));
    EXPECT_EQ(FormatFreeMemory(10240000), expected(9, 'M'));
    EXPECT_EQ(FormatFreeMemory(3ull << 30), expected(3072, 'M'));
}

TEST(OnlineManual, AMissingManualIsNamedInTheMessage)
{
    ScopedProfile profile;
    MessageRecorder messages;
    CSolvaneApp app;
    app.OnOnlineManual();
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], LoadQString(671).replace("%s", LoadQString(673)));
}

}  // namespace
