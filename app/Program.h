#pragma once
// The program's run on a started platform, shared by the entry and the in-process road tests.

// Makes every control class known to the form reader, creates the main window from its
// description, runs the message loop until the window closes and shows whatever escapes in the
// error box. Returns the exit status: 1 when an error box was shown, else 0, so a failure is
// never reported as success to a script.
int RunProgram();
