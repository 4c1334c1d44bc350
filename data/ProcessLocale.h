#pragma once

// The C library's locale for the whole process. Qt's application object sets every
// category from the environment; under LANG=pt_BR.UTF-8 the libraries we use would then
// write and read numbers as "29,8" with printf and strtod (the workbook writer stores
// numbers its format cannot read) and the embedded database engine would report system
// errors in Portuguese ("Arquivo ou diretório inexistente"), which the data layer
// recognises by their C texts. Our own texts go through QLocale and Qt's translations and
// are not affected.
namespace ProcessLocale {

// Puts LC_NUMERIC and LC_MESSAGES back to "C". Call once, right after the application
// object is made.
void keepCForLibraries();

} // namespace ProcessLocale
