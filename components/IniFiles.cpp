/*
 * Maps each INI read and write onto the platform's profile-string calls for the file named in
 * FFileName. Reads fetch the text and convert it. Writes go through Write, which raises
 * EIniFileException when the call reports failure. A call with section, key and value all absent
 * asks for the file to be flushed.
 */
#include "components/IniFiles.h"

#include "platform/Backend.h"

TIniFile::~TIniFile() {
    // Exceptions are swallowed so that destruction never throws; the flush is the same call
    // UpdateFile makes.
    try {
        // The flush call's result is not looked at: some platforms report
        // failure for it even when all is well.
        platform::current().system().writeProfileString(std::nullopt, std::nullopt, std::nullopt, FFileName);
    } catch (...) {
    }
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) {
    return platform::current().system().getProfileString(Section, Ident, Default, FFileName, BufferSize);
}

int TIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default) {
    std::string text = ReadString(Section, Ident, std::string());
    // Example: "0x1F" becomes "$1F", which StrToIntDef reads as 31; a bare "0x" is too short and
    // is left as it is.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text = "$" + text.substr(2);
    }
    return StrToIntDef(text, Default);
}

bool TIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile::Write(const std::optional<std::string>& Section, const std::optional<std::string>& Ident,
                     const std::optional<std::string>& Value) {
    if (!platform::current().system().writeProfileString(Section, Ident, Value, FFileName)) {
        throw EIniFileException("Unable to write to " + FFileName);
    }
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
    Write(Section, Ident, Value);
}

void TIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int Value) {
    WriteString(Section, Ident, IntToStr(Value));
}

void TIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
    WriteString(Section, Ident, Value ? "1" : "0");
}

// An absent value asks the profile functions to remove the key; EraseSection passes no key either,
// which removes the whole section.
void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) { Write(Section, Ident, std::nullopt); }

void TIniFile::EraseSection(const std::string& Section) { Write(Section, std::nullopt, std::nullopt); }

void TIniFile::UpdateFile() {
    platform::current().system().writeProfileString(std::nullopt, std::nullopt, std::nullopt, FFileName);
}
