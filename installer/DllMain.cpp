// The library's entry point: keeps the module handle, which nothing reads
// yet, and lets every load go on.
#include <windows.h>

namespace {

HINSTANCE g_module = nullptr;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD /*reason*/, void* /*reserved*/) {
    g_module = module;
    return TRUE;
}
