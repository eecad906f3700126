/*
 * Wraps one installer pass in a hidden application: Form1's creation performs the install, then
 * the application ends and the global form pointer is cleared.
 */
#include "installer/Installer.h"

#include "components/Forms.h"
#include "installer/Unit1.h"

namespace veskinst {

void Run() {
    TApplication App;
    Application->Initialize();
    Application->SetTitle("屏保自动安装");
    Application->SetShowMainForm(false);
    Application->CreateForm(Form1);
    Application->Terminate();
    Form1 = nullptr;
}

}  // namespace veskinst
