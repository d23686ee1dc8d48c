#pragma once
// fontconfig's configuration as the font service loads it. fontconfig opens every file of a
// font folder whose cache is out of date, and an open of a FIFO or a device waits for ever; a
// folder that holds anything but folders and regular files is therefore kept out of the scan
// (its faces are not offered).
#include <fontconfig/fontconfig.h>

// The user's configuration with its fonts, or null.
FcConfig* LoadFontConfiguration();
