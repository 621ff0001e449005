// The screen dpi of the controls that scale their own 96-dpi design sizes:
// the loading and photo views, the navigation bar, the progress line, the
// update indicator, the item lists, the standard control wrappers, the search
// panel and the dialogs. Each group reads the screen once and keeps it;
// tests lay them out for other screens with CDpiCache::Set.
#pragma once

#include "ui/ScreenMetrics.h"

// The loading view and the photo view (the photo view's swipe distance
// scales with its X).
CDpiCache& ViewsDpi();
CDpiCache& NavBarDpi();
// The progress line and the update indicator.
CDpiCache& ProgressDpi();
// Every item list and its row styles.
CDpiCache& ItemListDpi();
// The standard control wrappers and the search panel's check list.
CDpiCache& StdControlsDpi();
// The search panel.
CDpiCache& SearchPanelDpi();
// The settings, about and help dialogs.
CDpiCache& DialogDpi();

inline int32_t ViewsDpiY() { return ViewsDpi().Y(); }
inline int32_t NavBarDpiX() { return NavBarDpi().X(); }
inline int32_t NavBarDpiY() { return NavBarDpi().Y(); }
inline int32_t ItemListDpiX() { return ItemListDpi().X(); }
inline int32_t ItemListDpiY() { return ItemListDpi().Y(); }
