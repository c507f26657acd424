#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon::batch {

// A JSON string literal of text, quotes included. Text that is not valid
// UTF-8 (a file name is any bytes) has each byte that does not fit replaced
// by U+FFFD, so that every reader takes the document.
std::string JsonString(std::string_view text);

class JsonArray;

// A JSON object or array written member by member, in the order added, as
// compact text. Values are strings, numbers, booleans or other objects and
// arrays given as their text. Reports hold their lists this way rather than
// as a tree: a compare's million ranges cost their text and no more.
class JsonObject {
  public:
    JsonObject& Add(std::string_view key, std::string_view text);
    JsonObject& Add(std::string_view key, const char* text) {
        return Add(key, std::string_view(text));
    }
    JsonObject& Add(std::string_view key, const std::string& text) {
        return Add(key, std::string_view(text));
    }
    JsonObject& Add(std::string_view key, std::int64_t number);
    JsonObject& Add(std::string_view key, std::uint64_t number);
    JsonObject& Add(std::string_view key, int number) {
        return Add(key, static_cast<std::int64_t>(number));
    }
    JsonObject& Add(std::string_view key, bool value);
    // json: a value's own text (an object's or an array's Text()).
    JsonObject& AddJson(std::string_view key, std::string_view json);
    // The same without the copy Text() makes.
    JsonObject& Add(std::string_view key, const JsonObject& object);
    JsonObject& Add(std::string_view key, const JsonArray& array);

    bool Empty() const { return body_.empty(); }
    std::string Text() const { return '{' + body_ + '}'; }
    // Text() without a copy; the object is empty after.
    std::string Release();

  private:
    friend class JsonArray;
    void Key(std::string_view key);
    std::string body_;
};

class JsonArray {
  public:
    JsonArray& Add(std::string_view text);
    JsonArray& Add(std::int64_t number);
    JsonArray& AddJson(std::string_view json);
    JsonArray& Add(const JsonObject& object);

    bool Empty() const { return body_.empty(); }
    std::string Text() const { return '[' + body_ + ']'; }

  private:
    friend class JsonObject;
    void Next();
    std::string body_;
};

} // namespace quillon::batch
