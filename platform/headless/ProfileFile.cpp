/*
 * Reads and edits INI-style text held in m_text, changing only the bytes an edit touches. split()
 * indexes the text into Line records, and each edit rewrites m_text and then calls split() so
 * later lookups see current offsets. Section and key names are compared after trimming blanks and
 * upper-casing ASCII letters, and the first match wins, so a later duplicate section or key is
 * never reached. Lines that writes add end in CR LF whatever endings the file already uses.
 */
#include "platform/headless/ProfileFile.h"

namespace platform {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trim(const std::string& s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && isBlank(s[b])) {
        ++b;
    }
    while (e > b && isBlank(s[e - 1])) {
        --e;
    }
    return s.substr(b, e - b);
}

// Only ASCII letters are folded, so names differing in the case of other characters stay
// different.
std::string fold(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
        }
    }
    return s;
}

}  // namespace

// Each Line holds begin, end (without its CR LF) and next, the start of the following line. For
// "a\r\nb" this gives {0,1,3} and {3,4,4}. A final "\n" adds no empty line, and empty text gives
// no lines.
void ProfileFile::split() {
    m_lines.clear();
    std::size_t begin = 0;
    while (begin < m_text.size()) {
        const std::size_t lf = m_text.find('\n', begin);
        Line line;
        line.begin = begin;
        if (lf == std::string::npos) {
            line.end = m_text.size();
            line.next = m_text.size();
        } else {
            // The lf > begin test keeps an empty line from looking back at the previous line's
            // byte.
            line.end = (lf > begin && m_text[lf - 1] == '\r') ? lf - 1 : lf;
            line.next = lf + 1;
        }
        m_lines.push_back(line);
        begin = line.next;
    }
}

std::string ProfileFile::content(std::size_t line) const {
    return m_text.substr(m_lines[line].begin, m_lines[line].end - m_lines[line].begin);
}

// A header is any line whose first non-blank is '['; the name runs to the first ']', or to the
// line's end if there is none. "[ Main ] x" gives "Main".
std::optional<std::string> ProfileFile::sectionName(std::size_t line) const {
    const std::string c = trim(content(line));
    if (c.empty() || c[0] != '[') {
        return std::nullopt;
    }
    const std::size_t close = c.find(']');
    return trim(c.substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

std::optional<ProfileFile::SectionSpan> ProfileFile::findSection(const std::string& section) const {
    const std::string wanted = fold(trim(section));
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const auto name = sectionName(i);
        if (name && fold(*name) == wanted) {
            // end is the next header line, or the line count when this is the last section.
            SectionSpan span{i, i + 1};
            while (span.end < m_lines.size() && !sectionName(span.end)) {
                ++span.end;
            }
            return span;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> ProfileFile::findKey(const SectionSpan& span, const std::string& key) const {
    const std::string wanted = fold(trim(key));
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        const std::string c = content(i);
        // The key is the text before the first '='. A line without '=' is compared whole, so it
        // can match, and value() then yields an empty string.
        const std::string k = trim(c.substr(0, c.find('=')));
        if (!k.empty() && fold(k) == wanted) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ProfileFile::value(const std::string& section, const std::string& key) const {
    const auto span = findSection(section);
    if (!span) {
        return std::nullopt;
    }
    const auto line = findKey(*span, key);
    if (!line) {
        return std::nullopt;
    }
    const std::string c = content(*line);
    const std::size_t eq = c.find('=');
    std::string v = eq == std::string::npos ? std::string() : trim(c.substr(eq + 1));
    // One pair of matching quotes is removed: "\"x\"" gives x, while 'x" is kept as is.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return v;
}

bool ProfileFile::write(const std::string& section, const std::string& key, const std::string& value) {
    const std::string before = m_text;
    writeLines(section, key, value);
    split();
    // An existing line is rewritten as stored=value, so "Key = v" set to v still reports a change,
    // becoming "Key=v".
    return m_text != before;
}

void ProfileFile::writeLines(const std::string& section, const std::string& key, const std::string& value) {
    // m_lines is empty only for empty text, which also keeps m_text.back() below valid.
    if (m_lines.empty()) {
        m_text = "[" + section + "]\r\n" + key + "=" + value + "\r\n";
        return;
    }
    const auto span = findSection(section);
    if (!span) {
        if (m_text.back() != '\n') {
            m_text += "\r\n";
        }
        // Uses the lines from before the append, which is still correct because adding a line
        // ending leaves the last line's content unchanged.
        if (!trim(content(m_lines.size() - 1)).empty()) {
            m_text += "\r\n";
        }
        m_text += "[" + section + "]\r\n" + key + "=" + value + "\r\n";
        return;
    }
    if (const auto line = findKey(*span, key)) {
        const Line& l = m_lines[*line];
        const std::string c = content(*line);
        const std::string stored = trim(c.substr(0, c.find('=')));
        // Replaces only up to end, so the line's ending and the key's stored spelling are kept.
        m_text.replace(l.begin, l.end - l.begin, stored + "=" + value);
        return;
    }
    // The new key follows the section's last non-blank line, or its header, so blank lines before
    // the next header stay below it.
    std::size_t last = span->header;
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
        if (!trim(content(i)).empty()) {
            last = i;
        }
    }
    const Line& l = m_lines[last];
    // next equals end only for a final line with no ending; in that case one must be added before
    // the new key.
    if (l.next == l.end) {  // the file's last line, without an ending
        m_text.insert(l.next, "\r\n" + key + "=" + value + "\r\n");
    } else {
        m_text.insert(l.next, key + "=" + value + "\r\n");
    }
}

bool ProfileFile::eraseKey(const std::string& section, const std::string& key) {
    const auto span = findSection(section);
    const auto line = span ? findKey(*span, key) : std::nullopt;
    if (!line) {
        return false;
    }
    // Removes the line together with its ending, so no blank line is left behind.
    m_text.erase(m_lines[*line].begin, m_lines[*line].next - m_lines[*line].begin);
    split();
    return true;
}

bool ProfileFile::eraseSection(const std::string& section) {
    const auto span = findSection(section);
    if (!span) {
        return false;
    }
    const std::size_t from = m_lines[span->header].begin;
    // Removes everything from the header up to the next header, including blank lines, or up to
    // the end of the text.
    const std::size_t to = span->end < m_lines.size() ? m_lines[span->end].begin : m_text.size();
    m_text.erase(from, to - from);
    split();
    return true;
}

}  // namespace platform
