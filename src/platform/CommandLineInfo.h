#pragma once
// The program's command line as the framework reads it: what the start is
// asked to do (open a file, print one, register the file types, or nothing
// in particular) and the file it names. An argument that begins with "-" is
// a flag ("-p", "--p" and "-P" are the same flag); any other argument is a
// file name (a "/" begins a path, not a flag). Flags the program does not
// know are ignored.
//
// Flags:  -p file                       print the file
//         -pt file printer driver port  print the file on that printer
//         --register-types              register the program's file types

#include <QString>
#include <QStringList>

class CCommandLineInfo {
public:
    enum ShellCommand {
        FileNew,       // nothing asked: the program's own start
        FileOpen,      // open m_strFileName
        FilePrint,     // print m_strFileName
        FilePrintTo,   // print m_strFileName on the printer named
        AppRegister,   // register the file types
        FileNothing,   // do nothing
    };

    virtual ~CCommandLineInfo() = default;

    // One argument: flag tells that it began with "-" (which is taken off),
    // last that it is the final one.
    virtual void ParseParam(const QString& param, bool flag, bool last);

    ShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;
    QString m_strPrinterName;
    QString m_strDriverName;
    QString m_strPortName;

protected:
    void ParseParamFlag(const QString& flag);
    void ParseParamNotFlag(const QString& param);
    void ParseLast(bool last);

private:
    // Of the printer, driver and port that follow -pt: how many are still due.
    int m_printToArgumentsDue = 0;
};

// Hands each argument (those after the program's name) to the info.
void ParseCommandLine(const QStringList& arguments, CCommandLineInfo& info);
