// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "common/Qor_Common.h"
#include "platform/Qor_Declarations.h"
#include "platform/Qor_Resources.h"

// Declared outside the unnamed namespace: inside it the name would have internal linkage, and the
// call below could not reach the table's definition.
const TResourceTable& TestResources();

namespace {

TEST(Utf8Prefix, CutsOnlyBetweenCharacters) {
  struct Case {
    std::string_view Text;
    std::size_t MaxBytes;
    std::string_view Expected;
  };
  // MaxBytes counts bytes, not characters. Two euro signs take six bytes, so a limit of 5 keeps
  // only the first three; a limit too small for the first character gives an empty text.
  const Case cases[] = {
      {"abc", 8, "abc"},
      {"abcdef", 3, "abc"},
      {"ab\xC2\xB0", 3, "ab"},           // degree sign would be split
      {"ab\xC2\xB0", 4, "ab\xC2\xB0"},
      {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},  // three-byte euro signs
      {"\xC2\xB5", 1, ""},
      {"", 0, ""},
  };
  for (const Case& cut : cases) EXPECT_EQ(Utf8Prefix(cut.Text, cut.MaxBytes), cut.Expected) << cut.Text;
}

TEST(Declarations, FoundByClassNameInAnyCase) {
  RegisterDeclaration({"TDeclaredThing", "DeclaredThing", {{"Answer", int64_t{42}}}});
  for (const char* name : {"TDeclaredThing", "TDECLAREDTHING", "tdeclaredthing"}) {
    const TDeclaration* declaration = FindDeclaration(name);
    ASSERT_NE(declaration, nullptr) << name;
    EXPECT_EQ(DeclaredInt32(declaration->Properties.at(0)), 42);
  }
}

TEST(Declarations, MissingClassRaisesResourceNotFound) {
  // A missing class has two answers: this lookup returns null, while GetDeclaration throws with
  // the class name in its message.
  EXPECT_EQ(FindDeclaration("TNobodyDeclaredThis"), nullptr);
  try {
    GetDeclaration("TNobodyDeclaredThis");
    FAIL() << "no exception";
  } catch (const EResNotFound& error) {
    EXPECT_STREQ(error.what(), "Resource TNobodyDeclaredThis not found");
  }
}

TEST(Declarations, ValuesOfTheWrongKindOrRangeAreRejected) {
  const TDeclaredProperty text{"Name", std::string("x")};
  // 2^40 fits int64_t but not 32 bits, so the conversion has to throw rather than truncate.
  const TDeclaredProperty huge{"Count", int64_t{1} << 40};
  const TDeclaredProperty integer{"Rate", int64_t{48000}};
  EXPECT_THROW(DeclaredValue<bool>(text), EPropertyError);
  EXPECT_THROW(DeclaredInt32(huge), EPropertyError);
  EXPECT_THROW(DeclaredFloat(text), EPropertyError);
  // Integers are accepted where a float is wanted; 48000 converts exactly, so plain equality
  // holds.
  EXPECT_EQ(DeclaredFloat(integer), 48000.0);
}

TEST(Resources, EmbeddedFilesAreFoundByNameAndType) {
  const TResourceTable& table = TestResources();
  ASSERT_EQ(table.Entries().size(), 2u);
  const auto greeting = table.Get("greeting", "txt");
  EXPECT_EQ(std::string(greeting.begin(), greeting.end()), "Hello, resources");
  // An empty file still counts as an entry: Get returns an empty range for it instead of throwing.
  EXPECT_TRUE(table.Get("Empty", "BIN").empty());
  EXPECT_EQ(table.Find("Greeting", "PNG"), nullptr);
  try {
    table.Get("Background", "PNG");
    FAIL() << "no exception";
  } catch (const EResNotFound& error) {
    // The message carries the name without the type.
    EXPECT_STREQ(error.what(), "Resource Background not found");
  }
}

}  // namespace
