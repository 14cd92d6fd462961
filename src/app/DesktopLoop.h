// The desktop host: a real window, real time, the mouse as a finger and Escape as the back key.
#pragma once

#include "app/AppRuntime.h"

// Opens the window and runs frames until it is closed. Returns the exit status.
int RunDesktop(AppRuntime& app);
