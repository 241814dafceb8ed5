#include "document/VersionDoc.h"

CVersionDoc::CVersionDoc() = default;
CVersionDoc::~CVersionDoc() = default;
