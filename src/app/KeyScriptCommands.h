// The keyboard commands of headless scripts:
//   key NAME            presses a key through the event system, then runs one frame (the key is
//                       handled in that frame's Input stage). NAME is one of Tab, Shift+Tab,
//                       Return, space, Up, Down, Left, Right, Home, End, PageUp, PageDown,
//                       Escape (Escape is also the back key).
//   expect-focus PATH   the focus ring is shown, on the object PATH names (or, for "none", no
//                       ring is shown).
#pragma once

#include "app/ScriptCommands.h"

void RegisterKeyScriptCommands(ScriptCommands& commands);
