/*
 * Turns text into a Json tree by recursive descent and unpacks whole gzip files into memory. One
 * cursor is shared by every nesting level, so a nested value() call resumes where the last one
 * stopped. Text after the first complete value is not looked at.
 */
#include "json.h"

#include <zlib.h>

#include <cstdlib>

namespace {

struct Parser {
  std::string_view s;
  size_t i = 0;

  void ws() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) i++;
  }
  bool eat(char c) {
    ws();
    if (i < s.size() && s[i] == c) {
      i++;
      return true;
    }
    return false;
  }
  Json value() {
    Json v;
    ws();
    if (i >= s.size()) return v;
    char c = s[i];
    if (c == '{') {
      i++;
      v.kind = Json::Object;
      // An empty object has to leave here, because the loop below starts by reading a key.
      if (eat('}')) return v;
      do {
        Json key = value();
        if (!eat(':')) return Json{};
        // A repeated key overwrites the earlier value.
        v.fields[key.string] = value();
      } while (eat(','));
      if (!eat('}')) return Json{};
    } else if (c == '[') {
      i++;
      v.kind = Json::Array;
      if (eat(']')) return v;
      do v.items.push_back(value());
      while (eat(','));
      if (!eat(']')) return Json{};
    } else if (c == '"') {
      i++;
      v.kind = Json::String;
      while (i < s.size() && s[i] != '"') {
        // The backslash is dropped and the next character kept as it stands, so an escaped quote
        // does not end the string.
        if (s[i] == '\\' && i + 1 < s.size()) i++;
        v.string += s[i++];
      }
      i++;
    } else if (s.substr(i, 4) == "null") {
      i += 4;
    } else {
      std::string num;
      while (i < s.size() && (isdigit(static_cast<unsigned char>(s[i])) || s[i] == '-' ||
                              s[i] == '.' || s[i] == 'e' || s[i] == 'E' || s[i] == '+'))
        num += s[i++];
      v.kind = Json::Number;
      v.number = strtod(num.c_str(), nullptr);
    }
    return v;
  }
};

}  // namespace

Json json_parse(std::string_view text) {
  Parser p{text};
  return p.value();
}

std::string gz_readAll(const std::string& path) {
  std::string out;
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return out;
  char buf[1 << 16];
  int n;
  while ((n = gzread(f, buf, sizeof(buf))) > 0) out.append(buf, n);
  gzclose(f);
  return out;
}
