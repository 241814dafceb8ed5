#pragma once
// Where tests find their fixtures and may leave pictures for a reviewer.

#include <QString>

QString FixturePath(const QString& name);
QString OutputPath(const QString& name);
