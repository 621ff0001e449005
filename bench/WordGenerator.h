// A small deterministic generator of word sequences, so that every run of a
// benchmark handles the same texts.
#pragma once

#include <cstddef>
#include <string>

class WordGenerator {
public:
    template <size_t N>
    explicit WordGenerator(const wchar_t* const (&words)[N]) : words_(words), count_(N) {}

    std::wstring Next(int count) {
        std::wstring text;
        for (int i = 0; i < count; ++i) {
            state_ = state_ * 1103515245u + 12345u;
            if (i > 0) text += L' ';
            text += words_[(state_ >> 16) % count_];
        }
        return text;
    }

private:
    const wchar_t* const* words_;
    size_t count_;
    unsigned state_ = 2010;
};
