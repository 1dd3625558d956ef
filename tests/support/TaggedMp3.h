// Writes tiny MP3 files tagged to order, for tests and benchmarks alike (no other dependency).
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

namespace Support {

// An MP3 file holding only an ID3v2.4 tag (UTF-8 frames; an empty text gets no frame). TagLib
// reads the tag of such a file without looking for audio. Answers the path.
inline std::string WriteTaggedMp3(const std::string& path, const std::string& artist, const std::string& title) {
  auto syncsafe = [](size_t n) {
    std::string s(4, '\0');
    for (int i = 3; i >= 0; --i, n >>= 7) s[i] = static_cast<char>(n & 0x7F);
    return s;
  };
  auto frame = [&](const char* id, const std::string& text) {
    if (text.empty()) return std::string();
    std::string body = std::string(1, '\x03') + text;
    return std::string(id) + syncsafe(body.size()) + std::string(2, '\0') + body;
  };
  std::string frames = frame("TPE1", artist) + frame("TIT2", title);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << std::string("ID3\x04\x00\x00", 6) << syncsafe(frames.size()) << frames;
  return path;
}

}  // namespace Support
