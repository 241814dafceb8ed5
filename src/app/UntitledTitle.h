#pragma once
// Titles of new untitled documents: "Untitled-1", "Untitled-2" ... counted
// once per run over drawings and symbol libraries together.

#include <QString>

// The next title; the counter only grows.
QString MakeUntitledTitle();
