#pragma once
// The thin base of the drawing document that holds what archives need to
// know of it: the archive version, and the document-wide attribute tables.

#include "platform/Document.h"

class CVersionDoc : public CDocument {
public:
    CVersionDoc();
    ~CVersionDoc() override;

    // Version of the archive last read or written. Attribute records consult
    // it while they are (de)serialised to decide which fields exist.
    int m_archiveVersion = 2;
};
