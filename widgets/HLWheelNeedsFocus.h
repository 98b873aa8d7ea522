#pragma once

// A wheel changes a control's value (a menu, a spin box, a slider) only while the control has focus
// the user gave it (a click, Tab or Backtab, its shortcut): otherwise the wheel goes on to the
// scroll view around the control, so turning the wheel over a pane scrolls it instead of silently
// editing whatever passes under the pointer. The focus a window gives its first control as it opens
// is not the user's, nor the focus Qt hands on from a control being disabled or hidden; a control's
// own list opening and closing keeps the focus it had. Such controls never take focus from the
// wheel. One filter on the application serves every window, made before it or after.
namespace HLWheelNeedsFocus {
// Call once on the application's thread; later calls do nothing.
void install();
} // namespace HLWheelNeedsFocus
