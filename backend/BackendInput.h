// What the program accepts of the texts that come from the backend.
#pragma once
#include "platform/Core.h"

namespace API {

// A name that stays directly inside the ads folder: not empty, not "." or "..", no path
// separator and no NUL; and not of the form of our temporary files.
bool IsPlainFileName(const String& name);

// An http: or https: address (the scheme in any letter case). Other schemes would reach local
// files, embedded resources or local programs.
bool IsWebAddress(const String& url);

}  // namespace API
