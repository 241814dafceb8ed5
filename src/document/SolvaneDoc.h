#pragma once
// The drawing document: layers, attribute tables, units, scales, the page
// grid and the zoom state shared by all views of one drawing.

#include "document/VersionDoc.h"

class CSolvaneDoc : public CVersionDoc {
public:
    CSolvaneDoc();
    ~CSolvaneDoc() override;
};
