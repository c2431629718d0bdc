#pragma once
// Byte-string helpers shared by the description-file readers and the commands.
// Texts are bytes in whatever code page the board uses; nothing here converts them.
// A "blank" is byte 32 only; a tab is an ordinary byte unless a caller says otherwise.
#include <string>
#include <string_view>

/// The text without its trailing blanks (byte 32).
std::string_view trim_trailing_blanks(std::string_view text);

/// Equal ignoring the case of the ASCII letters.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

/// `text` with a-z made A-Z, every other byte kept.
std::string ascii_upper_case(std::string_view text);

bool is_ascii_digit(char c);

/// `text` for a message line: control bytes written as \xHH, all else unchanged.
std::string printable(std::string_view text);

/// Appends `byte` written as \xHH (two lower-case hexadecimal digits).
void append_escaped_byte(std::string& out, unsigned char byte);
