// Custom properties ("--name: value") and the var() references that read
// them. An element's own are kept over those it inherits, as views of the
// declarations (which its style sheet or its style attribute keeps alive),
// so that a page pays for a custom property where it is declared, not once
// per element below. References are replaced where a value is read, in the
// context of the element that declared it, as CSS resolves them.
#pragma once

#include "platform/html/CssStyleSheet.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace html {

class CustomProperties {
public:
    // The properties that the rules, then the style attribute's
    // declarations (none: null), set over outer, later ones winning; outer
    // itself when they set none. The views of the style attribute's point
    // into what the properties keep of it.
    static std::shared_ptr<const CustomProperties> Declare(std::shared_ptr<const CustomProperties> outer,
                                                           const std::vector<const CssRule*>& rules,
                                                           std::shared_ptr<const CssDeclarations> inlineStyle);

    // The text with each var(--name) or var(--name, fallback) replaced;
    // false when a reference has neither a value nor a fallback, when
    // references run in a cycle, or when the result grows past what a
    // value may hold.
    static bool Substitute(const CustomProperties* properties, std::wstring_view text, std::wstring& out);

private:
    // The most a value grows to, and how deep references may lead.
    static constexpr size_t kMaxValue = 4096;
    static constexpr int kMaxDepth = 16;
    static constexpr size_t kMaxReferences = 1024;

    struct Own {
        std::wstring_view name;  // lower case, with its "--"
        std::wstring_view value;
    };
    struct Walk {
        size_t references = 0;
    };
    // The property and the properties it was declared among, or null.
    const Own* Find(std::wstring_view name, const CustomProperties*& where) const;
    static bool Replace(const CustomProperties* properties, std::wstring_view text, std::wstring& out, int depth,
                        Walk& walk);

    std::shared_ptr<const CustomProperties> outer_;
    std::vector<Own> own_;  // sorted by name
    std::shared_ptr<const CssDeclarations> kept_;
};

}  // namespace html
