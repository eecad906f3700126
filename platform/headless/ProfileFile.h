#pragma once

// The private-profile (INI) rules, as text in and text out. The headless
// System keeps the files in its VirtualFileSystem and calls these.
//
// Reading (GetPrivateProfileString):
// - Lines end in CR LF or LF. A section starts at a line whose first
//   non-blank character is "["; its name runs to the "]" (or the line's end),
//   blanks around it dropped. Other lines of a section are entries: the key
//   is the text before the first "=", the value the text after it (a line
//   without "=" is a key with an empty value). Lines before the first
//   section belong to none.
// - Section and key names match without regard to the case of ASCII
//   letters, blanks (space, tab) around them ignored; the first matching
//   section and, in it, the first matching key count.
// - The value loses the blanks around it, then one pair of matching quotes
//   (double or single) around the whole of it.
//
// Writing (WritePrivateProfileString), Windows' way: the file is edited in
// place and every line not named below stays byte for byte:
// - a new file (or an empty one) becomes "[section]\r\nkey=value\r\n";
// - an existing key's line becomes "key=value", the key spelled as it
//   stands in the file, with the line's own ending;
// - a missing key is inserted as "key=value\r\n" after the last non-blank
//   line of its section (blank lines before the next section stay there);
// - a missing section is appended after one blank line, the file's last
//   line first getting a CR LF when it has none;
// - no value deletes the key's line; no key deletes the section, from its
//   header to the next section's.
// Wine differs on writing: it writes the whole file anew (CR LF, blank lines
// dropped, blanks around names and values trimmed) and appends a new section
// without a blank line before it.

#include <optional>
#include <string>
#include <vector>

namespace platform {

class ProfileFile {
public:
    explicit ProfileFile(std::string text) : m_text(std::move(text)) { split(); }

    const std::string& text() const { return m_text; }

    // The value of a key, or none when the section or the key is missing.
    std::optional<std::string> value(const std::string& section, const std::string& key) const;

    // Each returns whether the text changed.
    bool write(const std::string& section, const std::string& key, const std::string& value);
    bool eraseKey(const std::string& section, const std::string& key);
    bool eraseSection(const std::string& section);

private:
    struct Line {
        std::size_t begin = 0;    // first byte
        std::size_t end = 0;      // end of the content, before the line ending
        std::size_t next = 0;     // first byte of the next line
    };
    struct SectionSpan {
        std::size_t header = 0;   // line index of "[name]"
        std::size_t end = 0;      // one past its last line
    };

    void split();
    void writeLines(const std::string& section, const std::string& key, const std::string& value);
    std::string content(std::size_t line) const;
    std::optional<std::string> sectionName(std::size_t line) const;
    std::optional<SectionSpan> findSection(const std::string& section) const;
    std::optional<std::size_t> findKey(const SectionSpan& span, const std::string& key) const;

    std::string m_text;
    std::vector<Line> m_lines;
};

}  // namespace platform
