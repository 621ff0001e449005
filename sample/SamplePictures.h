// Pictures of the sample service, drawn when first asked for: a picture's
// name ("<kind>-<key>.<jpg|png>") gives its size (the kind) and its format
// (the extension); the key gives its colours and is written on it, so that
// every picture of the data set looks different. Each has the shape of the
// place the reader shows it in; the pictures that the reader draws at their
// own size come at the screen's scale (twice the size for a screen of 480
// pixels or more across, which the reader's "screen" header names, or the
// "2x/" that an address made for such a reader carries).
//
//   thumb       112 x 112  list thumbnails (the rows draw them square)
//   rubric      112 x 112  rubric pictures (catalogue rows, and thumbnails
//                          of articles that have none)
//   cover        80 x 50   issue covers at scale 1: the issue row's two looks
//                          side by side, each a cover as high as the row on
//                          magenta, the key colour
//   galthumb    112 x 112  event gallery thumbnails
//   galbig      320 x 240  event gallery pictures
//   photothumb  112 x 112  photo thumbnails
//   photo       640 x 480  photos
//   inner       320 x 240  an article's own picture
//   inline      200 x 150  pictures inside an article's text
//   banner      240 x 60   picture list banners at scale 1, as the banner row
//                          (portrait); bannerl 320 x 60 landscape; their
//                          rounded corners are magenta, the key colour
//   htmlbanner  240 x 60   pictures of HTML list banners, in CSS pixels (the
//                          kit scales them): no key colour, which the kit
//                          does not know; htmlbannerl 320 x 60 landscape
//   docbanner   240 x 80   article banners
//   full        240 x 320  full-screen banners (portrait); fulll 320 x 240
//   graphic      64 x 64   graphics elements of animated banners: a disc,
//                          transparent around it (PNG keeps the alpha)
#pragma once

#include <string>

// The scale of the pictures for a reader whose "screen" header is that text
// ("480x640"): 2 when its shorter side is 480 pixels or more, else 1.
int SamplePictureScale(const std::string& screenHeader);

// The encoded file and its content type; false for a name of no known kind.
bool MakeSamplePicture(const std::string& name, int scale, std::string& bytes, std::string& contentType);
