/*
 * Builds the text in one pass by appending to out_. Each key, value and opening bracket first goes
 * through beginValue, which picks the comma, line break and indentation from two pieces of state:
 * the stack empty_, one entry per open container, and afterKey_, set between a key and its value.
 * Calls must be nested as the JSON is, since nothing here checks their order.
 */
#include "io/json_writer.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

namespace norv {
namespace {

// Whole doubles below 2^63 are written as integers.
constexpr double kLargestWrittenWhole = 9223372036854775808.0;

bool needsEscaping(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) return true;
    return false;
}

}  // namespace

// A value after a key stays on the key's line, so there only the flag is cleared. Elsewhere the
// depth sets the indentation: with two containers open, a second element gets a comma, a line
// break and four spaces.
void JsonWriter::beginValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (empty_.empty()) return;  // the document's one value
    if (!empty_.back()) out_.push_back(',');
    empty_.back() = false;
    out_.push_back('\n');
    out_.append(empty_.size() * 2, ' ');
}

void JsonWriter::open(char bracket) {
    beginValue();
    out_.push_back(bracket);
    empty_.push_back(true);
}

void JsonWriter::close(char bracket) {
    const bool wasEmpty = empty_.back();
    // Popped before indenting, so the bracket lines up with the line that opened the container. A
    // container must be open, as back() and pop_back() on an empty vector are undefined.
    empty_.pop_back();
    if (!wasEmpty) {
        out_.push_back('\n');
        out_.append(empty_.size() * 2, ' ');
    }
    out_.push_back(bracket);
}

void JsonWriter::beginObject() { open('{'); }
void JsonWriter::endObject() { close('}'); }
void JsonWriter::beginArray() { open('['); }
void JsonWriter::endArray() { close(']'); }

void JsonWriter::key(std::string_view name) {
    beginValue();
    appendString(name);
    out_ += ": ";
    afterKey_ = true;
}

void JsonWriter::value(double number) {
    beginValue();
    appendJsonNumber(out_, number);
}

void JsonWriter::value(long long number) {
    beginValue();
    out_ += std::to_string(number);
}

void JsonWriter::value(bool flag) {
    beginValue();
    out_ += flag ? "true" : "false";
}

void JsonWriter::value(std::string_view text) {
    beginValue();
    appendString(text);
}

void JsonWriter::null() {
    beginValue();
    out_ += "null";
}

void JsonWriter::appendString(std::string_view text) {
    if (!needsEscaping(text)) {
        out_.push_back('"');
        out_ += text;
        out_.push_back('"');
        return;
    }
    using Json = nlohmann::json;
    out_ += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void appendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The bound keeps the cast within long long; 1e19 goes on to to_chars and comes out as
    // "1e+19".
    if (value == std::trunc(value) && std::fabs(value) < kLargestWrittenWhole) {
        out += std::to_string(static_cast<long long>(value));
        return;
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    // The shortest form may carry an exponent with a leading zero ("1e-05").
    const std::size_t e = text.find('e');
    if (e == std::string_view::npos) {
        out += text;
        return;
    }
    out += text.substr(0, e + 2);  // mantissa, "e" and the exponent's sign
    // "1e-05" splits into "1e-" and "05", and the loop leaves "5"; the size check keeps at least
    // one digit.
    std::string_view digits = text.substr(e + 2);
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    out += digits;
}

}  // namespace norv
