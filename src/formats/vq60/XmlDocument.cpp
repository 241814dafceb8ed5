/*
 * Load ties the root to this document before parsing it, because comments and instructions met on
 * the way are added through those links.
 */
#include "formats/vq60/XmlDocument.h"

XmlDocument::XmlDocument()
{
    m_kind = Document;
    m_pDocument = this;
}

const char* XmlDocument::Load(const char* text, XmlParseInfo* info)
{
    XmlParseInfo& pi = info ? *info : m_parseInfo;
    ParseState state{pi, text};
    auto root = std::make_unique<XmlNode>();
    root->m_pParent = this;
    root->m_pDocument = this;
    const char* end = root->ParseElement(text, state);
    if (!end)
        return nullptr;
    XmlNode& element = *root;
    // Whatever preceded the root is already among the children, so joining here keeps the text's
    // order; a root that failed is dropped.
    m_children.push_back(std::move(root));
    // Comments and instructions after the root element join the document.
    bool inside = false;
    const char* after = element.ParseSpecialNodes(end, state, inside);
    return after ? after : end;
}
