#pragma once
// Writes JSON text straight into a string, in the layout project documents
// use: two spaces of indentation per level, one member or element per line, a
// blank after each colon, UTF-8 written as it is (a byte that is no valid
// UTF-8 is replaced), no line break at the end; an empty object or array is
// "{}" or "[]". Numbers take the shortest form that reads back to the same
// double, and whole numbers have no decimal point.
#include <string>
#include <string_view>
#include <vector>

namespace norv {

class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The name of the next member of the open object.
    void key(std::string_view name);

    void value(double number);
    void value(long long number);
    void value(int number) { value(static_cast<long long>(number)); }
    void value(bool flag);
    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void null();

    // A member of the open object: its name, then its value.
    template <typename T>
    void member(std::string_view name, const T& v) {
        key(name);
        value(v);
    }

    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    void beginValue();
    void open(char bracket);
    void close(char bracket);
    void appendString(std::string_view text);

    std::string out_;
    std::vector<bool> empty_;  // per open container: nothing written in it yet
    bool afterKey_ = false;
};

// One number as the writer writes it: "120", "0.5", "1e-7". A value that is
// not finite has no JSON form and is written as null.
void appendJsonNumber(std::string& out, double value);

}  // namespace norv
