#pragma once

// The saver's settings file: nine keys of section "config" in
// "vesk30.ini", opened by its bare name, so the profile functions keep it
// in the Windows folder and every copy of the saver shares it.
//
// Reading gives each key's default when the file, the section or the key
// is missing or the value is no integer where one is expected (integers
// accept "0x" as well as "$" before hexadecimal digits; any non-zero
// integer is true). Writing stores the nine keys in a fixed order, each
// with its own profile call, so each value reaches the file at once; a
// write that fails raises EIniFileException "Unable to write to vesk30.ini"
// and the later keys are not written.

#include <memory>
#include <string>

#include "components/IniFiles.h"

extern const char* const SettingsFileName;  // "vesk30.ini"
extern const char* const SettingsSection;   // "config"

// The nine settings as the configuration panel's controls hold them, in
// writing order.
struct TSaverSettings {
    bool Skip = true;
    bool PlayDirectory = false;
    std::string PlayFile;
    bool Shutdown = false;
    int ShutTime = 30;
    bool AllowMouse = true;
    bool AllowClick = false;
    bool AllowKey = false;
    bool ShowTime = false;
};

// Reads one key at a time, with the key's default, from a file opened for
// the reader's lifetime (the form reads them in order between its own
// steps).
class TSettingsReader {
public:
    TSettingsReader();
    bool Skip();
    bool PlayDirectory();
    std::string PlayFile();
    bool Shutdown();
    int ShutTime();
    bool AllowMouse();
    bool AllowClick();
    bool AllowKey();
    bool ShowTime();

private:
    std::unique_ptr<TIniFile> FIni;
};

// Reads all nine keys, in reading order.
TSaverSettings ReadSettings();

// Writes the nine keys in order (see the file comment).
void WriteSettings(const TSaverSettings& Settings);
