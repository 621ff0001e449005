// The two-state pictures of the program's drawn check boxes (resource 117)
// and radio buttons (118): the left half unchecked, the right half checked,
// magenta (0xFF00FF) transparent. The search panel's option list and the
// settings dialog each hold one set, loaded without caching, so each holder
// owns its pictures and deletes them.
#pragma once

#include <windows.h>

class CCheckPictures {
public:
    CCheckPictures() = default;
    ~CCheckPictures();
    CCheckPictures(const CCheckPictures&) = delete;
    CCheckPictures& operator=(const CCheckPictures&) = delete;

    // (Re)loads both pictures; the ones held before are deleted first.
    void Load();
    // Deletes both pictures.
    void Free();

    HBITMAP CheckBox() const { return checkBox_; }
    HBITMAP Radio() const { return radio_; }

private:
    HBITMAP checkBox_ = nullptr;
    HBITMAP radio_ = nullptr;
};
