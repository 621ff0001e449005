/*
 * Decodes HTML character references in text and attribute values into UTF-16 wide strings. Named
 * references are found by binary search in a sorted table; numeric ones are parsed in decimal or
 * hex, with a few remapped through a Windows-1252 table. Every code point goes out through one
 * writer that replaces invalid values and splits large ones into surrogate pairs. The two public
 * functions differ only in the attribute rule for legacy names, and both append to the caller's
 * string without clearing it.
 */
#include "platform/html/HtmlEntities.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <string>
#include <string_view>

namespace html {
namespace {

// One named reference: its name without "&" or ";" and the Unicode code point it decodes to.
struct NamedEntity {
    const wchar_t* name;
    unsigned code;
    bool legacy = false;  // also read without its semicolon, as old pages write it
};

// The entities of HTML 4 and those of today's HTML that news texts use
// (punctuation, spaces, dashes and quotes, fractions, signs and the Cyrillic
// letters), sorted by name as wcscmp orders them.
constexpr NamedEntity kEntities[] = {
    {L"AElig", 198, true}, {L"AMP", 38, true}, {L"Aacute", 193, true}, {L"Acirc", 194, true}, {L"Acy", 1040},
    {L"Agrave", 192, true}, {L"Alpha", 913}, {L"Aring", 197, true}, {L"Atilde", 195, true},
    {L"Auml", 196, true}, {L"Bcy", 1041}, {L"Beta", 914}, {L"CHcy", 1063}, {L"COPY", 169, true},
    {L"Ccedil", 199, true}, {L"CenterDot", 183}, {L"Chi", 935}, {L"CloseCurlyDoubleQuote", 8221},
    {L"CloseCurlyQuote", 8217}, {L"DJcy", 1026}, {L"DScy", 1029}, {L"DZcy", 1039}, {L"Dagger", 8225},
    {L"Dcy", 1044}, {L"Delta", 916}, {L"DiacriticalGrave", 96}, {L"DownArrow", 8595}, {L"ETH", 208, true},
    {L"Eacute", 201, true}, {L"Ecirc", 202, true}, {L"Ecy", 1069}, {L"Egrave", 200, true}, {L"Epsilon", 917},
    {L"Eta", 919}, {L"Euml", 203, true}, {L"Fcy", 1060}, {L"GJcy", 1027}, {L"GT", 62, true}, {L"Gamma", 915},
    {L"Gcy", 1043}, {L"HARDcy", 1066}, {L"Hat", 94}, {L"IEcy", 1045}, {L"IOcy", 1025}, {L"Iacute", 205, true},
    {L"Icirc", 206, true}, {L"Icy", 1048}, {L"Igrave", 204, true}, {L"Iota", 921}, {L"Iukcy", 1030},
    {L"Iuml", 207, true}, {L"Jcy", 1049}, {L"Jsercy", 1032}, {L"Jukcy", 1028}, {L"KHcy", 1061},
    {L"KJcy", 1036}, {L"Kappa", 922}, {L"Kcy", 1050}, {L"LJcy", 1033}, {L"LT", 60, true}, {L"Lambda", 923},
    {L"Lcy", 1051}, {L"LeftArrow", 8592}, {L"Mcy", 1052}, {L"MediumSpace", 8287}, {L"Mu", 924},
    {L"NJcy", 1034}, {L"Ncy", 1053}, {L"NewLine", 10}, {L"NoBreak", 8288}, {L"NonBreakingSpace", 160},
    {L"NotEqual", 8800}, {L"Ntilde", 209, true}, {L"Nu", 925}, {L"OElig", 338}, {L"Oacute", 211, true},
    {L"Ocirc", 212, true}, {L"Ocy", 1054}, {L"Ograve", 210, true}, {L"Omega", 937}, {L"Omicron", 927},
    {L"OpenCurlyDoubleQuote", 8220}, {L"OpenCurlyQuote", 8216}, {L"Oslash", 216, true},
    {L"Otilde", 213, true}, {L"Ouml", 214, true}, {L"Pcy", 1055}, {L"Phi", 934}, {L"Pi", 928},
    {L"PlusMinus", 177}, {L"Prime", 8243}, {L"Psi", 936}, {L"QUOT", 34, true}, {L"REG", 174, true},
    {L"Rcy", 1056}, {L"Rho", 929}, {L"RightArrow", 8594}, {L"SHCHcy", 1065}, {L"SHcy", 1064},
    {L"SOFTcy", 1068}, {L"Scaron", 352}, {L"Scy", 1057}, {L"Sigma", 931}, {L"THORN", 222, true},
    {L"TRADE", 8482}, {L"TSHcy", 1035}, {L"TScy", 1062}, {L"Tab", 9}, {L"Tau", 932}, {L"Tcy", 1058},
    {L"Theta", 920}, {L"ThinSpace", 8201}, {L"Uacute", 218, true}, {L"Ubrcy", 1038}, {L"Ucirc", 219, true},
    {L"Ucy", 1059}, {L"Ugrave", 217, true}, {L"UnderBar", 95}, {L"UpArrow", 8593}, {L"Upsilon", 933},
    {L"Uuml", 220, true}, {L"Vcy", 1042}, {L"Verbar", 8214}, {L"Vert", 8214}, {L"VerticalLine", 124},
    {L"VeryThinSpace", 8202}, {L"Xi", 926}, {L"YAcy", 1071}, {L"YIcy", 1031}, {L"YUcy", 1070},
    {L"Yacute", 221, true}, {L"Ycy", 1067}, {L"Yuml", 376}, {L"ZHcy", 1046}, {L"Zcy", 1047},
    {L"ZeroWidthSpace", 8203}, {L"Zeta", 918}, {L"aacute", 225, true}, {L"acirc", 226, true},
    {L"acute", 180, true}, {L"acy", 1072}, {L"aelig", 230, true}, {L"agrave", 224, true}, {L"alefsym", 8501},
    {L"alpha", 945}, {L"amp", 38, true}, {L"and", 8743}, {L"ang", 8736}, {L"apos", 39}, {L"approx", 8776},
    {L"aring", 229, true}, {L"ast", 42}, {L"asymp", 8776}, {L"atilde", 227, true}, {L"auml", 228, true},
    {L"bcy", 1073}, {L"bdquo", 8222}, {L"beta", 946}, {L"bigstar", 9733}, {L"brvbar", 166, true},
    {L"bsol", 92}, {L"bull", 8226}, {L"bullet", 8226}, {L"cap", 8745}, {L"ccedil", 231, true},
    {L"cedil", 184, true}, {L"cent", 162, true}, {L"centerdot", 183}, {L"chcy", 1095}, {L"check", 10003},
    {L"checkmark", 10003}, {L"chi", 967}, {L"circ", 710}, {L"clubs", 9827}, {L"clubsuit", 9827},
    {L"colon", 58}, {L"comma", 44}, {L"commat", 64}, {L"cong", 8773}, {L"copy", 169, true}, {L"copysr", 8471},
    {L"crarr", 8629}, {L"cross", 10007}, {L"cup", 8746}, {L"curren", 164, true}, {L"dArr", 8659},
    {L"dagger", 8224}, {L"darr", 8595}, {L"dash", 8208}, {L"dcy", 1076}, {L"deg", 176, true}, {L"delta", 948},
    {L"diamondsuit", 9830}, {L"diams", 9830}, {L"div", 247}, {L"divide", 247, true}, {L"djcy", 1106},
    {L"dollar", 36}, {L"downarrow", 8595}, {L"dscy", 1109}, {L"dzcy", 1119}, {L"eacute", 233, true},
    {L"ecirc", 234, true}, {L"ecy", 1101}, {L"egrave", 232, true}, {L"empty", 8709}, {L"emsp", 8195},
    {L"emsp13", 8196}, {L"emsp14", 8197}, {L"ensp", 8194}, {L"epsilon", 949}, {L"equals", 61},
    {L"equiv", 8801}, {L"eta", 951}, {L"eth", 240, true}, {L"euml", 235, true}, {L"euro", 8364},
    {L"excl", 33}, {L"exist", 8707}, {L"fcy", 1092}, {L"female", 9792}, {L"flat", 9837}, {L"fnof", 402},
    {L"forall", 8704}, {L"frac12", 189, true}, {L"frac13", 8531}, {L"frac14", 188, true}, {L"frac15", 8533},
    {L"frac16", 8537}, {L"frac18", 8539}, {L"frac23", 8532}, {L"frac25", 8534}, {L"frac34", 190, true},
    {L"frac35", 8535}, {L"frac38", 8540}, {L"frac45", 8536}, {L"frac56", 8538}, {L"frac58", 8541},
    {L"frac78", 8542}, {L"frasl", 8260}, {L"gamma", 947}, {L"gcy", 1075}, {L"ge", 8805}, {L"geq", 8805},
    {L"gjcy", 1107}, {L"grave", 96}, {L"gt", 62, true}, {L"hArr", 8660}, {L"hairsp", 8202}, {L"half", 189},
    {L"hardcy", 1098}, {L"harr", 8596}, {L"hearts", 9829}, {L"heartsuit", 9829}, {L"hellip", 8230},
    {L"horbar", 8213}, {L"hyphen", 8208}, {L"iacute", 237, true}, {L"icirc", 238, true}, {L"icy", 1080},
    {L"iecy", 1077}, {L"iexcl", 161, true}, {L"igrave", 236, true}, {L"image", 8465}, {L"incare", 8453},
    {L"infin", 8734}, {L"int", 8747}, {L"iocy", 1105}, {L"iota", 953}, {L"iquest", 191, true},
    {L"isin", 8712}, {L"iukcy", 1110}, {L"iuml", 239, true}, {L"jcy", 1081}, {L"jsercy", 1112},
    {L"jukcy", 1108}, {L"kappa", 954}, {L"kcy", 1082}, {L"khcy", 1093}, {L"kjcy", 1116}, {L"lArr", 8656},
    {L"lambda", 955}, {L"lang", 10216}, {L"laquo", 171, true}, {L"larr", 8592}, {L"lbrace", 123},
    {L"lbrack", 91}, {L"lceil", 8968}, {L"lcub", 123}, {L"lcy", 1083}, {L"ldquo", 8220}, {L"ldquor", 8222},
    {L"le", 8804}, {L"leftarrow", 8592}, {L"leftrightarrow", 8596}, {L"leq", 8804}, {L"lfloor", 8970},
    {L"ljcy", 1113}, {L"lowast", 8727}, {L"lowbar", 95}, {L"loz", 9674}, {L"lpar", 40}, {L"lrm", 8206},
    {L"lsaquo", 8249}, {L"lsqb", 91}, {L"lsquo", 8216}, {L"lsquor", 8218}, {L"lt", 60, true},
    {L"macr", 175, true}, {L"male", 9794}, {L"mcy", 1084}, {L"mdash", 8212}, {L"micro", 181, true},
    {L"midast", 42}, {L"middot", 183, true}, {L"minus", 8722}, {L"mldr", 8230}, {L"mu", 956},
    {L"nabla", 8711}, {L"natur", 9838}, {L"nbsp", 160, true}, {L"ncy", 1085}, {L"ndash", 8211}, {L"ne", 8800},
    {L"ni", 8715}, {L"njcy", 1114}, {L"nldr", 8229}, {L"not", 172, true}, {L"notin", 8713}, {L"nsub", 8836},
    {L"ntilde", 241, true}, {L"nu", 957}, {L"num", 35}, {L"numero", 8470}, {L"numsp", 8199},
    {L"oacute", 243, true}, {L"ocirc", 244, true}, {L"ocy", 1086}, {L"oelig", 339}, {L"ograve", 242, true},
    {L"oline", 8254}, {L"omega", 969}, {L"omicron", 959}, {L"oplus", 8853}, {L"or", 8744},
    {L"ordf", 170, true}, {L"ordm", 186, true}, {L"oslash", 248, true}, {L"otilde", 245, true},
    {L"otimes", 8855}, {L"ouml", 246, true}, {L"para", 182, true}, {L"part", 8706}, {L"pcy", 1087},
    {L"percnt", 37}, {L"period", 46}, {L"permil", 8240}, {L"perp", 8869}, {L"phi", 966}, {L"phone", 9742},
    {L"pi", 960}, {L"piv", 982}, {L"plus", 43}, {L"plusmn", 177, true}, {L"pm", 177}, {L"pound", 163, true},
    {L"prime", 8242}, {L"prod", 8719}, {L"prop", 8733}, {L"psi", 968}, {L"puncsp", 8200}, {L"quest", 63},
    {L"quot", 34, true}, {L"rArr", 8658}, {L"radic", 8730}, {L"rang", 10217}, {L"raquo", 187, true},
    {L"rarr", 8594}, {L"rbrace", 125}, {L"rbrack", 93}, {L"rceil", 8969}, {L"rcub", 125}, {L"rcy", 1088},
    {L"rdquo", 8221}, {L"rdquor", 8221}, {L"real", 8476}, {L"reg", 174, true}, {L"rfloor", 8971},
    {L"rho", 961}, {L"rightarrow", 8594}, {L"rlm", 8207}, {L"rpar", 41}, {L"rsaquo", 8250}, {L"rsqb", 93},
    {L"rsquo", 8217}, {L"rsquor", 8217}, {L"sbquo", 8218}, {L"scaron", 353}, {L"scy", 1089}, {L"sdot", 8901},
    {L"sect", 167, true}, {L"semi", 59}, {L"sharp", 9839}, {L"shchcy", 1097}, {L"shcy", 1096},
    {L"shy", 173, true}, {L"sigma", 963}, {L"sigmaf", 962}, {L"sim", 8764}, {L"softcy", 1100}, {L"sol", 47},
    {L"spades", 9824}, {L"spadesuit", 9824}, {L"star", 9734}, {L"starf", 9733}, {L"sub", 8834},
    {L"sube", 8838}, {L"sum", 8721}, {L"sung", 9834}, {L"sup", 8835}, {L"sup1", 185, true},
    {L"sup2", 178, true}, {L"sup3", 179, true}, {L"supe", 8839}, {L"szlig", 223, true}, {L"tau", 964},
    {L"tcy", 1090}, {L"there4", 8756}, {L"theta", 952}, {L"thetasym", 977}, {L"thinsp", 8201},
    {L"thorn", 254, true}, {L"tilde", 732}, {L"times", 215, true}, {L"trade", 8482}, {L"tscy", 1094},
    {L"tshcy", 1115}, {L"uArr", 8657}, {L"uacute", 250, true}, {L"uarr", 8593}, {L"ubrcy", 1118},
    {L"ucirc", 251, true}, {L"ucy", 1091}, {L"ugrave", 249, true}, {L"uml", 168, true}, {L"uparrow", 8593},
    {L"upsih", 978}, {L"upsilon", 965}, {L"uuml", 252, true}, {L"vcy", 1074}, {L"verbar", 124},
    {L"vert", 124}, {L"weierp", 8472}, {L"xi", 958}, {L"yacute", 253, true}, {L"yacy", 1103}, {L"ycy", 1099},
    {L"yen", 165, true}, {L"yicy", 1111}, {L"yucy", 1102}, {L"yuml", 255, true}, {L"zcy", 1079},
    {L"zeta", 950}, {L"zhcy", 1078}, {L"zwj", 8205}, {L"zwnj", 8204},
};

// Runs at compile time over the table, so the scanning limits below follow any edit to kEntities
// without being kept by hand.
constexpr size_t LongestName(bool legacyOnly) {
    size_t longest = 0;
    for (const NamedEntity& entity : kEntities) {
        if (legacyOnly && !entity.legacy) continue;
        longest = std::max(longest, std::char_traits<wchar_t>::length(entity.name));
    }
    return longest;
}

// Bounds how far ParseName scans after an "&", so a long run of letters costs at most this many
// characters plus one, whatever the page's length.
constexpr size_t kLongestName = LongestName(false);
constexpr size_t kLongestLegacyName = LongestName(true);

// The table must stay sorted in the order std::wstring_view compares, which puts capitals before
// small letters; an entry out of place can make lower_bound miss it or another name.
const NamedEntity* FindEntity(const wchar_t* name, size_t length) {
    // Looked up for each "&" of a page, up to the longest name's length: no copy.
    const std::wstring_view key(name, length);
    // Finds the first entry not less than the key; the key need not end in a null, since only
    // length characters are compared.
    auto found = std::lower_bound(std::begin(kEntities), std::end(kEntities), key,
                                  [](const NamedEntity& e, std::wstring_view k) { return std::wstring_view(e.name) < k; });
    // lower_bound also stops on a longer name that the key begins, so an exact match is still
    // required: the key "am" lands on "amp" and yields null.
    return found != std::end(kEntities) && key == found->name ? found : nullptr;
}

// Numbers 128 to 159 name the characters that Windows-1252 puts there, as
// browsers read them; 0 marks the five that it leaves undefined.
const unsigned kWindows1252[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// Writes one code point as UTF-16. For example 0x1F600 becomes 0xF600 after the subtraction,
// giving the high half 0xD800 + 0x3D = 0xD83D and the low half 0xDC00 + 0x200 = 0xDE00.
void AppendCodePoint(unsigned code, std::wstring& out) {
    // Zero, values beyond Unicode and lone surrogate values all become the replacement character
    // U+FFFD rather than being written raw.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code >= 0x10000) {
        code -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (code >> 10));
        out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
    } else {
        out += static_cast<wchar_t>(code);
    }
}

// Only ASCII letters and digits count, so a name stops at any other character, including non-Latin
// letters.
bool IsAsciiAlnum(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// Parses the digits after "&#", optionally after an x or X for hex, appends the character and
// returns the position after the reference; null means no digits followed.
const wchar_t* ParseNumber(const wchar_t* p, const wchar_t* end, std::wstring& out) {
    bool hex = p < end && (*p == L'x' || *p == L'X');
    if (hex) ++p;
    unsigned long long value = 0;
    const wchar_t* digits = p;
    for (; p < end; ++p) {
        int d = -1;
        if (*p >= L'0' && *p <= L'9') d = *p - L'0';
        else if (hex && *p >= L'a' && *p <= L'f') d = *p - L'a' + 10;
        else if (hex && *p >= L'A' && *p <= L'F') d = *p - L'A' + 10;
        if (d < 0) break;
        // Growth stops once the value passes 0x10FFFF, so a long run of digits cannot overflow;
        // the digits are still consumed and the value is later treated as out of range.
        if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + d;
    }
    // "&#;" or "&#x" without digits yields null, so the caller keeps the "&" as plain text.
    if (p == digits) return nullptr;
    // Only the 128–159 entries that the table fills are remapped; a zero entry leaves the number
    // itself, which is then written as that control character.
    if (value >= 0x80 && value <= 0x9F && kWindows1252[value - 0x80] != 0) value = kWindows1252[value - 0x80];
    // An out-of-range value is passed as 0 so that AppendCodePoint writes U+FFFD for it.
    AppendCodePoint(value > 0x10FFFF ? 0 : static_cast<unsigned>(value), out);
    // The semicolon is optional: "&#65;" and "&#65" both give "A", and only a present semicolon is
    // consumed.
    return p < end && *p == L';' ? p + 1 : p;
}

// A name with its semicolon, else the longest legacy name that starts the
// letters; in an attribute a legacy name that letters, digits or "=" follow
// is left as it stands, so that addresses such as "?a=1&copy=2" survive.
const wchar_t* ParseName(const wchar_t* p, const wchar_t* end, bool inAttribute, std::wstring& out) {
    // Returns the position after the decoded name, or null when nothing is decoded and the caller
    // must keep the "&".
    const wchar_t* name = p;
    while (p < end && static_cast<size_t>(p - name) <= kLongestName && IsAsciiAlnum(*p)) ++p;
    // The scan may stop one past kLongestName, so letters larger than that marks a run too long to
    // be any name.
    const size_t letters = static_cast<size_t>(p - name);
    // First try: the whole run of letters as a name closed by a semicolon; this form may be any
    // entity, not only a legacy one.
    if (p < end && *p == L';' && letters <= kLongestName) {
        if (const NamedEntity* entity = FindEntity(name, letters)) {
            AppendCodePoint(entity->code, out);
            return p + 1;
        }
    }
    // Then try prefixes from the longest legacy length down to two letters, longest first:
    // "&notin" without a semicolon is not a legacy name, so it decodes its legacy prefix "not" and
    // leaves "in" as text.
    for (size_t length = std::min(letters, kLongestLegacyName); length > 1; --length) {
        const NamedEntity* entity = FindEntity(name, length);
        // Names that only have the semicolon form are skipped here, and shorter prefixes are still
        // tried.
        if (!entity || !entity->legacy) continue;
        const wchar_t* after = name + length;
        // In an attribute the first legacy match followed by a letter, digit or "=" ends the
        // search with null, without trying shorter prefixes; in text "&copy2024" still decodes
        // "copy" and keeps "2024".
        if (inAttribute && after < end && (IsAsciiAlnum(*after) || *after == L'=')) return nullptr;
        AppendCodePoint(entity->code, out);
        return after;
    }
    return nullptr;
}

// Copies the text between references unchanged and replaces each recognized reference by its
// character.
void AppendDecoded(const wchar_t* begin, const wchar_t* end, bool inAttribute, std::wstring& out) {
    const wchar_t* p = begin;
    while (p < end) {
        // The text up to the next "&" (or the end) is appended as it stands.
        const wchar_t* amp = std::find(p, end, L'&');
        out.append(p, amp);
        if (amp == end) break;
        const wchar_t* reference = amp + 1;
        // "&#" goes to the number parser and anything else to the name parser; both append to out
        // only when they succeed.
        const wchar_t* after = reference < end && *reference == L'#' ? ParseNumber(reference + 1, end, out)
                                                                     : ParseName(reference, end, inAttribute, out);
        if (after) {
            p = after;
        } else {
            // An unrecognized reference keeps its "&", and scanning resumes right after it, so
            // "&&amp;" becomes "&" followed by the decoded "&amp;".
            out += L'&';
            p = amp + 1;
        }
    }
}

}  // namespace

// Text content: legacy names are decoded whatever character follows them.
void AppendDecodedText(const wchar_t* begin, const wchar_t* end, std::wstring& out) {
    AppendDecoded(begin, end, false, out);
}

// Attribute values: a legacy name without a semicolon stays as written when a letter, digit or "="
// follows it, so query strings keep their parameters.
void AppendDecodedAttribute(const wchar_t* begin, const wchar_t* end, std::wstring& out) {
    AppendDecoded(begin, end, true, out);
}

}  // namespace html
