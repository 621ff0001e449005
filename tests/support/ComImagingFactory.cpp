/*
 * Starts COM and creates the imaging factory for the object's life, then releases both in reverse
 * order.
 */
#include "ComImagingFactory.h"

ComImagingFactory::ComImagingFactory() {
    com_ = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                                reinterpret_cast<void**>(&factory_)))) {
        factory_ = nullptr;
    }
}

ComImagingFactory::~ComImagingFactory() {
    if (factory_ != nullptr) factory_->Release();
    // CoUninitialize runs only when CoInitializeEx succeeded, including S_FALSE, which must also
    // be balanced.
    if (SUCCEEDED(com_)) CoUninitialize();
}
