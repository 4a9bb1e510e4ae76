// SPDX-License-Identifier: GPL-3.0-or-later
// The version resource of each shipped binary as Windows reads it (what
// Explorer's Details tab and hosts' plug-in managers show).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Qor_WindowsText.h"
#include "tests/support/CaseName.h"
#include "tests/support/PluginPaths.h"

namespace {

// Checks the version information stored in each listed binary against the project's version and
// the names expected of it. SetUp loads the whole block into FBlock before each test. The string
// test then reads it through Text and the other reads the numeric part directly, both by way of
// pointers that VerQueryValueW returns into that block.
struct BinaryCase {
  const char* Name;
  const char* Path;
  const char* Description;
  const char* FileName;
};

const BinaryCase kBinaries[] = {
    {"Stereo", kStereoPlugin, "Rotaphon phase rotator (stereo)", "SorvantaPhaseStereo.dll"},
    {"Mono", kMonoPlugin, "Rotaphon phase rotator (mono)", "SorvantaPhaseMono.dll"},
    {"VstTool", QOR_VSTTOOL, "vsttool: loads VST 2.4 plug-ins and works with them", "vsttool.exe"},
};

class VersionResource : public testing::TestWithParam<BinaryCase> {
 protected:
  // The size has to be asked for first, because the caller supplies the buffer. A failed ASSERT
  // here keeps the test body from running on an empty block.
  void SetUp() override {
    const std::wstring path = WideText(GetParam().Path);
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    ASSERT_GT(size, 0u) << "no version resource in " << GetParam().Path;
    FBlock.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, FBlock.data()));
  }

  // Looks in a single language and code-page table, so a string filed under another one counts as
  // missing. The placeholder makes such a lookup fail its comparison with a readable message
  // instead of following a null pointer.
  std::string Text(const char* key) {
    const std::wstring query = WideText(std::string("\\StringFileInfo\\040904B0\\") + key);
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(FBlock.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
      return "(missing)";
    return Utf8Text(value);
  }

  // Must not be resized while a queried pointer is in use, since the pointer leads into it.
  std::vector<std::uint8_t> FBlock;
};

TEST_P(VersionResource, NamesTheProjectsVersionVendorAndFile) {
  EXPECT_EQ(Text("CompanyName"), "Qor Audio Project");
  EXPECT_EQ(Text("ProductName"), "Qor Effect Examples");
  EXPECT_EQ(Text("FileDescription"), GetParam().Description);
  EXPECT_EQ(Text("FileVersion"), QOR_PROJECT_VERSION);
  EXPECT_EQ(Text("ProductVersion"), QOR_PROJECT_VERSION);
  EXPECT_EQ(Text("OriginalFilename"), GetParam().FileName);
}

TEST_P(VersionResource, FixedPartCarriesTheSameVersion) {
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(FBlock.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
  // Each 32-bit half holds two numbers: for 1.2.3 the upper half is 0x00010002 and the lower one
  // starts with 3. The fourth number is left out of the text and is covered only by comparing the
  // product and file halves.
  const std::string version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(HIWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(version, QOR_PROJECT_VERSION);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  EXPECT_EQ(fixed->dwFileType, std::string(GetParam().FileName).ends_with(".exe") ? VFT_APP : VFT_DLL);
}

INSTANTIATE_TEST_SUITE_P(Shipped, VersionResource, testing::ValuesIn(kBinaries), CaseName);

}  // namespace
