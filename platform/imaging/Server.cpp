// The in-process COM server of the imaging factory: its class object and
// its registration (run by "regsvr32 imaging.dll" when the build puts the
// library in place).
#include "platform/imaging/ImagingObjects.h"
#include "platform/support/DeviceSettings.h"

#include <olectl.h>

#include <string>

namespace standin {

// Raised by each live MemoryBitmap and by each LockServer(TRUE). DllCanUnloadNow lets the library
// go only at zero.
std::atomic<long> g_serverReferences{0};

namespace {

// The class's key under HKEY_CLASSES_ROOT: CLSID_ImagingFactory in text form.
const wchar_t kClassKey[] = L"CLSID\\{327ABDA8-072B-11D3-9D7B-0000F81EF32E}";

class FactoryClassObject final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The class object is static: it lives as long as the library.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    // These fixed counts never reach zero, so the object is never deleted. Holding the class
    // object does not keep the library loaded; only LockServer does that.
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        // Aggregation is refused, so each new factory is its own controlling unknown.
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        ImagingFactory* factory = new ImagingFactory();
        const HRESULT result = factory->QueryInterface(iid, object);
        // Drops the creation's own reference once QueryInterface has added the caller's; when
        // QueryInterface fails, nothing is kept.
        factory->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock) {
            ++g_serverReferences;
        } else {
            --g_serverReferences;
        }
        return S_OK;
    }
};

FactoryClassObject g_classObject;

// The path of this DLL, which registers itself as the factory's server.
std::wstring ModulePath() {
    HMODULE module = nullptr;
    // FROM_ADDRESS with the address of this library's own static yields this DLL rather than the
    // program. UNCHANGED_REFCOUNT means the handle needs no FreeLibrary.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<const wchar_t*>(&g_classObject), &module);
    return ModuleFilePath(module);
}

bool SetText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY handle = nullptr;
    // Creates the key, with any missing parents, or opens it when it already exists.
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    const LONG result =
        RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

}  // namespace

}  // namespace standin

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID classId, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // The library serves a single class; any other CLSID is refused.
    if (!IsEqualCLSID(classId, CLSID_ImagingFactory)) return CLASS_E_CLASSNOTAVAILABLE;
    return standin::g_classObject.QueryInterface(iid, object);
}

extern "C" HRESULT WINAPI DllCanUnloadNow(void) {
    // S_FALSE keeps the library loaded while any bitmap or server lock remains.
    return standin::g_serverReferences.load() == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT WINAPI DllRegisterServer(void) {
    using standin::kClassKey;
    const std::wstring server = std::wstring(kClassKey) + L"\\InprocServer32";
    // An empty path, when the module's file name cannot be had, fails registration before any key
    // is written. The chain below stops at the first failed write.
    const std::wstring path = standin::ModulePath();
    // "Both": the program creates the factory in its multithreaded
    // apartment and uses it from several threads, directly.
    const bool ok = !path.empty() &&
                    standin::SetText(HKEY_CLASSES_ROOT, kClassKey, nullptr, L"Imaging Factory") &&
                    standin::SetText(HKEY_CLASSES_ROOT, server, nullptr, path) &&
                    standin::SetText(HKEY_CLASSES_ROOT, server, L"ThreadingModel", L"Both");
    return ok ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT WINAPI DllUnregisterServer(void) {
    const LONG result = RegDeleteTreeW(HKEY_CLASSES_ROOT, standin::kClassKey);
    // A key that is already gone counts as removed, so unregistering twice succeeds.
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}
