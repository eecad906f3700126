/*
 * Keeps every folder and file in one map keyed by the upper-cased resolved full path, so lookups
 * ignore ASCII case while each Entry keeps the spelling it was first made with. Operations that
 * take a path first run it through resolve(), which applies the current folder, and then work on
 * keys built with keyOf, parentOf and nameOf; these helpers expect a resolved path whose root is
 * the three characters "X:\". Set-up calls create missing parents, while writeFile, deleteFile and
 * copyFile need an existing writable parent and return Windows error codes. Listing scans the
 * whole map for children of one folder.
 */
#include "platform/headless/VirtualFileSystem.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

namespace {

// Folds only ASCII letters; bytes of 0x80 and above pass unchanged, so UTF-8 names outside ASCII
// compare byte for byte.
char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

std::string upperAscii(std::string s) {
    for (char& c : s) {
        c = upper(c);
    }
    return s;
}

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Only the last component is checked; a backslash cannot occur in it because it is the separator,
// and ':' is refused so "a:b" is not a name.
bool hasInvalidNameCharacter(const std::string& name) {
    return name.find_first_of("*?<>|\":") != std::string::npos;
}

// Empty pieces are kept: "\a\\b" gives "", "a", "", "b"; resolve drops them.
std::vector<std::string> splitComponents(const std::string& s) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : s) {
        if (c == '\\') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    return parts;
}

// Glob with * and ?, on upper-cased text. Iterative, backtracking to the
// last star only, so it runs in O(pattern x name).
bool glob(const std::string& pattern, const std::string& name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::string::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starName = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "A*" matches "A".
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// "readme.txt" fits; "a.b.c" (two dots), ".profile" (leading dot), "longername.txt" (base over 8)
// and "a.html" (extension over 3) do not. Lower case passes here because the caller upper-cases a
// fitting name.
bool fitsEightDotThree(const std::string& name) {
    const std::size_t dot = name.find('.');
    if (dot == 0 || name.empty()) {
        return false;
    }
    if (dot != std::string::npos && name.find('.', dot + 1) != std::string::npos) {
        return false;
    }
    const std::size_t baseLength = dot == std::string::npos ? name.size() : dot;
    const std::size_t extLength = dot == std::string::npos ? 0 : name.size() - dot - 1;
    if (baseLength > 8 || extLength > 3) {
        return false;
    }
    for (char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == ' ' || std::string("+,;=[]").find(c) != std::string::npos) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The root of C: exists from the start, with time 0; remove() recreates it.
VirtualFileSystem::VirtualFileSystem() { makeFolders("C:\\", 0); }

std::string VirtualFileSystem::keyOf(const std::string& fullPath) { return upperAscii(fullPath); }

// A root (three characters or fewer) has no parent and gives "". A child of the root has its last
// backslash at index 2, so its parent keeps that backslash: "C:\a" gives "C:\", while "C:\a\b"
// gives "C:\a".
std::string VirtualFileSystem::parentOf(const std::string& fullPath) {
    if (fullPath.size() <= 3) {
        return {};
    }
    const std::size_t slash = fullPath.rfind('\\');
    return slash == 2 ? fullPath.substr(0, 3) : fullPath.substr(0, slash);
}

// A root's name is the root itself, "C:\", which matches Entry::name.
std::string VirtualFileSystem::nameOf(const std::string& fullPath) {
    if (fullPath.size() <= 3) {
        return fullPath;
    }
    return fullPath.substr(fullPath.rfind('\\') + 1);
}

std::optional<std::string> VirtualFileSystem::resolve(const std::string& in) const {
    std::string p = in;
    // Forward slashes become backslashes before anything else, so "C:/a" and "C:\a" resolve alike.
    std::replace(p.begin(), p.end(), '/', '\\');
    // Empty paths and paths starting with two backslashes resolve to nothing.
    if (p.empty() || (p.size() >= 2 && p[0] == '\\' && p[1] == '\\')) {
        return std::nullopt;
    }
    std::string base;
    std::string rest;
    // With current folder "C:\work", "C:x" gives "C:\work\x" but "D:x" gives "D:\x". m_current's
    // drive letter is always upper case because it comes from this function, so the comparison
    // after upper() holds.
    if (p.size() >= 2 && p[1] == ':' && isDriveLetter(p[0])) {
        const char drive = upper(p[0]);
        rest = p.substr(2);
        if (!rest.empty() && rest[0] == '\\') {
            base = std::string(1, drive) + ":\\";
        } else {
            base = drive == m_current[0] ? m_current : std::string(1, drive) + ":\\";
        }
    } else if (p[0] == '\\') {
        base = m_current.substr(0, 3);
        rest = p;
    } else {
        base = m_current;
        rest = p;
    }

    std::vector<std::string> parts;
    // Dropping "X:\" from the base makes the joined string relative to the root, so ".." at the
    // root is just discarded: "C:\.." is "C:\".
    for (const std::string& part : splitComponents(base.substr(3) + "\\" + rest)) {
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        // A component made only of dots and blanks, such as "...", trims to nothing and is
        // dropped.
        std::string trimmed = part;
        while (!trimmed.empty() && (trimmed.back() == '.' || trimmed.back() == ' ')) {
            trimmed.pop_back();
        }
        if (!trimmed.empty()) {
            parts.push_back(trimmed);
        }
    }
    // The result never ends in a backslash except for a root: "c:\a\.\b\..\c." gives "C:\a\c".
    std::string out = base.substr(0, 3);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        out += (i ? "\\" : "") + parts[i];
    }
    return out;
}

bool VirtualFileSystem::setCurrentDirectory(const std::string& path) {
    const auto full = resolve(path);
    const Entry* entry = full ? find(*full) : nullptr;
    if (!entry || !entry->folder) {
        return false;
    }
    // Stores the resolved spelling the caller gave, not the stored entry's spelling.
    m_current = *full;
    return true;
}

// Because find resolves again, it accepts relative and drive-relative paths as well.
const VirtualFileSystem::Entry* VirtualFileSystem::find(const std::string& path) const {
    const auto full = resolve(path);
    if (!full) {
        return nullptr;
    }
    const auto it = m_entries.find(keyOf(*full));
    return it == m_entries.end() ? nullptr : &it->second;
}

// The const_cast only removes the const that calling find on a non-const object added.
VirtualFileSystem::Entry* VirtualFileSystem::findMutable(const std::string& path) {
    return const_cast<Entry*>(find(path));
}

// Recurses up to the root, then creates folders on the way down; an existing file anywhere on the
// way throws. A new folder's path joins the parent's stored spelling with the component as given:
// with "C:\Windows" present, "C:\WINDOWS\Sys" becomes "C:\Windows\Sys". Any drive letter's root
// can be made this way.
VirtualFileSystem::Entry& VirtualFileSystem::makeFolders(const std::string& fullPath, FileTime time) {
    const auto it = m_entries.find(keyOf(fullPath));
    if (it != m_entries.end()) {
        if (!it->second.folder) {
            throw std::invalid_argument("not a folder: " + fullPath);
        }
        return it->second;
    }
    std::string path = fullPath;
    const std::string parent = parentOf(fullPath);
    if (!parent.empty()) {
        const Entry& p = makeFolders(parent, time);
        path = p.path + (p.path.size() == 3 ? "" : "\\") + nameOf(fullPath);
    }
    Entry e;
    e.path = path;
    e.name = nameOf(fullPath);
    e.folder = true;
    e.attributes = win::FILE_ATTRIBUTE_DIRECTORY;
    e.lastWriteTime = time;
    return m_entries.emplace(keyOf(fullPath), std::move(e)).first->second;
}

void VirtualFileSystem::addFolder(const std::string& path, FileTime lastWriteTime) {
    const auto full = resolve(path);
    if (!full) {
        throw std::invalid_argument("bad folder path: " + path);
    }
    makeFolders(*full, lastWriteTime);
}

// Roots and names with *, ?, <, >, |, " or : are refused. A read-only existing file is replaced
// anyway, since set-up ignores both attributes and writability.
void VirtualFileSystem::addFile(const std::string& path, std::vector<std::uint8_t> bytes, std::uint32_t attributes,
                                FileTime lastWriteTime) {
    const auto full = resolve(path);
    if (!full || full->size() <= 3 || hasInvalidNameCharacter(nameOf(*full))) {
        throw std::invalid_argument("bad file path: " + path);
    }
    const Entry& parent = makeFolders(parentOf(*full), lastWriteTime);
    const auto it = m_entries.find(keyOf(*full));
    if (it != m_entries.end() && it->second.folder) {
        throw std::invalid_argument("a folder is in the way: " + path);
    }
    Entry e;
    // Replacing an existing file keeps its first spelling.
    e.path = it != m_entries.end() ? it->second.path
                                   : parent.path + (parent.path.size() == 3 ? "" : "\\") + nameOf(*full);
    e.name = nameOf(e.path);
    e.attributes = attributes;
    e.lastWriteTime = lastWriteTime;
    e.bytes = std::move(bytes);
    m_entries[keyOf(*full)] = std::move(e);
}

void VirtualFileSystem::addFile(const std::string& path, const std::string& bytes, std::uint32_t attributes,
                                FileTime lastWriteTime) {
    addFile(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), attributes, lastWriteTime);
}

// A folder keeps FILE_ATTRIBUTE_DIRECTORY whatever word is passed.
bool VirtualFileSystem::setAttributes(const std::string& path, std::uint32_t attributes) {
    Entry* e = findMutable(path);
    if (!e) {
        return false;
    }
    e->attributes = e->folder ? (attributes | win::FILE_ATTRIBUTE_DIRECTORY) : attributes;
    return true;
}

bool VirtualFileSystem::setLastWriteTime(const std::string& path, FileTime time) {
    Entry* e = findMutable(path);
    if (!e) {
        return false;
    }
    e->lastWriteTime = time;
    return true;
}

bool VirtualFileSystem::setFolderWritable(const std::string& path, bool writable) {
    Entry* e = findMutable(path);
    if (!e || !e->folder) {
        return false;
    }
    e->writable = writable;
    return true;
}

// The prefix ends in a backslash so that removing "C:\A" leaves "C:\AB". A root key already ends
// in one, so removing "D:\" removes the whole drive.
bool VirtualFileSystem::remove(const std::string& path) {
    const auto full = resolve(path);
    if (!full || !m_entries.count(keyOf(*full))) {
        return false;
    }
    const std::string key = keyOf(*full);
    const std::string prefix = key.size() == 3 ? key : key + "\\";
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->first == key || it->first.compare(0, prefix.size(), prefix) == 0) {
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    if (!m_entries.count("C:\\")) {
        makeFolders("C:\\", 0);  // the system drive never goes
    }
    return true;
}

// The folder need not exist, and a path that resolves to nothing is silently ignored; names are
// compared without case only when listing.
void VirtualFileSystem::setListingOrder(const std::string& folder, std::vector<std::string> names) {
    const auto full = resolve(folder);
    if (full) {
        m_order[keyOf(*full)] = std::move(names);
    }
}

// Returns 0 when writing is allowed. A missing parent, or a parent that is a file, gives
// kPathNotFound. Only the direct parent's flag counts.
std::uint32_t VirtualFileSystem::checkWritableParent(const std::string& fullPath) const {
    const auto it = m_entries.find(keyOf(parentOf(fullPath)));
    if (it == m_entries.end() || !it->second.folder) {
        return kPathNotFound;
    }
    return it->second.writable ? 0 : kAccessDenied;
}

std::uint32_t VirtualFileSystem::readFile(const std::string& path, std::vector<std::uint8_t>& out) const {
    const auto full = resolve(path);
    if (!full) {
        return kPathNotFound;
    }
    const auto it = m_entries.find(keyOf(*full));
    if (it == m_entries.end()) {
        // A missing entry in an existing folder is kFileNotFound (2); when the folder is missing
        // too it is kPathNotFound (3).
        return m_entries.count(keyOf(parentOf(*full))) ? kFileNotFound : kPathNotFound;
    }
    if (it->second.folder) {
        return kAccessDenied;
    }
    out = it->second.bytes;
    return 0;
}

// The checks run in this order: root or unresolvable path, bad name, parent missing or unwritable,
// then existing folder or read-only file.
std::uint32_t VirtualFileSystem::writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                           FileTime now) {
    const auto full = resolve(path);
    if (!full || full->size() <= 3) {
        return kPathNotFound;
    }
    if (hasInvalidNameCharacter(nameOf(*full))) {
        return kInvalidName;
    }
    if (const std::uint32_t error = checkWritableParent(*full)) {
        return error;
    }
    const auto it = m_entries.find(keyOf(*full));
    if (it != m_entries.end()) {
        Entry& e = it->second;
        if (e.folder || (e.attributes & win::FILE_ATTRIBUTE_READONLY)) {
            return kAccessDenied;
        }
        e.bytes = bytes;
        e.lastWriteTime = now;
        // A change sets the archive bit; "normal" means no other bit, so it goes.
        e.attributes = (e.attributes & ~win::FILE_ATTRIBUTE_NORMAL) | win::FILE_ATTRIBUTE_ARCHIVE;
        return 0;
    }
    // at() finds the parent here, because checkWritableParent has just proved that it exists.
    const Entry& parent = m_entries.at(keyOf(parentOf(*full)));
    Entry e;
    e.path = parent.path + (parent.path.size() == 3 ? "" : "\\") + nameOf(*full);
    e.name = nameOf(*full);
    e.attributes = win::FILE_ATTRIBUTE_ARCHIVE;
    e.lastWriteTime = now;
    e.bytes = bytes;
    m_entries.emplace(keyOf(*full), std::move(e));
    return 0;
}

std::uint32_t VirtualFileSystem::deleteFile(const std::string& path) {
    const auto full = resolve(path);
    if (!full) {
        return kPathNotFound;
    }
    const auto it = m_entries.find(keyOf(*full));
    if (it == m_entries.end()) {
        return m_entries.count(keyOf(parentOf(*full))) ? kFileNotFound : kPathNotFound;
    }
    // Read-only is checked before the parent's writability, so a read-only file in an unwritable
    // folder gives kAccessDenied either way.
    if (it->second.folder || (it->second.attributes & win::FILE_ATTRIBUTE_READONLY)) {
        return kAccessDenied;
    }
    if (const std::uint32_t error = checkWritableParent(*full)) {
        return error;
    }
    m_entries.erase(it);
    return 0;
}

// failIfExists is checked before the target's read-only bit, so an existing read-only target gives
// kFileExists when that flag is set.
std::uint32_t VirtualFileSystem::copyFile(const std::string& from, const std::string& to, bool failIfExists) {
    const auto source = resolve(from);
    const auto target = resolve(to);
    if (!source || !target || target->size() <= 3) {
        return kPathNotFound;
    }
    const auto src = m_entries.find(keyOf(*source));
    if (src == m_entries.end()) {
        return m_entries.count(keyOf(parentOf(*source))) ? kFileNotFound : kPathNotFound;
    }
    if (src->second.folder) {
        return kAccessDenied;
    }
    if (keyOf(*source) == keyOf(*target)) {
        return 32;  // ERROR_SHARING_VIOLATION: the source is open for reading
    }
    if (hasInvalidNameCharacter(nameOf(*target))) {
        return kInvalidName;
    }
    if (const std::uint32_t error = checkWritableParent(*target)) {
        return error;
    }
    const auto dst = m_entries.find(keyOf(*target));
    std::string path;
    if (dst != m_entries.end()) {
        if (failIfExists) {
            return kFileExists;
        }
        if (dst->second.folder || (dst->second.attributes & win::FILE_ATTRIBUTE_READONLY)) {
            return kAccessDenied;
        }
        path = dst->second.path;
    } else {
        const Entry& parent = m_entries.at(keyOf(parentOf(*target)));
        path = parent.path + (parent.path.size() == 3 ? "" : "\\") + nameOf(*target);
    }
    // The copy takes the source's bytes, attribute word and time, but the existing target's
    // spelling or the target name as given.
    Entry copy = src->second;
    copy.path = path;
    copy.name = nameOf(path);
    m_entries[keyOf(*target)] = std::move(copy);
    return 0;
}

// "d.swfx" splits at the last dot into "D" and "SWFX", giving "D~1.SWF". "My Long File.html" gives
// "MYLONG~1.HTM". ".profile" has no extension, so its dot is dropped and it gives "PROFIL~1". The
// suffix is always "~1".
std::string VirtualFileSystem::shortName(const std::string& name) {
    if (fitsEightDotThree(name)) {
        return upperAscii(name);
    }
    const std::size_t dot = name.rfind('.');
    std::string base = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
    auto clean = [](const std::string& s) {
        std::string out;
        for (char c : s) {
            if (c == ' ' || c == '.') {
                continue;
            }
            out += std::string("+,;=[]").find(c) != std::string::npos ? '_' : upper(c);
        }
        return out;
    };
    base = clean(base).substr(0, 6) + "~1";
    ext = clean(ext).substr(0, 3);
    return ext.empty() ? base : base + "." + ext;
}

bool VirtualFileSystem::matches(const std::string& pattern, const std::string& name) const {
    // "*" and "*.*" match every name, even names without a dot.
    if (pattern == "*" || pattern == "*.*") {
        return true;
    }
    const std::string p = upperAscii(pattern);
    if (glob(p, upperAscii(name))) {
        return true;
    }
    // The alias is tried only when it differs from the upper-cased name, and never for "." or
    // "..": "*.swf" misses "d.swfx" directly but matches through "D~1.SWF".
    if (!m_shortNames || name == "." || name == "..") {
        return false;
    }
    const std::string alias = shortName(name);
    return alias != upperAscii(name) && glob(p, alias);
}

std::vector<FindEntry> VirtualFileSystem::list(const std::string& pattern, std::uint32_t& error) const {
    std::vector<FindEntry> out;
    error = kFileNotFound;
    // A pattern ending in a slash lists nothing and gives kFileNotFound, as does a pattern that
    // resolves to a root.
    if (pattern.empty() || pattern.back() == '\\' || pattern.back() == '/') {
        return out;
    }
    const auto full = resolve(pattern);
    if (!full || full->size() <= 3) {
        error = full ? kFileNotFound : kPathNotFound;
        return out;
    }
    const std::string folderKey = keyOf(parentOf(*full));
    const std::string namePattern = nameOf(*full);
    const auto folder = m_entries.find(folderKey);
    if (folder == m_entries.end() || !folder->second.folder) {
        error = kPathNotFound;
        return out;
    }

    // Only folders other than roots list "." and "..", which carry the folder's own time.
    if (folderKey.size() > 3) {
        for (const char* dot : {".", ".."}) {
            if (matches(namePattern, dot)) {
                out.push_back({dot, win::FILE_ATTRIBUTE_DIRECTORY, folder->second.lastWriteTime});
            }
        }
    }
    // The dot entries are counted so that the sort leaves them first.
    const std::size_t dots = out.size();
    for (const auto& [key, entry] : m_entries) {
        // Scans every entry; since keys are resolved paths, parentOf works on them directly. The
        // size test skips drive roots.
        if (key.size() > 3 && parentOf(key) == folderKey && matches(namePattern, entry.name)) {
            out.push_back({entry.name, entry.attributes, entry.lastWriteTime});
        }
    }

    const auto order = m_order.find(folderKey);
    // A name missing from the order ranks at the largest size_t, so it follows every named entry.
    auto rank = [&](const std::string& name) -> std::size_t {
        if (order != m_order.end()) {
            for (std::size_t i = 0; i < order->second.size(); ++i) {
                if (upperAscii(order->second[i]) == upperAscii(name)) {
                    return i;
                }
            }
        }
        return std::size_t(-1);
    };
    std::stable_sort(out.begin() + std::ptrdiff_t(dots), out.end(), [&](const FindEntry& a, const FindEntry& b) {
        const std::size_t ra = rank(a.name);
        const std::size_t rb = rank(b.name);
        if (ra != rb) {
            return ra < rb;
        }
        // Equal ranks fall back to comparing upper-cased bytes, so "a" and "A" tie and stable_sort
        // keeps their map order.
        return upperAscii(a.name) < upperAscii(b.name);
    });
    // A folder where only "." and ".." match still succeeds, with error 0.
    error = out.empty() ? kFileNotFound : 0;
    return out;
}

}  // namespace platform
