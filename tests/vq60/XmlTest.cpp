/*
 * Pins down how XmlDocument parses text into nodes and writes them back, including the malformed
 * input it accepts. Most tests go through Load, which parses into a new document and returns it
 * with the success flag and the XmlParseInfo, whose options go in and whose error details come
 * out. The nodes are then inspected directly, and Write shows the tree as text, with line breaks
 * by default or on one line when newLines is off.
 */
#include "formats/vq60/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The document is held by pointer so that its address stays the same when a Loaded is moved; the
// nodes refer to it through m_pDocument.
struct Loaded {
    std::unique_ptr<XmlDocument> doc = std::make_unique<XmlDocument>();
    XmlParseInfo info;
    bool ok = false;
    // The last top-level node, because declarations and instructions come before the element. A
    // comment after the element would be returned instead, and an empty document gives null.
    const XmlNode* root() const { return doc->GetChild(int(doc->m_children.size()) - 1); }
};

// The options must be in info before parsing starts. Success is judged by the returned pointer
// alone, since some failures set no error code.
Loaded Load(const std::string& text, bool forceParse = false, bool trim = false)
{
    Loaded l;
    l.info.forceParse = forceParse;
    l.info.trimValues = trim;
    l.ok = l.doc->Load(text.c_str(), &l.info) != nullptr;
    return l;
}

TEST(Xml, AClosingTagOfAnotherNameFailsUnlessForced)
{
    Loaded strict = Load("<a>x</b>");
    EXPECT_FALSE(strict.ok);
    EXPECT_TRUE(strict.info.errorOccurred);
    EXPECT_EQ(strict.info.errorCode, 3);
    EXPECT_EQ(strict.info.errorText, "'<a> ... </b>' is not wel-formed.");
    EXPECT_EQ(strict.info.errorPosition, 8);   // after the closing name's delimiter
    EXPECT_TRUE(strict.doc->m_children.empty());   // the failed root is not kept

    // When forced, the element keeps the name of its opening tag and the mismatched closing tag
    // still ends it.
    Loaded forced = Load("<a>x</b>", true);
    ASSERT_TRUE(forced.ok);
    ASSERT_EQ(forced.doc->m_children.size(), 1u);
    EXPECT_EQ(forced.root()->m_name, "a");
    EXPECT_EQ(forced.root()->m_value, "x");
}

TEST(Xml, AnEmptyChildAndTheWrittenForm)
{
    Loaded l = Load("<a><b/></a>");
    ASSERT_TRUE(l.ok);
    const XmlNode* a = l.root();
    EXPECT_EQ(a->m_name, "a");
    EXPECT_TRUE(a->m_value.empty());
    ASSERT_EQ(a->m_children.size(), 1u);
    EXPECT_EQ(a->GetChild(0)->m_name, "b");
    EXPECT_EQ(a->GetChild(0)->m_pParent, a);
    EXPECT_EQ(a->GetChild(0)->m_pDocument, l.doc.get());
    EXPECT_EQ(l.doc->Write(), "\r\n\r\n<a>\r\n\t<b/>\r\n</a>");
    XmlWriteOptions flat;
    flat.newLines = false;
    EXPECT_EQ(l.doc->Write(&flat), "<a><b/></a>");
    // Write takes the options by address; no nesting depth may remain in them afterwards.
    EXPECT_EQ(flat.indent, 0);
}

TEST(Xml, Attributes)
{
    // A name without a value is accepted here because another attribute follows it; "<a b>" fails
    // with code 4. The missing closing tag is no error either.
    Loaded l = Load("<a b c='1'>");
    ASSERT_TRUE(l.ok);
    const XmlNode* a = l.root();
    ASSERT_EQ(a->m_attributes.size(), 2u);
    EXPECT_EQ(a->m_attributes[0]->m_name, "b");
    EXPECT_EQ(a->m_attributes[0]->m_value, "");
    EXPECT_EQ(a->m_attributes[1]->m_name, "c");
    EXPECT_EQ(a->m_attributes[1]->m_value, "1");
    EXPECT_EQ(a->m_attributes[1]->m_pParent, a);

    Loaded q = Load(R"(<e k="a &quot;b&quot;" u=v>t</e>)");
    ASSERT_TRUE(q.ok);
    EXPECT_EQ(q.root()->m_attributes[0]->m_value, "a \"b\"");
    EXPECT_EQ(q.root()->m_attributes[1]->m_value, "v");
    // The writer encodes the inner quotes again, puts quotes around the bare value v, and leaves a
    // space before the bracket when there are attributes.
    EXPECT_EQ(q.doc->Write(), "\r\n\r\n<e k=\"a &quot;b&quot;\" u=\"v\" >t</e>");
}

TEST(Xml, References)
{
    // Only known names ended by a semicolon are decoded. "&amp" without one and the numeric
    // "&#65;" stay as text, and writing encodes their ampersands, so they read back unchanged.
    Loaded l = Load("<a>x &amp; y &lt;&gt; &amp &#65;</a>");
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.root()->m_value, "x & y <> &amp &#65;");
    XmlWriteOptions flat;
    flat.newLines = false;
    EXPECT_EQ(l.doc->Write(&flat), "<a>x &amp; y &lt;&gt; &amp;amp &amp;#65;</a>");

    EXPECT_EQ(XmlEncodeReferences(DefaultXmlEntities(), "<\"'&>"), "&lt;&quot;&apos;&amp;&gt;");
    // Decoding makes one pass: "&amp;amp;" becomes "&amp;" and is not decoded again to "&".
    EXPECT_EQ(XmlDecodeReferences(DefaultXmlEntities(), "&apos;&quot;&amp;amp;"), "'\"&amp;");

    XmlParseInfo raw;
    raw.decodeReferences = false;
    XmlDocument doc;
    ASSERT_TRUE(doc.Load("<a>&amp;</a>", &raw));
    EXPECT_EQ(doc.GetChild(0)->m_value, "&amp;");
}

TEST(Xml, AnElementLeftOpenAtTheEndIsComplete)
{
    // The end of the text closes an open element, but only between tags: "<abc" ends inside one
    // and fails.
    Loaded l = Load("<a>text");
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.root()->m_value, "text");
}

TEST(Xml, DeclarationsCommentsAndInstructions)
{
    Loaded l = Load("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE plist>\r\n"
                    "<a><!-- inside --><?pi x='1'?><b/><![CDATA[<raw>]]></a><!-- after -->");
    ASSERT_TRUE(l.ok);
    const auto& top = l.doc->m_children;
    ASSERT_EQ(top.size(), 5u);
    EXPECT_EQ(top[0]->m_kind, XmlNode::Instruction);
    EXPECT_EQ(top[0]->m_name, "xml");
    ASSERT_EQ(top[0]->m_attributes.size(), 2u);
    EXPECT_EQ(top[0]->m_attributes[1]->m_value, "UTF-8");
    // A DOCTYPE is kept as a comment node, told apart by its name. Its value starts right after
    // the keyword, hence the leading space, and it is written below in comment form.
    EXPECT_EQ(top[1]->m_kind, XmlNode::Comment);
    EXPECT_EQ(top[1]->m_name, "#DOCTYPE");
    EXPECT_EQ(top[1]->m_value, " plist");
    // An instruction inside an element joins the document.
    EXPECT_EQ(top[2]->m_name, "pi");
    EXPECT_EQ(top[2]->m_attributes[0]->m_value, "1");
    EXPECT_EQ(top[3]->m_name, "a");
    EXPECT_EQ(top[4]->m_name, "#COMMENT");
    EXPECT_EQ(top[4]->m_value, " after ");
    // A comment inside an element is its child, beside the elements.
    const XmlNode* a = top[3].get();
    ASSERT_EQ(a->m_children.size(), 3u);
    EXPECT_EQ(a->GetChild(0)->m_name, "#COMMENT");
    EXPECT_EQ(a->GetChild(0)->m_value, " inside ");
    EXPECT_EQ(a->GetChild(1)->m_name, "b");
    EXPECT_EQ(a->GetChild(2)->m_kind, XmlNode::CData);
    EXPECT_EQ(a->GetChild(2)->m_value, "<raw>");

    XmlWriteOptions flat;
    flat.newLines = false;
    EXPECT_EQ(std::string(l.doc->Write(&flat)), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!-- plist--><?pi x=\"1\" ?>"
                                    "<a><!-- inside --><b/><![CDATA[<raw>]]></a><!-- after -->");
}

TEST(Xml, MarkersIgnoreLetterCaseAndPassOverEscapes)
{
    Loaded l = Load("<!doctype X><a><![cdata[q]]></a>");
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.doc->GetChild(0)->m_name, "#DOCTYPE");
    EXPECT_EQ(l.doc->GetChild(1)->GetChild(0)->m_value, "q");

    // Inside a candidate end marker an escape character is passed over.
    Loaded e = Load("<!--a-\\->b--><r/>");
    // The first "-\->" already counts as the end marker, so the value stops at "a", and the
    // leftover "b-->" does not make the load fail.
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.doc->GetChild(0)->m_value, "a");
}

TEST(Xml, WhitespaceBetweenChildrenStaysAsTheValueUnlessTrimmed)
{
    const std::string text = "<a>\r\n\t<b>1</b>\r\n</a>";
    Loaded l = Load(text);
    ASSERT_TRUE(l.ok);
    // This is the run after the child: the blank "\r\n\t" before it gave way to the later run.
    EXPECT_EQ(l.root()->m_value, "\r\n");
    // The value gets its own indented line after the children: a break and a tab, the value's own
    // "\r\n", then a break before the closing tag.
    EXPECT_EQ(l.doc->Write(), "\r\n\r\n<a>\r\n\t<b>1</b>\r\n\t\r\n\r\n</a>");

    Loaded trimmed = Load(text, false, true);
    ASSERT_TRUE(trimmed.ok);
    EXPECT_EQ(trimmed.root()->m_value, "");
    EXPECT_EQ(trimmed.doc->Write(), "\r\n\r\n<a>\r\n\t<b>1</b>\r\n</a>");

    // The first non-blank text run is kept; text after a child is dropped
    // once there is one.
    Loaded runs = Load("<a> <b/>first<c/>second</a>");
    ASSERT_TRUE(runs.ok);
    EXPECT_EQ(runs.root()->m_value, "first");
}

TEST(Xml, BackslashesEscape)
{
    // The escape is dropped and the next character taken as it is, so \t gives the letter t, a
    // doubled backslash gives one, and \< puts a bracket into the text without opening a tag.
    Loaded l = Load(R"(<a x='p\q\\r'>s\t\\u\<v</a>)");
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.root()->m_attributes[0]->m_value, "pq\\r");
    EXPECT_EQ(l.root()->m_value, "st\\u<v");

    XmlParseInfo noEscape;
    // Zero turns escaping off, and backslashes become ordinary text.
    noEscape.escape = 0;
    XmlDocument doc;
    ASSERT_TRUE(doc.Load(R"(<a>s\t</a>)", &noEscape));
    EXPECT_EQ(doc.GetChild(0)->m_value, "s\\t");
}

TEST(Xml, ErrorsAndFailures)
{
    struct Case {
        const char* text;
        int code;            // 0: fails without an error code
        const char* message;
    };
    // Code 1 needs the bracket directly after the slash, and code 2 is a closing tag cut short.
    // The rows with code 0 hold no element at all or end inside a tag or marker.
    const Case cases[] = {
        {"<a/ >", 1, "Element must be closed."},
        {"<a><b/></a", 2, "it must be closed with </a>"},
        {"<a b>", 4, "<a> attribute has error "},
        {"no element", 0, ""},
        {"", 0, ""},
        {"<abc", 0, ""},
        {"<a x='1'", 0, ""},
        {"<!-- open", 0, ""},
        {"<?xml version='1.0'", 0, ""},
        {"<a><![CDATA[x</a>", 0, ""},
    };
    for (const Case& c : cases) {
        Loaded l = Load(c.text);
        EXPECT_FALSE(l.ok) << c.text;
        EXPECT_EQ(l.info.errorCode, c.code) << c.text;
        EXPECT_EQ(l.info.errorText, c.message) << c.text;
        // The flag follows the error code, so a caller that looks only at errorOccurred misses the
        // failures without one.
        EXPECT_EQ(l.info.errorOccurred, c.code != 0) << c.text;
    }

    // Instructions met before a failure stay in the document.
    Loaded l = Load("<?xml?><a>x</b>");
    EXPECT_FALSE(l.ok);
    // The unfinished element is dropped, as in the strict case above; only the instruction read
    // before it remains.
    ASSERT_EQ(l.doc->m_children.size(), 1u);
    EXPECT_EQ(l.doc->GetChild(0)->m_name, "xml");
}

TEST(Xml, NestingIsCapped)
{
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += "<n>";
        for (int i = 0; i < depth; ++i)
            s += "</n>";
        return s;
    };
    // The limit is inclusive: kMaxXmlDepth open elements still load, and one more fails with code
    // 5.
    EXPECT_TRUE(Load(nested(kMaxXmlDepth)).ok);
    Loaded deep = Load(nested(kMaxXmlDepth + 1));
    EXPECT_FALSE(deep.ok);
    EXPECT_EQ(deep.info.errorCode, 5);
    // "<a" followed by 199,998 opening brackets; the parser has to return a failure however long
    // the run is.
    Loaded hostile = Load(std::string(200000, '<').replace(0, 2, "<a"));
    EXPECT_FALSE(hostile.ok);
}

TEST(Xml, ChildLookups)
{
    Loaded l = Load("<d><key>a</key><x/><key>b</key><key>a</key></d>");
    ASSERT_TRUE(l.ok);
    const XmlNode* d = l.root();
    // The children are key a, x, key b, key a at 0 to 3. A lookup returns the first match, so "a"
    // gives 0 and not 3, and names are compared with their letter case.
    EXPECT_EQ(d->FindChildIndex("key", "b"), 2);
    EXPECT_EQ(d->FindChildIndex("key", "a"), 0);
    EXPECT_EQ(d->FindChildIndex("key", "c"), -1);
    EXPECT_EQ(d->FindChildIndex("Key", "a"), -1);
    EXPECT_EQ(d->FindChild("x"), d->GetChild(1));
    EXPECT_EQ(d->FindChild("y"), nullptr);
    EXPECT_EQ(d->GetChild(-1), nullptr);
    EXPECT_EQ(d->GetChild(4), nullptr);

    // The same node as d, this time reached through a pointer that allows changes. Clear removes
    // the children but leaves name and value.
    XmlNode* mutableRoot = l.doc->GetChild(0);
    mutableRoot->m_value = "kept";
    mutableRoot->Clear();
    EXPECT_TRUE(mutableRoot->m_children.empty());
    EXPECT_EQ(mutableRoot->m_name, "d");
    EXPECT_EQ(mutableRoot->m_value, "kept");
}

} // namespace
