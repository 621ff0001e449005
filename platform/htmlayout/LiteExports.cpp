// The kit's sixteen calls: each looks its handle up first (see LiteHandles.h).
#include "platform/htmlayout/LiteHandles.h"
#include "platform/htmlayout/LiteInstance.h"

#include <algorithm>
#include <cwctype>
#include <new>
#include <string>

using htmlite::LiteInstance;

namespace {

// The element and its instance behind a handle, or none.
struct Element {
    // Null when the handle is unknown; the bool test looks only at node.
    LiteInstance* instance = nullptr;
    const html::HtmlNode* node = nullptr;
    explicit operator bool() const { return node != nullptr; }
};

// FindElement writes only on success, so an unknown handle yields an empty Element.
Element Resolve(HELEMENT handle) {
    Element element;
    if (!htmlite::FindElement(handle, &element.instance, &element.node)) return Element();
    return element;
}

// A null node gets a null handle from ElementHandle, so a point with nothing under it fails here.
int AnswerElement(LiteInstance* instance, const html::HtmlNode* node, HELEMENT* element) {
    if (element == nullptr) return HTMLITE_FAILED;
    *element = htmlite::ElementHandle(instance, node);
    return *element != nullptr ? HTMLITE_OK : HTMLITE_FAILED;
}

}  // namespace

extern "C" {

// With nothrow, a failed allocation answers null instead of throwing out of an extern "C" call.
HTMLITE WINAPI HTMLiteCreateInstance(void) {
    LiteInstance* instance = new (std::nothrow) LiteInstance();
    return instance != nullptr ? htmlite::RegisterInstance(instance) : nullptr;
}

int WINAPI HTMLiteDestroyInstance(HTMLITE handle) {
    LiteInstance* instance = htmlite::FindInstance(handle);
    if (instance == nullptr) return HTMLITE_BAD_HANDLE;
    // Deleting the instance now would free it while its own notification is still running further
    // up the stack.
    if (instance->InNotification()) return HTMLITE_BUSY;
    // Unregistered before the delete, so no lookup can find the pointer once it is freed; the
    // destructor also makes its element handles stale.
    htmlite::UnregisterInstance(instance);
    delete instance;
    return HTMLITE_OK;
}

int WINAPI HTMLiteSetTag(HTMLITE handle, void* tag) {
    LiteInstance* instance = htmlite::FindInstance(handle);
    if (instance == nullptr) return HTMLITE_BAD_HANDLE;
    instance->tag = tag;
    return HTMLITE_OK;
}

int WINAPI HTMLiteGetTag(HTMLITE handle, void** tag) {
    LiteInstance* instance = htmlite::FindInstance(handle);
    if (instance == nullptr || tag == nullptr) return HTMLITE_BAD_HANDLE;
    *tag = instance->tag;
    return HTMLITE_OK;
}

int WINAPI HTMLiteSetMediaType(HTMLITE handle, const char* mediaType) {
    if (htmlite::FindInstance(handle) == nullptr) return HTMLITE_BAD_HANDLE;
    // The engine applies the rules of @media screen and all: no other medium.
    return mediaType != nullptr && _stricmp(mediaType, "screen") == 0 ? HTMLITE_OK : HTMLITE_FAILED;
}

int WINAPI HTMLiteSetCallback(HTMLITE handle, HtmlLiteCallback callback) {
    LiteInstance* instance = htmlite::FindInstance(handle);
    if (instance == nullptr) return HTMLITE_BAD_HANDLE;
    instance->callback = callback;
    return HTMLITE_OK;
}

int WINAPI HTMLiteLoadHtmlFromMemory(HTMLITE handle, const wchar_t*, const uint8_t* bytes, uint32_t count) {
    LiteInstance* instance = htmlite::FindInstance(handle);
    if (instance == nullptr) return HTMLITE_BAD_HANDLE;
    // A null buffer with a zero count loads an empty document.
    if (bytes == nullptr && count > 0) return HTMLITE_FAILED;
    // A load replaces the document and forgets its handles, which would pull the document out from
    // under the notification in progress.
    if (instance->InNotification()) return HTMLITE_BUSY;
    return instance->Load(std::string(reinterpret_cast<const char*>(bytes), count));
}

int WINAPI HTMLiteMeasure(HTMLITE handle, int width, int height) {
    LiteInstance* instance = htmlite::FindInstance(handle);
    if (instance == nullptr) return HTMLITE_BAD_HANDLE;
    return instance->Measure(width, height);
}

int WINAPI HTMLiteRenderOnBitmap(HTMLITE handle, HBITMAP bitmap, int x, int y, int width, int height) {
    LiteInstance* instance = htmlite::FindInstance(handle);
    if (instance == nullptr) return HTMLITE_BAD_HANDLE;
    return instance->Render(bitmap, x, y, width, height);
}

int WINAPI HTMLiteGetRootElement(HTMLITE handle, HELEMENT* element) {
    LiteInstance* instance = htmlite::FindInstance(handle);
    if (instance == nullptr) return HTMLITE_BAD_HANDLE;
    return AnswerElement(instance, instance->Root(), element);
}

int WINAPI HTMLiteFindElement(HTMLITE handle, int x, int y, HELEMENT* element) {
    LiteInstance* instance = htmlite::FindInstance(handle);
    if (instance == nullptr) return HTMLITE_BAD_HANDLE;
    // ElementAt is null where the last layout put nothing.
    return AnswerElement(instance, instance->ElementAt(x, y), element);
}

int WINAPI HTMLiteSetDataReady(HTMLITE handle, const wchar_t* url, const void* data, uint32_t count) {
    LiteInstance* instance = htmlite::FindInstance(handle);
    if (instance == nullptr) return HTMLITE_BAD_HANDLE;
    return instance->DataReady(url, data, count);
}

int WINAPI HTMLayoutGetScrollInfo(HELEMENT handle, POINT* scrollPosition, RECT* viewRect, SIZE* contentSize) {
    const Element element = Resolve(handle);
    if (!element) return HTMLITE_BAD_HANDLE;
    // The kit never scrolls, so the position is always the origin.
    if (scrollPosition != nullptr) *scrollPosition = POINT{0, 0};
    // The same last measured viewport answers for every element.
    if (viewRect != nullptr) *viewRect = element.instance->View();
    if (contentSize != nullptr) *contentSize = element.instance->ContentSize(element.node);
    return HTMLITE_OK;
}

int WINAPI HTMLayoutGetElementText(HELEMENT handle, wchar_t* buffer, uint32_t* length) {
    const Element element = Resolve(handle);
    if (!element) return HTMLITE_BAD_HANDLE;
    if (length == nullptr) return HTMLITE_FAILED;
    const std::wstring text = element.node->InnerText();
    // With a null buffer or zero length only the full length is reported, so a caller can ask the
    // size first; "hello" with *length 4 copies "hel" and its zero and sets *length to 5.
    if (buffer != nullptr && *length > 0) {
        const size_t copied = std::min<size_t>(text.size(), *length - 1);
        std::copy_n(text.data(), copied, buffer);
        buffer[copied] = L'\0';
    }
    *length = static_cast<uint32_t>(std::min<size_t>(text.size(), UINT32_MAX));
    return HTMLITE_OK;
}

int WINAPI HTMLayoutGetParentElement(HELEMENT handle, HELEMENT* parent) {
    const Element element = Resolve(handle);
    if (!element) return HTMLITE_BAD_HANDLE;
    if (parent == nullptr) return HTMLITE_FAILED;
    *parent = htmlite::ElementHandle(element.instance, element.node->parent);
    return HTMLITE_OK;
}

int WINAPI HTMLayoutGetAttributeByName(HELEMENT handle, const char* name, const wchar_t** value) {
    const Element element = Resolve(handle);
    if (!element) return HTMLITE_BAD_HANDLE;
    if (name == nullptr || value == nullptr) return HTMLITE_FAILED;
    std::wstring wide;
    // Each byte becomes the wide character of the same number, lower-cased, so ASCII names match
    // in any case.
    for (const char* c = name; *c != '\0'; ++c) wide += static_cast<wchar_t>(towlower(static_cast<unsigned char>(*c)));
    const std::wstring* attribute = element.node->Attribute(wide.c_str());
    *value = attribute != nullptr ? attribute->c_str() : nullptr;
    return HTMLITE_OK;
}

}  // extern "C"
