// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Qor_Declarations.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/Qor_Resources.h"

namespace {

// Keeps declarations in a map keyed by upper-cased class name, and converts declared numbers with
// checks. Registration and lookup both fold the name, so case does not matter.
std::string UpperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char character) { return static_cast<char>(std::toupper(character)); });
  return text;
}

// Filled during library load, before the host can call anything; read-only afterwards.
std::map<std::string, TDeclaration>& Registry() {
  // Built on first use, so registrars in other source files work whatever order static objects are
  // initialised in.
  static std::map<std::string, TDeclaration> registry;
  return registry;
}

}  // namespace

void RegisterDeclaration(const TDeclaration& declaration) {
  Registry().insert_or_assign(UpperCase(declaration.ClassName), declaration);
}

const TDeclaration* FindDeclaration(const std::string& className) {
  const auto found = Registry().find(UpperCase(className));
  return found == Registry().end() ? nullptr : &found->second;
}

const TDeclaration& GetDeclaration(const std::string& className) {
  if (const TDeclaration* declaration = FindDeclaration(className)) return *declaration;
  throw EResNotFound(FormatText("Resource %s not found", className.c_str()));
}

double DeclaredFloat(const TDeclaredProperty& property) {
  // Integers are tried first, so a declared 3 gives 3.0; other non-double kinds raise
  // EPropertyError.
  if (const int64_t* integer = std::get_if<int64_t>(&property.Value)) return static_cast<double>(*integer);
  return DeclaredValue<double>(property);
}

int32_t DeclaredInt32(const TDeclaredProperty& property) {
  const int64_t value = DeclaredValue<int64_t>(property);
  // Checked before narrowing: 2147483647 passes, 2147483648 raises.
  if (value < INT32_MIN || value > INT32_MAX)
    throw EPropertyError(FormatText("Value of %s out of range", property.Name.c_str()));
  return static_cast<int32_t>(value);
}
