// Pictures of the sample service, drawn when first asked for: a picture's
// name ("<kind>-<key>.<jpg|png>") gives its size (the kind) and its format
// (the extension); the key gives its colours and is written on it, so that
// every picture of the data set looks different.
//
//   thumb       80 x 60    list thumbnails
//   rubric     240 x 80    rubric pictures
//   cover      120 x 100   issue covers: the row's two looks side by side,
//                          a small cover on magenta, the key colour
//   galthumb   100 x 75    event gallery thumbnails
//   galbig     320 x 240   event gallery pictures
//   photothumb 100 x 75    photo thumbnails
//   photo      640 x 480   photos
//   inner      320 x 240   an article's own picture
//   inline     200 x 150   pictures inside an article's text
//   banner     240 x 48    list banners (portrait); bannerl 320 x 48 landscape;
//                          their corners are magenta, the key colour
//   docbanner  240 x 80    article banners
//   full       240 x 320   full-screen banners (portrait); fulll 320 x 240
//   graphic     64 x 64    graphics elements of animated banners: a disc,
//                          transparent around it (PNG keeps the alpha)
#pragma once

#include <string>

// The encoded file and its content type; false for a name of no known kind.
bool MakeSamplePicture(const std::string& name, std::string& bytes, std::string& contentType);
