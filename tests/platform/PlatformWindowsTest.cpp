// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows units of the platform layer that the black-box suites do not
// reach on their own: text across the API, the module's instance handle,
// the loader's refusal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/Qor_Exception.h"
#include "platform/Qor_DynamicLibrary.h"
#include "platform/Qor_WindowsModule.h"
#include "platform/Qor_WindowsText.h"

namespace {

TEST(WindowsText, RoundTripsEveryPlaneAndMarksBrokenBytes) {
  // Degree sign, pi, a CJK character and one outside the basic plane (a surrogate pair in UTF-16).
  const std::string text = "\xC2\xB0 \xCF\x80 \xE6\xB8\xAC \xF0\x9F\x8E\xB5";
  const std::wstring wide = WideText(text);
  EXPECT_EQ(wide, L"\u00B0 \u03C0 \u6E2C \U0001F3B5");
  EXPECT_EQ(Utf8Text(wide), text);
  EXPECT_EQ(WideText("a\xFF" "b"), L"a\uFFFDb");
  EXPECT_EQ(WideText(""), L"");
}

TEST(WindowsModule, InstanceHandleIsTheModulesImage) {
  // An instance handle is the address of the module's image, which starts with the DOS header.
  const auto* image = static_cast<const char*>(WindowsModuleInstance());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(std::memcmp(image, "MZ", 2), 0);
}

TEST(WindowsDynamicLibrary, MissingLibraryRaisesTheSystemsReason) {
  try {
    TDynamicLibrary library("no such library \xC2\xB0.dll");
    FAIL() << "loaded a library that does not exist";
  } catch (const Exception& error) {
    EXPECT_GT(std::strlen(error.what()), 0u);
  }
  EXPECT_FALSE(TDynamicLibrary::IsLoaded("no such library \xC2\xB0.dll"));
}

}  // namespace
