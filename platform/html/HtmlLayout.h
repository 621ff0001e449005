// Layout: turns a styled document tree into a display list for a given
// width. Painting and hit-testing then read only the list, so a scroll or a
// repaint never lays anything out again.
#pragma once

#include "platform/html/BandIndex.h"
#include "platform/html/HtmlFonts.h"
#include "platform/html/HtmlNode.h"
#include "platform/html/HtmlStyle.h"
#include "platform/html/WorkBudget.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace html {

// A picture of the document as layout and painting see it. The bitmap is
// borrowed: whoever answered the picture owns it.
struct PictureState {
    std::wstring source;  // an <img> src, or a CSS url() as written
    // An <img> of it takes its width or height from the picture, so that
    // its answer changes the layout; backgrounds and sized images do not.
    bool sizesLayout = false;
    bool answered = false;
    HBITMAP bitmap = nullptr;
    int width = 0;   // device pixels
    int height = 0;
};

struct PaintItem {
    enum Kind : uint8_t { Fill, Frame, Picture, Text } kind = Fill;
    bool tiled = false;   // Picture: a background repeated over the rect
    RECT rect = {};       // document coordinates; for text, the run's box
    COLORREF color = 0;   // Fill, Frame, Text
    // What the kind draws with: items stay small, as a table of a million
    // cells paints two million of them.
    union {
        int font = -1;   // Text
        int picture;     // Picture
        int thickness;   // Frame: of its four sides, inside the rect
    };
    // Text: its characters in DisplayList::text, so that a million runs
    // are not a million strings.
    uint32_t textStart = 0;
    uint32_t textLength = 0;
};

struct LinkArea {
    RECT rect;
    int link;  // index into DisplayList::links
};

// Where an element was laid out: blocks, tables and cells whole, inline
// elements by the line pieces of their own text and pictures.
struct ElementBox {
    RECT rect;
    const HtmlNode* element;
};

struct DisplayList {
    std::vector<PaintItem> items;  // in painting order
    std::wstring text;             // of every Text item, one after another
    std::vector<LinkArea> areas;
    std::vector<ElementBox> boxes;
    std::vector<std::wstring> links;
    int height = 0;  // 0 when nothing was laid out
    COLORREF background = RGB(255, 255, 255);
    // The layout ran out of its budget or met one of its limits: what
    // followed was left out, and the mark that ends a cut page ends it.
    bool truncated = false;
    // Which items, areas and boxes lie where, filed once laid out.
    BandIndex itemBands, areaBands, boxBands;

    std::wstring_view TextOf(const PaintItem& item) const {
        return std::wstring_view(text).substr(item.textStart, item.textLength);
    }
    // Empties the list, its room kept for the next layout.
    void Clear();
    // Gives back room far beyond what the list holds.
    void ReleaseUnused();
};

// The styles of a document's elements, each element's at its HtmlNode::style.
// Elements styled alike share one.
using StyleMap = std::vector<ComputedStyle>;

struct LayoutInput {
    const HtmlNode* body;
    const StyleMap* styles;
    const std::vector<PictureState>* pictures;
    // Picture index of each <img> element.
    const std::unordered_map<const HtmlNode*, int>* imagePictures;
    HtmlFonts* fonts;
    int dpi;
    int viewHeight;  // percentage heights are of the view
    // How many nodes the tree has and how many characters its texts: most
    // pages paint about one item and one box per node, so the lists start
    // that large instead of doubling (and copying) their way up.
    size_t nodes;
    size_t textLength;
    bool truncated;  // the page was cut: its end gets a mark
    // Charged for the layout's work; once spent the layout stops where it
    // stands and the page ends with the mark.
    WorkBudget* budget;
};

// The list is laid out in the storage given, an earlier list that is no
// longer needed, so that its memory serves again.
DisplayList LayoutDocument(const LayoutInput& input, int width, DisplayList storage = DisplayList());

}  // namespace html
