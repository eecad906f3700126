#include "tests/engine/support/TomlDocument.h"

#include <cstdlib>
#include <vector>

namespace engine::test {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Strips a comment that is outside quotes.
std::string_view stripComment(std::string_view line) {
  char quote = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quote) {
      if (c == '\\' && quote == '"') ++i;
      else if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '#') {
      return line.substr(0, i);
    }
  }
  return line;
}

// Splits at top-level commas (outside quotes, braces and brackets).
std::vector<std::string_view> splitTopLevel(std::string_view s) {
  std::vector<std::string_view> parts;
  int nesting = 0;
  char quote = 0;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (quote) {
      if (c == '\\' && quote == '"') ++i;
      else if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '{' || c == '[') {
      ++nesting;
    } else if (c == '}' || c == ']') {
      --nesting;
    } else if (c == ',' && nesting == 0) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(s.substr(start));
  return parts;
}

std::string unquoteKey(std::string_view key) {
  key = trim(key);
  if (key.size() >= 2 && (key.front() == '"' || key.front() == '\'') && key.back() == key.front())
    return std::string(key.substr(1, key.size() - 2));
  return std::string(key);
}

// Net brace and bracket depth a line opens, outside quotes.
int openDepth(std::string_view line) {
  int depth = 0;
  char quote = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quote) {
      if (c == '\\' && quote == '"') ++i;
      else if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return depth;
}

}  // namespace

TomlDocument TomlDocument::parse(std::string_view text) {
  TomlDocument doc;
  std::string table;
  std::string pending;  // a key = value folded over several lines
  int depth = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(stripComment(text.substr(pos, end - pos)));
    pos = end + 1;
    if (depth > 0) {
      pending += ' ';
      pending += line;
      depth += openDepth(line);
      if (depth > 0) continue;
      line = pending;
    } else if (line.empty()) {
      continue;
    } else if (line.front() == '[') {
      std::string_view name = line;
      while (!name.empty() && name.front() == '[') name.remove_prefix(1);
      while (!name.empty() && name.back() == ']') name.remove_suffix(1);
      table = std::string(trim(name));
      continue;
    } else {
      depth = openDepth(line);
      if (depth > 0) {
        pending = std::string(line);
        continue;
      }
    }
    std::string folded(line);
    size_t eq = folded.find('=');
    if (eq == std::string::npos) continue;
    std::string key = unquoteKey(std::string_view(folded).substr(0, eq));
    std::string full = table.empty() ? key : table + "." + key;
    doc.add(full, trim(std::string_view(folded).substr(eq + 1)));
    depth = 0;
    pending.clear();
  }
  return doc;
}

void TomlDocument::add(const std::string& key, std::string_view raw) {
  raw = trim(raw);
  if (!raw.empty() && raw.front() == '{') {
    std::string_view body = raw.substr(1);
    if (!body.empty() && body.back() == '}') body.remove_suffix(1);
    m_values[key] = "";
    addInline(key, body);
    return;
  }
  if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
    std::string value;
    for (size_t i = 1; i + 1 < raw.size(); ++i) {
      if (raw.front() == '"' && raw[i] == '\\' && i + 2 < raw.size()) {
        char e = raw[++i];
        value += e == 'n' ? '\n' : e == 't' ? '\t' : e;
      } else {
        value += raw[i];
      }
    }
    m_values[key] = value;
    return;
  }
  m_values[key] = std::string(raw);
}

void TomlDocument::addInline(const std::string& prefix, std::string_view body) {
  for (std::string_view part : splitTopLevel(body)) {
    part = trim(part);
    if (part.empty()) continue;
    size_t eq = part.find('=');
    if (eq == std::string_view::npos) continue;
    add(prefix + "." + unquoteKey(part.substr(0, eq)), part.substr(eq + 1));
  }
}

std::optional<std::string> TomlDocument::string(const std::string& key) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return std::nullopt;
  return it->second;
}

std::optional<double> TomlDocument::number(const std::string& key) const {
  auto it = m_values.find(key);
  if (it == m_values.end() || it->second.empty()) return std::nullopt;
  std::string text;
  for (char c : it->second)
    if (c != '_') text += c;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0') return std::nullopt;
  return value;
}

std::optional<bool> TomlDocument::boolean(const std::string& key) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return std::nullopt;
  if (it->second == "true") return true;
  if (it->second == "false") return false;
  return std::nullopt;
}

bool TomlDocument::hasTable(const std::string& prefix) const {
  auto it = m_values.lower_bound(prefix + ".");
  return it != m_values.end() && it->first.compare(0, prefix.size() + 1, prefix + ".") == 0;
}

}  // namespace engine::test
