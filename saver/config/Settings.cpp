/*
 * Stores the saver's nine settings in an ini file through TIniFile. TSettingsReader opens the file
 * once and reads one key per call, each with a default equal to the matching TSaverSettings
 * initialiser. ReadSettings fills a TSaverSettings from one reader, and WriteSettings writes the
 * same keys in the same order from a TIniFile of its own.
 */
#include "saver/config/Settings.h"

const char* const SettingsFileName = "vesk30.ini";
const char* const SettingsSection = "config";

// The file is opened once here and kept until the reader is destroyed, so all nine getters read
// through the same TIniFile.
TSettingsReader::TSettingsReader() : FIni(std::make_unique<TIniFile>(SettingsFileName)) {}

// Each default below matches the field's initialiser in TSaverSettings, so a missing key reads the
// same as a freshly made struct: Skip true, ShutTime 30, and so on.
bool TSettingsReader::Skip() { return FIni->ReadBool(SettingsSection, "skip", true); }
bool TSettingsReader::PlayDirectory() { return FIni->ReadBool(SettingsSection, "playdirectory", false); }
std::string TSettingsReader::PlayFile() { return FIni->ReadString(SettingsSection, "playfile", ""); }
bool TSettingsReader::Shutdown() { return FIni->ReadBool(SettingsSection, "shutdown", false); }
int TSettingsReader::ShutTime() { return FIni->ReadInteger(SettingsSection, "shuttime", 30); }
bool TSettingsReader::AllowMouse() { return FIni->ReadBool(SettingsSection, "allowmouse", true); }
bool TSettingsReader::AllowClick() { return FIni->ReadBool(SettingsSection, "allowclick", false); }
bool TSettingsReader::AllowKey() { return FIni->ReadBool(SettingsSection, "allowkey", false); }
bool TSettingsReader::ShowTime() { return FIni->ReadBool(SettingsSection, "showtime", false); }

// A single reader serves all nine reads; its file is released when the function returns.
TSaverSettings ReadSettings() {
    TSettingsReader reader;
    TSaverSettings s;
    s.Skip = reader.Skip();
    s.PlayDirectory = reader.PlayDirectory();
    s.PlayFile = reader.PlayFile();
    s.Shutdown = reader.Shutdown();
    s.ShutTime = reader.ShutTime();
    s.AllowMouse = reader.AllowMouse();
    s.AllowClick = reader.AllowClick();
    s.AllowKey = reader.AllowKey();
    s.ShowTime = reader.ShowTime();
    return s;
}

// The key strings here must match the reader's exactly; a misspelt key would be written but never
// read back, and the reader's default would be used instead.
void WriteSettings(const TSaverSettings& Settings) {
    TIniFile ini(SettingsFileName);
    ini.WriteBool(SettingsSection, "skip", Settings.Skip);
    ini.WriteBool(SettingsSection, "playdirectory", Settings.PlayDirectory);
    ini.WriteString(SettingsSection, "playfile", Settings.PlayFile);
    ini.WriteBool(SettingsSection, "shutdown", Settings.Shutdown);
    ini.WriteInteger(SettingsSection, "shuttime", Settings.ShutTime);
    ini.WriteBool(SettingsSection, "allowmouse", Settings.AllowMouse);
    ini.WriteBool(SettingsSection, "allowclick", Settings.AllowClick);
    ini.WriteBool(SettingsSection, "allowkey", Settings.AllowKey);
    ini.WriteBool(SettingsSection, "showtime", Settings.ShowTime);
}
