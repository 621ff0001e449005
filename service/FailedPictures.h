// The picture addresses that failed, so that the pictures that are asked for
// again and again (a banner page's at every layout, the catalogue covers at
// every visit) do not hold a thread for a time-out each time. An address is
// remembered only when its request went out and brought no picture (a
// time-out, another status than 2xx, a body that does not decode); one that
// was asked offline, refused or not resolved is asked again next time. A
// change of the connection forgets them all: the same addresses may answer
// on another network.
#pragma once

#include <string>

bool IsFailedPicture(const std::wstring& url);
void RememberFailedPicture(const std::wstring& url);
void ForgetFailedPictures();

// The connection manager reported that the connection came or went: the
// shared session and the failed addresses go.
void OnConnectionChanged();
