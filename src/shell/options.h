// The command line of pelorix: its own options, and a way past Qt's, which QApplication takes.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelorix {

// What the command line sets for the run. An option that changes the run adds its member here
// and its row to the table in options.cpp. --night and --fullscreen are for this run only: they
// go on top of the settings file and never into it.
struct RunSettings {
  // --source: a port number ("2" for COM2) or a network address (tcp://, udp://, ws://, wss://),
  // whose host and port the network sources' parser checks; empty for COM1.
  std::string source;
  bool source_is_address = false;
  // Each further --source, less wanted than the one before: each quantity is taken from the first
  // source that delivers it.
  std::vector<std::string> more_sources;
  bool night = false;
  bool full_screen = false;
  // --record: a file to record what the source delivers into, from the start; empty for none.
  // A file that holds bytes is kept as it is unless --record-replace named it.
  std::string record;
  bool record_replace = false;
  // --share: where to pass every line received on over TCP, as parse_share_address reads it back
  // ("127.0.0.1:10110"); empty for what the settings say.
  std::string share;
};

struct CommandLine {
  enum class Action { run, help, version, list_instruments, usage_error };
  Action action = Action::run;
  RunSettings settings;
  std::string error;          // with usage_error: what is wrong, without the program's name
  bool source_given = false;  // a --source came before
};

// One option. A new option is one row in pelorix_options(): its names, the name of its value if
// it takes one, its line in --help, and what it sets. Its manual page, man/pelorix.1, gets an
// entry too.
struct OptionRow {
  std::string_view name;        // the long name, without "--"
  char short_name;              // '\0' for none
  std::string_view value_name;  // empty for an option without a value
  std::string_view help;
  void (*apply)(CommandLine& line, std::string_view value);
};

// Pelorix's options, in the order --help lists them.
std::span<const OptionRow> pelorix_options();

// Reads the arguments after the program's name, GNU style: "--name VALUE" or "--name=VALUE",
// "--" ends the options. The first --help or --version, or the first mistake, decides. Qt's own
// options (-platform NAME, -style NAME, ...) and their values are stepped over, so that
// QApplication still finds them in argv.
CommandLine parse_command_line(const std::vector<std::string_view>& arguments,
                               std::span<const OptionRow> options = pelorix_options());

// For every action but run: writes what it asks for (help, version and the instruments to out, a
// usage error to err) and returns the exit status: 0, 2 for a usage error, 1 when out cannot be
// written.
int answer(const CommandLine& command_line, std::ostream& out, std::ostream& err);

std::string help_text(std::span<const OptionRow> options = pelorix_options());
std::string version_text();
// --list-instruments: every instrument's name and title, one a line.
std::string instrument_list();

}  // namespace pelorix
