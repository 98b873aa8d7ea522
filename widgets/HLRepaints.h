#pragma once

// How the program's views are repainted. Qt clips a view it repaints against every opaque
// sibling stacked above it; the strip of a large project has thousands of sibling views, so a
// repaint of all of them (an open) grows as the square of the project. The program's views
// do not cover one another, so that clipping saves nothing and is turned off. Called once, on
// the application's thread, before its first window is shown.
namespace HLRepaints {
void setUp();
}
