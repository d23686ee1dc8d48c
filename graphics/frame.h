#pragma once
// The steps that draw one frame.
#include "platform/status.h"

// Clears the colour target to (0.0, 0.2, 0.4, 0.0) and the depth target to 1.0, then binds
// the three draw buffers again (text drawing may have replaced them). Returns 0.
Status BeginFrame();
