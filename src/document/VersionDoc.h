#pragma once
// The thin base of the drawing document that holds what archives need to
// know of it: the drawing's resource tables (palette, patterns, gradients
// and their item list, dash table) with the archive version, which it owns
// and hands to the shapes and the drawing layer as DrawingTables.

#include "kernel/DrawingTables.h"
#include "platform/Document.h"

class CVersionDoc : public CDocument, public DrawingTables {
public:
    CVersionDoc() = default;
    ~CVersionDoc() override = default;

    DrawingTables& Tables() { return *this; }
    const DrawingTables& Tables() const { return *this; }
};
