/*
 * Checks the built-in string tables, the loading of texts by id, and the choice of interface
 * language from the locale. The language is process-wide state, and setting it also sets the
 * system code page, which decides the bytes LoadString returns; LoadQString gives the same text as
 * Unicode. A text missing from the Japanese table is taken from the English one, so the table
 * tests require an English text for each Japanese id. Tests that change the language or the locale
 * variables use fixtures that put the old values back.
 */
#include "platform/CodePage.h"
#include "platform/Resources.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Restores the interface language and the system code page a test changes.
class Resources : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_language = InterfaceLanguage();
        m_codePage = CodePage::System();
    }
    void TearDown() override
    {
        // The language must be restored first: setting it also sets the code page, which would
        // overwrite a code page restored before it.
        SetInterfaceLanguage(m_language);
        CodePage::SetSystem(m_codePage);
    }
    UiLanguage m_language = UiLanguage::English;
    int m_codePage = CodePage::Western;
};

TEST(BuiltInStrings, EveryTableIsWellFormed)
{
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Japanese}) {
        const StringTable& table = BuiltInStringTable(language);
        EXPECT_TRUE(table.Faults().isEmpty()) << table.Faults().join('\n').toStdString();
        EXPECT_GT(table.Size(), 0u);
    }
}

TEST(BuiltInStrings, EveryJapaneseTextHasAnEnglishOne)
{
    const StringTable& english = BuiltInStringTable(UiLanguage::English);
    // The fallback runs only from Japanese to English, so an id known only to the Japanese table
    // would have no text under an English interface.
    for (UINT id : BuiltInStringTable(UiLanguage::Japanese).Ids())
        EXPECT_NE(english.Find(id), nullptr) << "id " << id << " is only in the Japanese table";
}

// What a Japanese user reads of each text: the Japanese table's, or the
// English one where the Japanese table leaves a text out. Names read the same
// in both languages (products, programs, formats, key caps), and so do file
// names, patterns, paths and packages (a run with ".x", "/" or "@" in it);
// any other Latin word of three letters or more is English left untranslated.
TEST(BuiltInStrings, EveryTextReadsInJapaneseUnderAJapaneseInterface)
{
    static const QSet<QString> kNames = {
        QStringLiteral("Solvane"), QStringLiteral("Tovrine"), QStringLiteral("Ostavine"),
        QStringLiteral("Quorvelin"), QStringLiteral("Kelmora"), QStringLiteral("SymLib"),
        QStringLiteral("LibreOffice"), QStringLiteral("Calc"), QStringLiteral("Office"),
        QStringLiteral("Adobe"), QStringLiteral("Acrobat"), QStringLiteral("Reader"),
        QStringLiteral("FreeImage"), QStringLiteral("libfreeimage"), QStringLiteral("node"),
        QStringLiteral("nodejs"), QStringLiteral("npm"), QStringLiteral("soffice"), QStringLiteral("PATH"),
        QStringLiteral("Web"), QStringLiteral("Windows"), QStringLiteral("Excel"), QStringLiteral("PNG"),
        QStringLiteral("JPEG"), QStringLiteral("DXF"), QStringLiteral("DWG"), QStringLiteral("TIFF"),
        QStringLiteral("BMP"), QStringLiteral("PDF"), QStringLiteral("ANSI"), QStringLiteral("HTML"),
        QStringLiteral("CAP"), QStringLiteral("NUM"), QStringLiteral("SCRL"), QStringLiteral("Ctrl"),
        QStringLiteral("Alt"), QStringLiteral("Shift"),
    };
    // Matches a stretch of printable ASCII without spaces. Japanese characters end a run, so a
    // Latin name inside a Japanese sentence is cut out by itself.
    static const QRegularExpression run(QStringLiteral("[!-~]+"));
    // Tested on the whole run, before it is split into words. In "*.png" the dot followed by a
    // letter excuses the run, while a full stop at the end of a word does not.
    static const QRegularExpression fileLike(QStringLiteral("\\.[\\w*]|/|@"));
    // "OK" is too short to count, while "Ctrl+Shift" gives two words that are looked up
    // separately. The lookup is case-sensitive, so a name must appear in the list exactly as it is
    // spelled in the text.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    const StringTable& english = BuiltInStringTable(UiLanguage::English);
    const StringTable& japanese = BuiltInStringTable(UiLanguage::Japanese);
    for (UINT id : english.Ids()) {
        const QString* own = japanese.Find(id);
        // The second dereference relies on the id coming from english.Ids(), so the English table
        // has a text for it.
        const QString text = own ? *own : *english.Find(id);
        QStringList left;
        for (auto runs = run.globalMatch(text); runs.hasNext();) {
            const QString piece = runs.next().captured();
            if (fileLike.match(piece).hasMatch())
                continue;
            for (auto words = word.globalMatch(piece); words.hasNext();) {
                const QString w = words.next().captured();
                if (!kNames.contains(w))
                    left.push_back(w);
            }
        }
        // The words are collected first so that one failure names all the untranslated words of a
        // text.
        EXPECT_TRUE(left.isEmpty()) << "id " << id << " reads \"" << text.toStdString() << "\": "
                                    << left.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(Resources, LoadsEnglishTexts)
{
    // Setting the language explicitly keeps the test independent of the locale it is run under.
    SetInterfaceLanguage(UiLanguage::English);
    EXPECT_EQ(CodePage::System(), CodePage::Western);
    EXPECT_EQ(LoadString(135), "Solvane");
    EXPECT_EQ(LoadString(61697), "Failed to open document.");
    EXPECT_EQ(LoadString(61698), "Failed to save document.");
    EXPECT_EQ(LoadQString(1031),
              "System resources are low.\nQuit some applications or close some windows to free resources.");
    EXPECT_EQ(LoadString(1032),
              "System memory is low.\nQuit some applications or close some windows to free memory.");
    EXPECT_EQ(LoadString(1), "");  // unknown ids give empty text
    EXPECT_EQ(LoadQString(65535), "");
}

TEST_F(Resources, LoadsJapaneseTextsInTheJapaneseCodePage)
{
    SetInterfaceLanguage(UiLanguage::Japanese);
    EXPECT_EQ(CodePage::System(), CodePage::Japanese);
    const QString text = LoadQString(61697);
    EXPECT_EQ(text, QString::fromUtf8("\xE3\x83\x89\xE3\x82\xAD\xE3\x83\xA5\xE3\x83\xA1\xE3\x83\xB3\xE3\x83\x88"
                                      "\xE3\x82\x92\xE9\x96\x8B\xE3\x81\x91\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93"
                                      "\xE3\x81\xA7\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82"));
    // "ドキュメント" in Shift-JIS begins the byte form.
    const CString bytes = LoadString(61697);
    // Each of these six characters takes two bytes in Shift-JIS, hence the 12 bytes compared.
    EXPECT_EQ(bytes.Left(12), "\x83\x68\x83\x4C\x83\x85\x83\x81\x83\x93\x83\x67");
    // Decoding the bytes with the same code page must give back the Unicode text, which ties the
    // two loaders together for the whole sentence and not just its first word.
    EXPECT_EQ(CodePage::ToQString(bytes, CodePage::Japanese), text);
    EXPECT_TRUE(LoadQString(1032).contains('\n'));
    EXPECT_EQ(LoadString(1), "");
}

TEST_F(Resources, JapaneseFallsBackToEnglish)
{
    // The application name is not translated: the Japanese table leaves it out.
    ASSERT_EQ(BuiltInStringTable(UiLanguage::Japanese).Find(135), nullptr);
    SetInterfaceLanguage(UiLanguage::Japanese);
    EXPECT_EQ(LoadString(135), "Solvane");
    EXPECT_EQ(LoadQString(135), "Solvane");
}

// The locale variables, saved and cleared for a test, restored after it.
class LanguageEnvironment : public ::testing::Test {
protected:
    // Listed in order of precedence, strongest first. The saved values and the columns of the test
    // cases are matched to these names by index, so all three must keep the same order.
    static constexpr const char* kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    void SetUp() override
    {
        for (size_t i = 0; i < 4; ++i) {
            const char* value = std::getenv(kVariables[i]);
            // The value is copied into a std::string before the variable is removed, since the
            // pointer from getenv need not stay valid after unsetenv.
            if (value)
                m_saved[i] = value;
            unsetenv(kVariables[i]);
        }
    }
    void TearDown() override
    {
        for (size_t i = 0; i < 4; ++i) {
            // A variable that was set but empty is restored as empty, and one that was not set is
            // removed again; the optional keeps the two apart.
            if (m_saved[i])
                setenv(kVariables[i], m_saved[i]->c_str(), 1);
            else
                unsetenv(kVariables[i]);
        }
    }
    std::optional<std::string> m_saved[4];
};

TEST_F(LanguageEnvironment, FirstNonEmptyVariableDecides)
{
    struct Case {
        const char* language;  // null: not set
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        UiLanguage expected;
    };
    const auto ja = UiLanguage::Japanese;
    const auto en = UiLanguage::English;
    // The first variable with a non-empty value decides alone, even when it names neither
    // language: LC_ALL "de_DE" gives English although LC_MESSAGES and LANG ask for Japanese. In a
    // LANGUAGE list the first entry counts, so "en:ja" gives English.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, en},
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", ja},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", en},
        {nullptr, nullptr, nullptr, "C", en},
        {nullptr, nullptr, "ja_JP", "en_US", ja},
        {nullptr, nullptr, "en_GB", "ja_JP", en},
        {nullptr, "ja_JP.eucJP", "en_US", "en_US", ja},
        {nullptr, "de_DE", "ja_JP", "ja_JP", en},
        {"ja:en", "en_US", "en_US", "en_US", ja},
        {"en:ja", "ja_JP", "ja_JP", "ja_JP", en},
        {"", "", "", "ja_JP", ja},             // empty values are skipped
        {"", "en_US", "", "ja_JP", en},
        {"ja", nullptr, nullptr, nullptr, ja},
        {nullptr, nullptr, nullptr, "japanese", ja},
        {nullptr, nullptr, nullptr, "fr_FR@euro", en},
    };
    for (const auto& c : cases) {
        const char* values[] = {c.language, c.lcAll, c.lcMessages, c.lang};
        // Null entries are unset explicitly, because values from the previous case would otherwise
        // still be in the environment.
        for (size_t i = 0; i < 4; ++i) {
            if (values[i])
                setenv(kVariables[i], values[i], 1);
            else
                unsetenv(kVariables[i]);
        }
        EXPECT_EQ(LanguageFromEnvironment(), c.expected)
            << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
            << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST(Language, LocaleNames)
{
    EXPECT_EQ(LanguageFromLocaleName("ja_JP.UTF-8"), UiLanguage::Japanese);
    EXPECT_EQ(LanguageFromLocaleName("ja"), UiLanguage::Japanese);
    // One letter is not enough to match, and the upper-case "JA_JP" below does not match either;
    // both fall to English, as do the empty and null names.
    EXPECT_EQ(LanguageFromLocaleName("j"), UiLanguage::English);
    EXPECT_EQ(LanguageFromLocaleName("en_US"), UiLanguage::English);
    EXPECT_EQ(LanguageFromLocaleName("JA_JP"), UiLanguage::English);
    EXPECT_EQ(LanguageFromLocaleName(""), UiLanguage::English);
    EXPECT_EQ(LanguageFromLocaleName(nullptr), UiLanguage::English);
}

TEST_F(Resources, ChoosingTheLanguageChoosesTheCodePage)
{
    SetInterfaceLanguage(UiLanguage::Japanese);
    EXPECT_EQ(InterfaceLanguage(), UiLanguage::Japanese);
    EXPECT_EQ(CodePage::System(), CodePage::Japanese);
    // Switching back shows that the code page follows each change of language and not only the
    // first.
    SetInterfaceLanguage(UiLanguage::English);
    EXPECT_EQ(InterfaceLanguage(), UiLanguage::English);
    EXPECT_EQ(CodePage::System(), CodePage::Western);
}

} // namespace
