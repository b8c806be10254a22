#pragma once

#include <string>

namespace qt::test {

// Switches the whole process to a locale whose decimal separator is a comma, as a host may do with
// setlocale(LC_ALL, ""). The locale is built with localedef the first time any test asks for it.
// False, with the reason in *why, when the system cannot build or select one.
bool UseCommaDecimalLocale(std::string* why);

// Back to the "C" locale.
void UseClassicLocale();

}  // namespace qt::test
