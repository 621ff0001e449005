#include "core/SqlFormat.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Whether every conversion of the format is a bare %s, %d, %i, %u or %%,
// which nearly every statement of the program uses and which are put in
// here without the C library: its formatting copied a long text value one
// character at a time, a good part of a large merge's time.
bool OnlyBareConversions(const char* format) {
    for (const char* c = std::strchr(format, '%'); c != nullptr; c = std::strchr(c + 1, '%')) {
        ++c;
        if (*c != 's' && *c != 'd' && *c != 'i' && *c != 'u' && *c != '%') return false;
    }
    return true;
}

const std::string kNullText = "(null)";
constexpr size_t kMostDigits = 11;  // "-2147483648"

template <typename Number>
void AppendNumber(std::string& text, Number value) {
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, end.ptr);
}

// The length of the text that FormatBare makes, so that it is built in one
// piece: growing it step by step cost more than the copying.
size_t BareLength(const char* format, va_list arguments) {
    size_t length = 0;
    const char* rest = format;
    for (const char* c = std::strchr(rest, '%'); c != nullptr; c = std::strchr(rest, '%')) {
        length += static_cast<size_t>(c - rest);
        switch (c[1]) {
        case 's': {
            const char* value = va_arg(arguments, const char*);
            length += value != nullptr ? std::strlen(value) : kNullText.size();
            break;
        }
        case 'd':
        case 'i':
        case 'u':
            va_arg(arguments, int);  // unsigned int has the same size
            length += kMostDigits;
            break;
        default:
            length += 1;
            break;
        }
        rest = c + 2;
    }
    return length + std::strlen(rest);
}

std::string FormatBare(const char* format, va_list arguments) {
    va_list measuring;
    va_copy(measuring, arguments);
    std::string text;
    text.reserve(BareLength(format, measuring));
    va_end(measuring);
    const char* rest = format;
    for (const char* c = std::strchr(rest, '%'); c != nullptr; c = std::strchr(rest, '%')) {
        text.append(rest, c);
        switch (c[1]) {
        case 's': {
            const char* value = va_arg(arguments, const char*);
            text.append(value != nullptr ? value : kNullText);  // as the C library prints it
            break;
        }
        case 'd':
        case 'i':
            AppendNumber(text, va_arg(arguments, int));
            break;
        case 'u':
            AppendNumber(text, va_arg(arguments, unsigned int));
            break;
        default:
            text += '%';
            break;
        }
        rest = c + 2;
    }
    text.append(rest);
    return text;
}

std::string FormatWithLibrary(const char* format, va_list arguments) {
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length));
        // The string's own terminator takes the zero that vsnprintf writes.
        std::vsnprintf(&text[0], text.size() + 1, format, arguments);
    }
    return text;
}

}  // namespace

std::string FormatSql(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text =
        OnlyBareConversions(format) ? FormatBare(format, arguments) : FormatWithLibrary(format, arguments);
    va_end(arguments);
    return text;
}
