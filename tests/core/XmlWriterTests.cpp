/*
 * Tests the writer: trees built with CreateRoot, AddChild, AddText, AddAttribute and AddClearOwned
 * are printed by ToString either formatted, with one tab per level and a line feed after each
 * line, or flat. Texts and attribute values escape the five markup characters, while verbatim
 * sections print as they are. A print must parse back to the same flat form, and calls on an empty
 * handle or with null arguments change nothing.
 */
#include "core/XmlNode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The string holds all five characters that need escaping, and the final array has no content.
XmlNodeHandle StatisticsList() {
    XmlNodeHandle plist = XmlNodeHandle::CreateRoot(L"plist");
    plist.AddAttribute(L"version", L"1.0");
    XmlNodeHandle dict = plist.AddChild(L"dict");
    dict.AddChild(L"key").AddText(L"DeviceID");
    dict.AddChild(L"string").AddText(L"a&b<c>\"d'");
    dict.AddChild(L"key").AddText(L"Events");
    dict.AddChild(L"array");
    return plist;
}

TEST(XmlWriter, FormattedPropertyListGolden) {
    // An element whose only content is one text stays on one line; one with children puts each
    // child on its own line, one tab deeper; an empty one prints self-closed.
    EXPECT_EQ(StatisticsList().ToString(true),
              L"<plist version=\"1.0\">\n"
              L"\t<dict>\n"
              L"\t\t<key>DeviceID</key>\n"
              L"\t\t<string>a&amp;b&lt;c&gt;&quot;d&apos;</string>\n"
              L"\t\t<key>Events</key>\n"
              L"\t\t<array/>\n"
              L"\t</dict>\n"
              L"</plist>\n");
}

TEST(XmlWriter, UnformattedHasNoTabsOrLineFeeds) {
    EXPECT_EQ(StatisticsList().ToString(false),
              L"<plist version=\"1.0\"><dict><key>DeviceID</key>"
              L"<string>a&amp;b&lt;c&gt;&quot;d&apos;</string><key>Events</key><array/>"
              L"</dict></plist>");
}

TEST(XmlWriter, DeclarationRootHoldsTheDocument) {
    // With true the root prints as a declaration, and its children print at the top level without
    // indentation.
    XmlNodeHandle xml = XmlNodeHandle::CreateRoot(L"xml", true);
    xml.AddAttribute(L"version", L"1.0");
    xml.AddChild(L"r").AddChild(L"x");
    EXPECT_EQ(xml.ToString(true), L"<?xml version=\"1.0\"?>\n<r>\n\t<x/>\n</r>\n");
    EXPECT_EQ(xml.ToString(false), L"<?xml version=\"1.0\"?><r><x/></r>");
}

TEST(XmlWriter, ElementShapes) {
    XmlNodeHandle one = XmlNodeHandle::CreateRoot(L"a");
    // An attribute added without a value prints bare, with no '='.
    one.AddAttribute(L"flag");
    one.AddAttribute(L"v", L"x&y");
    one.AddAttribute(L"", L"dropped");  // an attribute without a name is not printed
    one.AddText(L"1 < 2");
    EXPECT_EQ(one.ToString(true), L"<a flag v=\"x&amp;y\">1 &lt; 2</a>\n");

    XmlNodeHandle bare = XmlNodeHandle::CreateRoot(L"e");
    // An empty value still prints its quotes, unlike a missing one.
    bare.AddAttribute(L"k", L"");
    EXPECT_EQ(bare.ToString(true), L"<e k=\"\"/>\n");

    XmlNodeHandle two = XmlNodeHandle::CreateRoot(L"a");
    two.AddText(L"x");
    two.AddText(L"y");
    EXPECT_EQ(two.ToString(true), L"<a>\n\tx\n\ty\n</a>\n");
    // Flat printing runs the two texts together, so a reparse would read them as one text "xy".
    EXPECT_EQ(two.ToString(false), L"<a>xy</a>");

    XmlNodeHandle mixed = XmlNodeHandle::CreateRoot(L"a");
    mixed.AddText(L"t");
    mixed.AddChild(L"b").AddText(L"inner");
    // Null markers give a CDATA section and the comment markers give a comment; the content is not
    // escaped either way.
    mixed.AddClearOwned(L"<&> kept", nullptr, nullptr);
    mixed.AddClearOwned(L" note ", kXmlCommentOpen, kXmlCommentClose);
    EXPECT_EQ(mixed.ToString(true),
              L"<a>\n\tt\n\t<b>inner</b>\n\t<![CDATA[<&> kept]]>\n\t<!-- note -->\n</a>\n");
    EXPECT_EQ(mixed.ToString(false), L"<a>t<b>inner</b><![CDATA[<&> kept]]><!-- note --></a>");
}

TEST(XmlWriter, ParsedVerbatimSectionsPrintUnchanged) {
    XmlParseResult result;
    XmlNodeHandle root = XmlNodeHandle::ParseText(
        L"<!DOCTYPE r [<!ENTITY e 'x'>]><r><![CDATA[a & <b>]]><PRE> & </PRE></r>", &result);
    ASSERT_EQ(result.error, XmlErrorNone);
    // The internal subset, the CDATA content and the PRE content come back exactly as read, with
    // '&' and '<' unescaped.
    EXPECT_EQ(root.ToString(false),
              L"<!DOCTYPE r [<!ENTITY e 'x'>]><r><![CDATA[a & <b>]]><PRE> & </PRE></r>");
}

TEST(XmlWriter, ParseOfPrintedTreeGivesTheSameTree) {
    const wchar_t* reply =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        L"<Reply><Technik><Errors/></Technik><Body>"
        L"<Doc ID=\"12\" Title=\"&quot;Q&quot; &amp; A\"><Text>\x0414\x0435\x043d\x044c &lt;b&gt;</Text>"
        L"<Lead><![CDATA[<p>lead</p>]]></Lead><Flag on/></Doc>"
        L"<Doc ID='13'>two<Sub/>texts</Doc></Body></Reply>";
    XmlParseResult result;
    XmlNodeHandle first = XmlNodeHandle::ParseText(reply, &result);
    ASSERT_EQ(result.error, XmlErrorNone);
    const std::wstring flat = first.ToString(false);
    for (bool formatted : {false, true}) {
        XmlNodeHandle again = XmlNodeHandle::ParseText(first.ToString(formatted), &result);
        EXPECT_EQ(result.error, XmlErrorNone) << formatted;
        // The formatted print parses back to the same flat form, so its indentation does not
        // become text.
        EXPECT_EQ(again.ToString(false), flat) << formatted;
    }
}

// The child handle stays usable after the root's handle is gone, and it prints only its own
// subtree.
TEST(XmlWriter, BuiltChildOutlivesItsRoot) {
    XmlNodeHandle child;
    {
        XmlNodeHandle root = XmlNodeHandle::CreateRoot(L"r");
        child = root.AddChild(L"c");
        child.AddAttribute(L"k", L"v");
        root.AddText(L"after");
    }
    child.AddChild(L"grand").AddText(L"g");
    EXPECT_EQ(child.ToString(false), L"<c k=\"v\"><grand>g</grand></c>");
}

TEST(XmlWriter, SetNameAndEmptyHandles) {
    XmlNodeHandle node = XmlNodeHandle::CreateRoot(L"old");
    // Passing the node's own name pointer leaves the name intact.
    node.SetName(node.Name());  // the same text stays
    EXPECT_EQ(std::wstring(node.Name()), L"old");
    node.SetName(L"new");
    EXPECT_EQ(node.ToString(false), L"<new/>");

    XmlNodeHandle empty;
    EXPECT_TRUE(empty.AddChild(L"x").IsEmpty());
    empty.AddText(L"t");
    empty.AddAttribute(L"a", L"b");
    empty.SetName(L"n");
    EXPECT_TRUE(empty.IsEmpty());
    // A null name gives an empty handle, and a null text adds nothing, so the print is unchanged.
    EXPECT_TRUE(node.AddChild(nullptr).IsEmpty());
    node.AddText(nullptr);
    EXPECT_EQ(node.ToString(false), L"<new/>");
}

TEST(XmlWriter, EscapeHelpers) {
    const std::wstring text = L"<a href=\"x\">&'</a>";
    EXPECT_EQ(XmlEscapeText(text.c_str(), text.size()),
              L"&lt;a href=&quot;x&quot;&gt;&amp;&apos;&lt;/a&gt;");
    // The computed length must match the size of the escaped text for the same input.
    EXPECT_EQ(XmlEscapedLength(text.c_str(), text.size()),
              XmlEscapeText(text.c_str(), text.size()).size());
    EXPECT_EQ(XmlEscapeText(L"plain", 5), L"plain");
}

}  // namespace
