// The character encodings and media types of fetched documents: what a
// Content-Type or a meta tag declares, whether a document is HTML, and the
// conversion of a document's text to UTF-8 (through iconv).
#pragma once

#include <string>
#include <string_view>

// The charset parameter of a Content-Type value ("text/html; charset=ISO-8859-1"
// gives "iso-8859-1"), lower case, quotes removed; empty when there is none.
// The same reading serves the content of a meta http-equiv="Content-Type".
std::string CharsetOfContentType(std::string_view contentType);

// The media type of a Content-Type value without parameters, lower case
// ("text/html").
std::string MediaTypeOf(std::string_view contentType);

// text/html or application/xhtml+xml.
bool IsHtmlMediaType(std::string_view contentType);

// The bytes begin, after optional blanks and line ends, with a tag that only
// HTML has ("<!DOCTYPE HTML", "<html", "<head", "<body", "<script",
// "<title", "<!--", ...), followed by a blank or ">", letters in any case.
bool HasHtmlSignature(std::string_view bytes);

// The document is HTML by its Content-Type or by its first bytes.
bool IsHtmlDocument(std::string_view contentType, std::string_view bytes);

bool IsValidUtf8(std::string_view bytes);

// The bytes as UTF-8. charset names the encoding as a page declares it
// ("iso-8859-1", "Shift_JIS", "utf-8"); labels that browsers read as
// Windows-1252 ("iso-8859-1", "latin1", "us-ascii") are read so. With no
// charset, or one that is unknown, the bytes are taken as UTF-8 when they are
// valid UTF-8 and as Windows-1252 otherwise. Bytes that cannot be converted
// become U+FFFD.
std::string ToUtf8(std::string_view bytes, std::string_view charset);

// The encoding that ToUtf8 uses for the charset and the bytes: "UTF-8",
// "WINDOWS-1252" or the label as given (upper case).
std::string EncodingFor(std::string_view charset, std::string_view bytes);
