/*
 * Helpers the drawing tests share: reading a bitmap's pixels, saving them as a PNG under the
 * program's folder, a popup window that records command and user messages, a scratch language file
 * for the bars, and fixtures that paint a control or switch the screen's dpi. PaintToPixels and
 * SaveDrawnPng both work on the BitmapPixels layout that ReadPixels produces. BarLanguageTexts and
 * BarScreen change process-wide state in their constructors and undo it in their destructors, so
 * the change lasts exactly as long as the object.
 */
#include "DrawingTestSupport.h"

#include "core/Options.h"
#include "core/StringTable.h"
#include "ui/BarPainting.h"
#include "ui/BitmapCache.h"
#include "ui/ControlDpi.h"
#include "ui/MemoryDC.h"
#include "ui/WindowBase.h"

namespace {

const wchar_t kRecordingClass[] = L"NorvaleRecordingParent";

}  // namespace

BitmapPixels ReadPixels(HBITMAP bitmap) {
    BitmapPixels pixels;
    BITMAP info{};
    // No bitmap, or a handle GDI cannot describe, gives empty pixels of zero size.
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof(info), &info) == 0) return pixels;
    pixels.width = info.bmWidth;
    pixels.height = info.bmHeight;
    pixels.rgb.resize(size_t(pixels.width) * pixels.height);
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof(header.bmiHeader);
    header.bmiHeader.biWidth = pixels.width;
    // A negative height asks GetDIBits for rows top-down, so row 0 of rgb is the top row and At(x,
    // y) indexes it directly; 32 bits per pixel makes each pixel one uint32_t.
    header.bmiHeader.biHeight = -pixels.height;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, UINT(pixels.height), pixels.rgb.data(), &header, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // The top byte carries no colour; clearing it lets pixels compare as 0x00RRGGBB.
    for (uint32_t& p : pixels.rgb) p &= 0xFFFFFF;
    return pixels;
}

std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, &path[0], DWORD(path.size()));
        // GetModuleFileNameW fills the whole buffer when the path does not fit, so a result below
        // the size means it fit; otherwise the buffer doubles, 260 to 520, and the call is
        // repeated.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\'));
}

std::wstring NorresPath() { return ProgramFolder() + L"\\norres.dll"; }

bool SaveDrawnPng(const BitmapPixels& pixels, const std::wstring& name) {
    const std::wstring folder = ProgramFolder() + L"\\drawn";
    // The result is not checked: an existing folder makes the call fail, and the write still goes
    // ahead.
    CreateDirectoryW(folder.c_str(), nullptr);
    TestPixels out;
    out.width = uint32_t(pixels.width);
    out.height = uint32_t(pixels.height);
    out.bgra.resize(size_t(out.width) * out.height * 4);
    for (int32_t y = 0; y < pixels.height; ++y) {
        // The read pixels carry no alpha, so each gets an opaque 0xFF top byte on its way into the
        // BGRA picture.
        for (int32_t x = 0; x < pixels.width; ++x) out.Set(uint32_t(x), uint32_t(y), 0xFF000000u | pixels.At(x, y));
    }
    return WritePicture(folder + L"\\" + name + L".png", out, PictureFormat::Png);
}

RecordingParent::RecordingParent() {
    // The class is registered once per process, by the first RecordingParent; later ones reuse it.
    static const ATOM atom = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kRecordingClass;
        return RegisterClassW(&windowClass);
    }();
    (void)atom;
    // this goes in as the create parameter, which Procedure stores when WM_NCCREATE arrives.
    window_ = CreateWindowExW(0, kRecordingClass, L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 480, 640,
                              nullptr, nullptr, GetModuleHandleW(nullptr), this);
}

RecordingParent::~RecordingParent() {
    if (window_ != nullptr) DestroyWindow(window_);
}

std::vector<RecordedMessage> RecordingParent::Take(bool pump) {
    MSG message;
    while (pump && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    std::vector<RecordedMessage> taken;
    // Swapping leaves messages_ empty, so each message is handed over once.
    taken.swap(messages_);
    return taken;
}

LRESULT CALLBACK RecordingParent::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The owner is stored on WM_NCCREATE, so any message that comes before it goes to
    // DefWindowProcW unrecorded.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<RecordingParent*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // WM_COMMAND and the range from WM_USER up to 0x7FFF are recorded and answered with 0;
    // everything else gets default handling.
    if (self != nullptr && (message == WM_COMMAND || (message >= WM_USER && message < 0x8000))) {
        self->messages_.push_back({message, wParam, lParam});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

BarLanguageTexts::BarLanguageTexts(const std::wstring& moreEntries) {
    const std::wstring xml =
        L"\xFEFF<languages><language id=\"0\">"
        L"<news>Новости</news><rubrics>Рубрики</rubrics><issues>Номера</issues>"
        L"<themes>Темы</themes><photo>Фото</photo>"
        L"<toolbar1>Архив</toolbar1><toolbar2>Поиск</toolbar2><toolbar3>Меню</toolbar3>" +
        moreEntries + L"</language></languages>";
    std::string bytes;
    // Each UTF-16 unit is written low byte first, giving a little-endian file behind the leading
    // U+FEFF mark; for example U+041D becomes 0x1D then 0x04.
    for (wchar_t c : xml) {
        bytes += char(c & 0xFF);
        bytes += char((c >> 8) & 0xFF);
    }
    WriteBytes(folder_.File(L"languages.dat"), bytes);
    GetStringTable().SetFile(folder_.File(L"languages.dat"));
    GetStringTable().LoadLanguage(0);
}

BarLanguageTexts::~BarLanguageTexts() {
    // Points the string table away from the written file, at a name never written in the folder,
    // and reloads language 0.
    GetStringTable().SetFile(folder_.File(L"none.dat"));
    GetStringTable().LoadLanguage(0);
}

BitmapPixels PaintToPixels(CWindowBase& control) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, control.GetWidth(), control.GetHeight());
    {
        // The canvas is scoped so it is gone before the bitmap is read and deleted.
        CMemoryDC canvas(screen, bitmap);
        PAINTSTRUCT paint{};
        paint.hdc = canvas.dc;
        paint.rcPaint = RECT{0, 0, control.GetWidth(), control.GetHeight()};
        control.OnPaint(canvas.dc, &paint);
    }
    ReleaseDC(nullptr, screen);
    BitmapPixels pixels = ReadPixels(bitmap);
    DeleteObject(bitmap);
    return pixels;
}

BarScreen::BarScreen(bool highResolution) {
    // The high-resolution flag, the dpi of the tab bar, views, navigation bar and progress
    // controls, and the picture module change together: 192 with norres.dll, or 96 with no module.
    GetOptions().highResolution = highResolution ? 1 : 0;
    const int32_t dpi = highResolution ? 192 : 96;
    SetTabBarDpi(dpi, dpi);
    for (CDpiCache* cache : {&ViewsDpi(), &NavBarDpi(), &ProgressDpi()}) cache->Set(dpi, dpi);
    GetBitmapCache().SetModule(highResolution ? NorresPath().c_str() : nullptr);
}

BarScreen::~BarScreen() {
    // Each setting the constructor made goes back to zero, and the bitmap cache is destroyed
    // rather than only given a different module.
    GetOptions().highResolution = 0;
    SetTabBarDpi(0, 0);
    for (CDpiCache* cache : {&ViewsDpi(), &NavBarDpi(), &ProgressDpi()}) cache->Set(0, 0);
    DestroyBitmapCache();
}
