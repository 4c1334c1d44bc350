#pragma once

// The windows the main window's entries open, by class name. An entry whose window is
// not listed here stays disabled; new windows are added in MenuWindows.cpp.
namespace MenuWindows {
void registerDefaults(); // adds the built-in factories that are not set yet
}
