#pragma once

// What came of a project handed in from outside (the command line, a second launch).
enum class HLOpenOutcome {
    Opened,
    // Not opened, and the window told the user why: not a project, a damaged one, a save
    // before it that failed. (Also a window busy with a save or an open, which the projects
    // waiting for the window never meet.)
    Refused,
    // Kept out by the user's Cancel, of the unsaved-changes question, the save panel or the
    // busy sheet: the window has nothing to tell.
    Cancelled,
};
