// The figure text is nearly all of a document's bytes and sits in one
// character-data section. The tag reader hands expat the tags and takes the
// section's bytes as they stand when they are plainly what expat would give:
// this finds where such a section ends.
#pragma once

// The number of bytes before the first "]]>" of text[0, length) when every
// one of them is a character expat passes on: ASCII from space up, tab, line
// feed, carriage return, and well-formed UTF-8 sequences of XML characters;
// *out_returns counts the carriage returns. -1 when there is no "]]>", or
// when a byte needs expat's own judgement (a control character, anything
// unusual), so the caller leaves the section to expat.
int measure_plain_cdata(const char *text, int length, int *out_returns);

// Copies length bytes of a plain section to out as expat gives them: each
// carriage return, alone or before a line feed, becomes one line feed.
// Answers the number of bytes written, at most length.
int copy_plain_cdata(const char *text, int length, char *out);
