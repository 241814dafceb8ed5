#pragma once
// The root of an XML tree: a node of kind Document that is its own
// document, with the parse settings Load uses when given none.

#include "formats/vq60/XmlNode.h"

class XmlDocument : public XmlNode {
public:
    XmlDocument();

    // Parses the NUL-terminated text into the document's children (existing
    // children stay: load into a new document). The position just after
    // what was parsed, or null when the text does not parse; the first error
    // is in the parse info (the document's own when info is null).
    const char* Load(const char* text, XmlParseInfo* info = nullptr);

    XmlParseInfo m_parseInfo;
};
