#pragma once

namespace veskinst {

// The program: initialise the application, title it, create the hidden
// form (whose creation does the work) and ask the application to end.
// Runs on the backend installed by the entry (or by a test).
void Run();

}  // namespace veskinst
