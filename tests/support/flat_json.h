#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace vh::testing {

/// A value of a JSON object of one level: text, a number or null.
using JsonValue = std::variant<std::monostate, long long, std::string>;
using JsonObject = std::map<std::string, JsonValue>;

/// Reads one line of JSON holding one object of strings, integers and
/// nulls, as any JSON reader would; fails the test on anything else.
class FlatJson {
 public:
  explicit FlatJson(std::string_view text) : text_(text) {}

  JsonObject Object() {
    JsonObject object;
    Expect('{');
    if (Peek() == '}') {
      ++at_;
      return object;
    }
    for (;;) {
      const std::string key = String();
      Expect(':');
      if (Peek() == '"') {
        object[key] = String();
      } else if (text_.substr(at_, 4) == "null") {
        at_ += 4;
        object[key] = std::monostate{};
      } else {
        std::size_t digits = 0;
        while (at_ + digits < text_.size() && std::isdigit(text_[at_ + digits])) {
          ++digits;
        }
        EXPECT_GT(digits, 0u) << "at " << at_ << " of " << text_;
        object[key] = std::stoll(std::string(text_.substr(at_, digits)));
        at_ += digits;
      }
      if (Peek() == ',') {
        ++at_;
        continue;
      }
      Expect('}');
      EXPECT_EQ(at_, text_.size()) << text_;
      return object;
    }
  }

 private:
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void Expect(char c) {
    EXPECT_EQ(Peek(), c) << "at " << at_ << " of " << text_;
    ++at_;
  }
  // A string, its escapes decoded to UTF-8.
  std::string String() {
    Expect('"');
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      const char c = text_[at_++];
      EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "a raw control byte in " << text_;
      if (c != '\\') {
        out += c;
        continue;
      }
      const char e = text_[at_++];
      const std::map<char, char> kSimple = {{'"', '"'},  {'\\', '\\'}, {'/', '/'},  {'b', '\b'},
                                            {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'}};
      if (e == 'u') {
        const auto code =
            static_cast<unsigned>(std::stoul(std::string(text_.substr(at_, 4)), nullptr, 16));
        at_ += 4;
        EXPECT_LT(code, 0x80u) << "only ASCII controls are escaped";
        out += static_cast<char>(code);
      } else {
        out += kSimple.at(e);
      }
    }
    Expect('"');
    return out;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace vh::testing
