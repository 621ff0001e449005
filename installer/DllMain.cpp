// The library's entry point.
#include <windows.h>

namespace {

HINSTANCE g_module = nullptr;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD /*reason*/, void* /*reserved*/) {
    g_module = module;
    return TRUE;
}
