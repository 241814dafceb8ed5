// The checkout and build folders are known to this file alone, so that every
// other test source compiles to the same object in any clone.

#include "support/TestPaths.h"

QString FixturePath(const QString& name)
{
    return QStringLiteral(SOLVANE_SOURCE_DIR "/tests/fixtures/") + name;
}

QString OutputPath(const QString& name)
{
    return QStringLiteral(SOLVANE_BINARY_DIR "/test-output/") + name;
}
