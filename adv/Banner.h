// One loaded banner, as the screens show it: the manager's current banner.
//
// The banner owns every picture its record holds: the two drawn banner
// bitmaps, the two slots' banner pictures and the surfaces of the
// full-screen banner's graphics elements. Whoever stores a picture in one of
// these fields hands it over; whoever takes one out and deletes it clears
// the field. A banner moves but never copies, so each picture is freed once.
#pragma once

#include "core/BannerRecords.h"

#include <cstdint>
#include <vector>

class CBanner {
public:
    CBanner() = default;
    virtual ~CBanner();
    CBanner(CBanner&& other) noexcept = default;
    CBanner& operator=(CBanner&& other) noexcept;
    CBanner(const CBanner&) = delete;
    CBanner& operator=(const CBanner&) = delete;

    // Reads the banner of the loaded scheme kind from the advertising
    // database: its downloaded orientations' HTML texts, or picture
    // addresses with their key frames and graphics elements. Nonzero when
    // the kind has it.
    int32_t Load(int32_t schemeKind, int32_t bannerId);

    int32_t schemeType = 0;  // the scheme kind it was loaded for
    BannerRecord record;

private:
    // Frees and clears every picture, empties the graphics and key frames.
    void ReleasePictures();
};

// Frees each element's surface, clears its action, then empties the list.
void ReleaseGraphicsImages(std::vector<GraphicsElement>& graphics);
