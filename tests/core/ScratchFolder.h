// A fresh folder under the temporary folder, deleted with its content when
// the test ends.
#pragma once

#include <string>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Without a trailing backslash.
    const std::wstring& Path() const { return path_; }
    // Creates Path() + "\" + relative (and the folders on the way).
    std::wstring MakeFolder(const std::wstring& relative) const;
    void WriteBytes(const std::wstring& relative, const std::string& bytes) const;
    std::string ReadBytes(const std::wstring& relative) const;
    bool Exists(const std::wstring& relative) const;

private:
    std::wstring path_;
};
