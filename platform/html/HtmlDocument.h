// One HTML document from source text to pixels: parse, style, the pictures
// it names, layout at a width, painting and link hits. It has no global
// state and no network: pictures come from whoever hosts the document.
#pragma once

#include "platform/html/CssStyleSheet.h"
#include "platform/html/HtmlFonts.h"
#include "platform/html/HtmlLayout.h"
#include "platform/html/HtmlNode.h"

#include <windows.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace html {

class HtmlDocument {
public:
    HtmlDocument();
    ~HtmlDocument();
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    // Parses the source and computes its styles at the dpi (lengths are
    // 96-dpi CSS pixels scaled to it) for the view laid out last (@media
    // rules are asked again at each layout). Pictures start unanswered.
    void Load(const std::wstring& source, int dpi);
    bool Empty() const { return !tree_.body; }
    // The page was longer or dearer than a document may be: its end was
    // left out and a mark ends it.
    bool Truncated() const { return tree_.truncated || list_.truncated; }
    // The work charged to the document's budget by its parse, its style and
    // its last layout.
    const WorkBudget& WorkDone() const { return work_; }

    // Every distinct <img> src and CSS url() of the document, in document
    // order. A layout whose view brings other @media rules to hold may add
    // pictures at the end; the ones listed keep their places.
    const std::vector<PictureState>& Pictures() const { return pictures_; }
    // The index of the picture of that source, or -1.
    int FindPicture(const std::wstring& source) const;
    // The picture's bitmap (borrowed) and its size in device pixels; true
    // when the document must be laid out again to show it.
    bool SetPicture(size_t index, HBITMAP bitmap, int width, int height);

    // zoomLevel 0 keeps the styled font sizes.
    void Layout(int width, int viewHeight, int zoomLevel);
    int Height() const { return list_.height; }
    int LaidOutWidth() const { return width_; }

    // Paints the document scrolled by scrollY into the device context's
    // rectangle clip (client coordinates). No layout happens here.
    void Paint(HDC dc, const RECT& clip, int scrollY) const;
    // The link at a point of the document, or null.
    const std::wstring* LinkAt(int x, int y) const;
    // The deepest element laid out at a point of the document, or null.
    const HtmlNode* ElementAt(int x, int y) const;
    // The laid-out width, or more where something reaches past it, and the
    // document's height.
    SIZE ContentSize() const;

    // The element that holds everything visible; null before a load.
    const HtmlNode* Root() const { return tree_.body; }
    const std::vector<std::wstring>& StyleSheetLinks() const { return tree_.styleSheetLinks; }

    const DisplayList& Display() const { return list_; }

private:
    struct TileBlock;
    void DrawPicture(HDC dc, HDC source, int index, const RECT& rect, bool tiled, const RECT& clip) const;
    // Lists the pictures the styled tree names; known sources keep their index.
    void CollectPictures();
    // Lists the pictures below the node, as many as the budget allows.
    void CollectPictures(HtmlNode& node);
    void ListOwnPictures(const HtmlNode& element);
    int PictureOf(const std::wstring& source);
    void ComputeStyles(StyleContext& context);
    void StyleChildren(HtmlNode& parent, StyleContext& context);
    // Every style is kept here, and charged as it is kept; its index.
    uint32_t KeepStyle(ComputedStyle&& style);
    // Leaves out the parent's children after previous (all of them when
    // null) and everything after the parent: the page ends there.
    void CutAfter(HtmlNode& parent, HtmlNode* previous);
    // Styles again after the view changed which @media rules hold.
    void Restyle();

    HDC measureDc_;
    HtmlTree tree_;
    CssStyleSheet defaults_;
    CssStyleSheet author_;
    StyleMap styles_;
    AncestorKeys ancestors_;  // of the element being styled
    // The budget as the parse left it, as the style left it, and as the
    // last stage charged it: a restyle or a layout starts again from what
    // the stage before it left.
    WorkBudget parsed_, styled_, work_;
    std::vector<char> pictureCharged_;  // per picture, by the collection under way
    std::unordered_map<const HtmlNode*, int> imagePictures_;
    std::vector<PictureState> pictures_;
    std::unordered_map<std::wstring, int> pictureBySource_;
    // The tile blocks of tiled pictures, by picture, made at their first paint.
    mutable std::unordered_map<int, std::unique_ptr<TileBlock>> tiles_;
    std::unique_ptr<HtmlFonts> fonts_;
    int fontsZoom_ = 0;
    int dpi_ = 96;
    int width_ = 0;
    CssViewport viewport_ = CssViewport::Unknown();  // of the last layout, in CSS pixels
    DisplayList list_;
    static constexpr size_t kMaxScreenItems = 20000;
    mutable std::vector<size_t> paintScratch_;  // the items one paint draws
    bool keepStorage_ = false;  // an empty document keeps its predecessor's memory for the next
};

}  // namespace html
