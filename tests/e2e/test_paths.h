#pragma once
// Where tests find their files and keep theirs; free of X11's headers, so that GPU tests can
// include it next to the system's own names.
#include <string>

// The source tree (its Shaders folder and the tests' own files).
std::string SourceDirectory();
// Points fontconfig at the tests' own fonts.conf, which knows only the faces the project
// installs, so that glyphs do not depend on what else the machine has.
void PinTestFonts();
// A path in the folder where tests keep files for a person to look at (made when missing).
std::string ArtifactPath(const std::string& name);
