// Texts made under one interface language and exported under the other:
// ezdxf, another vendor's DXF library, reads every TEXT entity as the
// characters the user sees, and finds nothing to mend in the file. Skipped
// where the Debian package python3-ezdxf is missing (scripts/setup installs
// it; CI has it).

#include "DxfTestSupport.h"

#include "model/VQRectangle.h"
#include "model/VQText.h"
#include "platform/CodePage.h"
#include "platform/Language.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QString Python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                              : QStringLiteral("python3");
}

bool HaveEzdxf()
{
    QProcess probe;
    probe.start(Python(), {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
    return probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// One run of a text: its characters and the character set it was made in.
struct TextRun {
    const char* utf8;
    BYTE charSet;
};

struct Read {
    QString codePage;          // $DWGCODEPAGE as ezdxf reads it
    QStringList texts;         // every TEXT entity's string, in file order
    QStringList errors;        // what ezdxf's reading and audit found
};

// ezdxf reads the file the way a user's program would: its recovering
// reader decodes the declared code page and the \U+ escapes; the audit of
// the plain reader adds what it finds.
Read ReadWithEzdxf(const std::string& bytes, QString& failure)
{
    Read out;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        failure = QStringLiteral("no temporary folder");
        return out;
    }
    const QString path = dir.filePath(QStringLiteral("texts.dxf"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
            failure = QStringLiteral("cannot write ") + path;
            return out;
        }
    }
    const QString script = QStringLiteral(
        "import sys, json, ezdxf\n"
        "from ezdxf import recover\n"
        "doc, auditor = recover.readfile(sys.argv[1])\n"
        "errors = [e.message for e in auditor.errors]\n"
        "errors += [e.message for e in ezdxf.readfile(sys.argv[1]).audit().errors]\n"
        "texts = [e.dxf.text for e in doc.modelspace() if e.dxftype() == 'TEXT']\n"
        "print(json.dumps({'codepage': doc.header.get('$DWGCODEPAGE', ''), 'texts': texts, 'errors': errors}))\n");
    QProcess run;
    run.start(Python(), {QStringLiteral("-c"), script, path});
    if (!run.waitForFinished(120000) || run.exitCode() != 0) {
        failure = QString::fromUtf8(run.readAllStandardError());
        return out;
    }
    const QJsonObject result = QJsonDocument::fromJson(run.readAllStandardOutput()).object();
    out.codePage = result.value(QStringLiteral("codepage")).toString();
    for (const QJsonValue& v : result.value(QStringLiteral("texts")).toArray())
        out.texts.append(v.toString());
    for (const QJsonValue& v : result.value(QStringLiteral("errors")).toArray())
        out.errors.append(v.toString());
    return out;
}

class DxfTextCodePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_language = InterfaceLanguage();
        m_codePage = CodePage::System();
    }
    void TearDown() override
    {
        SetInterfaceLanguage(m_language);
        CodePage::SetSystem(m_codePage);
    }

    UiLanguage m_language = UiLanguage::English;
    int m_codePage = CodePage::Western;
};

// One line of text, its runs side by side, in a frame wide enough for it:
// one TEXT, the whole text, in the code page the drawing needs (Japanese
// when it holds Japanese, whatever the interface).
TEST_F(DxfTextCodePageTest, EveryReaderGetsTheCharactersTheUserSeesUnderEitherInterface)
{
    if (!HaveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    struct Case {
        const char* name;
        int exportedUnder;
        std::vector<TextRun> runs;
        const char* declared;
    };
    const Case cases[] = {
        {"Western text under Japanese", CodePage::Japanese, {{"12.5 m\u00B2", ANSI_CHARSET}}, "ANSI_1252"},
        {"Japanese text under English",
         CodePage::Western,
         {{"\u5C45\u9593 12.5 \u33A1", SHIFTJIS_CHARSET}},
         "ANSI_932"},
        {"both in one text under English",
         CodePage::Western,
         {{"\u5BF8\u6CD5 ", SHIFTJIS_CHARSET}, {"\u00D8 90\u00B0 caf\u00E9", ANSI_CHARSET}},
         "ANSI_932"},
        {"both in one text under Japanese",
         CodePage::Japanese,
         {{"\u5BF8\u6CD5 ", SHIFTJIS_CHARSET}, {"\u00D8 90\u00B0 caf\u00E9", ANSI_CHARSET}},
         "ANSI_932"},
        {"each under its own interface", CodePage::Western, {{"90\u00B0 \u00BD", ANSI_CHARSET}}, "ANSI_1252"},
        {"Japanese under Japanese", CodePage::Japanese, {{"\u5C45\u9593 12.5 \u33A1", SHIFTJIS_CHARSET}}, "ANSI_932"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool japanese = c.exportedUnder == CodePage::Japanese;
        SetInterfaceLanguage(japanese ? UiLanguage::Japanese : UiLanguage::English);
        CodePage::SetSystem(c.exportedUnder);

        CSolvaneDoc doc;
        NewDrawing(doc, "Text");
        auto* frame = new CVQRectangle(CVQRectangle::kCornerDrawn);
        const LongPoint corners[4] = {P(0, 0), P(720, 0), P(720, 360), P(0, 360)};
        for (int i = 0; i < 4; ++i)
            frame->SetShapePoint(i, corners[i]);
        AddShape(*doc.GetLayer(0), frame);
        auto* text = new CVQText(CVQText::kFixedFrame);
        const LongPoint box[4] = {P(20, 100), P(700, 100), P(700, 200), P(20, 200)};
        for (int i = 0; i < 4; ++i)
            text->SetShapePoint(i, box[i]);
        QString expected;
        for (const TextRun& run : c.runs) {
            // The bytes as the model keeps them: the code page of the run's
            // own character set.
            CStyledTextStyle style;
            style.m_font = doc.DefaultText().m_font;
            SetFaceName(style.m_font, "Arial");
            style.m_font.lfHeight = -16;
            style.m_font.lfCharSet = run.charSet;
            const int codePage = run.charSet == SHIFTJIS_CHARSET ? CodePage::Japanese : CodePage::Western;
            for (const char ch : CodePage::FromUtf8(run.utf8, codePage))
                text->GetBody().AppendChar(ch, style);
            expected += QString::fromUtf8(run.utf8);
        }
        AddShape(*doc.GetLayer(0), text);

        QString failure;
        const Read read = ReadWithEzdxf(WriteToString(doc), failure);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_EQ(read.codePage.toStdString(), c.declared);
        EXPECT_TRUE(read.errors.isEmpty()) << read.errors.join(QLatin1Char('\n')).toStdString();
        // One TEXT for the line, whatever the character sets of its runs.
        ASSERT_EQ(read.texts.size(), 1);
        EXPECT_EQ(read.texts.join(QString()).toStdString(), expected.toStdString());
    }
}

} // namespace
