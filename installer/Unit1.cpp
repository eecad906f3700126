#include "installer/Unit1.h"

#include "platform/Backend.h"

TForm1* Form1 = nullptr;

namespace veskinst {

namespace {

platform::System& System() { return platform::current().system(); }

// Every attribute a plain saver file may carry: read-only, hidden, system,
// volume label, folder, archive.
constexpr std::uint32_t kAttributeMask = 63;

std::string WithTrailingBackslash(std::string Path) {
    if (Path.empty() || Path.back() != '\\') {
        Path += '\\';
    }
    return Path;
}

// Arguments are counted up to the first empty one.
int ArgumentCount(const std::vector<std::string>& Arguments) {
    int Count = 0;
    while (Count < int(Arguments.size()) && !Arguments[std::size_t(Count)].empty()) {
        ++Count;
    }
    return Count;
}

}  // namespace

std::string OwnFolder(const std::string& ModulePath) {
    // UTF-8 never has "\" or ":" inside a multi-byte character, so the last
    // one found is a real separator.
    const auto Cut = ModulePath.find_last_of("\\:");
    return WithTrailingBackslash(Cut == std::string::npos ? std::string() : ModulePath.substr(0, Cut + 1));
}

std::int32_t FileAge(const std::string& Path) {
    const auto Entries = System().findFiles(Path);
    if (Entries.empty() || (Entries.front().attributes & platform::win::FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return -1;
    }
    const auto Local = System().fileTimeToLocal(Entries.front().lastWriteTime);
    const auto Packed = System().fileTimeToDosDateTime(Local);
    return Packed ? std::int32_t(*Packed) : -1;
}

bool IsBareFileName(const std::string& Name) {
    // Folder separators, a drive, wildcards and the other characters no
    // Windows file name may hold.
    return !Name.empty() && Name.find_first_of("\\/:*?\"<>|") == std::string::npos && Name != "." &&
           Name != "..";
}

std::string SaverName(const std::string& OwnFolder) {
    const auto Arguments = System().commandLineArguments();
    if (ArgumentCount(Arguments) == 1) {
        return IsBareFileName(Arguments.front()) ? Arguments.front() : std::string();
    }
    // Only the first entry of the listing is looked at.
    const auto Entries = System().findFiles(OwnFolder + "*.scr");
    if (Entries.empty()) {
        return {};
    }
    const auto& First = Entries.front();
    return (First.attributes & kAttributeMask) == First.attributes ? First.name : std::string();
}

}  // namespace veskinst

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("自动安装");
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
}

void TForm1::FormCreate(TObject*) {
    using namespace veskinst;
    auto& System = platform::current().system();

    const std::string Folder = OwnFolder(System.moduleFileName());
    const std::string Name = SaverName(Folder);
    if (Name.empty()) {
        return;
    }
    const std::string Source = Folder + Name;
    std::string SystemFolder = System.systemDirectory();
    if (SystemFolder.empty() || SystemFolder.back() != '\\') {
        SystemFolder += '\\';
    }
    const std::string Destination = SystemFolder + Name;

    const std::int32_t SourceAge = FileAge(Source);
    if (SourceAge != -1 && SourceAge != FileAge(Destination)) {
        System.deleteFile(Destination);
        System.copyFile(Source, Destination, false);
    }
    // A failed copy above has left no destination: try once more.
    if (SourceAge != -1 && FileAge(Destination) == -1) {
        System.copyFile(Source, Destination, false);
    }
    System.shellExecute(0, "install", Destination, "", "", platform::win::SW_SHOW);
}
