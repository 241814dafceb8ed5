/*
 * Turns NUL-terminated text into a tree of nodes by recursive descent and writes such a tree back
 * as text. Parse steps take a position and return the one after what they read, or null on
 * failure. They share one ParseState, which carries the settings, the first error and the nesting
 * depth. A node's parent and document must be set before it parses, since comments and
 * instructions found on the way are added to those, not to the node itself. Element and attribute
 * values pass through CopyText and then Decode; writing encodes them again.
 */
#include "formats/vq60/XmlNode.h"

#include "formats/vq60/XmlDocument.h"

#include <cstring>

namespace {

bool IsSpace(char c)
{
    // A fixed set of characters keeps the result independent of the locale, and bytes from 0x80 up
    // do not count as blank.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* SkipSpace(const char* p)
{
    while (*p && IsSpace(*p))
        ++p;
    return p;
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool StartsWith(const char* p, const char* prefix)
{
    // The NUL of a short text differs from any prefix character, so the loop stops there and does
    // not run past the end.
    for (; *prefix; ++p, ++prefix) {
        if (LowerAscii(*p) != LowerAscii(*prefix))
            return false;
    }
    return true;
}

bool IsBlank(const CString& s)
{
    for (char c : s) {
        if (!IsSpace(c))
            return false;
    }
    return true;
}

// The first of the characters in set from p on, stopping at limit (or the
// end of the text); null when none comes.
const char* FindAny(const char* p, const char* limit, const char* set)
{
    // A null limit is not met by p, so the scan then runs to the NUL. The NUL itself must not
    // reach strchr, which would find the terminator of set and report a match.
    for (; *p && p != limit; ++p) {
        if (std::strchr(set, *p))
            return p;
    }
    return nullptr;
}

struct Match {
    const char* start = nullptr;
    const char* end = nullptr;
};

// The next end marker from p on, without regard to ASCII letter case. An
// escape character does not start a match unless it directly follows another
// one, and inside a match an escape character is passed over unless it
// directly follows one that was passed over.
Match FindEndMarker(const char* p, const char* marker, char escape)
{
    bool escaped = false;
    for (; *p; ++p) {
        if (escape && *p == escape && !escaped) {
            escaped = true;
            continue;
        }
        bool passed = escaped;
        escaped = false;
        const char* q = p;
        const char* m = marker;
        // With a backslash as escape and the marker -->, the text x-\-> matches from offset 1 to
        // 5: the backslash at offset 2 is stepped over without using up a marker character.
        while (*m && *q) {
            if (escape && *q == escape && !passed) {
                passed = true;
                ++q;
                continue;
            }
            passed = false;
            if (LowerAscii(*q) != LowerAscii(*m))
                break;
            ++q;
            ++m;
        }
        if (!*m)
            return {p, q};
    }
    return {};
}

// The end of a text run: the next '<' or the end of the text; a backslash
// carries the character after it into the run.
const char* ScanText(const char* p)
{
    while (*p && *p != '<') {
        // The test of p[1] matters for a backslash that ends the text: stepping two characters
        // there would pass the NUL.
        if (*p == '\\' && p[1])
            p += 2;
        else
            ++p;
    }
    return p;
}

// Copies the run into target, trimmed when asked and with escape characters
// dropped (a doubled one gives one); an empty run leaves target as it was.
void CopyText(const char* start, const char* end, CString& target, const XmlParseInfo& info)
{
    if (info.trimValues) {
        while (start < end && IsSpace(*start))
            ++start;
        while (end > start && IsSpace(end[-1]))
            --end;
    }
    if (start == end)
        return;
    if (!info.escape || !std::memchr(start, info.escape, std::size_t(end - start))) {
        target.assign(start, end);
        return;
    }
    CString out;
    out.reserve(std::size_t(end - start));
    bool dropped = false;
    for (const char* p = start; p < end; ++p) {
        // The flag marks that the character before was a dropped escape, so the second of a pair
        // falls through and is copied: a\\b gives a\b, and a single escape at the end of the run
        // vanishes.
        if (*p == info.escape && !dropped) {
            dropped = true;
            continue;
        }
        dropped = false;
        out += *p;
    }
    target = std::move(out);
}

// Whether a reference of the table could start in the text: most values
// hold none and are left as they are, uncopied.
bool MayHoldReference(const XmlEntities& entities, std::string_view text)
{
    // Compares first characters alone, so a yes may be wrong and then costs one needless decode:
    // with the default table "a&b" is decoded and comes back the same, while "a;b" is not touched.
    for (const XmlEntity& e : entities) {
        if (e.length <= 0 || text.find(e.reference[0]) != std::string_view::npos)
            return true;
    }
    return false;
}

void Decode(CString& value, const XmlParseInfo& info)
{
    // Runs on text whose escape characters CopyText has already dropped, so an escape does not
    // protect a reference: \&amp; still becomes &. A null table turns decoding off.
    if (info.decodeReferences && info.entities && MayHoldReference(*info.entities, value))
        value = XmlDecodeReferences(*info.entities, value);
}

void RecordError(XmlParseInfo& info, const char* begin, const char* at, int code, CString text)
{
    // The first error wins, as it lies nearest the cause. Nothing here clears the flag, so an info
    // that already holds an error keeps it through a later parse.
    if (info.errorOccurred)
        return;
    info.errorOccurred = true;
    info.errorPosition = at - begin;
    info.errorCode = code;
    info.errorText = std::move(text);
}

CString Formatted(const char* format, const CString& a, const CString& b = {})
{
    CString s;
    s.Format(format, a.c_str(), b.c_str());
    return s;
}

void AppendLine(CString& out, int indent)
{
    // The break comes before the line's content, and an indent of 0 or less gives the break alone.
    out += "\r\n";
    if (indent > 0)
        out.append(std::size_t(indent), '\t');
}

} // namespace

const XmlEntities& DefaultXmlEntities()
{
    // Built on first use and kept until the program ends, which lets parse and write settings hold
    // a plain pointer to it. A length must equal the characters of its reference without the NUL,
    // since encoding and decoding rely on it.
    static const XmlEntities entities = {
        {'&', "&amp;", 5},
        {'"', "&quot;", 6},
        {'\'', "&apos;", 6},
        {'<', "&lt;", 4},
        {'>', "&gt;", 4},
    };
    return entities;
}

CString XmlEncodeReferences(const XmlEntities& entities, std::string_view text)
{
    CString out;
    out.reserve(text.size());
    // Output is not scanned again, so the & of an added reference is not encoded a second time:
    // "a<b" gives "a&lt;b", and a literal "&lt;" gives "&amp;lt;".
    for (char c : text) {
        const XmlEntity* found = nullptr;
        for (const XmlEntity& e : entities) {
            if (e.character == c) {
                found = &e;
                break;
            }
        }
        if (found)
            out.append(found->reference, std::size_t(found->length));
        else
            out += c;
    }
    return out;
}

CString XmlDecodeReferences(const XmlEntities& entities, std::string_view text)
{
    CString out;
    out.reserve(text.size());
    std::size_t i = 0;
    // One pass from left to right, in which the first fitting table entry wins. A decoded
    // character is not looked at again: "&amp;lt;" yields & for its first five characters, then
    // "lt;" is copied, giving "&lt;" and not "<".
    while (i < text.size()) {
        const XmlEntity* found = nullptr;
        for (const XmlEntity& e : entities) {
            if (e.length > 0 && text[i] != e.reference[0])
                continue;
            if (text.substr(i).starts_with(std::string_view(e.reference, std::size_t(e.length)))) {
                found = &e;
                break;
            }
        }
        if (found) {
            out += found->character;
            i += std::size_t(found->length);
        } else {
            out += text[i++];
        }
    }
    return out;
}

XmlNode* XmlNode::GetChild(int index) const
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || std::size_t(index) >= m_children.size())
        return nullptr;
    return m_children[std::size_t(index)].get();
}

XmlNode* XmlNode::FindChild(std::string_view name) const
{
    // Comparison is by exact bytes, letter case included. Comments and CDATA sections are children
    // too and can be found by names such as "#COMMENT". The node returned still belongs to this
    // one.
    for (const auto& child : m_children) {
        if (child->m_name == name)
            return child.get();
    }
    return nullptr;
}

int XmlNode::FindChildIndex(std::string_view name, std::string_view value) const
{
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i]->m_name == name && m_children[i]->m_value == value)
            return int(i);
    }
    return -1;
}

void XmlNode::Clear()
{
    // Destroys the whole subtree, so pointers to nodes or attributes obtained earlier dangle
    // afterwards.
    m_children.clear();
    m_attributes.clear();
}

// The caller reads two results: null means the parse failed, and a position with m_name still
// empty means that a closing tag or special node was met and no element was read. The caller, not
// this method, adds the node to its parent.
const char* XmlNode::ParseElement(const char* pos, ParseState& state)
{
    XmlParseInfo& info = state.info;
    Clear();
    // Text before the next '<' is passed over. That is how a later text run is dropped once the
    // parent has its value: in <a>x<b/>y</a> the y is skipped here and a keeps x.
    const char* p = std::strchr(pos, '<');
    if (!p)
        return nullptr;
    if (p[1] == '/')
        return p;   // a closing tag: the node stays nameless

    bool inside = false;
    p = ParseSpecialNodes(p, state, inside);
    if (!p)
        return nullptr;
    if (inside)
        return p;   // a comment or the like within an element: nameless
    if (!*p)
        return nullptr;
    // The root parses at depth 0 and its children at 1, so 256 nested levels are accepted and the
    // 257th ends here. This bounds the recursion and with it the stack; the message names the
    // parent, as this element has no name yet.
    if (state.depth >= kMaxXmlDepth) {
        RecordError(info, state.begin, p, 5, Formatted("<%s> holds elements nested too deeply.", m_pParent ? m_pParent->m_name : CString()));
        return nullptr;
    }

    const char* nameStart = p + 1;
    const char* nameEnd = FindAny(nameStart, nullptr, " />\t\r\n");
    if (!nameEnd)
        return nullptr;
    m_name.assign(nameStart, nameEnd);

    p = ParseAttributes(nameEnd, nullptr, state);
    if (!p)
        return nullptr;
    if (*p == '/') {
        if (p[1] == '>')
            return p + 2;
        RecordError(info, state.begin, p + 1, 1, "Element must be closed.");
        return nullptr;
    }

    ++p;   // past '>'
    // The text run directly after the tag becomes the value, even when blank; a blank value can
    // still be replaced by a run after a later child.
    if (IsBlank(m_value)) {
        const char* end = ScanText(p);
        CopyText(p, end, m_value, info);
        Decode(m_value, info);
        p = end;
    }

    // A closing tag, or a comment within the element, leaves the node made
    // for it nameless and empty: it serves the next child.
    std::unique_ptr<XmlNode> child;
    while (*p) {
        if (!child) {
            child = std::make_unique<XmlNode>();
            child->m_kind = m_kind;
            child->m_pParent = this;
            child->m_pDocument = m_pDocument;
        }
        ++state.depth;
        const char* next = child->ParseElement(p, state);
        --state.depth;
        // The move leaves child null, so the next turn makes a new node. A named child is added
        // even if it failed; Load then discards the whole unfinished tree with the root.
        if (!child->m_name.empty())
            m_children.push_back(std::move(child));
        if (!next)
            return nullptr;
        p = next;

        // The child stops in front of a closing tag without consuming it, because the name can be
        // compared only here, in the element it should close.
        if (p[0] == '<' && p[1] == '/') {
            const char* closeStart = SkipSpace(p + 2);
            const char* delimiter = FindAny(closeStart, nullptr, " >");
            if (!delimiter) {
                RecordError(info, state.begin, closeStart, 2, Formatted("it must be closed with </%s>", m_name));
                return nullptr;
            }
            const CString closing(closeStart, delimiter);
            if (closing == m_name)
                return delimiter + 1;
            // With forceParse a differing closing tag is skipped and this element stays open: in
            // <a><b></c></b></a> the </c> is passed over and b ends at </b>.
            if (!info.forceParse) {
                RecordError(info, state.begin, delimiter + 1, 3,
                            Formatted("'<%s> ... </%s>' is not wel-formed.", m_name, closing));
                return nullptr;
            }
            p = delimiter + 1;
            continue;
        }
        // Replaces a blank value by the run after a child, so that in <a> <b/>text</a> the value
        // ends up as "text" and not as the space before b.
        if (IsBlank(m_value) && *p != '<') {
            const char* end = ScanText(p);
            CopyText(p, end, m_value, info);
            Decode(m_value, info);
            p = end;
        }
    }
    return p;   // left open at the end of the text: complete
}

// limit is null for an element (the attributes end at '>' or '/') and the
// "?>" of an instruction otherwise.
const char* XmlNode::ParseAttributes(const char* pos, const char* limit, ParseState& state)
{
    XmlParseInfo& info = state.info;
    for (;;) {
        pos = SkipSpace(pos);
        if (limit && pos >= limit)
            return limit;
        if (!*pos)
            return nullptr;
        if (!limit && (*pos == '>' || *pos == '/'))
            return pos;

        const char* nameEnd = FindAny(pos, limit, " =");
        if (!nameEnd) {
            RecordError(info, state.begin, pos, 4, Formatted("<%s> attribute has error ", m_name));
            return nullptr;
        }
        auto attribute = std::make_unique<XmlAttribute>();
        attribute->m_name.assign(pos, nameEnd);
        attribute->m_pParent = this;
        // The attribute lives on the heap, so this reference stays good after its owning pointer
        // has moved into the vector.
        XmlAttribute& a = *attribute;
        m_attributes.push_back(std::move(attribute));

        const char* p = SkipSpace(nameEnd);
        // A name with no '=' after it becomes an attribute with an empty value, and the scan goes
        // on from there.
        if (*p == '=' && (!limit || p < limit)) {
            p = SkipSpace(p + 1);
            const char* start;
            const char* end;
            if (*p == '"' || *p == '\'') {
                const char quote = *p;
                start = p + 1;
                end = start;
                while (*end && *end != quote && end != limit) {
                    // A backslash takes the next character along, so "a\"b" does not end at its
                    // inner quote. The limit test keeps the two-character step from jumping over
                    // limit, which the loop detects by equality alone.
                    if (*end == '\\' && end[1] && end + 1 != limit)
                        end += 2;
                    else
                        ++end;
                }
                p = *end == quote ? end + 1 : end;
            } else {
                start = p;
                end = start;
                while (*end && *end != ' ' && *end != '>' && end != limit)
                    ++end;
                p = end;
            }
            CopyText(start, end, a.m_value, info);
            Decode(a.m_value, info);
        }
        pos = p;
    }
}

// Reads special nodes in front of an element. Instructions join the document at whatever depth
// they stand, the other kinds join the parent. As this node has not been added to its parent yet,
// they land before it and the order of the text is kept.
const char* XmlNode::ParseSpecialNodes(const char* pos, ParseState& state, bool& insideElement)
{
    XmlParseInfo& info = state.info;
    insideElement = false;
    // Around the root, whose parent is the document, any number of special nodes may follow one
    // another; inside an element the method returns after one comment, declaration or CDATA
    // section.
    const bool withinElement = m_pParent && m_pParent->m_kind != Document;

    // Declarations, comments and CDATA sections stand beside the element
    // being parsed, in its parent's children.
    auto besideThis = [&](int kind, const char* name, const char* start, const char* end) {
        if (!m_pParent)
            return;
        auto node = std::make_unique<XmlNode>();
        node->m_kind = kind;
        node->m_name = name;
        node->m_value.assign(start, end);
        node->m_pParent = m_pParent;
        node->m_pDocument = m_pDocument;
        m_pParent->m_children.push_back(std::move(node));
    };

    for (;;) {
        bool consumed = false;

        pos = SkipSpace(pos);
        if (pos[0] == '<' && pos[1] == '?') {
            // A missing end marker fails the parse without recording an error, so null from Load
            // can come with errorOccurred still false.
            const Match end = FindEndMarker(pos + 2, "?>", info.escape);
            if (!end.start)
                return nullptr;
            auto node = std::make_unique<XmlNode>();
            node->m_kind = Instruction;
            const char* nameEnd = FindAny(pos + 2, end.start, " ?>");
            node->m_name.assign(pos + 2, nameEnd ? nameEnd : end.start);
            node->m_pParent = m_pDocument;
            node->m_pDocument = m_pDocument;
            // Bounded by the start of the end marker. The result is ignored: a malformed attribute
            // records error 4, but the instruction is kept and parsing continues behind it.
            node->ParseAttributes(nameEnd ? nameEnd : end.start, end.start, state);
            if (m_pDocument)
                m_pDocument->m_children.push_back(std::move(node));
            pos = end.end;
            consumed = true;
        }

        pos = SkipSpace(pos);
        if (StartsWith(pos, "<!DOCTYPE")) {
            const Match end = FindEndMarker(pos + 9, ">", info.escape);
            if (!end.start)
                return nullptr;
            besideThis(Comment, "#DOCTYPE", pos + 9, end.start);
            pos = end.end;
            if (withinElement) {
                insideElement = true;
                return pos;
            }
            consumed = true;
        }

        pos = SkipSpace(pos);
        if (StartsWith(pos, "<!--")) {
            const Match end = FindEndMarker(pos + 4, "-->", info.escape);
            if (!end.start)
                return nullptr;
            besideThis(Comment, "#COMMENT", pos + 4, end.start);
            pos = end.end;
            if (withinElement) {
                // Control must go back to the parent's loop here, since text for its value or its
                // closing tag may come next, and both are handled there.
                insideElement = true;
                return pos;
            }
            consumed = true;
        }

        pos = SkipSpace(pos);
        if (StartsWith(pos, "<![CDATA[")) {
            const Match end = FindEndMarker(pos + 9, "]]>", info.escape);
            if (!end.start)
                return nullptr;
            besideThis(CData, "#CDATA", pos + 9, end.start);
            pos = end.end;
            if (withinElement) {
                insideElement = true;
                return pos;
            }
            consumed = true;
        }

        // The kinds are tried in a fixed order, so a comment followed by an instruction needs
        // another turn; the loop ends with a turn that finds none of them.
        if (!consumed)
            return pos;
    }
}

CString XmlNode::Write(XmlWriteOptions* options) const
{
    XmlWriteOptions defaults;
    // The caller's options are used directly, not copied: their indent is the starting level, and
    // WriteTo has restored it by the time it returns.
    XmlWriteOptions& o = options ? *options : defaults;
    CString out;
    WriteTo(out, o);
    return out;
}

void XmlNode::WriteTo(CString& out, XmlWriteOptions& o) const
{
    // A null table switches encoding off, just as encodeReferences does.
    const bool encode = o.encodeReferences && o.entities;
    auto encoded = [&](const CString& s) { return encode ? XmlEncodeReferences(*o.entities, s) : s; };
    auto writeAttributes = [&] {
        if (m_attributes.empty())
            return;
        out += ' ';
        for (const auto& a : m_attributes) {
            out += a->m_name;
            out += '=';
            out += o.quote;
            out += encoded(a->m_value);
            out += o.quote;
            // The space follows the attribute's closing quote, the last one's too, so an element
            // reads <a x="1" >.
            out += ' ';
        }
    };

    // Written before the node rather than after it, so the output begins with a line break. An
    // element a holding an empty b gives a break, <a>, a break and a tab, <b/>, a break, </a>.
    if (o.newLines)
        AppendLine(out, o.indent);

    switch (m_kind) {
    case Document:
        for (const auto& child : m_children)
            child->WriteTo(out, o);
        return;
    case Instruction:
        out += "<?";
        out += m_name;
        writeAttributes();
        out += "?>";
        return;
    case Comment:
        out += "<!--";
        // Comment and CDATA content goes out as stored, without encoding, just as the parser
        // stored it without decoding.
        out += m_value;
        out += "-->";
        return;
    case CData:
        out += "<![CDATA[";
        out += m_value;
        out += "]]>";
        return;
    default:
        break;
    }

    out += '<';
    out += m_name;
    writeAttributes();
    if (m_children.empty() && m_value.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    // An element with text alone stays on one line, because a break added there would be read back
    // as part of its value.
    const bool lines = o.newLines && !m_children.empty();
    if (lines)
        ++o.indent;
    for (const auto& child : m_children)
        child->WriteTo(out, o);
    // The tree does not record where the text stood among the children, so it follows them all:
    // <a>x<b/></a> is written with b first.
    if (!m_value.empty()) {
        if (lines)
            AppendLine(out, o.indent);
        out += encoded(m_value);
    }
    // The indent is still one level deeper here, hence the minus 1, which lines the closing tag up
    // with its opening tag.
    if (lines)
        AppendLine(out, o.indent - 1);
    out += "</";
    out += m_name;
    out += '>';
    if (lines)
        --o.indent;
}
