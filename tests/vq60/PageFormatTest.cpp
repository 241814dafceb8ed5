/*
 * Checks the page-format property list in both directions: MakePageFormatText fills a template
 * with PageFormatSettings, and ReadPageFormatText takes the paper name, orientation and scale back
 * out of the text. Parsed loads a text a second time as XML, so that single entries can be
 * compared without going through the reader. The remaining tests cover the lookup of paper codes
 * by name, templates and texts that do not parse, the reader's fallbacks, and reading the same
 * text repeatedly or from a longer run of bytes. The expected rectangles and names are literal
 * strings, so a change in number formatting fails here as well.
 */
#include "formats/vq60/PageFormatPlist.h"
#include "formats/vq60/XmlDocument.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The parsed text with the plist's top dict and its paper-information dict.
struct Parsed {
    XmlDocument doc;
    // Both pointers lead into doc and live only as long as it does. They stay null when the text
    // does not load or has no plist with a dict, which is why tests assert them before use.
    const XmlNode* top = nullptr;
    const XmlNode* paper = nullptr;

    explicit Parsed(const CString& text)
    {
        if (!doc.Load(text.c_str()))
            return;
        const XmlNode* plist = doc.FindChild("plist");
        top = plist ? plist->FindChild("dict") : nullptr;
        // In a plist dict a key and its value are siblings, so the value is the child right after
        // the key.
        if (top)
            paper = top->GetChild(top->FindChildIndex("key", "com.apple.print.subTicket.paper_info_ticket") + 1);
    }

    std::vector<std::string> Rect(const char* key) const
    {
        // A missing key, or a null paper dict, gives an empty list. The numbers stay as the text
        // spells them, so comparisons are exact.
        std::vector<std::string> items;
        if (const XmlNode* array = PlistFindKeyValue(paper, key)) {
            for (const auto& item : array->m_children)
                items.push_back(item->m_value);
        }
        return items;
    }
    std::string String(const XmlNode* dict, const char* key) const
    {
        // The marker keeps a missing entry apart from one that holds an empty string.
        CString s;
        return PlistGetString(dict, key, s) ? std::string(s) : std::string("<none>");
    }
};

TEST(PageFormat, TheTemplateIsOurResource)
{
    const CString text = LoadPageFormatTemplate();
    // An assertion, because the substr calls below count on the length: on a text shorter than 10
    // characters, size() - 10 would wrap round.
    ASSERT_EQ(text.size(), 6780u);
    EXPECT_EQ(text.substr(0, 40), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    EXPECT_EQ(text.substr(text.size() - 10), "\r\n</plist>");
    EXPECT_EQ(text.find("\n\n"), CString::npos);
    // Every line feed must follow a carriage return. The line-break clean-up drops a line feed
    // only in that place, so a lone one in the template would be kept.
    for (std::size_t i = text.find('\n'); i != CString::npos; i = text.find('\n', i + 1))
        EXPECT_EQ(text[i - 1], '\r') << i;

    Parsed p(text);
    ASSERT_TRUE(p.top);
    ASSERT_TRUE(p.paper);
    // Only the key elements are gathered, in document order, so an added, missing or moved entry
    // fails the comparison.
    std::vector<std::string> keys;
    for (const auto& child : p.top->m_children) {
        if (child->m_name == "key")
            keys.push_back(child->m_value);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{
        "com.apple.print.PageFormat.PMHorizontalRes", "com.apple.print.PageFormat.PMOrientation",
        "com.apple.print.PageFormat.PMScaling", "com.apple.print.PageFormat.PMVerticalRes",
        "com.apple.print.PageFormat.PMVerticalScaling", "com.apple.print.subTicket.paper_info_ticket",
        "com.apple.print.ticket.APIVersion", "com.apple.print.ticket.type"}));
    double real = 0;
    EXPECT_TRUE(PlistGetReal(p.top, "com.apple.print.PageFormat.PMVerticalRes", real));
    EXPECT_EQ(real, 72.0);
    int integer = 0;
    EXPECT_TRUE(PlistGetInteger(p.top, "com.apple.print.PageFormat.PMOrientation", integer));
    EXPECT_EQ(integer, 1);
    EXPECT_EQ(p.String(p.paper, "PMTiogaPaperName"), "iso-a4");
    // The order is top, left, bottom, right, counted from the corner of the printable page. For A4
    // that makes 824 + 18 = 842 points of height and 577 + 18 = 595 of width.
    EXPECT_EQ(p.Rect("com.apple.print.PageFormat.PMAdjustedPaperRect"), (std::vector<std::string>{"-18", "-18", "824", "577"}));
    // The ticket's type is a plain key and string, not a ticket item, so PlistFindKeyValue would
    // give null; the sibling after the key is read instead.
    EXPECT_EQ(p.top->GetChild(p.top->FindChildIndex("key", "com.apple.print.ticket.type") + 1)->m_value,
              "com.apple.print.PageFormatTicket");
}

// No printer and nothing set: 558 x 805 points, 100 %, portrait, letter.
TEST(PageFormat, TheNoPrinterText)
{
    const CString text = MakePageFormatText(LoadPageFormatTemplate(), PageFormatSettings{});
    Parsed p(text);
    ASSERT_TRUE(p.top);
    ASSERT_TRUE(p.paper);
    int orientation = 0;
    EXPECT_TRUE(PlistGetInteger(p.top, "com.apple.print.PageFormat.PMOrientation", orientation));
    EXPECT_EQ(orientation, 1);
    // A scale that was written has six decimals, which tells it from the template's own "1".
    EXPECT_EQ(PlistFindKeyValue(p.top, "com.apple.print.PageFormat.PMScaling")->m_value, "1.000000");
    // The template's names are for A4, so each of the five has to be replaced; one left behind
    // would contradict the others.
    for (const char* key : {"PMPPDPaperCodeName", "PMPPDTranslationStringPaperName", "PMTiogaPaperName",
                            "com.apple.print.PaperInfo.PMPaperName", "com.apple.print.PaperInfo.ppd.PMPaperName"})
        EXPECT_EQ(p.String(p.paper, key), "letter") << key;
    // The page starts at 0, 0 and the paper reaches past it on all sides: 787 + 17 = 804 high and
    // 541 + 16 = 557 wide. At 100 % the adjusted and unadjusted rectangles are equal.
    const std::vector<std::string> page = {"0", "0", "748", "524"};
    const std::vector<std::string> paper = {"-17", "-16", "787", "541"};
    EXPECT_EQ(p.Rect("com.apple.print.PageFormat.PMAdjustedPageRect"), page);
    EXPECT_EQ(p.Rect("com.apple.print.PageFormat.PMAdjustedPaperRect"), paper);
    EXPECT_EQ(p.Rect("com.apple.print.PaperInfo.PMUnadjustedPageRect"), page);
    EXPECT_EQ(p.Rect("com.apple.print.PaperInfo.PMUnadjustedPaperRect"), paper);
    // Left as the template has them.
    double res = 0;
    EXPECT_TRUE(PlistGetReal(p.top, "com.apple.print.PageFormat.PMHorizontalRes", res));
    EXPECT_EQ(res, 72.0);

    // The declaration comes out as a comment; the template's line breaks are
    // lone CRs inside the texts, with the writer's CR LF and tabs around.
    EXPECT_EQ(text.substr(0, 43), "\r\n\r\n<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
    EXPECT_NE(text.find("\r\n<!-- plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\""), CString::npos);
    EXPECT_EQ(text.find("<!DOCTYPE"), CString::npos);
    EXPECT_NE(text.find("\r\r\n</plist>"), CString::npos);
    EXPECT_NE(text.find("\r\n\t\t\t\t\t<key>com.apple.print.ticket.stateFlag</key>"), CString::npos);

    PageFormatValues values;
    ASSERT_TRUE(ReadPageFormatText(text.c_str(), values));
    EXPECT_EQ(values.paperName, "letter");
    EXPECT_EQ(values.scale, 100);
    EXPECT_EQ(values.orientation, 1);
}

TEST(PageFormat, PaperNamesTravelBothWays)
{
    struct Case {
        // readBack differs from code only for 7 and 0. These have no name of their own here, are
        // written as "Letter" and so come back as 1.
        int code;
        const char* ppd;
        const char* tioga;
        int readBack;
    };
    const Case cases[] = {
        {1, "letter", "letter", 1}, {3, "Tabloid", "tabloid", 3}, {5, "legal", "legal", 5},
        {8, "a3", "iso-a3", 8}, {9, "a4", "iso-a4", 9}, {11, "a5", "iso-a5", 11}, {13, "b5", "b5", 13},
        {20, "env10", "env10", 20}, {27, "envdl", "envdl", 27}, {34, "isob5", "isob5", 34},
        {52, "archb", "archb", 52}, {58, "13x19", "13x19", 58}, {65, "roc16k", "roc16k", 65},
        {73, "envchou3", "envchou3", 73}, {7, "Letter", "letter", 1}, {0, "Letter", "letter", 1},
    };
    const CString templateText = LoadPageFormatTemplate();
    for (const Case& c : cases) {
        PageFormatSettings settings;
        settings.paperSize = c.code;
        const CString text = MakePageFormatText(templateText, settings);
        Parsed p(text);
        EXPECT_EQ(p.String(p.paper, "PMPPDPaperCodeName"), c.ppd) << c.code;
        EXPECT_EQ(p.String(p.paper, "PMTiogaPaperName"), c.tioga) << c.code;
        PageFormatValues values;
        ASSERT_TRUE(ReadPageFormatText(text.c_str(), values));
        // The reader hands back the PPD spelling, such as "a4" or "Tabloid", and the name table
        // turns it into the code again.
        EXPECT_EQ(PaperCodeFromName(values.paperName), c.readBack) << c.code;
    }
}

TEST(PageFormat, TheNameTableComparesInLowerCase)
{
    struct Case {
        // "tabloid" is found anywhere in a name, but "a4" must match whole: "a4 " with a trailing
        // blank gives 1, as do an empty name and an unknown one.
        const char* name;
        int code;
    };
    const Case cases[] = {
        {"A4", 9}, {"ISO-A4", 9}, {"a3jis", 8}, {"A3", 8}, {"xxTABLOIDyy", 3}, {"Tabloid", 3},
        {"iso-a5", 11}, {"B5", 13}, {"ISOB5", 34}, {"Legal", 5}, {"", 1}, {"a4 ", 1}, {"folio", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaperCodeFromName(c.name), c.code) << c.name;

    // In the Japanese code page the second byte of a double-byte character
    // is not a letter to lower.
    const int saved = CodePage::System();
    CodePage::SetSystem(CodePage::Japanese);
    EXPECT_EQ(PaperCodeFromName("\x82TABLOID"), 1);
    EXPECT_EQ(PaperCodeFromName("\x82\x60TABLOID"), 3);
    CodePage::SetSystem(CodePage::Western);
    // In the Western code page 0x82 is a character by itself, so the same bytes now contain
    // "tabloid".
    EXPECT_EQ(PaperCodeFromName("\x82TABLOID"), 3);
    // The code page is shared state that later tests would see. The checks above are expectations,
    // not assertions, so a failure still reaches this line.
    CodePage::SetSystem(saved);
}

// Every scale comes back as written: 0.29 * 100 is a hair below 29, so the
// reader rounds instead of truncating.
TEST(PageFormat, ScalesComeBackWhole)
{
    const CString templateText = LoadPageFormatTemplate();
    for (int scale : {29, 57, 58, 75, 100, 113, 114, 115, 116, 201, 203, 205, 1, 400}) {
        PageFormatSettings settings;
        settings.scale = scale;
        const CString text = MakePageFormatText(templateText, settings);
        Parsed p(text);
        char expected[32];
        // Built from whole numbers, so no floating-point rounding enters the expected text: 29
        // gives "0.290000" and 113 gives "1.130000".
        std::snprintf(expected, sizeof expected, "%d.%02d0000", scale / 100, scale % 100);
        EXPECT_EQ(PlistFindKeyValue(p.top, "com.apple.print.PageFormat.PMScaling")->m_value, expected);
        PageFormatValues values;
        ASSERT_TRUE(ReadPageFormatText(text.c_str(), values));
        EXPECT_EQ(values.scale, scale);
    }
    // A scale of 0 or less leaves the template's 1.
    PageFormatSettings none;
    // The result is "1" and not "1.000000", which shows that the entry was left alone and not
    // written as 100 %.
    none.scale = 0;
    Parsed p(MakePageFormatText(templateText, none));
    EXPECT_EQ(PlistFindKeyValue(p.top, "com.apple.print.PageFormat.PMScaling")->m_value, "1");
}

TEST(PageFormat, OrientationAndPageSize)
{
    const CString templateText = LoadPageFormatTemplate();
    for (int orientation : {2, 1, 0, -1, 3}) {
        PageFormatSettings settings;
        settings.orientation = orientation;
        PageFormatValues values;
        ASSERT_TRUE(ReadPageFormatText(MakePageFormatText(templateText, settings).c_str(), values));
        // Only 2 is kept as it is; 1, 0, -1 and 3 all come back as 1.
        EXPECT_EQ(values.orientation, orientation == 2 ? 2 : 1);
    }
    // An A4 page at 50 %: the adjusted rectangles follow the page, the
    // unadjusted ones the page at 100 %.
    PageFormatSettings a4;
    // The 50 % lies in the sizes alone: 297 x 421 is half of 595 x 842, rounded down, while the
    // scale field keeps its default.
    a4.width = 297;
    a4.height = 421;
    a4.width100 = 595;
    a4.height100 = 842;
    Parsed p(MakePageFormatText(templateText, a4));
    // Height comes before width here too: 391 belongs to the 421-point side and 279 to the
    // 297-point side.
    EXPECT_EQ(p.Rect("com.apple.print.PageFormat.PMAdjustedPageRect"), (std::vector<std::string>{"0", "0", "391", "279"}));
    EXPECT_EQ(p.Rect("com.apple.print.PaperInfo.PMUnadjustedPaperRect"), (std::vector<std::string>{"-18", "-18", "824", "577"}));
}

TEST(PageFormat, TemplatesThatDoNotParse)
{
    // A template that does not load is not an error: its text comes back with only the line breaks
    // changed, and an empty one stays empty.
    EXPECT_EQ(MakePageFormatText("", PageFormatSettings{}), "");
    // Of "\r\r\n" both carriage returns stay and only the line feed goes.
    EXPECT_EQ(MakePageFormatText("no xml\r\nhere\r\r\n", PageFormatSettings{}), "no xml\rhere\r\r");
    // Only a line feed right after a carriage return goes; a text may end on
    // either.
    EXPECT_EQ(MakePageFormatText("\r\nno\n\rxml\r\n\r\n.\r", PageFormatSettings{}), "\rno\n\rxml\r\r.\r");
    EXPECT_EQ(MakePageFormatText("no xml\n", PageFormatSettings{}), "no xml\n");
    // A template without the plist's dict is written back unchanged.
    XmlWriteOptions flat;
    // The content is unchanged but the layout is not: this template parses, so it passes through
    // the writer, which puts two line breaks in front and indents with tabs.
    EXPECT_EQ(MakePageFormatText("<other><dict/></other>", PageFormatSettings{}), "\r\n\r\n<other>\r\n\t<dict/>\r\n</other>");
}

TEST(PageFormat, WhatTheReaderFallsBackOn)
{
    // A ticket item nests its value: the outer key leads to a dict whose itemArray holds another
    // dict with the same key and the typed value. That is why the key is filled in twice, and the
    // type once for each tag.
    const char* ticket =
        "<key>%s</key><dict><key>com.apple.print.ticket.itemArray</key><array><dict>"
        "<key>%s</key><%s>%s</%s></dict></array></dict>";
    auto item = [&](const char* key, const char* type, const char* value) {
        CString s;
        s.Format(ticket, key, key, type, value, type);
        return s;
    };
    {
        // The paper-information dict without the PPD code name.
        const CString text = "<plist><dict><key>com.apple.print.subTicket.paper_info_ticket</key><dict>" +
                             item("com.apple.print.PaperInfo.PMPaperName", "string", "iso-a3") + "</dict></dict></plist>";
        PageFormatValues v;
        ASSERT_TRUE(ReadPageFormatText(text.c_str(), v));
        // With no PPD code name in the paper dict, PMPaperName supplies the name. The text has no
        // scaling or orientation either, so these come out as 100 and -1.
        EXPECT_EQ(v.paperName, "iso-a3");
        EXPECT_EQ(v.scale, 100);
        EXPECT_EQ(v.orientation, -1);
    }
    {
        // No paper-information dict: the top dict's code name; a scaling that
        // is not a real is not taken.
        const CString text = "<plist><dict>" + item("com.apple.print.PaperInfo.PMCodeName", "string", "A5") +
                             item("com.apple.print.PageFormat.PMScaling", "integer", "2") +
                             item("com.apple.print.PageFormat.PMOrientation", "integer", " +2xyz") + "</dict></plist>";
        PageFormatValues v;
        ASSERT_TRUE(ReadPageFormatText(text.c_str(), v));
        EXPECT_EQ(v.paperName, "A5");
        EXPECT_EQ(v.scale, 100);
        EXPECT_EQ(v.orientation, 2);   // read as atoi reads
    }
    {
        const CString text = "<plist><dict>" + item("com.apple.print.PageFormat.PMScaling", "real", " 1.5e0") + "</dict></plist>";
        PageFormatValues v;
        ASSERT_TRUE(ReadPageFormatText(text.c_str(), v));
        // A leading blank and an exponent are accepted in a real: 1.5 * 100 = 150.
        EXPECT_EQ(v.scale, 150);
        EXPECT_TRUE(v.paperName.empty());
    }
    // Well-formed XML without a dict under plist is refused just like text that is no XML, and the
    // scale is still 100 after both.
    PageFormatValues v;
    EXPECT_FALSE(ReadPageFormatText("<plist><array/></plist>", v));
    EXPECT_FALSE(ReadPageFormatText("not xml", v));
    EXPECT_EQ(v.scale, 100);
}

// Texts read again, in turns longer and shorter than the answers kept, give
// each its own answer; values the caller set beforehand are read over as
// without the kept answers; a text that does not parse stays refused.
TEST(PageFormat, TextsReadAgainGiveTheirOwnAnswers)
{
    struct Case {
        int paperSize;
        int orientation;
        int scale;
        const char* paperName;
    };
    // The paper names all differ, so an answer given for the wrong text shows up even where
    // orientation or scale happen to agree.
    const Case cases[] = {{9, 1, 100, "a4"}, {8, 2, 50, "a3"}, {1, 1, 150, "letter"}, {5, 2, 100, "legal"},
                          {11, 1, 75, "a5"}, {3, 2, 200, "Tabloid"}, {13, 1, 100, "b5"}};
    const CString templateText = LoadPageFormatTemplate();
    std::vector<CString> texts;
    for (const Case& c : cases) {
        PageFormatSettings settings;
        settings.paperSize = c.paperSize;
        settings.orientation = c.orientation;
        settings.scale = c.scale;
        texts.push_back(MakePageFormatText(templateText, settings));
    }
    // turn is how many different texts are read in rotation, up to all seven cases.
    for (size_t turn : {1u, 2u, 3u, 7u}) {
        for (size_t round = 0; round < 3; ++round) {
            for (size_t i = 0; i < turn; ++i) {
                // 5 shares no factor with 1, 2, 3 or 7, so each round visits every text once, and
                // round shifts the start. For seven texts the first round goes 0, 5, 3, 1, 6, 4,
                // 2.
                const size_t k = (i * 5 + round) % turn;
                PageFormatValues v;
                ASSERT_TRUE(ReadPageFormatText(texts[k].c_str(), v)) << turn << " " << k;
                EXPECT_EQ(v.paperName, cases[k].paperName) << turn << " " << k;
                EXPECT_EQ(v.orientation, cases[k].orientation) << turn << " " << k;
                EXPECT_EQ(v.scale, cases[k].scale) << turn << " " << k;
                // A refused text between the reads must not pick up the answer of the text read
                // just before it.
                PageFormatValues refused;
                EXPECT_FALSE(ReadPageFormatText("<plist><array/></plist>", refused));
                EXPECT_EQ(refused.scale, 100);
                EXPECT_TRUE(refused.paperName.empty());
            }
        }
    }
    // A caller's own starting values: the top dict's name is looked for only
    // when the paper has none, and a name already there stands.
    const CString bare = "<plist><dict></dict></plist>";
    // Read first with untouched values, so that the same text has already been answered when the
    // caller's own name and orientation come in below. The empty answer must not overwrite them.
    PageFormatValues plain;
    ASSERT_TRUE(ReadPageFormatText(bare.c_str(), plain));
    PageFormatValues named;
    named.paperName = "mine";
    named.orientation = 2;
    ASSERT_TRUE(ReadPageFormatText(bare.c_str(), named));
    EXPECT_EQ(named.paperName, "mine");
    EXPECT_EQ(named.orientation, 2);
    EXPECT_TRUE(plain.paperName.empty());
}

// A text held in a file's bytes is read as the C string of those bytes: it
// ends at its first NUL, and what lies past its end is not part of it. A
// text read before and the same text at another place give one answer.
TEST(PageFormat, TextsInPlaceReadAsTheirCStrings)
{
    // A4, landscape and 50 % differ from the other text's letter, portrait and 100 % in every
    // field, so the two answers cannot be confused.
    PageFormatSettings settings;
    settings.paperSize = 9;
    settings.orientation = 2;
    settings.scale = 50;
    const CString text = MakePageFormatText(LoadPageFormatTemplate(), settings);
    const CString other = MakePageFormatText(LoadPageFormatTemplate(), PageFormatSettings{});
    struct Case {
        const char* name;
        CString bytes;       // the bytes held
        std::size_t length;  // how many of them are the text
        CString asString;    // the C string they give
    };
    // Built by count, since a CString or std::string made from the literal "\0" would be empty.
    const std::string nul(1, '\0');
    // Where bytes follow the text there is no NUL at its end, so the reader has to stop at the
    // given length. The cut case replaces byte 200 with a NUL, leaving the total length as it was.
    const Case cases[] = {
        {"whole", text, text.size(), text},
        {"more bytes past the end", text + other, text.size(), text},
        {"a NUL inside", text + nul + other, text.size() + 1 + other.size(), text},
        {"cut at a NUL in the dict", text.substr(0, 200) + nul + text.substr(201), text.size(), text.substr(0, 200)},
        {"the other text's start past the end", other + text, other.size(), other},
        {"empty", text, 0, ""},
        {"a NUL first", nul + text, text.size() + 1, ""},
    };
    // The second round repeats every case after all the texts have been read once.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            PageFormatValues expected;
            // The C string's result is the reference, including whether it parses at all, so the
            // cut and empty cases need no expectation of their own.
            const bool parsed = ReadPageFormatText(c.asString.c_str(), expected);
            PageFormatValues values;
            EXPECT_EQ(ReadPageFormatText(std::string_view(c.bytes.data(), c.length), values), parsed) << c.name;
            EXPECT_EQ(values.paperName, expected.paperName) << c.name;
            EXPECT_EQ(values.orientation, expected.orientation) << c.name;
            EXPECT_EQ(values.scale, expected.scale) << c.name;
            // Starting values of the caller's own take the same route.
            PageFormatValues mine, mineExpected;
            // Both start with the same name; whether it is kept or replaced, the two reads must
            // agree.
            mine.paperName = mineExpected.paperName = "mine";
            EXPECT_EQ(ReadPageFormatText(std::string_view(c.bytes.data(), c.length), mine),
                      ReadPageFormatText(c.asString.c_str(), mineExpected)) << c.name;
            EXPECT_EQ(mine.paperName, mineExpected.paperName) << c.name;
            EXPECT_EQ(mine.scale, mineExpected.scale) << c.name;
        }
    }
    PageFormatValues a4;
    // The loop only compares one read with another; these checks pin the result to the settings
    // the text was made from.
    ASSERT_TRUE(ReadPageFormatText(std::string_view(text), a4));
    EXPECT_EQ(a4.paperName, "a4");
    EXPECT_EQ(a4.orientation, 2);
    EXPECT_EQ(a4.scale, 50);
}

TEST(PageFormat, TypedLookupsCheckTheValueElement)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.Load("<dict><key>k</key><dict><key>com.apple.print.ticket.itemArray</key><array><dict>"
                         "<key>k</key><string>7</string></dict></array></dict>"
                         "<key>plain</key><integer>5</integer></dict>"));
    const XmlNode* dict = doc.GetChild(0);
    // Starting values no lookup would produce, so a failed call can be seen to leave its output
    // alone.
    int i = -9;
    double d = -9;
    CString s = "untouched";
    // The item holds "7" in a string element. It would convert to a number, but the element's type
    // decides, so the integer and real lookups both refuse it.
    EXPECT_FALSE(PlistGetInteger(dict, "k", i));
    EXPECT_FALSE(PlistGetReal(dict, "k", d));
    EXPECT_EQ(i, -9);
    EXPECT_EQ(d, -9);
    EXPECT_TRUE(PlistGetString(dict, "k", s));
    EXPECT_EQ(s, "7");
    // A plain key/value pair is not a ticket item.
    EXPECT_EQ(PlistFindKeyValue(dict, "plain"), nullptr);
    EXPECT_EQ(PlistFindKeyValue(dict, "missing"), nullptr);
    // A null dict is allowed and finds nothing; Parsed::Rect relies on this when there is no paper
    // dict.
    EXPECT_EQ(PlistFindKeyValue(nullptr, "k"), nullptr);
}

} // namespace
