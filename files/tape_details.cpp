/*
 * Copies a PZX header's title and key and value pairs onto the descriptive fields of FileDetails,
 * joining repeated keys rather than keeping only the last.
 */
#include "files/tape_details.h"

#include <string>
#include <string_view>

namespace quib {

namespace {

// The separator goes in only between texts: an empty field takes the first text bare, so "A" then
// "B" with ", " gives "A, B".
void appendTo(std::string& field, std::string_view separator, std::string_view text) {
    if (!field.empty()) field += separator;
    field += text;
}

} // namespace

FileDetails DetailsOfPzx(const PzxInfo& info) {
    FileDetails d;
    d.name = info.title;
    std::string publisher, author;
    for (const auto& [key, value] : info.pairs) {
        if (key == "Publisher") {
            appendTo(publisher, ", ", value);
        } else if (key == "Author") {
            appendTo(author, ", ", value);
        } else if (key == "Year") {
            appendTo(d.creationDate, ", ", value);
        } else if (key == "Type") {
            appendTo(d.genre, ", ", value);
        } else if (key == "Comment") {
            appendTo(d.comments, "\n", value);
        } else {
            appendTo(d.comments, "\n", key + ": " + value);
        }
    }
    if (!publisher.empty()) {
        d.copyright = publisher;
        if (!author.empty()) appendTo(d.comments, "\n", "Author: " + author);
    } else {
        d.copyright = author;
    }
    return d;
}

} // namespace quib
