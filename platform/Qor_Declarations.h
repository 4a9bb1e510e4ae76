// SPDX-License-Identifier: GPL-3.0-or-later
// Component declarations: the declared properties of a class, kept as data in
// the code and registered under the class name. A reader applies them, one by
// one, through the component's ordinary setters.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "common/Qor_Exception.h"

// A declaration names a property the class does not have, or gives it a value of the wrong kind.
class EPropertyError : public Exception {
 public:
  using Exception::Exception;
};

struct TDeclaredProperty;

// An enumeration member by name, e.g. vpcEffect.
struct TIdentifier {
  std::string Name;
};

// A set of enumeration members by name, e.g. {effFlagsHasEditor, effFlagsCanReplacing}.
struct TIdentifierSet {
  std::vector<std::string> Names;
};

// A callback by the name of the component's method that serves it.
struct TMethodName {
  std::string Name;
};

// One item of an owned collection: its own declared properties.
struct TDeclaredItem {
  std::vector<TDeclaredProperty> Properties;
};

struct TDeclaredCollection {
  std::vector<TDeclaredItem> Items;
};

using TDeclaredValue =
    std::variant<bool, int64_t, double, std::string, TIdentifier, TIdentifierSet, TMethodName, TDeclaredCollection>;

struct TDeclaredProperty {
  std::string Name;
  TDeclaredValue Value;
};

struct TDeclaration {
  std::string ClassName;
  std::string RootName;
  std::vector<TDeclaredProperty> Properties;
};

// Registers a declaration under its class name (case-insensitive); a later
// registration for the same class replaces the earlier one.
void RegisterDeclaration(const TDeclaration& declaration);

// The declaration of a class; null when the class has none.
const TDeclaration* FindDeclaration(const std::string& className);

// The declaration of a class; raises EResNotFound "Resource %s not found" when it has none.
const TDeclaration& GetDeclaration(const std::string& className);

// Registers a declaration during library load: one static object per declaration.
struct TDeclarationRegistrar {
  explicit TDeclarationRegistrar(const TDeclaration& declaration) { RegisterDeclaration(declaration); }
};

// Typed access to a declared value; raises EPropertyError naming the property on a type mismatch.
template <typename Value>
const Value& DeclaredValue(const TDeclaredProperty& property) {
  if (const Value* value = std::get_if<Value>(&property.Value)) return *value;
  throw EPropertyError(FormatText("Invalid property value of %s", property.Name.c_str()));
}

// A declared number as a floating-point value: integers are accepted too.
double DeclaredFloat(const TDeclaredProperty& property);
// A declared integer that must fit 32 bits; raises EPropertyError otherwise.
int32_t DeclaredInt32(const TDeclaredProperty& property);
