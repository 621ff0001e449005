// The Wine desktop as a picture, captured with GDI.
#pragma once

#include "PictureFiles.h"

// The whole desktop (the virtual desktop's screen) as it shows now.
TestPixels CaptureDesktop();
// The part of it in the rectangle (screen coordinates, not empty).
TestPixels CaptureScreen(const RECT& area);
