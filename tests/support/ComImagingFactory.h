// COM and the imaging factory as the program gets them, for the tests below
// the service layer (above it, CWebImageMgr::InitImaging starts them):
// CoCreateInstance of the registered class in the multithreaded apartment,
// for the object's life.
#pragma once

#include "platform/imaging/imaging.h"

class ComImagingFactory {
public:
    ComImagingFactory();
    ~ComImagingFactory();
    ComImagingFactory(const ComImagingFactory&) = delete;
    ComImagingFactory& operator=(const ComImagingFactory&) = delete;

    // The factory, held by this object; null when it could not be created.
    IImagingFactory* Get() const { return factory_; }

private:
    HRESULT com_ = E_FAIL;
    IImagingFactory* factory_ = nullptr;
};
