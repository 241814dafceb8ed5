#include "app/CommandLineInfoEx.h"

#include <gtest/gtest.h>

namespace {

using SC = CCommandLineInfo::ShellCommand;

struct CommandLineCase {
    QStringList arguments;
    SC command;
    QString fileName;
    QStringList files;
};

TEST(CommandLine, EveryFileNameIsKeptAndFlagsChooseTheRequest)
{
    const CommandLineCase cases[] = {
        {{}, SC::FileNew, "", {}},
        {{"a.slf"}, SC::FileOpen, "a.slf", {"a.slf"}},
        {{"a.slf", "b.vqd", "c d.s55"}, SC::FileOpen, "a.slf", {"a.slf", "b.vqd", "c d.s55"}},
        // A "/" begins a path, not a flag.
        {{"/home/u/x.slf"}, SC::FileOpen, "/home/u/x.slf", {"/home/u/x.slf"}},
        // Unknown flags are ignored; the files around them are kept.
        {{"-x", "a.slf"}, SC::FileOpen, "a.slf", {"a.slf"}},
        {{"a.slf", "--unknown"}, SC::FileOpen, "a.slf", {"a.slf"}},
        {{"-x"}, SC::FileNew, "", {}},
        {{"-p", "a.slf"}, SC::FilePrint, "a.slf", {"a.slf"}},
        {{"-P", "a.slf"}, SC::FilePrint, "a.slf", {"a.slf"}},
        {{"--p", "a.slf"}, SC::FilePrint, "a.slf", {"a.slf"}},
        {{"-p"}, SC::FilePrint, "", {}},
        {{"--register-types"}, SC::AppRegister, "", {}},
    };
    for (const CommandLineCase& c : cases) {
        CCommandLineInfoEx info;
        ParseCommandLine(c.arguments, info);
        const std::string label = c.arguments.join(' ').toStdString();
        EXPECT_EQ(info.m_nShellCommand, c.command) << label;
        EXPECT_EQ(info.m_strFileName, c.fileName) << label;
        EXPECT_EQ(info.m_files, c.files) << label;
    }
}

TEST(CommandLine, PrintToTakesThePrinterDriverAndPortAfterTheFile)
{
    CCommandLineInfoEx info;
    ParseCommandLine({"-pt", "a.slf", "Office", "drv", "lp0"}, info);
    EXPECT_EQ(info.m_nShellCommand, SC::FilePrintTo);
    EXPECT_EQ(info.m_strFileName, "a.slf");
    EXPECT_EQ(info.m_strPrinterName, "Office");
    EXPECT_EQ(info.m_strDriverName, "drv");
    EXPECT_EQ(info.m_strPortName, "lp0");
}

}  // namespace
