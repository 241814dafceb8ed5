/*
 * Turns the argument list into a shell command and the names that go with it. ParseCommandLine
 * strips the dashes and passes each argument on in order; the info object carries the state
 * between calls, so the result depends on that order and is complete only after the last argument.
 */
#include "platform/CommandLineInfo.h"

void CCommandLineInfo::ParseParam(const QString& param, bool flag, bool last)
{
    if (flag)
        ParseParamFlag(param);
    else
        ParseParamNotFlag(param);
    ParseLast(last);
}

void CCommandLineInfo::ParseParamFlag(const QString& flag)
{
    if (flag.compare(QLatin1String("p"), Qt::CaseInsensitive) == 0) {
        m_nShellCommand = FilePrint;
    } else if (flag.compare(QLatin1String("pt"), Qt::CaseInsensitive) == 0) {
        m_nShellCommand = FilePrintTo;
        m_printToArgumentsDue = 3;
    } else if (flag.compare(QLatin1String("register-types"), Qt::CaseInsensitive) == 0) {
        m_nShellCommand = AppRegister;
    }
}

void CCommandLineInfo::ParseParamNotFlag(const QString& param)
{
    if (m_strFileName.isEmpty()) {
        m_strFileName = param;
        return;
    }
    // The file name is taken before this countdown starts: "-pt a P D L" gives file a, then
    // printer P at 3, driver D at 2 and port L at 1.
    if (m_nShellCommand == FilePrintTo && m_printToArgumentsDue > 0) {
        switch (m_printToArgumentsDue--) {
        case 3: m_strPrinterName = param; break;
        case 2: m_strDriverName = param; break;
        default: m_strPortName = param; break;
        }
    }
}

void CCommandLineInfo::ParseLast(bool last)
{
    // Waits for the last argument because a flag may follow the file: "a -p" must stay FilePrint.
    if (last && m_nShellCommand == FileNew && !m_strFileName.isEmpty())
        m_nShellCommand = FileOpen;
}

void ParseCommandLine(const QStringList& arguments, CCommandLineInfo& info)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool flag = argument.startsWith(QLatin1Char('-'));
        QString param = argument;
        if (flag) {
            // "-x" and "--x" name the same flag.
            param = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        }
        info.ParseParam(param, flag, i + 1 == arguments.size());
    }
}
