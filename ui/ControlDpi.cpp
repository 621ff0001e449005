/*
 * Seven accessors, each returning its own function-local static CDpiCache made on the first call,
 * so each control group keeps a separate cache and setting one leaves the others unchanged.
 */
#include "ui/ControlDpi.h"

CDpiCache& ViewsDpi() {
    static CDpiCache cache;
    return cache;
}

CDpiCache& NavBarDpi() {
    static CDpiCache cache;
    return cache;
}

CDpiCache& ProgressDpi() {
    static CDpiCache cache;
    return cache;
}

CDpiCache& ItemListDpi() {
    static CDpiCache cache;
    return cache;
}

CDpiCache& StdControlsDpi() {
    static CDpiCache cache;
    return cache;
}

CDpiCache& SearchPanelDpi() {
    static CDpiCache cache;
    return cache;
}

CDpiCache& DialogDpi() {
    static CDpiCache cache;
    return cache;
}
