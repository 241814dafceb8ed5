#pragma once
// The thin base of the drawing document that holds what archives need to
// know of it: the drawing's resource tables (palette, patterns, gradients
// and their item list, dash table) with the archive version, which it owns
// and hands to the shapes and the drawing layer through Tables().

#include "kernel/DrawingTables.h"
#include "platform/Document.h"

class CVersionDoc : public CDocument, public DrawingTablesOwner {
public:
    // Entries of the pattern table and of the gradient table.
    static constexpr int kTableSize = DrawingTables::kTableSize;

    CVersionDoc() = default;
    ~CVersionDoc() override = default;

    DrawingTables& Tables() final { return m_tables; }
    const DrawingTables& Tables() const final { return m_tables; }

private:
    DrawingTables m_tables;
};
