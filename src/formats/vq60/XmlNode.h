#pragma once
// A small, lenient XML tree with its reader and writer, for the page-format
// property list of .vq60 drawings. It works on 8-bit text, converts no
// character set, validates nothing and knows only the references of its
// entity table. Parsing keeps the first error it meets in the parse info.

#include "platform/CString.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

// One predefined character reference: the character, its reference text
// (with the semicolon) and that text's length.
struct XmlEntity {
    char character;
    char reference[10];
    int length;
};
using XmlEntities = std::vector<XmlEntity>;

// &amp; &quot; &apos; &lt; &gt;, in this order.
const XmlEntities& DefaultXmlEntities();

// The settings and the result of one parse.
struct XmlParseInfo {
    bool trimValues = false;
    bool decodeReferences = true;
    const XmlEntities* entities = &DefaultXmlEntities();
    char escape = '\\';
    bool forceParse = false;      // accept a closing tag whose name differs
    bool errorOccurred = false;
    std::ptrdiff_t errorPosition = -1;   // offset in the text of the first error
    int errorCode = 0;
    CString errorText;
};

// Elements nested deeper than this fail the parse with error 5.
constexpr int kMaxXmlDepth = 256;

struct XmlWriteOptions {
    bool newLines = true;
    bool encodeReferences = true;
    char quote = '"';
    const XmlEntities* entities = &DefaultXmlEntities();
    int indent = 0;               // working state of a write
};

// Every character of the text that has an entry becomes its reference.
CString XmlEncodeReferences(const XmlEntities& entities, std::string_view text);
// Every whole reference of the table becomes its character; anything else,
// numeric references included, stays as it is.
CString XmlDecodeReferences(const XmlEntities& entities, std::string_view text);

class XmlNode;
class XmlDocument;

class XmlAttribute {
public:
    CString m_name;
    CString m_value;
    XmlNode* m_pParent = nullptr;
};

class XmlNode {
public:
    enum Kind { Element = 0, Instruction = 1, Comment = 2, CData = 3, Document = 4 };

    XmlNode() = default;
    virtual ~XmlNode() = default;
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    // The node and its subtree as text; null options use the defaults.
    CString Write(XmlWriteOptions* options = nullptr) const;

    // The child at index, null outside the children.
    XmlNode* GetChild(int index) const;
    // The first child of exactly this name, or null.
    XmlNode* FindChild(std::string_view name) const;
    // The index of the first child of exactly this name and value, or -1.
    int FindChildIndex(std::string_view name, std::string_view value) const;
    // Deletes the children and attributes; the name and value stay.
    void Clear();

    CString m_name;     // element name, instruction target, "#COMMENT", "#DOCTYPE", "#CDATA"
    CString m_value;    // an element's text, a special node's content
    XmlNode* m_pParent = nullptr;
    std::vector<std::unique_ptr<XmlNode>> m_children;
    std::vector<std::unique_ptr<XmlAttribute>> m_attributes;
    int m_kind = Element;
    XmlDocument* m_pDocument = nullptr;

private:
    friend class XmlDocument;
    struct ParseState {
        XmlParseInfo& info;
        const char* begin;   // the start of the text, for error positions
        int depth = 0;       // elements open around the one being parsed
    };
    const char* ParseElement(const char* pos, ParseState& state);
    const char* ParseAttributes(const char* pos, const char* limit, ParseState& state);
    const char* ParseSpecialNodes(const char* pos, ParseState& state, bool& insideElement);
    void WriteTo(CString& out, XmlWriteOptions& options) const;
};
