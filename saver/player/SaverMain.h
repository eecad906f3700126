#pragma once

// The saver program: the application object, the form, the message loop.
// The entry installs the platform's backend first. Returns the exit code.
// (Kept apart from the form's header so that the Windows entry can name it
// without the class library's declarations meeting <windows.h>.)
int SaverMain();
