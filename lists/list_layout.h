#pragma once
// The fixed texts and columns of a list file. The file blocks, the bulk of a list, are
// formatted straight into the list writer's buffer; each other function appends one
// section to a reused line buffer, where "\n" stands for the line end that the list
// file writes as CR LF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/run_settings.h"
#include "core/byte_total.h"
#include "lists/area_walk.h"

/// The most bytes write_file_block writes for `file`.
std::size_t file_block_capacity(const FileBlockValues& file, std::string_view no_desc, DescLayout layout);

/// The four lines of a file block and the empty line after it, written at `out` (room
/// for file_block_capacity bytes) in the list file's own bytes: unlike the sections
/// below, with CR LF line ends already, and every line feed of the name and the
/// uploader as CR LF too, so the writer takes the block as it is. The date shows month,
/// day and the full year (1980 plus the packed year field). The description is shown in
/// `layout` (DESCLAYOUT: re-flowed, or its stored lines kept); an empty one shows
/// `no_desc` (the NODESC setting) instead, laid out alike. Returns the end of the block.
char* write_file_block(char* out, const FileBlockValues& file, std::string_view no_desc, DescLayout layout);

/// The heading of the summary table.
void append_summary_heading(std::string& out);

/// A rule of 75 bytes 0xC4 (a horizontal line in code page 437) and a line end.
void append_rule(std::string& out);

/// One row of the summary table: label, file count and byte total.
void append_summary_row(std::string& out, std::string_view label, std::int64_t files, const ByteTotal& bytes);

/// The line that names the program, after two line ends.
void append_trailer(std::string& out);
