// "No banner" answers for the banner parts that the screens call and that
// are not built yet: taps and actions do nothing. Each body leaves this file
// when its real one is written; the file goes when none is left.
#include "adv/AdvMgr.h"

// --- Actions --------------------------------------------------------------------

void CAdvMgr::OnBannerClick(int32_t, int32_t, int32_t, int32_t) {}

int32_t CAdvMgr::RunBannerAction(int32_t, int32_t, const std::wstring&) {
    return 1;  // no current banner
}
