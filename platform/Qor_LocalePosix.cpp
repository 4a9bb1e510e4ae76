// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Qor_Locale.h"

#include <langinfo.h>
#include <locale.h>

#include <string>

namespace {

std::string ReadDecimalSeparator() {
  // The host owns the process locale, so the user's one is opened privately.
  const locale_t userLocale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (userLocale == static_cast<locale_t>(0)) return ".";
  const char* radix = nl_langinfo_l(RADIXCHAR, userLocale);
  std::string separator = radix && *radix ? radix : ".";
  freelocale(userLocale);
  return separator;
}

}  // namespace

std::string_view DecimalSeparator() {
  static const std::string separator = ReadDecimalSeparator();
  return separator;
}
