/*
 * Turns a plist "dict" element into a PlistDict tree and reads it back by path. ParsePlistDict
 * fills the tree recursively, taking children as key and value pairs. PlistGetString and
 * PlistGetArray then walk it one segment per level, using SplitFirst.
 */
#include "adv/PropertyList.h"

#include "core/TextUtils.h"

#include <cwchar>

namespace {

bool NameIs(const XmlNodeHandle& node, const wchar_t* name) {
    // A node without a name never matches.
    const wchar_t* own = node.Name();
    return own != nullptr && wcscmp(own, name) == 0;
}

bool IsValueElement(const XmlNodeHandle& node) {
    for (const wchar_t* name : {L"string", L"integer", L"date", L"float", L"real"}) {
        if (NameIs(node, name)) return true;
    }
    return false;
}

// The first segment of the path and what follows its "/".
void SplitFirst(const std::wstring& path, std::wstring& segment, std::wstring& rest) {
    // Example: "a/b/c" splits into "a" and "b/c"; a path without "/" is all segment with an empty
    // rest.
    const size_t slash = path.find(L'/');
    segment = path.substr(0, slash);
    rest = slash == std::wstring::npos ? std::wstring() : path.substr(slash + 1);
}

}  // namespace

int32_t ParsePlistDict(const XmlNodeHandle& node, PlistDict& dict) {
    if (node.IsEmpty()) return 0;
    const int32_t count = node.ChildCount();
    // Children are read as key then value; an odd last child is ignored, and the key is taken from
    // any element's text.
    for (int32_t i = 0; i + 1 < count; i += 2) {
        const std::wstring key = MakeWString(node.ChildAt(i).Text(0));
        const XmlNodeHandle value = node.ChildAt(i + 1);
        if (IsValueElement(value)) {
            // A repeated key overwrites the earlier value.
            dict.values[key] = MakeWString(value.Text(0));
        } else if (NameIs(value, L"dict")) {
            // A repeated dict key merges into the same nested dict.
            ParsePlistDict(value, dict.dicts[key]);
        } else if (NameIs(value, L"array")) {
            std::vector<PlistDict> elements;
            for (int32_t k = 0; k < value.ChildCount(); ++k) {
                // Every child gets an entry, so positions stay aligned; a child that is not a dict
                // stays empty.
                elements.emplace_back();
                const XmlNodeHandle element = value.ChildAt(k);
                if (NameIs(element, L"dict")) ParsePlistDict(element, elements.back());
            }
            dict.arrays[key] = std::move(elements);
        }
    }
    return 1;
}

std::wstring PlistGetString(const PlistDict& dict, const std::wstring& path) {
    if (path.empty()) return std::wstring();
    std::wstring segment;
    std::wstring rest;
    SplitFirst(path, segment, rest);
    // A key is looked up among values first, then dicts, then arrays, so a name present in more
    // than one map resolves in that order.
    const auto value = dict.values.find(segment);
    if (value != dict.values.end()) return value->second;
    const auto inner = dict.dicts.find(segment);
    if (inner != dict.dicts.end()) return PlistGetString(inner->second, rest);
    const auto array = dict.arrays.find(segment);
    if (array != dict.arrays.end()) {
        for (const PlistDict& element : array->second) {
            // Example: for "Items/Name" each element of Items is searched for "Name", and the
            // first non-empty result wins.
            std::wstring found = PlistGetString(element, rest);
            if (!found.empty()) return found;
        }
    }
    return std::wstring();
}

std::vector<PlistDict> PlistGetArray(const PlistDict& dict, const std::wstring& path) {
    std::wstring segment;
    std::wstring rest;
    SplitFirst(path, segment, rest);
    const auto inner = dict.dicts.find(segment);
    // Only dicts are walked into; once an array matches, the rest of the path is ignored, so "A/B"
    // with A an array returns A.
    if (inner != dict.dicts.end()) return PlistGetArray(inner->second, rest);
    const auto array = dict.arrays.find(segment);
    if (array != dict.arrays.end()) return array->second;
    return {};
}
