// One whole run of the program on the simulated desktop, from a generated clipboard to the exit code, and the
// run's promises checked afterwards by code of its own: its own case swap, its own reading of the forms.
#pragma once

#include <string>
#include <vector>

#include "tests/generated_clipboard.h"

// Sets the desktop up as the clipboard says, runs WinMain once, and gives every promise the run broke, each as
// a sentence; none when the run kept them all. The desktop is reset first, and afterwards shows what the run left.
std::vector<std::string> RunAndCheckPromises(const GeneratedClipboard& clipboard);
