#pragma once
// Where tests find their fixtures and may leave pictures for a reviewer.

#include <QString>

inline QString FixturePath(const QString& name)
{
    return QStringLiteral(SOLVANE_SOURCE_DIR "/tests/fixtures/") + name;
}

inline QString OutputPath(const QString& name)
{
    return QStringLiteral(SOLVANE_BINARY_DIR "/test-output/") + name;
}
