// The build's stage code, chosen when the build is configured (CMake option VORLYN_STAGE_CODE):
// 0 talks to a development server on this machine, any other value to the production backend.
#include "app/App.h"

#ifndef VORLYN_STAGE_CODE
#error "VORLYN_STAGE_CODE must be set by the build"
#endif

int64 BuildStageCode() { return VORLYN_STAGE_CODE; }
