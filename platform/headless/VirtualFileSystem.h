#pragma once

// An in-memory Windows-style file system: drive letters, one current drive
// and folder, backslashes (forward slashes are accepted as well), names
// compared without regard to the case of ASCII letters, an attribute word
// and a last-write time (FILETIME, UTC) on every entry.
//
// Path resolution, as GetFullPathName does it:
//   "C:\a\b"  absolute;        "\a\b"  the root of the current drive;
//   "C:a"     relative to the current folder when C is the current drive,
//             else to the root of C;   "a\b"  relative to the current folder.
// "." and ".." are resolved, empty components dropped, and trailing dots and
// blanks cut from each component ("a.swf." is "a.swf"). UNC paths are not
// modelled and resolve to nothing.
//
// Listing (FindFirstFile/FindNextFile): the last component of the pattern may
// hold * (any run of characters) and ? (exactly one); "*.*" matches every
// name. A name also matches through its generated 8.3 alias, as on a volume
// that makes short names (so "*.swf" finds "d.swfx", whose alias is
// D~1.SWF); setShortNameMatching(false) turns that off. Folders other than a
// root list "." and ".." first. The other entries come sorted by name with
// ASCII letters folded to upper case (the order of an NTFS directory and,
// case-insensitively, Wine's); setListingOrder() puts named entries of one
// folder first in a given order, to model other file systems.
//
// Writability: an entry with FILE_ATTRIBUTE_READONLY cannot be written or
// deleted; a folder marked unwritable (setFolderWritable(path, false), as a
// folder whose access list denies the user) refuses creating, replacing and
// deleting the entries directly inside it. Refusals give ERROR_ACCESS_DENIED.
//
// Names and file contents are bytes: UTF-8 on this side of the seam, never
// converted.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace platform {

class VirtualFileSystem {
public:
    struct Entry {
        std::string path;  // full path as first spelled, e.g. "C:\WINDOWS\vesk.ini"
        std::string name;  // last component; the drive root's name is "C:\"
        bool folder = false;
        std::uint32_t attributes = 0;
        FileTime lastWriteTime = 0;
        std::vector<std::uint8_t> bytes;
        bool writable = true;  // folders only: may entries inside be changed
    };

    // Windows error codes the operations return (0 = success).
    static constexpr std::uint32_t kFileNotFound = 2;
    static constexpr std::uint32_t kPathNotFound = 3;
    static constexpr std::uint32_t kAccessDenied = 5;
    static constexpr std::uint32_t kFileExists = 80;
    static constexpr std::uint32_t kInvalidName = 123;

    // Starts with drive C: holding only its root, current folder "C:\".
    VirtualFileSystem();

    // The full path a path names, or none when it cannot name anything.
    std::optional<std::string> resolve(const std::string& path) const;

    std::string currentDirectory() const { return m_current; }
    // Fails (false) when the folder does not exist.
    bool setCurrentDirectory(const std::string& path);

    const Entry* find(const std::string& path) const;
    bool exists(const std::string& path) const { return find(path) != nullptr; }

    // Test set-up: create or replace, making missing parent folders (and the
    // drive). These ignore writability. Throws std::invalid_argument for a
    // path that resolves to nothing or runs through a file.
    void addFolder(const std::string& path, FileTime lastWriteTime = 0);
    void addFile(const std::string& path, std::vector<std::uint8_t> bytes,
                 std::uint32_t attributes = win::FILE_ATTRIBUTE_ARCHIVE, FileTime lastWriteTime = 0);
    void addFile(const std::string& path, const std::string& bytes,
                 std::uint32_t attributes = win::FILE_ATTRIBUTE_ARCHIVE, FileTime lastWriteTime = 0);
    // Each returns false when there is no such entry.
    bool setAttributes(const std::string& path, std::uint32_t attributes);
    bool setLastWriteTime(const std::string& path, FileTime time);
    bool setFolderWritable(const std::string& path, bool writable);
    // Removes an entry (a folder with everything inside), ignoring writability.
    bool remove(const std::string& path);
    void setListingOrder(const std::string& folder, std::vector<std::string> names);
    void setShortNameMatching(bool on) { m_shortNames = on; }

    // The operations of the seam. Each returns a Windows error code.
    std::uint32_t readFile(const std::string& path, std::vector<std::uint8_t>& out) const;
    // Creates or replaces a file's contents; a new file gets the archive
    // attribute, an existing one keeps its word. The time becomes `now`.
    std::uint32_t writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes, FileTime now);
    std::uint32_t deleteFile(const std::string& path);
    // CopyFile: the copy gets the source's bytes, attribute word and
    // last-write time.
    std::uint32_t copyFile(const std::string& from, const std::string& to, bool failIfExists);
    std::vector<FindEntry> list(const std::string& pattern, std::uint32_t& error) const;

    // Whether `name` matches a listing pattern (one component).
    bool matches(const std::string& pattern, const std::string& name) const;
    // The 8.3 alias a long name would get (the name itself when it fits).
    static std::string shortName(const std::string& name);

private:
    static std::string keyOf(const std::string& fullPath);
    static std::string parentOf(const std::string& fullPath);
    static std::string nameOf(const std::string& fullPath);
    Entry* findMutable(const std::string& path);
    Entry& makeFolders(const std::string& fullPath, FileTime time);
    std::uint32_t checkWritableParent(const std::string& fullPath) const;

    std::map<std::string, Entry> m_entries;  // by upper-cased full path
    std::map<std::string, std::vector<std::string>> m_order;  // by folder key
    std::string m_current = "C:\\";
    bool m_shortNames = true;
};

}  // namespace platform
