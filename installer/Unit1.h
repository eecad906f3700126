#pragma once

// The installer's one form. It is never shown: its creation does all the
// work. Started beside a saver file, it copies the saver into the system
// folder when the copy there is missing or of another age, then asks the
// shell to "install" that copy (which, for a screen-saver file, makes it the
// current screen saver and opens the display settings).
//
// A command line of exactly one argument names the saver file. Only a bare
// file name is accepted: the name is joined to both the installer's own
// folder and the system folder, and the copy there deletes the destination
// first, so a name that climbs out of a folder ("..\x") or names another
// drive could delete and overwrite files anywhere. Such an argument is
// refused like a missing saver: nothing is copied or started.

#include <cstdint>
#include <string>

#include "components/Forms.h"

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* AOwner);

    void FormCreate(TObject* Sender);
};

extern TForm1* Form1;

// The pieces of FormCreate, for the tests.
namespace veskinst {

// The folder part of a path: up to and including its last "\" or ":",
// with "\" appended when it does not end in one.
std::string OwnFolder(const std::string& ModulePath);

// A file's age: its last-write time in local time packed as an MS-DOS
// date-time, or -1 when the path is missing, names a folder, or its time
// cannot be packed.
std::int32_t FileAge(const std::string& Path);

// The saver named on the command line or found in the own folder; empty
// when there is none.
std::string SaverName(const std::string& OwnFolder);

// True for a plain file name: no folder separators, no drive, no wildcards.
bool IsBareFileName(const std::string& Name);

}  // namespace veskinst
