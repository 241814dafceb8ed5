#pragma once
// The command line with every file name kept: the framework's reading keeps
// only the first, so each argument that is not a flag is also collected, in
// order, to be opened one after another.

#include "platform/CommandLineInfo.h"

#include <QStringList>

class CCommandLineInfoEx : public CCommandLineInfo {
public:
    void ParseParam(const QString& param, bool flag, bool last) override;

    QStringList m_files;
};
