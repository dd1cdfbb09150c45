// What only Windows has: the executable's resources, and system texts that must reach a log in
// the console's code page, not in the ANSI bytes FormatMessageA would give.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "d88_writer.h"
#include "tool_runner.h"

namespace {

std::wstring Wide(const std::string& text, UINT codePage) {
  const int length =
      MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::wstring ToolPath() { return Wide(D88MUSIC_BINARY, CP_UTF8); }

// A text of the version information in the language block given: "040904B0" (English) or
// "041104B0" (Japanese).
std::wstring VersionString(const std::wstring& key, const std::wstring& block = L"040904B0") {
  const std::wstring exe = ToolPath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  if (size == 0) return L"";
  std::string data(size, '\0');
  if (GetFileVersionInfoW(exe.c_str(), 0, size, data.data()) == 0) return L"";
  void* value = nullptr;
  UINT length = 0;
  const std::wstring path = L"\\StringFileInfo\\" + block + L"\\" + key;
  if (VerQueryValueW(data.data(), path.c_str(), &value, &length) == 0 || length == 0) return L"";
  return std::wstring(static_cast<const wchar_t*>(value));
}

TEST(WindowsExecutable, CarriesItsVersionInformation) {
  EXPECT_EQ(VersionString(L"ProductVersion"), Wide(D88MUSIC_VERSION, CP_UTF8));
  EXPECT_EQ(VersionString(L"FileVersion"), Wide(D88MUSIC_VERSION, CP_UTF8));
  EXPECT_EQ(VersionString(L"ProductName"), L"d88music");
  EXPECT_NE(VersionString(L"FileDescription"), L"");
  EXPECT_NE(VersionString(L"LegalCopyright").find(L"MIT"), std::wstring::npos);
}

// Explorer shows the description in the user's language: a Japanese one, in Japanese.
TEST(WindowsExecutable, CarriesItsVersionInformationInJapaneseToo) {
  EXPECT_EQ(VersionString(L"ProductVersion", L"041104B0"), Wide(D88MUSIC_VERSION, CP_UTF8));
  EXPECT_EQ(VersionString(L"ProductName", L"041104B0"), L"d88music");
  const std::wstring description = VersionString(L"FileDescription", L"041104B0");
  EXPECT_EQ(description, Wide(u8"D88 ディスクイメージの音楽取り出しツール", CP_UTF8))
      << description.size();
  EXPECT_NE(description, VersionString(L"FileDescription"));
}

// The icon Explorer shows: one group with the sizes it asks for, each a 32-bit image, the
// largest a PNG as Windows stores it.
TEST(WindowsExecutable, CarriesAnIconInTheSizesExplorerShows) {
  HMODULE module = LoadLibraryExW(ToolPath().c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));
  ASSERT_NE(group, nullptr);
  const auto* directory =
      static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
  ASSERT_NE(directory, nullptr);
  // RT_GROUP_ICON (14), a GRPICONDIR: reserved, type 1, count; then 14 bytes per image, its
  // width first, its RT_ICON (3) resource last.
  const int count = directory[4] | (directory[5] << 8);
  std::vector<int> widths;
  for (int k = 0; k < count; ++k) {
    const unsigned char* entry = directory + 6 + 14 * k;
    widths.push_back(entry[0]);
    EXPECT_EQ(entry[6] | (entry[7] << 8), 32) << "bits per pixel of image " << k;
    const int id = entry[12] | (entry[13] << 8);
    HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));
    ASSERT_NE(image, nullptr) << "image " << k;
    HICON icon = CreateIconFromResourceEx(
        static_cast<PBYTE>(LockResource(LoadResource(module, image))),
        SizeofResource(module, image), TRUE, 0x00030000, entry[0], entry[0], LR_DEFAULTCOLOR);
    EXPECT_NE(icon, nullptr) << "image " << k;
    const auto* bytes =
        static_cast<const unsigned char*>(LockResource(LoadResource(module, image)));
    const bool isPng =
        bytes != nullptr && std::string(reinterpret_cast<const char*>(bytes), 4) == "\x89PNG";
    EXPECT_EQ(isPng, entry[0] == 0) << "image " << k;
    if (icon != nullptr) DestroyIcon(icon);
  }
  // 0 stands for 256: Explorer's extra large icons and high-DPI screens.
  EXPECT_EQ(widths, (std::vector<int>{16, 24, 32, 48, 0}));
  FreeLibrary(module);
}

TEST(WindowsExecutable, CarriesAManifestForLongPathsAndItsSystems) {
  HMODULE module = LoadLibraryExW(ToolPath().c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr);
  HGLOBAL loaded = LoadResource(module, found);
  ASSERT_NE(loaded, nullptr);
  const std::string manifest(static_cast<const char*>(LockResource(loaded)),
                             SizeofResource(module, found));
  EXPECT_NE(manifest.find("<longPathAware"), std::string::npos);
  EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos);
  EXPECT_NE(manifest.find("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"),
            std::string::npos);
  FreeLibrary(module);
}

// The code page a redirected log is read in: the console's, or the ANSI one with no console.
UINT LogCodePage() {
  const UINT codePage = GetConsoleOutputCP();
  return codePage != 0 ? codePage : GetACP();
}

std::wstring SystemText(DWORD code) {
  wchar_t text[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, text, 512, nullptr);
  while (length > 0 &&
         (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L' ')) {
    --length;
  }
  return std::wstring(text, length);
}

TEST(WindowsMessages, SystemTextReadsRightInTheConsolesCodePage) {
  d88test::ScratchDir dir;
  dir.Write("game.d88", d88test::BuildImage(d88test::SampleDisk()));
  std::filesystem::create_directory(dir.path() / "MUS03");
  const d88test::RunResult result = d88test::RunTool(dir, {"game.d88"});
  EXPECT_EQ(result.status, 1);
  // The runner has read the log in its code page (Shift_JIS for 932) into UTF-8: a system text
  // written in the wrong encoding shows here as replacement characters.
  const UINT codePage = LogCodePage();
  const std::wstring err = Wide(result.err, CP_UTF8);
  const std::wstring expected = SystemText(ERROR_ACCESS_DENIED);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(err.rfind(L"d88music: MUS03: cannot replace: ", 0), 0u);
  EXPECT_NE(err.find(expected), std::wstring::npos)
      << "code page " << codePage << ": " << result.err;
}

// "/?" is how Windows programs are asked for their help. Run from a program, with the handles
// redirected, the tool is not alone on a console: it neither waits nor asks for Enter.
TEST(WindowsCommandLine, SlashQuestionMarkShowsTheHelp) {
  d88test::ScratchDir dir;
  const d88test::RunResult result = d88test::RunTool(dir, {"/?"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.rfind("Usage: ", 0), 0u) << result.out;
  EXPECT_EQ(result.out.find("Enter"), std::string::npos);
  EXPECT_EQ(result.err, "");
}

}  // namespace
