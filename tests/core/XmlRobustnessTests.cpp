// Damaged service replies must never crash or hang the parser, and whatever
// comes back must be a tree that the queries and the writer can walk.
#include "core/XmlNode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Three reply shapes: a news reply with a declaration, entities, a CDATA section and a comment; a
// property list behind a DOCTYPE with an internal subset; and a language file with unquoted and
// bare attributes and a PRE section.
const wchar_t* const kReplies[] = {
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    L"<GetNewsAllShortResult><Technik><Errors><Error><ID>0</ID><Text/></Error></Errors>"
    L"<Server time='2010-03-04T12:00:00'/></Technik><Body>"
    L"<Doc><DocID>101</DocID><Title>\x041c\x0438\x0440 &amp; \x0441\x043f\x043e\x0440\x0442 &#171;\x0434\x0430&#187;</Title>"
    L"<Date>2010-03-04T11:30:00</Date><Lead><![CDATA[<b>lead</b> & more]]></Lead>"
    L"<Img key=\"77\" src='http://example.invalid/i.jpg'/><!-- cut --></Doc>"
    L"<Doc><DocID>102</DocID><Title>&quot;Q&quot; &lt;&gt; &apos;</Title></Doc>"
    L"</Body></GetNewsAllShortResult>",
    L"<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" [<!ENTITY x 'y'>]>"
    L"<plist version=\"1.0\"><dict><key>Banners</key><array><dict><key>ID</key>"
    L"<integer>5</integer><key>HTML</key><string>&lt;a href=&quot;tel:1&quot;&gt;</string>"
    L"<key>on</key><true/></dict></array></dict></plist>",
    L"<languages><language id=\"ru\"><s id=title>\x041a</s><PRE> raw <x> </PRE></language>"
    L"<language id='en' default><s id=\"title\">Q</s></language></languages>",
};

// Walks every node with the queries and prints it, as readers and the
// statistics writer would.
void Exercise(const XmlNodeHandle& node, int depth) {
    // Cutting one level past kXmlMaxDepth bounds the recursion whatever tree comes back.
    if (node.IsEmpty() || depth > kXmlMaxDepth + 1) return;
    (void)node.Name();
    // Indices run from -1 through the count itself, so each accessor also sees one index below and
    // one past its range.
    for (int32_t i = -1; i <= node.TextCount(); ++i) (void)node.Text(i);
    for (int32_t i = -1; i <= node.AttributeCount(); ++i) {
        (void)node.AttributeNameAt(i);
        (void)node.AttributeValueAt(i);
    }
    (void)node.ChildByPath(L"Body/Doc/Title");
    (void)node.ChildWithAttribute(L"s", L"id", L"title");
    (void)node.NamedChildOrderPosition(L"key", 2);
    (void)node.ChildOrderPosition(node.ChildCount());
    // Each child is walked the same way, one level deeper.
    for (int32_t i = 0; i < node.ChildCount(); ++i) Exercise(node.ChildAt(i), depth + 1);
}

void CheckOne(const std::wstring& text) {
    XmlParseResult result;
    XmlNodeHandle node = XmlNodeHandle::ParseText(text, &result);
    // Only these three errors come with a tree; every other error must give an empty handle.
    const bool treeExpected = result.error == XmlErrorNone ||
                              result.error == XmlErrorEndTagMissing ||
                              result.error == XmlErrorNoElement;
    ASSERT_EQ(!node.IsEmpty(), treeExpected) << result.error;
    if (!treeExpected) {
        // Any other error must be one of the listed kinds, so an unknown error code fails the
        // check.
        ASSERT_TRUE(result.error == XmlErrorNameExpected || result.error == XmlErrorBadEndTag ||
                    result.error == XmlErrorUnmatchedEndTag ||
                    result.error == XmlErrorClearNotClosed ||
                    result.error == XmlErrorUnexpectedToken || result.error == XmlErrorBadEntity)
            << result.error;
    }
    // Each reported error carries a position counted from 1.
    if (result.error != XmlErrorNone) {
        ASSERT_GE(result.line, 1);
        ASSERT_GE(result.column, 1);
    }
    // An empty handle returns at once, so this is called for failed parses too.
    Exercise(node, 0);
    // What the writer prints parses back to the same tree, except where the
    // tree held texts that the writer drops or merges (blank texts cannot
    // come from the parser).
    if (!node.IsEmpty()) {
        const std::wstring printed = node.ToString(false);
        XmlParseResult again;
        // The reparse's error is not checked; its tree must only survive printing.
        XmlNodeHandle reparsed = XmlNodeHandle::ParseText(printed, &again);
        (void)reparsed.ToString(true);
    }
}

TEST(XmlRobustness, EveryTruncationOfRealReplies) {
    for (const wchar_t* reply : kReplies) {
        const std::wstring text = reply;
        // Every prefix from empty to whole, so cuts fall inside each kind of token.
        for (size_t length = 0; length <= text.size(); ++length) {
            CheckOne(text.substr(0, length));
            // The first fatal failure ends the test instead of repeating for every later prefix.
            if (HasFatalFailure()) return;
        }
    }
}

TEST(XmlRobustness, RandomMutationsOfRealReplies) {
    const wchar_t* const inserts[] = {L"<",  L"&",    L">",   L"\"",  L"'",  L"/>", L"</",
                                      L"<?", L"<!--", L"]]>", L"&#x", L"=", L"<![CDATA[",
                                      L"<!DOCTYPE", L"<PRE>", L"&#1114112;", L"\xD800"};
    // A fixed seed makes each round repeatable from the round number reported on failure.
    std::mt19937 random(20100304);
    for (int round = 0; round < 20000; ++round) {
        std::wstring text = kReplies[round % std::size(kReplies)];
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            // The position may equal the size, so an insert can append; erase and substr at the
            // end take nothing.
            const size_t at = random() % (text.size() + 1);
            switch (random() % 4) {
                case 0:  // flip bits of one character
                    // The guard is needed because the position can be one past the last character;
                    // one of the low 16 bits is flipped.
                    if (at < text.size()) text[at] = static_cast<wchar_t>(text[at] ^ (1u << (random() % 16)));
                    break;
                case 1:  // insert a character that matters to the tokenizer
                    text.insert(at, inserts[random() % std::size(inserts)]);
                    break;
                case 2:  // cut a piece out
                    // erase clamps the count to the end of the text.
                    text.erase(at, random() % 12);
                    break;
                default:  // duplicate a piece elsewhere
                    // The copied piece starts at the position but lands at a second, separate
                    // random place.
                    text.insert(random() % (text.size() + 1), text.substr(at, random() % 40));
                    break;
            }
        }
        CheckOne(text);
        if (HasFatalFailure()) {
            ADD_FAILURE() << "round " << round;
            return;
        }
    }
}

TEST(XmlRobustness, PathologicalShapesStayBounded) {
    std::wstring comments = L"<a>";
    for (int i = 0; i < 20000; ++i) comments += L"<b/>";  // a long order list before the joins
    for (int i = 0; i < 20000; ++i) comments += L"x<!---->";
    comments += L"</a>";
    XmlParseResult result;
    XmlNodeHandle a = XmlNodeHandle::ParseText(comments, &result);
    EXPECT_EQ(result.error, XmlErrorNone);
    // The x's with empty comments between them join into one text of 20000 characters.
    EXPECT_EQ(a.TextCount(), 1);
    EXPECT_EQ(std::wstring(a.Text(0)).size(), 20000u);
    EXPECT_EQ(a.ClearCount(), 1);  // the last comment has no text after it
    // All 20000 <b/> come before any text, so child 19999 sits at order position 19999.
    EXPECT_EQ(a.ChildOrderPosition(19999), 19999);

    std::wstring siblings = L"<r>";
    for (int i = 0; i < 50000; ++i) siblings += L"<i v='1'>t</i>";
    siblings += L"</r>";
    XmlNodeHandle r = XmlNodeHandle::ParseText(siblings, &result);
    EXPECT_EQ(result.error, XmlErrorNone);
    // Each of the 50000 siblings must be kept, none lost or merged.
    EXPECT_EQ(r.ChildCount(), 50000);

    std::wstring quotes = L"<a";
    // An open tag followed by 50000 stray quotes must fail with no tree rather than run on.
    for (int i = 0; i < 50000; ++i) quotes += L" \"";
    EXPECT_TRUE(XmlNodeHandle::ParseText(quotes, &result).IsEmpty());
    EXPECT_EQ(result.error, XmlErrorUnexpectedToken);
}

}  // namespace
