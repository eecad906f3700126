#pragma once

// INI files through the system's private-profile functions.

#include <optional>
#include <string>

#include "components/Classes.h"

class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// The file name goes to the profile functions unchanged (a bare name
// lies in the Windows folder). Reads go through a 2048-byte buffer, so a
// value is at most 2047 bytes. Each write reaches the profile functions at
// once; a failed one raises EIniFileException "Unable to write to <file>".
// Destroying the object asks the profile functions to flush the file.
class TIniFile : public TObject {
public:
    explicit TIniFile(const std::string& FileName) : FFileName(FileName) {}
    ~TIniFile() override;
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const std::string& FileName() const { return FFileName; }

    std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default);
    // The value text; when longer than two characters and starting "0x" or
    // "0X", that prefix reads as "$". Then as TryStrToInt: leading blanks,
    // one sign, decimal digits or hexadecimal ones after "$", "x" or "X".
    // Anything else (an empty or missing value too) gives Default.
    int ReadInteger(const std::string& Section, const std::string& Ident, int Default);
    // An integer with default 1 or 0; any non-zero value is true.
    bool ReadBool(const std::string& Section, const std::string& Ident, bool Default);

    void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
    void WriteInteger(const std::string& Section, const std::string& Ident, int Value);
    void WriteBool(const std::string& Section, const std::string& Ident, bool Value);  // "1" or "0"

    void DeleteKey(const std::string& Section, const std::string& Ident);
    void EraseSection(const std::string& Section);
    void UpdateFile();

    static constexpr std::uint32_t BufferSize = 2048;

private:
    void Write(const std::optional<std::string>& Section, const std::optional<std::string>& Ident,
               const std::optional<std::string>& Value);
    std::string FFileName;
};
