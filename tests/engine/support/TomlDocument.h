#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine::test {

// Just enough TOML for the corpus's test.toml files: [tables], dotted
// table names, key = value with strings, numbers and booleans, and inline
// tables, including the multi-line inline tables of TOML 1.1 (folded
// before parsing). Values are looked up as "table.key"; an inline table's
// entries as "table.key.inner". Arrays are kept as their raw text.
class TomlDocument {
public:
  static TomlDocument parse(std::string_view text);

  bool has(const std::string& key) const { return m_values.count(key) != 0; }
  std::optional<std::string> string(const std::string& key) const;
  std::optional<double> number(const std::string& key) const;
  std::optional<bool> boolean(const std::string& key) const;
  // Whether a table of this name appears (with any keys).
  bool hasTable(const std::string& prefix) const;

private:
  void addInline(const std::string& prefix, std::string_view body);
  void add(const std::string& key, std::string_view raw);

  std::map<std::string, std::string> m_values;  // strings unquoted
};

}  // namespace engine::test
