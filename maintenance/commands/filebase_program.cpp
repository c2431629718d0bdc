/*
 * Turns an argument list into the run of one command and an exit status. A single table holds each
 * command's texts, options, operand bounds and function; the help texts, the option list given to
 * the parser and the operand checks are all drawn from it, so a changed row changes them together.
 * run_filebase answers the program-wide help and version requests itself, looks up the command,
 * parses the other arguments, sets up the one Console of the run and checks the common options and
 * operand count. Only then does it call the command's function, whose status it returns unless
 * standard output failed.
 */
#include "maintenance/commands/filebase_program.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "codepage/code_page.h"
#include "maintenance/commands/command_options.h"
#include "maintenance/commands/command_support.h"
#include "maintenance/commands/commands.h"
#include "maintenance/common/byte_text.h"
#include "maintenance/common/terminal_text.h"

namespace {

// One row of the table in commands(). The rows are brace-initialised by position, so a field added
// or moved here must be added or moved in each row too. The views do not own their text; the rows
// fill them from string literals, which last as long as the program.
struct Command {
  std::string_view name;
  // Serves three places: the usage line of the command's help, the errors about missing or too
  // many arguments, and the overview, where the longest synopsis sets the column of the summaries.
  std::string_view synopsis;
  std::string_view summary;
  std::string_view help;  ///< what follows the usage line
  // Only the command's own options. run_filebase appends kCommonOptions before parsing, so
  // --codepage, --raw and --wait do not belong in a row.
  std::vector<OptionSpec> options;
  // Both bounds are inclusive and count what follows the command's name, options aside: import
  // with BASE, AREA and one DIR has 3 operands, its least.
  std::size_t least_operands;
  std::size_t most_operands;
  // Called only once the operand count is within the bounds, so the function may index operands
  // below least_operands without a check of its own. Lowering a bound in the table therefore means
  // checking the function as well.
  int (*run)(const CommandContext&);
};

// The largest std::size_t: no operand count exceeds it, so the check for too many arguments never
// fires for such a command.
constexpr std::size_t kAny = static_cast<std::size_t>(-1);

// The default named here is only text. The time used comes from wait_option, so a change of one
// needs a change of the other.
constexpr std::string_view kWaitHelp =
    "  --wait SECONDS    how long to wait for a base that another program holds\n"
    "                    (default 10)\n";
// The options of every command on how a terminal shows the base's texts.
constexpr std::string_view kTerminalHelp =
    "  --codepage 437|850|866|1252|utf-8  the code page of the base's texts, which a\n"
    "                    UTF-8 terminal shows converted (default 437)\n"
    "  --raw             show the texts' bytes on a terminal too, control characters\n"
    "                    as well (otherwise shown as \\xHH)\n";
// Every command takes these besides the options of its own table.
constexpr std::array<OptionSpec, 3> kCommonOptions = {option::codepage, option::raw, option::wait};

// The table is built at the first call and kept until the program ends. It is const and never
// resized, which keeps the pointer that run_filebase takes to one of its rows valid for the whole
// run.
const std::vector<Command>& commands() {
  static const std::vector<Command> table = {
      {"init", "init BASE", "create an empty file base in the directory BASE",
       "Creates the directory BASE if needed and an empty file base (filebase.db) in it.\n"
       "A base that is there already is left as it is.\n"
       "\n"
       "  --quiet           say nothing when done\n",
       {option::quiet},
       1, 1, run_init},
      {"import", "import BASE AREA DIR...", "add the files of directories to an area",
       "Adds every regular file of each DIR to area AREA. The size comes from the file\n"
       "system, the date as --date says; the description from the directory's\n"
       "FILES.BBS, else its DESCRIPT.ION, else the FILE_ID.DIZ inside an archive. An\n"
       "archive that cannot be read (damaged, cut short, named like an archive without\n"
       "being one, or needing more than 256 MiB or 15 s) is a warning, and the file is\n"
       "imported without its FILE_ID.DIZ. A symbolic link is followed only when it\n"
       "belongs to the user the import runs as or to root; a file that is another\n"
       "user's link is a warning, and skipped. Names beginning with '.' are left out.\n"
       "A FILES.BBS entry that names no file is a warning, which names the file it\n"
       "most likely meant; of two files of one name (ignoring case) the first is\n"
       "taken, and the warning about the other says which.\n"
       "A file that the area holds already (same name, ignoring case) keeps its id,\n"
       "upload time, downloads, listing and uploader. One whose size or modification\n"
       "time on disk changed since its last import is a new upload of that name: it\n"
       "gets a new upload time (as --uploaded says), so that it is in the next\n"
       "new-files list, and counts as replaced. What 'filebase set' changed stays: a\n"
       "description or date changes only when its source says something new, and never\n"
       "one that was set (a warning tells when the source of a set description changes).\n"
       "The import is one transaction: after an error, or stopped by a signal, nothing\n"
       "of it is stored. At the end it prints\n"
       "\"area AREA: A added, U updated, R replaced, N unchanged, S skipped\".\n"
       "\n"
       "  --date auto|list|archive|file  where a file's date comes from: its FILES.BBS\n"
       "                    line ('list'), its newest archive member ('archive'), its\n"
       "                    modification time ('file'), or the first of these that has\n"
       "                    one ('auto', the default). A source without a date for a\n"
       "                    file gives way to the file's own.\n"
       "  --uploaded file|now|date  the upload time of new and replaced files: their\n"
       "                    modification time ('file', the default), the time of the\n"
       "                    import ('now'), or noon UTC of their date ('date')\n"
       "  --uploader NAME   the uploader of new files, and of the others when given\n"
       "                    (default Sysop)\n"
       "  --include-hidden  also take names that begin with '.'\n"
       "  --exclude GLOB    leave out the names that match the shell pattern GLOB,\n"
       "                    ignoring case; may be given several times\n"
       "  --recursive       also the files of every subdirectory of each DIR, and of\n"
       "                    theirs, each directory with its own description files, into\n"
       "                    the same area\n"
       "  --strict          an archive that cannot be read is an error: nothing is stored\n"
       "  --refresh         take every description and date from its source, also\n"
       "                    where 'filebase set' changed it\n"
       "  --quiet           no summary, no progress line, and no warning whose cause is\n"
       "                    unchanged since the last import of these DIRs into AREA:\n"
       "                    nothing at all when nothing changed\n",
       {option::date, option::uploaded, option::uploader, option::include_hidden, option::exclude,
        option::recursive, option::strict, option::refresh, option::quiet},
       3, kAny, run_import},
      {"add", "add BASE AREA FILE", "add one file to an area",
       "Adds FILE to area AREA, or updates it there, described and dated as 'import'\n"
       "would do it unless --desc is given.\n"
       "\n"
       "  --desc TEXT       the description\n"
       "  --date auto|list|archive|file  where the date comes from, as for import\n"
       "  --uploaded file|now|date  the upload time, as for import\n"
       "  --uploader NAME   the uploader (default Sysop; a file there already keeps its\n"
       "                    own unless this is given)\n"
       "  --hidden          keep the file out of the lists\n"
       "  --quiet           say nothing when done\n",
       {option::desc, option::date, option::uploaded, option::uploader, option::hidden, option::quiet},
       3, 3, run_add},
      {"list", "list BASE [AREA]", "show what the base holds",
       "Shows the files of area AREA, or of every area, as a table: id, name, size,\n"
       "date, upload time (local time), downloads, uploader, whether listed, and\n"
       "description.\n",
       {},
       1, 2, run_list},
      {"set", "set BASE AREA NAME", "change what the base says about a file",
       "Changes the file NAME of area AREA (its name compared ignoring case). What it\n"
       "changes is kept through later imports, until 'import --refresh'.\n"
       "\n"
       "  --desc TEXT       the description\n"
       "  --downloads N     the number of downloads\n"
       "  --uploader NAME   the uploader\n"
       "  --hidden          keep the file out of the lists\n"
       "  --listable        show the file in the lists\n"
       "  --date DATE       the date the lists show, YYYY-MM-DD\n"
       "  --uploaded WHEN   the upload time, which puts the file in the new-files list or\n"
       "                    out of it: 'now', a local time YYYY-MM-DD[THH:MM[:SS]], or\n"
       "                    seconds since 1970-01-01 UTC\n"
       "  --quiet           say nothing when done\n",
       {option::desc, option::downloads, option::uploader, option::hidden, option::listable,
        option::date, option::uploaded, option::quiet},
       3, 3, run_set},
      {"move", "move BASE AREA NAME NEWAREA", "move a file to another area",
       "Moves the file NAME of area AREA (its name compared ignoring case) to area\n"
       "NEWAREA. It keeps its id, dates, downloads, uploader, listing and description.\n"
       "Refused when NEWAREA holds a file of that name (ignoring case) already. Only\n"
       "the base changes: the file itself stays where it is.\n"
       "\n"
       "  --quiet           say nothing when done\n",
       {option::quiet},
       4, 4, run_move},
      {"remove", "remove BASE AREA NAME", "take a file out of an area",
       "Removes the file NAME of area AREA (its name compared ignoring case) from the\n"
       "base. The file itself is not touched.\n"
       "\n"
       "  --quiet           say nothing when done\n",
       {option::quiet},
       3, 3, run_remove},
      {"prune", "prune BASE AREA DIR...", "take out the files that are gone from disk",
       "Removes from area AREA every file whose name (ignoring case) is in none of the\n"
       "directories DIR, and names each one. Each DIR must be readable, or nothing is\n"
       "removed. The files of the other areas are not touched.\n"
       "\n"
       "  --dry-run         only name the files that would be removed\n"
       "  --recursive       a name anywhere in the tree below a DIR counts too, as\n"
       "                    'import --recursive' takes them\n"
       "  --quiet           say nothing when done\n",
       {option::dry_run, option::recursive, option::quiet},
       3, kAny, run_prune},
      {"export", "export BASE AREA", "write an area as a FILES.BBS to standard output",
       "Writes the files of area AREA as a FILES.BBS (name, blanks, the downloads as a\n"
       "counter \"[   5]\", the date YYYY-MM-DD, description; further lines of a\n"
       "description on continuation lines starting with '+'), in the form that\n"
       "'import' reads back: imported into an empty area beside the same files, it\n"
       "gives the same names, sizes, dates, downloads and descriptions.\n"
       "\n"
       "  --counters        accepted for older scripts: the counters are always written\n",
       {option::counters},
       2, 2, run_export},
      {"check", "check SETTINGS_FILE", "find a board's setting mistakes before the lists do",
       "Reads the list generator's settings file, the area definition file it names, its\n"
       "templates and the file base, as the list generator does, and tells each mistake\n"
       "found on a line of its own, \"FILE:LINE: error: ...\", \"FILE:LINE: warning: ...\"\n"
       "or \"FILE:LINE: note: ...\" (what was seen, and what the list generator will do\n"
       "with it); then what each list would hold. Nothing is written or changed.\n"
       "Exit status: 0 without errors, 1 with one (or with a warning under --strict).\n"
       "\n"
       "  --strict          a warning fails the check too\n",
       {option::strict},
       1, 1, run_check},
  };
  return table;
}

// Built from the table, so a new row appears in the list without a change here. The rows are shown
// in table order.
std::string overview() {
  std::string text =
      "Usage: filebase COMMAND ARGUMENTS...\n"
      "\n"
      "Keeps the file base of a board, the database filebase.db in a directory BASE,\n"
      "from which the list generator writes the board's file lists.\n"
      "\n"
      "Commands:\n";
  // The summaries in one column, two blanks after the longest synopsis.
  std::size_t column = 0;
  // The 4 is the two blanks that indent a synopsis and the two that follow the longest one. With
  // "move BASE AREA NAME NEWAREA" (27 characters) the column is 31.
  for (const Command& command : commands()) column = std::max(column, command.synopsis.size() + 4);
  for (const Command& command : commands()) {
    std::string line = "  " + std::string(command.synopsis);
    // The column is at least two more than any line's length here, so the unsigned subtraction
    // cannot wrap. The line for init is 2 + 9 = 11 long and gets 20 blanks; the one for move is 29
    // long and gets 2.
    line.append(column - line.size(), ' ');
    text += line + std::string(command.summary) + "\n";
  }
  text +=
      "\n"
      "'filebase COMMAND --help' tells more about a command and its options.\n"
      "'filebase --version' shows the version.\n"
      "Exit status: 0 done, 1 an error, 2 a usage error.\n";
  return text;
}

// "[OPTIONS]" is right even for a command whose own option list is empty, such as list, because
// the common options are added to every command.
std::string command_help(const Command& command) {
  std::string text = "Usage: filebase " + std::string(command.synopsis) + " [OPTIONS]\n\n" + std::string(command.help);
  // Help that ends in option lines runs straight on into the common options; help without any, as
  // list's, gets a blank line first. An option line is recognised by a line break, two blanks and
  // two dashes, so a row that indents its options differently would be split from the common ones.
  text += command.help.find("\n  --") == std::string_view::npos ? "\n" : "";
  text += kTerminalHelp;
  text += kWaitHelp;
  return text;
}

/// --codepage and --raw with the facts of the streams: how each shows texts.
Result<std::pair<TerminalDisplay, TerminalDisplay>> displays(const CommandLine& line, const Terminals& terminals) {
  // The same default as the provisional display in run_filebase and the text of kTerminalHelp; the
  // three must agree.
  codepage::CodePage page = codepage::CodePage::cp437;
  if (const std::optional<std::string> name = line.value(option::codepage)) {
    const std::optional<codepage::CodePage> named = codepage::code_page_named(*name);
    // A wrong name is an error even when neither stream is a terminal, so a mistake in a script
    // shows at once and not only when it is run by hand.
    if (!named) return Failure{"--codepage takes 437, 850, 866, 1252 or UTF-8, not '" + printable(*name) + "'"};
    page = *named;
  }
  const bool raw = line.has(option::raw);
  // Output first, errors second, the order in which run_filebase passes them to the console. Only
  // the terminal flag differs between them: with output sent to a file and errors on the screen,
  // each stream is treated by what it is, while page, --raw and character set are shared.
  return std::pair{terminal_display(terminals.out_is_terminal, terminals.utf8, raw, page),
                   terminal_display(terminals.err_is_terminal, terminals.utf8, raw, page)};
}

}  // namespace

// The order of the checks decides which message a user gets when several things are wrong, since
// each failure returns at once.
int run_filebase(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 const Terminals& terminals) {
  // Must come first: arguments[0] is read right after, which is undefined for an empty vector.
  if (arguments.empty()) {
    err << "filebase: no command given (see 'filebase --help')\n";
    return kExitUsage;
  }
  const std::string& name = arguments[0];
  // Compared before the table is searched, so a command given one of these names could never be
  // reached. Whatever follows is ignored: "filebase help import" prints the overview, not import's
  // help.
  if (name == "--help" || name == "-h" || name == "help") {
    out << overview();
    return kExitSuccess;
  }
  if (name == "--version") {
    // The literals are joined at compile time, so the macro has to expand to a string literal, not
    // to a number or a variable.
    out << "filebase " ZENTROVA_VERSION "\n";  // the version the build gives, as zentrova's banner
    return kExitSuccess;
  }
  const Command* command = nullptr;
  for (const Command& candidate : commands()) {
    // The whole name must match, case included: "Import" and "imp" are unknown commands. The
    // search does not stop at a match, so of two rows with one name the later would win.
    if (candidate.name == name) command = &candidate;
  }
  if (command == nullptr) {
    err << "filebase: unknown command '" << name << "' (see 'filebase --help')\n";
    return kExitUsage;
  }

  // Without the command's name, operands[0] is the first operand after it, as the bounds in the
  // table count them.
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  std::vector<OptionSpec> options = command->options;
  options.insert(options.end(), kCommonOptions.begin(), kCommonOptions.end());
  const Result<CommandLine> parsed = parse_command_line(rest, options);
  // A failed parse has no value to ask, so it counts as not quiet. The option matters only for
  // commands whose row lists it; list, export and check do not.
  const bool quiet = parsed.ok() && parsed.value().takes(option::quiet) && parsed.value().has(option::quiet);
  // Made before the parse result is examined, because usage_error reports through the console, and
  // after the parse, because the console needs to know about --quiet.
  Console console(out, err, quiet, terminals.err_is_terminal);
  // Until the options are known, the streams show texts as they would by default.
  console.show(terminal_display(terminals.out_is_terminal, terminals.utf8, false, codepage::CodePage::cp437),
               terminal_display(terminals.err_is_terminal, terminals.utf8, false, codepage::CodePage::cp437));
  if (!parsed.ok()) return usage_error(console, command->name, parsed.error());
  const CommandLine& line = parsed.value();
  // Help is answered before the operand count and the values of --codepage and --wait are checked,
  // so "filebase move --help" works without operands. An error from the parser still comes first.
  if (line.help) {
    out << command_help(*command);
    return kExitSuccess;
  }
  const Result<std::pair<TerminalDisplay, TerminalDisplay>> shown = displays(line, terminals);
  if (!shown.ok()) return usage_error(console, command->name, shown.error());
  // Replaces the provisional displays before the command runs, so its texts follow --codepage and
  // --raw.
  console.show(shown.value().first, shown.value().second);
  // "import BASE 1" has 2 operands where import needs 3 and stops here; a fifth operand to move
  // exceeds its 4 and stops at the next check.
  if (line.operands.size() < command->least_operands) {
    return usage_error(console, command->name, "missing arguments; usage: filebase " + std::string(command->synopsis));
  }
  if (line.operands.size() > command->most_operands) {
    return usage_error(console, command->name, "too many arguments; usage: filebase " + std::string(command->synopsis));
  }
  const Result<std::chrono::milliseconds> wait = wait_option(line);
  if (!wait.ok()) return usage_error(console, command->name, wait.error());
  // The context is a temporary that ends with this statement and gives the command the console by
  // reference, so a command must not keep either beyond its return.
  const int status = command->run(CommandContext{command->name, line, console, wait.value()});
  // Buffered output may fail only when it is written out, for instance on a full disk. Without the
  // flush, a cut-short export could still end with status 0. The stream's error state persists, so
  // the test below also catches earlier failed writes, and it overrides the command's own status.
  out.flush();
  if (!out) {
    err << "filebase: standard output: cannot be written\n";
    return kExitFailure;
  }
  return status;
}
