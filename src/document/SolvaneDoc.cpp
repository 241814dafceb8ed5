#include "document/SolvaneDoc.h"

CSolvaneDoc::CSolvaneDoc() = default;
CSolvaneDoc::~CSolvaneDoc() = default;
