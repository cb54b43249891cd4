// List files: one entry per line, '#' and '<' comment lines, '$' at the end.
#include "tools/datakit/datakit.h"

// Builds a list file's text by appending to text_, with each call returning the writer so that
// calls chain in line order.
DkListWriter& DkListWriter::comment(const std::string& text) {
    text_ += "# " + text + "\r\n";
    return *this;
}

DkListWriter& DkListWriter::angle(const std::string& text) {
    text_ += "<" + text + "\r\n";
    return *this;
}

DkListWriter& DkListWriter::blank() {
    text_ += "\r\n";
    return *this;
}

// At most four numbers are written, each after a tab; later ones are dropped silently.
DkListWriter& DkListWriter::entry(const std::string& path, const std::vector<int32_t>& numbers) {
    text_ += path;
    for (size_t i = 0; i < numbers.size() && i < 4; ++i) {
        text_ += "\t" + std::to_string(numbers[i]);
    }
    text_ += "\r\n";
    return *this;
}

// Adds no line ending, so the caller supplies it.
DkListWriter& DkListWriter::raw(const std::string& line) {
    text_ += line;
    return *this;
}

DkListWriter& DkListWriter::end() {
    text_ += "$\r\n";
    return *this;
}
