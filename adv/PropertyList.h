// The small reader of the service's XML property lists (banner schemes): a
// "dict" element of the XML document model becomes nested maps, looked up
// with "/"-separated paths.
#pragma once

#include "core/XmlNode.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PlistDict {
    // "string", "integer", "date", "float" and "real" values as their text.
    std::map<std::wstring, std::wstring> values;
    std::map<std::wstring, PlistDict> dicts;
    // Every element of an array read as a dict (anything else: an empty one).
    std::map<std::wstring, std::vector<PlistDict>> arrays;
};

// Reads the key and value pairs of the "dict" element into dict (adding to
// what it holds); 0 for an empty node, else 1. Keys and element names are
// compared exactly; other value kinds (booleans, data) are skipped.
int32_t ParsePlistDict(const XmlNodeHandle& node, PlistDict& dict);

// The value that the path names; through an array, the first element that
// gives a non-empty value. "" when nothing matches or the path ends on a
// dict or an array. A segment that names a value ends the walk.
std::wstring PlistGetString(const PlistDict& dict, const std::wstring& path);

// The array that the path names (through dicts only); empty when none.
std::vector<PlistDict> PlistGetArray(const PlistDict& dict, const std::wstring& path);
