/*
 * Specifies the parser behind XmlNodeHandle::ParseText through its results. It covers which node
 * comes back, how errors set code, line and column in XmlParseResult, and how entities,
 * whitespace, comments, CDATA, DOCTYPE and PRE blocks are kept. A lone top element is itself the
 * result, while a leading declaration or DOCTYPE makes the declaration or a nameless root hold the
 * document. Most errors return no tree, but a missing end tag or a text without any element still
 * returns what was read. Handles share nodes, and a child handle keeps its node alive after the
 * document handle is released.
 */
#include "core/XmlNode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Str(const wchar_t* text) { return text ? std::wstring(text) : L"<none>"; }

XmlNodeHandle Parse(const std::wstring& text, XmlParseResult& result) {
    return XmlNodeHandle::ParseText(text, &result);
}

TEST(XmlParse, SingleTopElementIsTheResult) {
    XmlParseResult result;
    XmlNodeHandle a = Parse(L"<a><b>x</b></a>", result);
    EXPECT_EQ(result.error, XmlErrorNone);
    // On success the position fields keep the values they started with.
    EXPECT_EQ(result.line, 0);  // untouched without an error
    ASSERT_FALSE(a.IsEmpty());
    EXPECT_EQ(Str(a.Name()), L"a");
    EXPECT_EQ(Str(a.ChildByName(L"b").Text(0)), L"x");
}

TEST(XmlParse, LeadingDeclarationHoldsTheDocument) {
    XmlParseResult result;
    XmlNodeHandle xml = Parse(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<r a=\"1\"/>", result);
    EXPECT_EQ(result.error, XmlErrorNone);
    ASSERT_FALSE(xml.IsEmpty());
    // With a leading declaration, the returned node is the declaration and the document element is
    // its child.
    EXPECT_EQ(Str(xml.Name()), L"xml");
    EXPECT_TRUE(xml.IsDeclaration());
    ASSERT_EQ(xml.AttributeCount(), 2);  // the "?" of "?>" leaves no attribute behind
    EXPECT_EQ(Str(xml.AttributeValue(L"version")), L"1.0");
    EXPECT_EQ(Str(xml.AttributeValue(L"encoding")), L"utf-8");
    EXPECT_EQ(Str(xml.ChildByPath(L"r").AttributeValue(L"a")), L"1");
}

// An unquoted value next to "?>" must drop the '?' and leave "1.0", and a bare name such as
// standalone still becomes an attribute.
TEST(XmlParse, UnquotedDeclarationValueLosesTheQuestionMark) {
    XmlParseResult result;
    XmlNodeHandle xml = Parse(L"<?xml version=1.0?><r/>", result);
    EXPECT_EQ(Str(xml.AttributeValue(L"version")), L"1.0");
    XmlNodeHandle bare = Parse(L"<?xml version=\"1.0\" standalone?><r/>", result);
    EXPECT_EQ(Str(bare.AttributeNameAt(1)), L"standalone");
}

// A second processing instruction becomes a declaration child with attributes but no children. The
// one inside r still counts as a child, so r has two.
TEST(XmlParse, ProcessingInstructionInsideTheDocumentHasNoContent) {
    XmlParseResult result;
    XmlNodeHandle xml =
        Parse(L"<?xml version=\"1.0\"?><?xml-stylesheet href=\"s.css\"?><r><?pi x?><c/></r>", result);
    EXPECT_EQ(result.error, XmlErrorNone);
    ASSERT_EQ(xml.ChildCount(), 2);
    EXPECT_TRUE(xml.ChildAt(0).IsDeclaration());
    EXPECT_EQ(xml.ChildAt(0).ChildCount(), 0);
    EXPECT_EQ(Str(xml.ChildAt(0).AttributeValue(L"href")), L"s.css");
    XmlNodeHandle r = xml.ChildByName(L"r");
    ASSERT_EQ(r.ChildCount(), 2);
    EXPECT_EQ(Str(r.ChildAt(1).Name()), L"c");
}

// A byte-order mark before the declaration is kept as text, so a nameless root holds the mark and
// the declaration, and paths must start at "xml".
TEST(XmlParse, LeadingByteOrderMarkKeepsTheNamelessRoot) {
    XmlParseResult result;
    XmlNodeHandle root = Parse(L"\uFEFF<?xml version=\"1.0\"?><r><v>1</v></r>", result);
    EXPECT_EQ(result.error, XmlErrorNone);
    ASSERT_FALSE(root.IsEmpty());
    EXPECT_EQ(root.Name(), nullptr);
    EXPECT_EQ(Str(root.Text(0)), L"\uFEFF");
    EXPECT_EQ(Str(root.ChildByPath(L"xml/r/v").Text(0)), L"1");
    EXPECT_TRUE(root.ChildByPath(L"r").IsEmpty());
}

// tree says whether a node is still returned beside the error; line and column count from 1.
struct ErrorCase {
    const wchar_t* text;
    int32_t error;
    bool tree;
    int32_t line;
    int32_t column;
};

// The column usually lands just after the failing token, or one past the end when the text runs
// out: "<a><b>" has six characters and reports column 7.
TEST(XmlParse, ErrorCodesPositionsAndRecovery) {
    const ErrorCase cases[] = {
        {L"<a><b></a>", XmlErrorEndTagMissing, true, 1, 11},  // just after the end tag
        {L"<a>\n<b>\n</a>", XmlErrorEndTagMissing, true, 3, 5},
        {L"<a><b>", XmlErrorEndTagMissing, true, 1, 7},  // end of text
        {L"<a></x>", XmlErrorUnmatchedEndTag, false, 1, 8},
        {L"<a></ab>", XmlErrorUnmatchedEndTag, false, 1, 9},
        {L"</x>", XmlErrorNoElement, true, 1, 5},
        {L"just text", XmlErrorNoElement, true, 1, 10},
        {L"", XmlErrorNoElement, true, 1, 1},
        {L"<a>&</a>", XmlErrorBadEntity, false, 1, 5},
        {L"<a>\n\n  & b</a>", XmlErrorBadEntity, false, 3, 6},
        {L"<a b='&x;'/>", XmlErrorBadEntity, false, 1, 11},
        {L"<a><>", XmlErrorNameExpected, false, 1, 6},
        {L"<>", XmlErrorNoElement, true, 1, 3},  // no element outranks every other error
        {L"<a><", XmlErrorNameExpected, false, 1, 5},
        {L"<a><?", XmlErrorNameExpected, false, 1, 6},
        {L"<a></>", XmlErrorBadEndTag, false, 1, 7},
        {L"<a></a", XmlErrorBadEndTag, false, 1, 7},
        {L"<a>x<!-- never closed", XmlErrorClearNotClosed, false, 1, 9},
        {L"<a><![CDATA[x]]</a>", XmlErrorClearNotClosed, false, 1, 13},
        {L"<a><!DOCTYPE r [<!ENTITY e 'x'>", XmlErrorClearNotClosed, false, 1, 13},
        {L"<a \"q\">", XmlErrorUnexpectedToken, false, 1, 7},
        {L"<a b==c/>", XmlErrorUnexpectedToken, false, 1, 7},
        {L"<a b=>", XmlErrorUnexpectedToken, false, 1, 7},
        {L"<a =c/>", XmlErrorUnexpectedToken, false, 1, 5},
        {L"<a b", XmlErrorUnexpectedToken, false, 1, 5},
        {L"<a <b/>", XmlErrorUnexpectedToken, false, 1, 5},
    };
    for (const ErrorCase& c : cases) {
        XmlParseResult result;
        XmlNodeHandle node = Parse(c.text, result);
        EXPECT_EQ(result.error, c.error) << c.text;
        EXPECT_EQ(!node.IsEmpty(), c.tree) << c.text;
        EXPECT_EQ(result.line, c.line) << c.text;
        EXPECT_EQ(result.column, c.column) << c.text;
    }
}

// A missing end tag keeps the elements read, so the unclosed b stays a child of a.
TEST(XmlParse, RecoveredTreesKeepWhatWasRead) {
    XmlParseResult result;
    XmlNodeHandle a = Parse(L"<a><b></a>", result);
    EXPECT_EQ(Str(a.Name()), L"a");
    ASSERT_EQ(a.ChildCount(), 1);
    EXPECT_EQ(Str(a.ChildAt(0).Name()), L"b");

    // The end tag of b also closes the open c; a goes on afterwards.
    a = Parse(L"<a><b><c></b>x</a>", result);
    EXPECT_EQ(result.error, XmlErrorEndTagMissing);
    EXPECT_EQ(a.ToString(false), L"<a><b><c/></b>x</a>");

    // A text without any element gives a nameless root that is empty or holds the stray text.
    XmlNodeHandle root = Parse(L"</x>", result);
    EXPECT_EQ(root.Name(), nullptr);
    EXPECT_EQ(root.ChildCount(), 0);

    root = Parse(L"no elements here", result);
    EXPECT_EQ(root.ChildCount(), 0);
    EXPECT_EQ(Str(root.Text(0)), L"no elements here");
}

TEST(XmlParse, NullTextIsErrorNine) {
    // Line and column start at 5 so that the reset to 0 below is visible.
    XmlParseResult result{0, 5, 5};
    EXPECT_TRUE(XmlNodeHandle::ParseText(static_cast<const wchar_t*>(nullptr), &result).IsEmpty());
    EXPECT_EQ(result.error, XmlErrorNoText);
    EXPECT_EQ(result.line, 0);
    EXPECT_EQ(result.column, 0);
}

// End tags match the start name in any case and may have blanks or tabs before '>'.
TEST(XmlParse, EndTagsMatchIgnoringCaseAndTrailingBlanks) {
    for (const wchar_t* text : {L"<Body></body>", L"<a></a >", L"<a></A\t>"}) {
        XmlParseResult result;
        EXPECT_FALSE(Parse(text, result).IsEmpty()) << text;
        EXPECT_EQ(result.error, XmlErrorNone) << text;
    }
}

// Named entities match in any case, decimal and hex references decode, leading zeros are allowed,
// and values above U+FFFF up to U+10FFFF become surrogate pairs. Attribute values decode the same
// way.
TEST(XmlParse, EntitiesAndCharacterReferences) {
    struct Case {
        const wchar_t* text;
        const wchar_t* decoded;
    } cases[] = {
        {L"<a>&amp;</a>", L"&"},
        {L"<a>&#65;&#x42;&#X43;</a>", L"ABC"},
        {L"<a>&LT;&Gt;&quot;&apos;</a>", L"<>\"'"},
        {L"<a>x&#x1F600;y</a>", L"x\xD83D\xDE00y"},  // beyond U+FFFF: a surrogate pair
        {L"<a>&#x10FFFF;</a>", L"\xDBFF\xDFFF"},
        {L"<a>&#0065;</a>", L"A"},
    };
    for (const Case& c : cases) {
        XmlParseResult result;
        XmlNodeHandle a = Parse(c.text, result);
        EXPECT_EQ(result.error, XmlErrorNone) << c.text;
        EXPECT_EQ(Str(a.Text(0)), c.decoded) << c.text;
    }
    XmlParseResult result;
    EXPECT_EQ(Str(Parse(L"<a v=\"&lt;b&gt; &amp; &#1076;\"/>", result).AttributeValue(L"v")),
              L"<b> & \x0434");
}

TEST(XmlParse, BadReferencesAreErrorTwelve) {
    // A missing semicolon, an unknown name, an empty or non-digit number, zero, a value past
    // U+10FFFF or a number too long for an integer each fail the whole parse.
    for (const wchar_t* text :
         {L"<a>&amp</a>", L"<a>&foo;</a>", L"<a>&#;</a>", L"<a>&#x;</a>", L"<a>&#12a;</a>",
          L"<a>&#xG1;</a>", L"<a>&#0;</a>", L"<a>&#x0;</a>", L"<a>&#x110000;</a>",
          L"<a>&#99999999999999999999999;</a>", L"<a>&#65</a>"}) {
        XmlParseResult result;
        EXPECT_TRUE(Parse(text, result).IsEmpty()) << text;
        EXPECT_EQ(result.error, XmlErrorBadEntity) << text;
    }
    std::wstring out = L"kept";
    // On failure out keeps its old value; on success the decoded text is appended, so "kept" stays
    // in front.
    EXPECT_FALSE(XmlUnescapeText(L"x&#0;", 5, out));
    EXPECT_EQ(out, L"kept");
    EXPECT_TRUE(XmlUnescapeText(L"&amp;&amp;", 5, out));  // only the given length counts
    EXPECT_EQ(out, L"kept&");
}

// Text on both sides of a comment becomes one trimmed run with nothing between, and that comment
// is dropped.
TEST(XmlParse, TextAroundCommentJoinsAndCommentVanishes) {
    XmlParseResult result;
    XmlNodeHandle a = Parse(L"<a> first <!-- note --> second </a>", result);
    ASSERT_EQ(a.TextCount(), 1);
    EXPECT_EQ(Str(a.Text(0)), L"firstsecond");
    EXPECT_EQ(a.ClearCount(), 0);

    // A comment not between two texts is kept as a clear block with its marks and prints back as
    // written.
    a = Parse(L"<a><!-- note -->text</a>", result);
    ASSERT_EQ(a.ClearCount(), 1);
    EXPECT_EQ(Str(a.ClearText(0)), L" note ");
    EXPECT_EQ(Str(a.ClearOpeningMark(0)), L"<!--");
    EXPECT_EQ(a.ToString(false), L"<a><!-- note -->text</a>");

    // Only comments join texts; CDATA stays between them.
    a = Parse(L"<a>x<![CDATA[<&>]]>y</a>", result);
    EXPECT_EQ(a.TextCount(), 2);
    EXPECT_EQ(Str(a.ClearText(0)), L"<&>");
    // Joined texts decode entities of the later run too.
    a = Parse(L"<a>x<!---->&amp;<!---->y</a>", result);
    EXPECT_EQ(Str(a.Text(0)), L"x&y");
    EXPECT_EQ(a.ClearCount(), 0);
}

// Runs holding only white space are dropped; other runs lose outer white space but keep inner
// spaces.
TEST(XmlParse, WhiteSpaceIsTrimmedAndBlankRunsDropped) {
    XmlParseResult result;
    EXPECT_EQ(Parse(L"<a> \r\n\t </a>", result).TextCount(), 0);
    XmlNodeHandle a = Parse(L"<a>\r\n\t two  words \n</a>", result);
    ASSERT_EQ(a.TextCount(), 1);
    EXPECT_EQ(Str(a.Text(0)), L"two  words");
}

// A bare name has no value, so AttributeValue gives null while HasAttribute is true; quoted values
// may hold blanks and '>'.
TEST(XmlParse, ThreeAttributeForms) {
    XmlParseResult result;
    XmlNodeHandle a = Parse(L"<a flag v=plain q='with blank' d=\"x>y\"/>", result);
    EXPECT_EQ(result.error, XmlErrorNone);
    ASSERT_EQ(a.AttributeCount(), 4);
    EXPECT_EQ(Str(a.AttributeNameAt(0)), L"flag");
    EXPECT_TRUE(a.HasAttribute(L"flag"));
    EXPECT_EQ(a.AttributeValue(L"flag"), nullptr);
    EXPECT_EQ(Str(a.AttributeValue(L"v")), L"plain");
    EXPECT_EQ(Str(a.AttributeValue(L"q")), L"with blank");
    EXPECT_EQ(Str(a.AttributeValue(L"d")), L"x>y");
}

TEST(XmlParse, DoctypeWithAndWithoutInternalSubset) {
    XmlParseResult result;
    XmlNodeHandle root = Parse(L"<!DOCTYPE html><a/>", result);
    EXPECT_EQ(result.error, XmlErrorNone);
    ASSERT_EQ(root.ClearCount(), 1);  // the DOCTYPE keeps the nameless root
    EXPECT_EQ(Str(root.ClearText(0)), L" html");
    EXPECT_EQ(Str(root.ClearClosingMark(0)), L">");
    EXPECT_EQ(Str(root.ChildAt(0).Name()), L"a");

    // With an internal subset, the kept text includes the opening '[' and the closing mark becomes
    // "]>".
    root = Parse(L"<!DOCTYPE r [<!ENTITY e \"x\"><!ELEMENT r ANY>]><r/>", result);
    EXPECT_EQ(result.error, XmlErrorNone);
    EXPECT_EQ(Str(root.ClearText(0)), L" r [<!ENTITY e \"x\"><!ELEMENT r ANY>");
    EXPECT_EQ(Str(root.ClearClosingMark(0)), L"]>");
    ASSERT_EQ(root.ChildCount(), 1);
    EXPECT_EQ(Str(root.ChildAt(0).Name()), L"r");
}

// Only upper-case PRE is read verbatim into a clear block, so its '&' is no error; lower-case pre
// is an ordinary element.
TEST(XmlParse, PreBlockIsVerbatimButLowerCasePreIsAnElement) {
    XmlParseResult result;
    XmlNodeHandle a = Parse(L"<a><PRE><b>&</b></PRE><pre>x</pre></a>", result);
    EXPECT_EQ(result.error, XmlErrorNone);
    ASSERT_EQ(a.ClearCount(), 1);
    EXPECT_EQ(Str(a.ClearText(0)), L"<b>&</b>");
    ASSERT_EQ(a.ChildCount(), 1);
    EXPECT_EQ(Str(a.ChildAt(0).Name()), L"pre");
}

// Releasing the document and list handles must not free the item, which stays readable and
// printable.
TEST(XmlParse, ChildHandleOutlivesItsDocument) {
    XmlParseResult result;
    XmlNodeHandle document = Parse(L"<r><list><item id='7'>seven</item></list><x/></r>", result);
    XmlNodeHandle item = document.ChildByPath(L"list/item");
    XmlNodeHandle list = document.ChildByName(L"list");
    document.Release();
    EXPECT_TRUE(document.IsEmpty());
    list.Release();
    ASSERT_FALSE(item.IsEmpty());
    EXPECT_EQ(Str(item.Name()), L"item");
    EXPECT_EQ(Str(item.Text(0)), L"seven");
    EXPECT_EQ(Str(item.AttributeValue(L"id")), L"7");
    EXPECT_EQ(item.ToString(false), L"<item id=\"7\">seven</item>");
}

// Self-assignment through operator= or Assign keeps the node, assigning over a child handle
// switches it to the shared top node, and a moved-from handle is empty.
TEST(XmlParse, HandleCopiesAndAssignmentsShareTheNode) {
    XmlParseResult result;
    XmlNodeHandle a = Parse(L"<a><b/></a>", result);
    XmlNodeHandle copy(a);
    EXPECT_TRUE(copy.IsSameNode(a));
    copy = copy;  // self-assignment keeps the node
    copy.Assign(copy);
    EXPECT_EQ(Str(copy.Name()), L"a");
    XmlNodeHandle b = a.ChildAt(0);
    b = a;
    EXPECT_TRUE(b.IsSameNode(a));
    a.Release();
    copy.Release();
    EXPECT_EQ(Str(b.Name()), L"a");
    EXPECT_EQ(b.ChildCount(), 1);
    XmlNodeHandle moved(std::move(b));
    EXPECT_TRUE(b.IsEmpty());  // NOLINT: moved-from handles are empty
    EXPECT_EQ(Str(moved.Name()), L"a");
}

// Each level adds a three-character opening and a four-character closing, hence the reserve of
// seven per level.
std::wstring Nested(int depth) {
    std::wstring text;
    text.reserve(static_cast<size_t>(depth) * 7);
    for (int i = 0; i < depth; ++i) text += L"<e>";
    for (int i = 0; i < depth; ++i) text += L"</e>";
    return text;
}

TEST(XmlParse, NestingDepthIsBounded) {
    XmlParseResult result;
    XmlNodeHandle deepest = Parse(Nested(kXmlMaxDepth), result);
    EXPECT_EQ(result.error, XmlErrorNone);
    ASSERT_FALSE(deepest.IsEmpty());
    std::wstring path = L"e";
    // The path has kXmlMaxDepth - 1 segments below the top e, which reaches the innermost element.
    for (int i = 2; i < kXmlMaxDepth; ++i) path += L"/e";
    XmlNodeHandle leaf = deepest.ChildByPath(path.c_str());
    EXPECT_FALSE(leaf.IsEmpty());
    // The innermost pair prints as <e/>. The first max*3-3 characters hold the outer openings, and
    // the text from max*3+4 on holds the outer closings.
    EXPECT_EQ(deepest.ToString(false), Nested(kXmlMaxDepth).substr(0, kXmlMaxDepth * 3 - 3) +
                                           L"<e/>" + Nested(kXmlMaxDepth).substr(kXmlMaxDepth * 3 + 4));
    deepest.Release();  // the deepest element outlives its 999 ancestors
    EXPECT_EQ(leaf.ToString(false), L"<e/>");

    for (int depth : {kXmlMaxDepth + 1, 100000}) {
        EXPECT_TRUE(Parse(Nested(depth), result).IsEmpty()) << depth;
        EXPECT_EQ(result.error, XmlErrorTooDeep) << depth;
        // The name of the first level too deep is character max*3+2 counting from 1, so the column
        // after it is max*3+3.
        EXPECT_EQ(result.column, kXmlMaxDepth * 3 + 3) << depth;  // just after the name too deep
    }
    // Unclosed nesting fails the same way instead of recursing further.
    std::wstring open;
    // 100000 unclosed tags with attributes must also stop at the depth limit.
    for (int i = 0; i < 100000; ++i) open += L"<e x=1>";
    EXPECT_TRUE(Parse(open, result).IsEmpty());
    EXPECT_EQ(result.error, XmlErrorTooDeep);
}

// ChildOrderPosition gives a child's index among all texts, clear blocks and children in order:
// t1, c1, d1, t2, c2, k, t3, c3 put c1 at 1, c2 at 4 and c3 at 7.
TEST(XmlParse, AllOrderKindsKeepDocumentOrder) {
    // The comment follows a child, not a text, so it stays.
    const std::wstring text =
        L"<r>t1<c1/><![CDATA[d1]]>t2<c2/><!-- k -->t3<c3 a=\"1\" b/></r>";
    XmlParseResult result;
    XmlNodeHandle r = Parse(text, result);
    EXPECT_EQ(result.error, XmlErrorNone);
    EXPECT_EQ(r.ToString(false), text);
    EXPECT_EQ(r.TextCount(), 3);
    EXPECT_EQ(r.ClearCount(), 2);
    EXPECT_EQ(r.ChildOrderPosition(0), 1);
    EXPECT_EQ(r.ChildOrderPosition(1), 4);
    EXPECT_EQ(r.ChildOrderPosition(2), 7);
}

}  // namespace
