// The command line of pelorix, read from a table of options.
#include "shell/options.h"

#include <algorithm>
#include <optional>

#include "layout/catalogue.h"
#include "share/share_address.h"
#include "sources/source_kinds.h"
#include "version.h"

namespace pelorix {

namespace {

using Action = CommandLine::Action;

// Only text is folded to lower case, so prefix must already be lower case: "COM3" and "cOm3" both
// match "com", and a text shorter than the prefix never does.
bool starts_with_lower_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

// --source COMn (or n alone, 1 to 32767) or an address of one of the network schemes.
void set_source(CommandLine& line, std::string_view value) {
  // The first --source is the port of old; each further one is a source beside it.
  if (line.source_given) {
    CommandLine first = line;
    first.source_given = false;
    set_source(first, value);
    if (first.action == Action::usage_error) {
      line.action = first.action;
      line.error = first.error;
      return;
    }
    line.settings.more_sources.push_back(first.settings.source);
    return;
  }
  line.source_given = true;
  // An address of a known scheme is kept as written; its host and port are checked later, in main,
  // by the network sources' parser.
  if (kind_of_address(value)) {
    line.settings.source = value;
    line.settings.source_is_address = true;
    return;
  }
  // Both "COM7" and "7" leave the digits "7". The && chain reaches stoi only for one to five
  // digits without a leading zero, so stoi never sees a non-digit or overflows; "com40000" fails
  // at 40000 > 32767, "COM07" at its zero.
  std::string_view digits = starts_with_lower_case(value, "com") ? value.substr(3) : value;
  const bool number =
      !digits.empty() && digits.size() <= 5 && digits[0] != '0' &&
      std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      std::stoi(std::string(digits)) <= 32767;
  if (!number) {
    line.action = Action::usage_error;
    line.error = "invalid source " + std::string("'") + std::string(value) +
                 "' for '--source': COMn or " + address_schemes(", ") + " with HOST:PORT";
    return;
  }
  // Only the digits are stored, so "--source COM2" sets source "2", the form RunSettings
  // describes.
  line.settings.source = digits;
}

// An empty value, from "--record=" or an empty next argument, is refused; option is passed in so
// the message names whichever of --record and --record-replace was used.
void set_record(CommandLine& line, std::string_view option, std::string_view value, bool replace) {
  if (value.empty()) {
    line.action = Action::usage_error;
    line.error = "option '--" + std::string(option) + "' requires a file name";
    return;
  }
  line.settings.record = value;
  line.settings.record_replace = replace;
}

void set_share(CommandLine& line, std::string_view value) {
  const auto address = share::parse_share_address(value);
  if (!address) {
    line.action = Action::usage_error;
    line.error = "invalid address '" + std::string(value) +
                 "' for '--share': PORT, or ADDRESS:PORT with an IP address, * or localhost";
    return;
  }
  // The setting is stored as share_address_text writes the parsed address, not as typed, so the
  // run gets one form that parse_share_address reads back.
  line.settings.share = share::share_address_text(*address);
}

// Rows are listed in the order --help shows them; apply is a plain function pointer, so each
// lambda here captures nothing.
constexpr OptionRow option_table[] = {
    {"source", '\0', "ADDRESS|COMn", "read from ADDRESS or port COMn instead of COM1 (see below)",
     set_source},
    {"night", '\0', "", "start in night mode: dim red on black (key N)",
     [](CommandLine& line, std::string_view) { line.settings.night = true; }},
    {"fullscreen", '\0', "", "start full screen (key F11; Esc leaves it)",
     [](CommandLine& line, std::string_view) { line.settings.full_screen = true; }},
    {"record", '\0', "FILE", "record every byte the source delivers into FILE (see below)",
     [](CommandLine& line, std::string_view file) { set_record(line, "record", file, false); }},
    {"record-replace", '\0', "FILE", "the same, emptying FILE if it holds anything",
     [](CommandLine& line, std::string_view file) {
       set_record(line, "record-replace", file, true);
     }},
    {"share", '\0', "[ADDR:]PORT",
     "pass every line received on to TCP clients on PORT of ADDR (see below)", set_share},
    {"list-instruments", '\0', "", "list every instrument a page can hold, by name, and exit",
     [](CommandLine& line, std::string_view) { line.action = Action::list_instruments; }},
    {"help", 'h', "", "display this help and exit",
     [](CommandLine& line, std::string_view) { line.action = Action::help; }},
    {"version", '\0', "", "output version information and exit",
     [](CommandLine& line, std::string_view) { line.action = Action::version; }},
};

// Qt's common options, which QApplication takes out of argv itself. Qt accepts each with one dash
// or two, and the value either as the next argument or after "=".
struct QtOption {
  std::string_view name;
  bool takes_value;
};

// takes_value decides whether the argument after a Qt option is consumed as its value when no "="
// carries one.
constexpr QtOption qt_options[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"session", true},
    {"style", true},           {"stylesheet", true},
    {"display", true},         {"geometry", true},
    {"qmljsdebugger", true},   {"reverse", false},
    {"widgetcount", false},    {"nograb", false},
    {"dograb", false},
};

// The long form compares whole names; the short form matches only a one-character name against
// short_name, so a row with '\0' never matches and "-platform" falls through to the Qt table.
const OptionRow* find_option(std::span<const OptionRow> options, std::string_view name,
                             bool long_form) {
  const auto matches = [&](const OptionRow& row) {
    return long_form ? row.name == name
                     : row.short_name != '\0' && name == std::string_view(&row.short_name, 1);
  };
  const auto row = std::find_if(options.begin(), options.end(), matches);
  return row == options.end() ? nullptr : &*row;
}

const QtOption* find_qt_option(std::string_view name) {
  const auto* option = std::find_if(std::begin(qt_options), std::end(qt_options),
                                    [&](const QtOption& qt) { return qt.name == name; });
  return option == std::end(qt_options) ? nullptr : option;
}

std::string quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

class Parser {
 public:
  Parser(const std::vector<std::string_view>& arguments, std::span<const OptionRow> options)
      : arguments_(arguments), options_(options) {}

  // The loop stops at the first argument that sets an action other than run, so the first --help,
  // --version or mistake decides and later arguments are never read.
  CommandLine parse() {
    while (next_ < arguments_.size() && line_.action == Action::run) take(arguments_[next_++]);
    return line_;
  }

 private:
  void take(std::string_view argument) {
    if (argument == "--") {
      // Pelorix takes no operands, so anything after "--" is one too many.
      if (next_ < arguments_.size()) fail("extra operand " + quoted(arguments_[next_]));
      return;
    }
    // A lone "-" or a word without a leading dash is an operand, which Pelorix refuses.
    if (argument.size() < 2 || argument[0] != '-') return fail("extra operand " + quoted(argument));
    const bool long_form = argument[1] == '-';
    const std::string_view body = argument.substr(long_form ? 2 : 1);
    // Only the first "=" splits: "--share=*:10110" gives name "share" and value "*:10110", and
    // "--record=" gives a present but empty value.
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) value = body.substr(equals + 1);

    // Pelorix's own table is searched before Qt's, so a name in both would be taken as Pelorix's.
    if (const OptionRow* row = find_option(options_, name, long_form))
      return apply(*row, argument, value);
    if (const QtOption* qt = find_qt_option(name)) return step_over(*qt, argument, value);
    fail("unrecognized option " + quoted(argument));
  }

  void apply(const OptionRow& row, std::string_view argument,
             std::optional<std::string_view> value) {
    // The message shows the option without its "=value", e.g. '--night' for "--night=1".
    const std::string shown = quoted(argument.substr(0, argument.find('=')));
    if (row.value_name.empty()) {
      if (value) return fail("option " + shown + " doesn't allow an argument");
      return row.apply(line_, {});
    }
    // Without "=", the next argument is taken as the value whatever it looks like: "--record
    // --night" records into a file named "--night".
    if (!value && !(value = next_value())) return fail("option " + shown + " requires an argument");
    row.apply(line_, *value);
  }

  // Qt's option stays in argv for QApplication; only its value must not be read as an operand.
  void step_over(const QtOption& qt, std::string_view argument,
                 std::optional<std::string_view> value) {
    // Nothing is stored for a Qt option; its value, from "=" or the next argument, is only moved
    // past so that it is not taken for an operand.
    if (qt.takes_value && !value && !next_value()) {
      fail("option " + quoted(argument) + " requires an argument");
    }
  }

  std::optional<std::string_view> next_value() {
    if (next_ >= arguments_.size()) return std::nullopt;
    return arguments_[next_++];
  }

  void fail(std::string message) {
    line_.action = Action::usage_error;
    line_.error = std::move(message);
  }

  const std::vector<std::string_view>& arguments_;
  std::span<const OptionRow> options_;
  std::size_t next_ = 0;
  CommandLine line_;
};

// Rows without a short name get six spaces in place of "  -h, " so every "--" lines up: "  -h,
// --help" and "      --share=[ADDR:]PORT".
std::string option_column(const OptionRow& row) {
  std::string column =
      row.short_name != '\0' ? std::string("  -") + row.short_name + ", " : "      ";
  column += "--";
  column += row.name;
  if (!row.value_name.empty()) column += "=" + std::string(row.value_name);
  return column;
}

}  // namespace

std::span<const OptionRow> pelorix_options() {
  return option_table;
}

CommandLine parse_command_line(const std::vector<std::string_view>& arguments,
                               std::span<const OptionRow> options) {
  return Parser(arguments, options).parse();
}

std::string help_text(std::span<const OptionRow> options) {
  std::size_t width = 0;
  // The help texts start two spaces after the widest option column, each column padded to width +
  // 2.
  for (const OptionRow& row : options) width = std::max(width, option_column(row).size());
  std::string text =
      "Usage: pelorix [OPTION]...\n"
      "Show depth, wind, course and position from an NMEA 0183 interface on a serial port,\n"
      "from NMEA 0183 over TCP or UDP, or from a Signal K server.\n"
      "Pelorix starts on COM1; click the status bar to choose another port or an address.\n\n";
  for (const OptionRow& row : options) {
    const std::string column = option_column(row);
    text += column + std::string(width + 2 - column.size(), ' ') + std::string(row.help) + "\n";
  }
  text +=
      "\nADDRESS is tcp://HOST:PORT (NMEA 0183 over TCP, port 10110 if left out),\n"
      "udp://:PORT or udp://GROUP:PORT (NMEA 0183 datagrams, 10110), or ws://HOST:PORT or\n"
      "wss://HOST:PORT (a Signal K server, 3000).\n"
      "--source may be given more than once: each quantity is taken from the first source\n"
      "that delivers it, the next taking over when it is silent for 5 s.\n"
      "COMn is the file com<n> holding an ADDRESS or the link com<n> in\n"
      "$XDG_CONFIG_HOME/pelorix/ports (by default ~/.config/pelorix/ports), or else the\n"
      "n-th serial port of the system.\n"
      "FILE is created; --record keeps a FILE that holds anything as it is and records\n"
      "nothing. The recording stops with a message in the data monitor (key M) if FILE\n"
      "cannot be written, and the display goes on; pelorix-sim replays FILE.\n"
      "--share listens on 127.0.0.1 (this machine only) unless ADDR says otherwise:\n"
      "* is every address of the machine. NMEA 0183 over TCP has no authentication:\n"
      "anyone who reaches the port reads what Pelorix reads.\n"
      "Qt's own options (-platform NAME, -style NAME, ...) work as in every Qt program.\n\n"
      "Full documentation: man pelorix\n";
  return text;
}

std::string version_text() {
  return "pelorix (Pelorix) " PELORIX_VERSION
         "\n"
         "Copyright (C) 2026 The Pelorix developers\n"
         "License MIT: <" PELORIX_HOME
         ">\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

// One line per name, the titles in a column after the longest name.
std::string instrument_list() {
  // As in help_text, the titles start two spaces after the longest name.
  std::size_t width = 0;
  for (const CatalogueEntry& entry : catalogue()) width = std::max(width, entry.name.size());
  std::string text;
  for (const CatalogueEntry& entry : catalogue()) {
    text += entry.name + std::string(width + 2 - entry.name.size(), ' ') + entry.title + "\n";
  }
  return text;
}

// For run nothing is written and the flush below still decides between 0 and 1; main calls this
// only for the other actions.
int answer(const CommandLine& command_line, std::ostream& out, std::ostream& err) {
  switch (command_line.action) {
    case Action::help:
      out << help_text();
      break;
    case Action::version:
      out << version_text();
      break;
    case Action::list_instruments:
      out << instrument_list();
      break;
    case Action::usage_error:
      // A usage error returns 2 at once, without flushing out.
      err << "pelorix: " << command_line.error << "\nTry 'pelorix --help' for more information.\n";
      return 2;
    case Action::run:
      break;
  }
  // A help or version text that could not be written (a full disk, a closed pipe) is a failure.
  if (!out.flush()) {
    err << "pelorix: write error\n";
    return 1;
  }
  return 0;
}

}  // namespace pelorix
