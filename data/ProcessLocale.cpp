/*
 * Sets the process's numeric and message locale categories to C.
 */
#include "ProcessLocale.h"
#include <clocale>

namespace ProcessLocale {

void keepCForLibraries()
{
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_MESSAGES, "C");
}

} // namespace ProcessLocale
