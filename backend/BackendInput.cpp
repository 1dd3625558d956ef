#include "backend/BackendInput.h"

#include "platform/Files.h"

namespace API {

bool IsPlainFileName(const String& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Our temporary files' names: the folder's total leaves them out and the next start removes
  // them, so such an image would pass the total and be fetched again at every start.
  if (FolderItem::IsTemporarySiblingName(name)) return false;
  return name.find_first_of(String("/\\\0", 3)) == String::npos;
}

bool IsWebAddress(const String& url) {
  // ASCII only: a scheme is ASCII, and Unicode case folding would let look-alikes through.
  auto startsWith = [&](const String& prefix) {
    if (url.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

}  // namespace API
