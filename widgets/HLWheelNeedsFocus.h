#pragma once

// A wheel changes a control's value (a menu, a spin box, a slider) only while the control has
// focus: without it the wheel goes on to the scroll view around the control, so turning the
// wheel over a pane scrolls it instead of silently editing whatever passes under the pointer.
// Such controls take focus from a click or the Tab key, never from the wheel. One filter on
// the application serves every window, made before it or after.
namespace HLWheelNeedsFocus {
// Call once on the application's thread; later calls do nothing.
void install();
} // namespace HLWheelNeedsFocus
