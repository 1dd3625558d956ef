/*
 * Defines each picture accessor with one macro: two function-local statics hold the picture once
 * it opens, and #name passes the accessor's own name to Picture::OpenFromApp as the resource name.
 */
#include "controls/Pictures.h"

// Each accessor keeps its picture once opened; while none could be opened it tries again.
#define VORLYN_PICTURE(name)                            \
  std::shared_ptr<Picture> name() {                     \
    static bool called = false;                         \
    static std::shared_ptr<Picture> pic;                \
    if (called && pic) return pic;                      \
    if (!called) {                                      \
      called = true;                                    \
      pic = nullptr;                                    \
    }                                                   \
    pic = Picture::OpenFromApp(#name);                  \
    return pic;                                         \
  }

// Each line expands to one accessor of the same name; a call that finds pic null opens the picture
// again.
VORLYN_PICTURE(brantel_logo_65x17)
VORLYN_PICTURE(vorlynlogowhite)
VORLYN_PICTURE(copy512)
VORLYN_PICTURE(save512)
VORLYN_PICTURE(fennowixad)
VORLYN_PICTURE(broom)

#undef VORLYN_PICTURE
