#pragma once
// A small JSON reader for the test vectors: numbers, strings, null, arrays
// and objects, nothing more. Malformed input yields a Null value.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct Json {
  enum Kind { Null, Number, String, Array, Object } kind = Null;
  double number = 0;
  std::string string;
  std::vector<Json> items;
  std::map<std::string, Json> fields;

  const Json& operator[](const std::string& key) const {
    static const Json none;
    auto it = fields.find(key);
    return it == fields.end() ? none : it->second;
  }
  const Json& operator[](size_t i) const { return items[i]; }
  size_t size() const { return items.size(); }
  int asInt() const { return static_cast<int>(number); }
  bool isNull() const { return kind == Null; }
};

Json json_parse(std::string_view text);

// the whole of a gzip file, empty when it cannot be read
std::string gz_readAll(const std::string& path);
