// Temporary definitions until the picture accessors land; removed with them.
#include "controls/Pictures.h"

// Each accessor opens its picture on every call and keeps nothing between calls, so a failed open
// is simply tried again the next time.
std::shared_ptr<Picture> brantel_logo_65x17() { return Picture::OpenFromApp("brantel_logo_65x17"); }
std::shared_ptr<Picture> vorlynlogowhite() { return Picture::OpenFromApp("vorlynlogowhite"); }
std::shared_ptr<Picture> copy512() { return Picture::OpenFromApp("copy512"); }
std::shared_ptr<Picture> save512() { return Picture::OpenFromApp("save512"); }
std::shared_ptr<Picture> fennowixad() { return Picture::OpenFromApp("fennowixad"); }
std::shared_ptr<Picture> broom() { return Picture::OpenFromApp("broom"); }
