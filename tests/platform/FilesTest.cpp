/*
 * Tests FolderItem paths, listing, creating, copying and renaming, special folders that follow the
 * seams, and the save dialog through its seam and for real. They also cover extension lists,
 * TextInputStream line reading and its refusal of anything but regular files, FolderTotal, and
 * TextOutputStream. That stream replaces its file through a temporary file on Close, or writes in
 * place where the folder is read-only and puts the old content back when the write is abandoned or
 * fails. Every test works under Support::TempDir. Tests that change the environment, working
 * folder, permissions or seams set them back before they end.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Seams.h"
#include "platform/testing/Testing.h"
#include "support/Support.h"

namespace fs = std::filesystem;

namespace {

// Keeps the items' order, so a comparison with an expected list checks the listing's order as well
// as its names.
std::vector<String> Names(const std::vector<std::shared_ptr<FolderItem>>& items) {
  std::vector<String> names;
  for (const auto& item : items) names.push_back(item->Name());
  return names;
}

// umask can only be read by setting it, so the mask is swapped for 0 and put straight back. With a
// mask of 022 the caller expects 0666 & ~022 = 0644.
mode_t CurrentUmask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// Child and Parent only build paths, so a chain under a missing folder still gives its full path
// and walks back to dir. A trailing slash is not part of the name, and the filesystem root has no
// parent.
TEST(FolderItem, PathsChildrenAndParents) {
  const String dir = Support::TempDir();
  FolderItem root(dir);
  auto missing = root.Child("no such folder")->Child("deeper.txt");
  EXPECT_EQ(missing->NativePath(), dir + "/no such folder/deeper.txt");
  EXPECT_EQ(missing->Name(), "deeper.txt");
  EXPECT_FALSE(missing->Exists());
  EXPECT_EQ(missing->Parent()->Parent()->NativePath(), dir);
  EXPECT_EQ(FolderItem(dir + "/sub/").Name(), "sub");
  EXPECT_EQ(FolderItem("/").Parent(), nullptr);
  EXPECT_EQ(FolderItem("/top").Parent()->NativePath(), "/");

  FolderItem list(dir + "/list");
  list.CreateFolder();
  Support::WriteFile(dir + "/list/b.txt", "b");
  Support::WriteFile(dir + "/list/a.txt", "a");
  Support::WriteFile(dir + "/list/A", "A");
  Support::WriteFile(dir + "/list/.hidden", "h");
  list.Child("c")->CreateFolder();
  auto children = list.Children();
  // Hidden entries and folders are listed too, in byte order: '.' sorts before 'A', and 'A' before
  // 'a', so the order is case-sensitive.
  EXPECT_EQ(Names(children), (std::vector<String>{".hidden", "A", "a.txt", "b.txt", "c"}));
  EXPECT_EQ(children[1]->NativePath(), dir + "/list/A");
  EXPECT_TRUE(list.Child("c")->IsFolder());
  EXPECT_TRUE(list.Child("a.txt")->Exists());
  // The path must be judged whole: cut at the NUL it would name a.txt, which does exist.
  EXPECT_FALSE(FolderItem(dir + "/list/a.txt" + String(1, '\0') + ".mp3").Exists()) << "a NUL ends no name";
  EXPECT_FALSE(list.Child("a.txt")->IsFolder());
  // A missing folder lists as empty rather than raising.
  EXPECT_TRUE(list.Child("zzz")->Children().empty());
}

// Resources live under Qt's ":" resource prefix, and the parent of ":/default-ads" is ":" itself.
// Setting resourcesRoot points Resources at a real folder instead.
TEST(FolderItem, ResourcesAreTheEmbeddedRoot) {
  auto ads = SpecialFolder::Resources()->Child("default-ads");
  EXPECT_EQ(ads->NativePath(), ":/default-ads");
  EXPECT_EQ(ads->Name(), "default-ads");
  EXPECT_EQ(ads->Parent()->NativePath(), ":");
  Seams::Current().resourcesRoot = Support::TempDir();
  EXPECT_EQ(SpecialFolder::Resources()->NativePath(), Support::TempDir());
}

// The listing is checked for sorted order and for one known entry. The copy taken out of the
// resources must match the text read through TextInputStream and be writable by its owner.
TEST(FolderItem, EmbeddedResourcesCanBeListedReadAndCopiedOut) {
  auto ads = SpecialFolder::Resources()->Child("default-ads");
  ASSERT_TRUE(ads->IsFolder());
  auto names = Names(ads->Children());
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_NE(std::find(names.begin(), names.end(), "default.json"), names.end());

  auto json = ads->Child("default.json");
  const String content = TextInputStream::Open(*json)->ReadAll();
  EXPECT_FALSE(content.empty());
  json->CopyTo(FolderItem(Support::TempDir()));
  const String copy = Support::TempDir() + "/default.json";
  EXPECT_EQ(Support::ReadFile(copy), content);
  EXPECT_NE(fs::status(copy).permissions() & fs::perms::owner_write, fs::perms::none);
}

// The seams put both folders in the temp dir; clearing sharedPreferencesRoot makes
// SharedPreferences fall back to its real location.
TEST(FolderItem, SpecialFoldersFollowTheSeams) {
  EXPECT_EQ(SpecialFolder::ApplicationData()->NativePath(), Support::TempDir() + "/appdata");
  EXPECT_EQ(SpecialFolder::SharedPreferences()->NativePath(), Support::TempDir() + "/shared");
  Seams::Current().sharedPreferencesRoot.clear();
  // The real shared folder is the machine's, not one inside the user's home.
  const char* home = getenv("HOME");
  String shared = SpecialFolder::SharedPreferences()->NativePath();
  EXPECT_FALSE(shared.empty());
  if (home && *home) {
    // rfind(prefix, 0) == 0 tests "starts with". The added "/" keeps a HOME of /home/u from
    // matching a shared path such as /home/user2.
    EXPECT_NE(shared.rfind(String(home) + "/", 0), 0u) << shared;
  }
}

// CreateFolder is strict: it raises when the folder exists, when its parent is missing (naming the
// path, errno ENOENT) and inside the resources. CreateAsFolder makes the missing parents and stays
// silent when the folder exists or a file blocks the way.
TEST(FolderItem, CreateFolderRaisesOnFailure) {
  FolderItem root(Support::TempDir());
  auto made = root.Child("new");
  made->CreateFolder();
  EXPECT_TRUE(made->IsFolder());
  EXPECT_THROW(made->CreateFolder(), IOException);  // already there
  try {
    root.Child("missing")->Child("x")->CreateFolder();
    ADD_FAILURE() << "no exception";
  } catch (const IOException& e) {
    EXPECT_NE(e.Message().find(Support::TempDir() + "/missing/x"), String::npos) << e.Message();
    EXPECT_EQ(e.ErrorNumber, ENOENT);
  }
  EXPECT_THROW(FolderItem(":/images/new").CreateFolder(), IOException);

  auto nested = root.Child("p")->Child("q")->Child("r");
  nested->CreateAsFolder();
  EXPECT_TRUE(nested->IsFolder());
  nested->CreateAsFolder();  // already there: nothing to report
  Support::WriteFile(Support::TempDir() + "/file", "x");
  root.Child("file")->Child("sub")->CreateAsFolder();  // fails quietly
  EXPECT_FALSE(root.Child("file")->Child("sub")->Exists());
}

// The source is made read-only for everyone, so the copy must gain owner write without gaining
// others' write. Copying over a file, from a missing source, from a folder or into a missing
// folder all raise, and the existing copy is left as it was.
TEST(FolderItem, CopyToGivesAWritableCopyAndRefusesToOverwrite) {
  const String dir = Support::TempDir();
  Support::WriteFile(dir + "/src/banner.txt", "content ü");
  fs::permissions(dir + "/src/banner.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directories(dir + "/dst");

  FolderItem source(dir + "/src/banner.txt");
  source.CopyTo(FolderItem(dir + "/dst"));
  EXPECT_EQ(Support::ReadFile(dir + "/dst/banner.txt"), "content ü");
  auto perms = fs::status(dir + "/dst/banner.txt").permissions();
  EXPECT_NE(perms & fs::perms::owner_write, fs::perms::none);
  EXPECT_NE(perms & fs::perms::owner_read, fs::perms::none);
  EXPECT_EQ(perms & fs::perms::others_write, fs::perms::none);

  Support::WriteFile(dir + "/dst/banner.txt", "changed");
  EXPECT_THROW(source.CopyTo(FolderItem(dir + "/dst")), IOException);
  EXPECT_EQ(Support::ReadFile(dir + "/dst/banner.txt"), "changed");
  EXPECT_THROW(FolderItem(dir + "/src/none").CopyTo(FolderItem(dir + "/dst")), IOException);
  EXPECT_THROW(FolderItem(dir + "/src").CopyTo(FolderItem(dir + "/dst")), IOException);
  EXPECT_THROW(source.CopyTo(FolderItem(dir + "/nowhere")), IOException);
}

// AnswerSaveDialog sets the seam's reply, and the seam records each call's filter and default
// name. An empty reply stands for a cancelled dialog, so ShowSaveFileDialog gives nullptr.
TEST(FolderItem, SaveDialogAsksTheSeam) {
  Support::AnswerSaveDialog(Support::TempDir() + "/list.txt");
  auto chosen = FolderItem::ShowSaveFileDialog(".txt", "Playlist.txt");
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->NativePath(), Support::TempDir() + "/list.txt");
  ASSERT_EQ(Support::Seen().saveDialogs.size(), 1u);
  EXPECT_EQ(Support::Seen().saveDialogs[0], (std::pair<String, String>(".txt", "Playlist.txt")));
  Support::AnswerSaveDialog("");
  EXPECT_EQ(FolderItem::ShowSaveFileDialog(".txt", "Playlist.txt"), nullptr);
}

// The real dialog opens in the documents folder, else at home, never in the working folder, and
// names its filter.
TEST(FolderItem, SaveDialogOpensInDocumentsElseHome) {
  // HOME and XDG_CONFIG_HOME point into the temp dir so the test decides which folders exist. The
  // working folder becomes "/" so that a dialog opening there would be seen; all three are
  // restored at the end.
  const String home = Support::TempDir() + "/home";
  fs::create_directories(home);
  fs::create_directories(Support::TempDir() + "/config");
  const char* names[] = {"HOME", "XDG_CONFIG_HOME"};
  std::vector<std::optional<String>> saved;
  for (auto name : names) saved.push_back(getenv(name) ? std::optional<String>(getenv(name)) : std::nullopt);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (Support::TempDir() + "/config").c_str(), 1);
  const String working = fs::current_path();
  fs::current_path("/");

  auto offer = Testing::OfferOfSaveDialog(".txt", "My Vorlyn Playlist.txt");
  EXPECT_TRUE(offer.Shown);
  EXPECT_EQ(offer.Folder, home) << "no documents folder: home";
  EXPECT_EQ(offer.FileName, "My Vorlyn Playlist.txt");
  EXPECT_EQ(offer.Filters, std::vector<String>{"Text files (*.txt)"});

  // Once home/Documents exists it is chosen over home itself, and the suggested name is unchanged.
  fs::create_directories(home + "/Documents");
  offer = Testing::OfferOfSaveDialog(".txt", "My Vorlyn Playlist.txt");
  EXPECT_EQ(offer.Folder, home + "/Documents");
  EXPECT_EQ(offer.FileName, "My Vorlyn Playlist.txt");

  fs::current_path(working);
  for (size_t i = 0; i < saved.size(); ++i) {
    if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
    else unsetenv(names[i]);
  }
}

// Entries split at ';' and are trimmed; every leading dot goes ("..m4a" gives "m4a"), and empty
// entries are dropped.
TEST(FileType, ExtensionListDropsDotsAndBlanks) {
  FileType type;
  type.Extensions = ".mp3; .mp4;..m4a ;  flac; ";
  EXPECT_EQ(type.ExtensionList(), (std::vector<String>{"mp3", "mp4", "m4a", "flac"}));
  type.Extensions = "";
  EXPECT_TRUE(type.ExtensionList().empty());
}

// A lone \r, a lone \n and \r\n each end one line, so "c\r\n\r\n" gives "c" then "". The last "e"
// has no ending and is still a line. Past the end, ReadLine keeps giving "" and EndOfFile stays
// true.
TEST(TextInputStream, ReadsLinesWithAnyEnding) {
  const String path = Support::TempDir() + "/in.txt";
  Support::WriteFile(path, "a\rb\nc\r\n\r\nd\n\ne");
  auto in = TextInputStream::Open(FolderItem(path));
  const std::vector<String> expected{"a", "b", "c", "", "d", "", "e"};
  for (const auto& line : expected) {
    EXPECT_FALSE(in->EndOfFile());
    EXPECT_EQ(in->ReadLine(), line);
  }
  EXPECT_TRUE(in->EndOfFile());
  EXPECT_EQ(in->ReadLine(), "");
  EXPECT_TRUE(in->EndOfFile());

  // After ReadLine, ReadAll returns the rest with its own line endings untouched.
  Support::WriteFile(path, "first\r\nrest\nof it");
  in = TextInputStream::Open(FolderItem(path));
  EXPECT_EQ(in->ReadLine(), "first");
  EXPECT_EQ(in->ReadAll(), "rest\nof it");
  EXPECT_TRUE(in->EndOfFile());

  // An empty file is at its end before any read.
  Support::WriteFile(path, "");
  in = TextInputStream::Open(FolderItem(path));
  EXPECT_TRUE(in->EndOfFile());
  EXPECT_EQ(in->ReadAll(), "");
}

// A folder is refused like a missing file.
TEST(TextInputStream, OpenRaisesForMissingFilesAndFolders) {
  EXPECT_THROW(TextInputStream::Open(FolderItem(Support::TempDir() + "/none")), IOException);
  EXPECT_THROW(TextInputStream::Open(FolderItem(Support::TempDir())), IOException);
}

// A pipe, a device or a socket under a file's name is refused at once; none is waited on.
TEST(TextInputStream, OnlyRegularFilesOpen) {
  // A FIFO blocks an opening reader until some writer comes, and /dev/zero never ends, so each
  // must be refused before it is read. The socket is bound so that a socket file exists at
  // socketPath.
  const String dir = Support::TempDir();
  ASSERT_EQ(0, ::mkfifo((dir + "/pipe").c_str(), 0644));
  const String socketPath = dir + "/socket";
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(0, ::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
  ::alarm(30);  // a stream or reader that waits on a pipe would otherwise hang the test for ever
  for (const String& path : {dir + "/pipe", String("/dev/zero"), String("/dev/null"), socketPath}) {
    SCOPED_TRACE(path);
    EXPECT_THROW(TextInputStream::Open(FolderItem(path)), IOException);
    // Picture::Open reports the same refusal by returning nullptr instead of raising.
    EXPECT_EQ(Picture::Open(FolderItem(path)), nullptr);
  }
  ::alarm(0);
  ::close(sock);
  // A link to a regular file is still that file.
  Support::WriteFile(dir + "/real", "text");
  // Opening through the symlink must reach the regular file behind it.
  fs::create_symlink(dir + "/real", dir + "/link");
  EXPECT_EQ(TextInputStream::Open(FolderItem(dir + "/link"))->ReadAll(), "text");
}

// With replacing off, a taken name raises EEXIST and leaves both files untouched. A free name is
// simply renamed, and the one-argument Rename still replaces.
TEST(FolderItem, RenameWithoutReplacingRefusesATakenName) {
  const String dir = Support::TempDir();
  Support::WriteFile(dir + "/a", "A");
  Support::WriteFile(dir + "/b", "B");
  try {
    FolderItem(dir + "/a").Rename("b", false);
    ADD_FAILURE() << "no exception";
  } catch (const IOException& e) {
    EXPECT_EQ(e.ErrorNumber, EEXIST);
  }
  EXPECT_EQ(Support::ReadFile(dir + "/a"), "A");
  EXPECT_EQ(Support::ReadFile(dir + "/b"), "B");
  FolderItem(dir + "/a").Rename("c", false);
  EXPECT_EQ(Support::ReadFile(dir + "/c"), "A");
  FolderItem(dir + "/c").Rename("b");  // replacing stays the default
  EXPECT_EQ(Support::ReadFile(dir + "/b"), "A");
  EXPECT_FALSE(Support::FileExists(dir + "/c"));
}

// What a folder holds, as the ads folder's total counts it: regular files by their length (a
// sparse file by what it reads, not the blocks it takes); not links, folders, our temporary files
// or the file that is about to be replaced.
TEST(FolderTotal, CountsRegularFilesByLength) {
  // Beside new.png the total is 10 + 1,048,576 (the sparse file's length) + 300 = 1,048,886.
  // Beside replaced.png its own 300 bytes are left out. The temporary file's 700, the subfolder's
  // 500 and the linked 1000 never count, and a missing folder holds 0.
  const String dir = Support::TempDir() + "/folder";
  fs::create_directories(dir + "/sub");
  Support::WriteFile(dir + "/a.png", String(10, 'a'));
  Support::WriteFile(dir + "/sparse.png", "");
  fs::resize_file(dir + "/sparse.png", 1 << 20);
  Support::WriteFile(dir + "/replaced.png", String(300, 'r'));
  Support::WriteFile(dir + "/.vorlyn-tmp-AbC123", String(700, 't'));
  Support::WriteFile(dir + "/sub/inside.png", String(500, 'i'));
  Support::WriteFile(Support::TempDir() + "/outside.png", String(1000, 'o'));
  fs::create_symlink(Support::TempDir() + "/outside.png", dir + "/link.png");

  const FolderTotal total(1 << 30);
  EXPECT_EQ(10 + (1 << 20) + 300, total.HeldBeside(FolderItem(dir + "/new.png")));
  EXPECT_EQ(10 + (1 << 20), total.HeldBeside(FolderItem(dir + "/replaced.png")));
  EXPECT_EQ(0, total.HeldBeside(FolderItem(dir + "/missing/new.png")));
}

// The UTF-8 bytes are stored unchanged and line endings are not translated. The new file's
// permissions follow the umask, and any Write after Close raises.
TEST(TextOutputStream, WritesUTF8BytesOnClose) {
  const String path = Support::TempDir() + "/out.txt";
  auto out = TextOutputStream::Create(FolderItem(path));
  out->Write("Grüße\n");
  out->Write("line 2\r\n");
  out->Close();
  EXPECT_EQ(Support::ReadFile(path), "Grüße\nline 2\r\n");
  auto perms = static_cast<mode_t>(fs::status(path).permissions() & fs::perms::all);
  EXPECT_EQ(perms, 0666 & ~CurrentUmask());
  EXPECT_THROW(out->Write("more"), IOException);
}

// Until Close the target keeps "old". A stream destroyed without Close leaves neither new content
// nor a temporary file behind.
TEST(TextOutputStream, ReplacesAtomically) {
  const String dir = Support::TempDir() + "/target";
  const String path = dir + "/Settings.json";
  Support::WriteFile(path, "old");
  {
    auto out = TextOutputStream::Create(FolderItem(path));
    out->Write("new but never closed");
    EXPECT_EQ(Support::ReadFile(path), "old");
  }
  EXPECT_EQ(Support::ReadFile(path), "old");
  EXPECT_EQ(Names(FolderItem(dir).Children()), (std::vector<String>{"Settings.json"}));  // no leftovers

  auto out = TextOutputStream::Create(FolderItem(path));
  out->Write("new");
  EXPECT_EQ(Support::ReadFile(path), "old");
  out->Close();
  EXPECT_EQ(Support::ReadFile(path), "new");
  EXPECT_EQ(Names(FolderItem(dir).Children()), (std::vector<String>{"Settings.json"}));
}

// No temporary file can be made in a folder the user may not write to; a writable file in it is
// still saved, in place. A missing file there still cannot be created.
TEST(TextOutputStream, WritableFileInAReadOnlyFolderIsWrittenInPlace) {
  // The folder is 0555 and the file 0666, so no new file can be made there but the existing one
  // can be rewritten. RunUnprivileged is needed because root ignores these bits. The old content
  // is longer than "new", so reading back exactly "new" shows the file was cut, not just written
  // over.
  const String dir = Support::TempDir() + "/readonly";
  const String path = dir + "/list.txt";
  Support::WriteFile(path, "old content, longer than the new");
  ASSERT_EQ(0, ::chmod(path.c_str(), 0666));
  ASSERT_EQ(0, ::chmod(dir.c_str(), 0555));
  const int result = Support::RunUnprivileged([&] {
    try {
      TextOutputStream::Create(FolderItem(dir + "/new.txt"));
      return 2;  // the folder was writable after all: nothing is exercised
    } catch (const IOException&) {
    }
    try {
      auto out = TextOutputStream::Create(FolderItem(path));
      out->Write("new");
      out->Close();
    } catch (const IOException&) {
      return 1;
    }
    return 0;
  });
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Support::ReadFile(path), "new");
  EXPECT_EQ(Names(FolderItem(dir).Children()), (std::vector<String>{"list.txt"}));
}

// Writing in place empties the file at once: a stream dropped without Close puts the old
// content back, as the atomic path leaves it.
TEST(TextOutputStream, AFileWrittenInPlaceKeepsItsContentWhenTheWriteIsAbandoned) {
  // Folder and file are set up as above, so the write goes in place and the file is emptied as
  // soon as the stream opens. The stream goes out of scope without Close, and the old text must be
  // back.
  const String dir = Support::TempDir() + "/readonly";
  const String path = dir + "/Settings.json";
  Support::WriteFile(path, "the user's filters");
  ASSERT_EQ(0, ::chmod(path.c_str(), 0666));
  ASSERT_EQ(0, ::chmod(dir.c_str(), 0555));
  const int result = Support::RunUnprivileged([&] {
    try {
      auto out = TextOutputStream::Create(FolderItem(path));
      out->Write("partial");
    } catch (const IOException&) {
      return 1;
    }
    return 0;
  });
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Support::ReadFile(path), "the user's filters");
}

// The same when the write itself fails part-way (the disk fills up): the old content is back.
TEST(TextOutputStream, AFileWrittenInPlaceGetsItsContentBackWhenTheWriteFails) {
  // The 64-byte size limit makes the 4096-byte write fail with EFBIG. Result 0 needs that reason
  // in the message, 2 means some other failure, and 1 means the write was reported as done. The
  // limit lives only inside the block, so the checks after it run without it.
  const String dir = Support::TempDir() + "/readonly";
  const String path = dir + "/Settings.json";
  Support::WriteFile(path, "the user's filters");
  ASSERT_EQ(0, ::chmod(path.c_str(), 0666));
  ASSERT_EQ(0, ::chmod(dir.c_str(), 0555));
  int result = -1;
  {
    Support::FileSizeLimit full(64);
    result = Support::RunUnprivileged([&] {
      try {
        auto out = TextOutputStream::Create(FolderItem(path));
        out->Write(String(4096, 'x'));
        out->Close();
      } catch (const IOException& e) {
        return e.Message().find(std::strerror(EFBIG)) != String::npos ? 0 : 2;
      }
      return 1;  // the write was reported as done
    });
  }
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Support::ReadFile(path), "the user's filters");
  // The in-place path must leave no extra file in the folder.
  EXPECT_EQ(Names(FolderItem(dir).Children()), (std::vector<String>{"Settings.json"}));
}

// The message must read "Cannot create <path>: " followed by a non-empty reason. A folder's own
// path and a resource path are refused as well.
TEST(TextOutputStream, CreateRaisesNamingThePath) {
  Support::WriteFile(Support::TempDir() + "/plain", "x");
  const String path = Support::TempDir() + "/plain/x.txt";  // under a file: fails even for root
  try {
    TextOutputStream::Create(FolderItem(path));
    ADD_FAILURE() << "no exception";
  } catch (const IOException& e) {
    EXPECT_NE(e.Message().find("Cannot create " + path + ": "), String::npos) << e.Message();
    EXPECT_GT(e.Message().size(), ("Cannot create " + path + ": ").size()) << "no reason given";
  }
  EXPECT_THROW(TextOutputStream::Create(FolderItem(Support::TempDir())), IOException);
  EXPECT_THROW(TextOutputStream::Create(FolderItem(":/x.txt")), IOException);
}

}  // namespace
