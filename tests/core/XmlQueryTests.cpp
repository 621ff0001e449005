/*
 * Tests the read-side queries of XmlNodeHandle on parsed trees: finding children by name, by slash
 * path and by attribute, reading texts and attributes by index, and the order positions that
 * interleave children with texts and verbatim sections. Names compare without regard to case in
 * every query shown, and so do attribute values. Several queries take an optional index that is
 * read as the start and, on a match, left one past it, so a loop can resume; a failed call leaves
 * it as it was. An empty handle answers each query with an empty handle, null, zero or -1.
 */
#include "core/XmlNode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Str(const wchar_t* text) { return text ? std::wstring(text) : L"<none>"; }

// A parse error is recorded as a non-fatal failure naming the input, but the handle is still
// returned so the test goes on.
XmlNodeHandle Parse(const wchar_t* text) {
    XmlParseResult result;
    XmlNodeHandle node = XmlNodeHandle::ParseText(text, &result);
    EXPECT_EQ(result.error, XmlErrorNone) << text;
    return node;
}

// The shape of a service reply.
const wchar_t kReply[] =
    L"<Root><Technik><Errors><Error><ID>0</ID></Error></Errors></Technik>"
    L"<Body><Doc>1</Doc><Other/><doc>2</doc><DOC>3</DOC></Body></Root>";

// Body's children are Doc(0), Other(1), doc(2), DOC(3); the index moves 0 to 1, then 1 to 3, then
// 3 to 4 as each match is found.
TEST(XmlQuery, ChildByNameWalksSameNamedChildrenWithTheIndex) {
    XmlNodeHandle body = Parse(kReply).ChildByName(L"body");  // names ignore case
    ASSERT_FALSE(body.IsEmpty());
    int32_t index = 0;
    std::wstring seen;
    for (XmlNodeHandle doc = body.ChildByName(L"Doc", &index); !doc.IsEmpty();
         doc = body.ChildByName(L"Doc", &index)) {
        seen += Str(doc.Text(0));
    }
    EXPECT_EQ(seen, L"123");
    EXPECT_EQ(index, 4);  // after the third, left as it was by the failed call
    EXPECT_TRUE(body.ChildByName(L"Doc", &index).IsEmpty());
    EXPECT_EQ(index, 4);
    index = -5;  // a negative start counts as 0
    // With the start clamped to 0, "doc" matches Doc first, whose text is "1".
    EXPECT_EQ(Str(body.ChildByName(L"doc", &index).Text(0)), L"1");
    EXPECT_TRUE(body.ChildByName(L"Missing").IsEmpty());
    // A null name matches no child rather than any child.
    EXPECT_TRUE(body.ChildByName(nullptr).IsEmpty());
}

// Each '/'-separated segment is one case-blind child step from the node reached so far; a missing
// name, an empty segment or a trailing slash gives an empty handle, while an empty or null path
// gives the node itself.
TEST(XmlQuery, ChildByPath) {
    XmlNodeHandle root = Parse(kReply);
    EXPECT_EQ(Str(root.ChildByPath(L"Technik/Errors/Error/ID").Text(0)), L"0");
    EXPECT_EQ(Str(root.ChildByPath(L"technik/ERRORS/error/id").Text(0)), L"0");
    EXPECT_TRUE(root.ChildByPath(L"Technik/Missing").IsEmpty());
    EXPECT_TRUE(root.ChildByPath(L"Missing/Errors").IsEmpty());
    EXPECT_TRUE(root.ChildByPath(L"Technik//Errors").IsEmpty());
    EXPECT_TRUE(root.ChildByPath(L"Technik/").IsEmpty());
    EXPECT_TRUE(root.ChildByPath(L"").IsSameNode(root));
    EXPECT_TRUE(root.ChildByPath(nullptr).IsSameNode(root));
}

// Children 0 to 4 are en, no id, bare id, ID='RU' and the one with id='de' then id='ru'.
TEST(XmlQuery, ChildWithAttributePicksByValue) {
    XmlNodeHandle languages = Parse(
        L"<languages><language id='en'>E</language><language>none</language>"
        L"<language id>bare</language><language ID='RU'>R</language>"
        L"<language id='de' id='ru'>D</language></languages>");
    int32_t index = 0;
    XmlNodeHandle ru = languages.ChildWithAttribute(L"Language", L"id", L"ru", &index);
    EXPECT_EQ(Str(ru.Text(0)), L"R");  // skips en, the unnamed and the bare id
    // The first match is child 3, so the index is left one past it.
    EXPECT_EQ(index, 4);
    ru = languages.ChildWithAttribute(L"language", L"id", L"ru", &index);
    EXPECT_EQ(Str(ru.Text(0)), L"D");  // every id on the element is tried
    EXPECT_EQ(index, 5);
    EXPECT_TRUE(languages.ChildWithAttribute(L"language", L"id", L"ru", &index).IsEmpty());
    EXPECT_EQ(index, 5);
    // Without a value: the first that carries the attribute, even without value.
    int32_t from = 1;
    // Starting at child 1, child 1 has no id and child 2 has a bare one; with a null value only
    // the attribute's presence counts.
    EXPECT_EQ(Str(languages.ChildWithAttribute(L"language", L"id", nullptr, &from).Text(0)),
              L"bare");
    EXPECT_TRUE(languages.ChildWithAttribute(L"language", L"lang", nullptr).IsEmpty());
}

// The element has no text, one child <b/> and three attributes in order: k, k, flag.
TEST(XmlQuery, TextsAndAttributesOutOfRangeGiveNone) {
    XmlNodeHandle a = Parse(L"<a k='1' k='2' flag><b/></a>");
    EXPECT_EQ(a.Text(0), nullptr);
    EXPECT_EQ(a.Text(-1), nullptr);
    EXPECT_EQ(a.TextCount(), 0);
    EXPECT_EQ(a.ChildAt(1).IsEmpty(), true);
    EXPECT_EQ(a.ChildAt(-1).IsEmpty(), true);
    EXPECT_EQ(Str(a.ChildAt(0).Name()), L"b");
    EXPECT_EQ(a.AttributeNameAt(3), nullptr);
    // Index 2 is the bare flag, which has no value.
    EXPECT_EQ(a.AttributeValueAt(2), nullptr);
    EXPECT_EQ(a.ClearText(0), nullptr);

    int32_t index = 0;
    // Same-named attributes are walked like same-named children: 0 becomes 1 after "1", then 2
    // after "2"; the third call finds none and leaves 2.
    EXPECT_EQ(Str(a.AttributeValue(L"K", &index)), L"1");
    EXPECT_EQ(Str(a.AttributeValue(L"K", &index)), L"2");
    EXPECT_EQ(index, 2);
    EXPECT_EQ(a.AttributeValue(L"K", &index), nullptr);
    EXPECT_EQ(index, 2);
    // A bare attribute has no value, yet HasAttribute still reports it.
    EXPECT_EQ(a.AttributeValue(L"flag"), nullptr);
    EXPECT_TRUE(a.HasAttribute(L"FLAG"));
    EXPECT_FALSE(a.HasAttribute(L"missing"));
}

TEST(XmlQuery, EmptyHandleAnswersEveryQuery) {
    const XmlNodeHandle empty;
    int32_t index = 3;
    EXPECT_TRUE(empty.ChildByName(L"a", &index).IsEmpty());
    EXPECT_EQ(index, 3);
    EXPECT_TRUE(empty.ChildAt(0).IsEmpty());
    EXPECT_TRUE(empty.ChildByPath(L"a/b").IsEmpty());
    // Unlike a real node, an empty handle does not return itself for an empty path.
    EXPECT_TRUE(empty.ChildByPath(L"").IsEmpty());
    EXPECT_TRUE(empty.ChildWithAttribute(L"a", L"b", L"c").IsEmpty());
    EXPECT_EQ(empty.ChildCount(), 0);
    EXPECT_EQ(empty.TextCount(), 0);
    EXPECT_EQ(empty.Name(), nullptr);
    EXPECT_EQ(empty.Text(0), nullptr);
    EXPECT_EQ(empty.AttributeValue(L"a"), nullptr);
    EXPECT_FALSE(empty.HasAttribute(L"a"));
    EXPECT_EQ(empty.ChildOrderPosition(0), -1);
    EXPECT_EQ(empty.NamedChildOrderPosition(L"a", 0), -1);
    EXPECT_EQ(empty.ToString(true), L"");
}

TEST(XmlQuery, ChildOrderPositions) {
    // The order is t(0), b(1), CDATA(2), d(3), u(4); child 0 is b at 1 and child 1 is d at 3.
    XmlNodeHandle a = Parse(L"<a>t<b/><![CDATA[c]]><d/>u</a>");
    EXPECT_EQ(a.ChildOrderPosition(0), 1);
    EXPECT_EQ(a.ChildOrderPosition(1), 3);
    EXPECT_EQ(a.ChildOrderPosition(7), 3);  // clamped to the last child
    EXPECT_EQ(a.ChildOrderPosition(-1), -1);
    // A node with texts but no children has no child position to give.
    EXPECT_EQ(Parse(L"<a>only text</a>").ChildOrderPosition(0), -1);
}

TEST(XmlQuery, NamedChildOrderPositionWalksDictEntries) {
    XmlNodeHandle dict = Parse(
        L"<dict><key>a</key><string>1</string><key>b</key><integer>2</integer>"
        L"<key>c</key><true/></dict>");
    // The keys sit at positions 0, 2 and 4; the count n picks the n-th key from zero.
    EXPECT_EQ(dict.NamedChildOrderPosition(L"key", 0), 0);
    EXPECT_EQ(dict.NamedChildOrderPosition(L"KEY", 1), 2);
    EXPECT_EQ(dict.NamedChildOrderPosition(L"key", 2), 4);
    // Fewer matches than asked for: the last match again, never -1, so a
    // caller stops on the count of keys.
    EXPECT_EQ(dict.NamedChildOrderPosition(L"key", 3), 4);
    EXPECT_EQ(dict.NamedChildOrderPosition(L"key", 100), 4);
    EXPECT_EQ(dict.NamedChildOrderPosition(L"key", -1), -1);
    EXPECT_EQ(dict.NamedChildOrderPosition(L"array", 0), -1);
    // A null name does not give -1 the way an unmatched name does.
    EXPECT_EQ(dict.NamedChildOrderPosition(nullptr, 3), 3);
}

TEST(XmlQuery, DetachAndDeleteClearKeepTheOrderConsistent) {
    // The order is b(0), comment(1), t(2), c(3), CDATA(4), d(5).
    XmlNodeHandle a = Parse(L"<a><b/><!--x-->t<c/><![CDATA[y]]><d/></a>");
    XmlNodeHandle c = a.ChildByName(L"c");
    c.Detach();
    EXPECT_EQ(a.ToString(false), L"<a><b/><!--x-->t<![CDATA[y]]><d/></a>");
    EXPECT_EQ(c.ToString(false), L"<c/>");
    // After c is detached, d moves from 5 to 4.
    EXPECT_EQ(a.ChildOrderPosition(1), 4);
    // Verbatim sections are counted together, comments and CDATA alike, so clear 0 is the comment.
    a.DeleteClear(0);
    a.DeleteClear(5);  // out of range: nothing
    EXPECT_EQ(a.ToString(false), L"<a><b/>t<![CDATA[y]]><d/></a>");
    // With the comment gone, the CDATA section is clear 0.
    EXPECT_EQ(Str(a.ClearText(0)), L"y");
    a.ShrinkArrays();
    EXPECT_EQ(a.ToString(false), L"<a><b/>t<![CDATA[y]]><d/></a>");
}

}  // namespace
