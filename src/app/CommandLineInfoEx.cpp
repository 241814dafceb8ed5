/*
 * Flags go to the base parser alone; other arguments also join m_files.
 */
#include "app/CommandLineInfoEx.h"

void CCommandLineInfoEx::ParseParam(const QString& param, bool flag, bool last)
{
    if (flag) {
        ParseParamFlag(param);
    } else {
        ParseParamNotFlag(param);
        m_files.append(param);
    }
    ParseLast(last);
}
