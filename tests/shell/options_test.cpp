// The command line of pelorix: GNU-style options, Qt's options passed by, clear usage errors.
#include <gtest/gtest.h>

#include <sstream>

#include "shell/options.h"

namespace {

using pelorix::CommandLine;
using Action = CommandLine::Action;

// One parse case: the legend is printed on failure, error is the exact expected message and is
// empty whenever action is not usage_error.
struct Case {
  const char* legend;
  std::vector<std::string_view> arguments;
  Action action;
  const char* error;  // with usage_error
};

// Value-parameterized fixture; each Case in the instantiation below becomes its own test.
class ParseTest : public testing::TestWithParam<Case> {};

// Parses with the default option table and checks both the chosen action and the error text.
TEST_P(ParseTest, ActionAndMessage) {
  const Case& c = GetParam();
  const CommandLine line = pelorix::parse_command_line(c.arguments);
  EXPECT_EQ(line.action, c.action) << c.legend;
  EXPECT_EQ(line.error, c.error) << c.legend;
}

// Arguments are read left to right and the first of help, version or an error decides the action:
// "--help --bogus" is help, "--bogus --help" an error. Qt's own options such as -platform, -style
// or -stylesheet are let through with their value, whether written as a separate argument, with =
// or with two dashes, and the argument after such an option is never counted as an operand. A lone
// "-" is an operand, and after "--" every argument is one. Legends contain spaces, so tests are
// named case0, case1 and so on by index.
INSTANTIATE_TEST_SUITE_P(
    Pelorix, ParseTest,
    testing::Values(
        Case{"no argument runs as always", {}, Action::run, ""},
        Case{"--help", {"--help"}, Action::help, ""},
        Case{"-h is --help", {"-h"}, Action::help, ""},
        Case{"--version", {"--version"}, Action::version, ""},
        Case{"the first of help and an error decides", {"--help", "--bogus"}, Action::help, ""},
        Case{"an error before --help decides",
             {"--bogus", "--help"},
             Action::usage_error,
             "unrecognized option '--bogus'"},
        Case{"unknown single-dash option", {"-x"}, Action::usage_error, "unrecognized option '-x'"},
        Case{"unknown option with a value",
             {"--colour=blue"},
             Action::usage_error,
             "unrecognized option '--colour=blue'"},
        Case{"--night runs", {"--night"}, Action::run, ""},
        Case{"--fullscreen runs", {"--fullscreen"}, Action::run, ""},
        Case{"a value for --night",
             {"--night=yes"},
             Action::usage_error,
             "option '--night' doesn't allow an argument"},
        Case{"a value for an option that takes none",
             {"--version=2"},
             Action::usage_error,
             "option '--version' doesn't allow an argument"},
        Case{"an operand", {"COM1"}, Action::usage_error, "extra operand 'COM1'"},
        Case{"a lone dash is an operand", {"-"}, Action::usage_error, "extra operand '-'"},
        Case{"-- alone runs", {"--"}, Action::run, ""},
        Case{"after -- an option is an operand",
             {"--", "--help"},
             Action::usage_error,
             "extra operand '--help'"},
        Case{"Qt's -platform with its value", {"-platform", "offscreen"}, Action::run, ""},
        Case{"Qt's options with two dashes and with =",
             {"--platform", "offscreen", "-style=fusion", "-reverse"},
             Action::run,
             ""},
        Case{"Qt's value is not read as an operand, what follows still counts",
             {"-stylesheet", "night.qss", "--version"},
             Action::version,
             ""},
        Case{"an operand after a Qt option and its value",
             {"-style", "fusion", "extra"},
             Action::usage_error,
             "extra operand 'extra'"},
        Case{"Qt's option without its value",
             {"-platform"},
             Action::usage_error,
             "option '-platform' requires an argument"}),
    [](const testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

// source is the expected settings.source string; nullptr means a usage error is expected instead.
struct SourceCase {
  const char* legend;
  std::vector<std::string_view> arguments;
  const char* source;  // nullptr: a usage error
  bool is_address;
};

// A COMn argument, in any case, or a bare number is kept as the number alone, from 1 to 32767:
// COM0, COM32768 and a bare COM are refused. tcp, wss and udp addresses are kept as written,
// scheme capitals included, and flagged as addresses; http and plain words are refused.
TEST(SourceOption, names_a_port_or_an_address_and_refuses_anything_else) {
  const SourceCase cases[] = {
      {"without --source: COM1, as always", {}, "", false},
      {"COMn", {"--source", "COM2"}, "2", false},
      {"lower case, with =", {"--source=com12"}, "12", false},
      {"the number alone", {"--source", "3"}, "3", false},
      {"the highest port", {"--source", "COM32767"}, "32767", false},
      {"TCP", {"--source", "tcp://192.168.1.10:10110"}, "tcp://192.168.1.10:10110", true},
      {"Signal K, scheme in capitals", {"--source=WSS://boat.local"}, "WSS://boat.local", true},
      {"UDP multicast", {"--source", "udp://239.2.1.1"}, "udp://239.2.1.1", true},
      {"port 0", {"--source", "COM0"}, nullptr, false},
      {"beyond the highest port", {"--source", "COM32768"}, nullptr, false},
      {"a word", {"--source", "boat"}, nullptr, false},
      {"another scheme", {"--source", "http://boat:3000"}, nullptr, false},
      {"COM without a number", {"--source", "COM"}, nullptr, false},
  };
  for (const SourceCase& c : cases) {
    const CommandLine line = pelorix::parse_command_line(c.arguments);
    // For refused values only the mention of '--source' in the error is checked, not the full
    // wording.
    if (c.source == nullptr) {
      EXPECT_EQ(line.action, Action::usage_error) << c.legend;
      EXPECT_NE(line.error.find("'--source'"), std::string::npos) << c.legend;
      continue;
    }
    EXPECT_EQ(line.action, Action::run) << c.legend << ": " << line.error;
    EXPECT_EQ(line.settings.source, c.source) << c.legend;
    EXPECT_EQ(line.settings.source_is_address, c.is_address) << c.legend;
  }
}

// An option with a value, as --source ADDRESS is: the mechanics of the table's value column.
constexpr pelorix::OptionRow table_with_a_value[] = {
    {"version", '\0', "", "output version information and exit",
     [](CommandLine& line, std::string_view) { line.action = Action::version; }},
    {"source", '\0', "ADDRESS", "read from ADDRESS",
     [](CommandLine& line, std::string_view value) {
       // Sets usage_error with no message, which is why the "--source=" case below expects an
       // empty error string.
       if (value.empty()) line.action = Action::usage_error;
     }},
};

// Checks the value mechanics against a private table passed to parse_command_line, not the
// program's own options.
TEST(OptionWithAValue, TakesTheNextArgumentOrTheTextAfterEquals) {
  struct {
    std::vector<std::string_view> arguments;
    Action action;
    const char* error;
  } cases[] = {
      {{"--source", "tcp:boat:10110", "--version"}, Action::version, ""},
      {{"--source=tcp:boat:10110", "--version"}, Action::version, ""},
      {{"--source="}, Action::usage_error, ""},      // the row saw the empty value
      {{"--source", "--version"}, Action::run, ""},  // GNU: the next argument is the value
      {{"--source"}, Action::usage_error, "option '--source' requires an argument"},
  };
  // The first argument serves as the failure label.
  for (const auto& c : cases) {
    const CommandLine line = pelorix::parse_command_line(c.arguments, table_with_a_value);
    EXPECT_EQ(line.action, c.action) << c.arguments.front();
    EXPECT_EQ(line.error, c.error) << c.arguments.front();
  }
  // A row without a short option is indented six spaces, and its value name is joined to the long
  // name with '='.
  EXPECT_NE(
      pelorix::help_text(table_with_a_value).find("      --source=ADDRESS  read from ADDRESS"),
      std::string::npos);
}

// Exit status plus everything written to standard output and standard error.
struct Answer {
  int status;
  std::string out;
  std::string err;
};

// Runs parse and answer together, capturing both streams in memory so a test can check status and
// output at once.
Answer answer_for(std::vector<std::string_view> arguments) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = pelorix::answer(pelorix::parse_command_line(arguments), out, err);
  return {status, out.str(), err.str()};
}

// The start options set the run, each on its own and together, and nothing else.
TEST(StartOptions, SetNightAndFullScreenForTheRun) {
  // The last case puts Qt's -platform with its value between the two options; it is skipped
  // without disturbing either of them.
  const struct {
    std::vector<std::string_view> arguments;
    bool night;
    bool full_screen;
  } cases[] = {
      {{}, false, false},
      {{"--night"}, true, false},
      {{"--fullscreen"}, false, true},
      {{"--fullscreen", "-platform", "wayland", "--night"}, true, true},
  };
  // The argument count serves as the failure label.
  for (const auto& c : cases) {
    const CommandLine line = pelorix::parse_command_line(c.arguments);
    EXPECT_EQ(line.action, Action::run);
    EXPECT_EQ(line.settings.night, c.night) << c.arguments.size();
    EXPECT_EQ(line.settings.full_screen, c.full_screen) << c.arguments.size();
  }
}

// The argument after --record is taken as the file name even when it looks like an option
// ("--night"). A missing value and an empty value after '=' give different messages. Whichever of
// --record and --record-replace comes last sets both the file and the replace flag, so a later
// --record turns replacing back off.
TEST(StartOptions, RecordNamesTheFileToRecordInto) {
  const struct {
    std::vector<std::string_view> arguments;
    Action action;
    std::string record;
    bool replace;  // whether a file that holds bytes is emptied
    std::string error;
  } cases[] = {
      {{}, Action::run, "", false, ""},
      {{"--record", "passage.nmea"}, Action::run, "passage.nmea", false, ""},
      {{"--record=/media/stick/log 1.nmea"}, Action::run, "/media/stick/log 1.nmea", false, ""},
      {{"--night", "--record", "--night"}, Action::run, "--night", false, ""},  // a value as it is
      {{"--record"}, Action::usage_error, "", false, "option '--record' requires an argument"},
      {{"--record="}, Action::usage_error, "", false, "option '--record' requires a file name"},
      {{"--record-replace", "passage.nmea"}, Action::run, "passage.nmea", true, ""},
      {{"--record-replace="},
       Action::usage_error,
       "",
       false,
       "option '--record-replace' requires a file name"},
      // The last one counts, as for every option that takes a value.
      {{"--record-replace", "old.nmea", "--record", "new.nmea"},
       Action::run,
       "new.nmea",
       false,
       ""},
      {{"--record", "old.nmea", "--record-replace", "new.nmea"}, Action::run, "new.nmea", true, ""},
  };
  for (const auto& c : cases) {
    const CommandLine line = pelorix::parse_command_line(c.arguments);
    EXPECT_EQ(line.action, c.action) << c.record;
    EXPECT_EQ(line.settings.record, c.record);
    EXPECT_EQ(line.settings.record_replace, c.replace) << c.record;
    EXPECT_EQ(line.error, c.error);
  }
}

// The first --source goes to settings.source, normalized ("COM2" becomes "2"); each further one is
// appended to more_sources as written, in order, and a bad further source is still a usage error.
TEST(StartOptions, EachFurtherSourceGoesBesideTheFirst) {
  const CommandLine line = pelorix::parse_command_line(
      {"--source", "COM2", "--source", "udp://:10110", "--source=tcp://192.168.1.10:10110"});
  EXPECT_EQ(line.action, Action::run);
  EXPECT_EQ(line.settings.source, "2");
  EXPECT_FALSE(line.settings.source_is_address);
  EXPECT_EQ(line.settings.more_sources,
            (std::vector<std::string>{"udp://:10110", "tcp://192.168.1.10:10110"}));
  const CommandLine wrong = pelorix::parse_command_line({"--source", "COM2", "--source", "boat"});
  EXPECT_EQ(wrong.action, Action::usage_error);
  EXPECT_NE(wrong.error.find("invalid source 'boat'"), std::string::npos) << wrong.error;
}

TEST(StartOptions, ShareNamesWhereToListen) {
  const struct {
    std::vector<std::string_view> arguments;
    Action action;
    std::string share;  // as the settings keep it
    std::string error;
  } cases[] = {
      {{}, Action::run, "", ""},
      {{"--share", "10110"}, Action::run, "127.0.0.1:10110", ""},  // this machine only
      {{"--share=0.0.0.0:2000"}, Action::run, "0.0.0.0:2000", ""},
      {{"--share", "[::1]:10110"}, Action::run, "[::1]:10110", ""},
      {{"--share"}, Action::usage_error, "", "option '--share' requires an argument"},
      {{"--share", "boat.local:10110"},
       Action::usage_error,
       "",
       "invalid address 'boat.local:10110' for '--share': PORT, or ADDRESS:PORT with an IP "
       "address, * or localhost"},
      {{"--share", "70000"},
       Action::usage_error,
       "",
       "invalid address '70000' for '--share': PORT, or ADDRESS:PORT with an IP address, * or "
       "localhost"},
  };
  for (const auto& c : cases) {
    const CommandLine line = pelorix::parse_command_line(c.arguments);
    EXPECT_EQ(line.action, c.action) << c.share;
    EXPECT_EQ(line.settings.share, c.share);
    EXPECT_EQ(line.error, c.error);
  }
}

// Descriptions start at column 29: "      --night" is 13 characters plus 16 spaces, and "  -h,
// --help" is 12 plus 17. The long --source entry keeps a two-space gap instead. rfind(..., 0) == 0
// checks that the help text starts with the usage line.
TEST(Answer, HelpAndVersionGoToStandardOutputWithStatusZero) {
  const Answer help = answer_for({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: pelorix [OPTION]...\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("      --source=ADDRESS|COMn  read from ADDRESS or port COMn instead of "
                          "COM1 (see below)\n"),
            std::string::npos);
  EXPECT_NE(help.out.find("  -h, --help                 display this help and exit\n"),
            std::string::npos);
  EXPECT_NE(help.out.find("      --version              output version information and exit\n"),
            std::string::npos);
  EXPECT_NE(help.out.find("      --night" + std::string(16, ' ') + "start in night mode"),
            std::string::npos);
  EXPECT_NE(help.out.find("      --fullscreen" + std::string(11, ' ') + "start full screen"),
            std::string::npos);
  EXPECT_EQ(help.err, "");

  const Answer version = answer_for({"--version"});
  EXPECT_EQ(version.status, 0);
  // Only the first line of the version text is compared exactly; the license line is only looked
  // for.
  EXPECT_EQ(version.out.substr(0, version.out.find('\n')), "pelorix (Pelorix) " PELORIX_VERSION);
  EXPECT_NE(version.out.find("\nLicense MIT: <https://"), std::string::npos) << version.out;
  EXPECT_EQ(version.err, "");
}

// A usage error prints nothing on standard output, prefixes the message with "pelorix: ", adds the
// hint to try --help, and returns 2.
TEST(Answer, UsageErrorGoesToStandardErrorWithStatusTwo) {
  const Answer a = answer_for({"--colour"});
  EXPECT_EQ(a.status, 2);
  EXPECT_EQ(a.out, "");
  EXPECT_EQ(a.err,
            "pelorix: unrecognized option '--colour'\n"
            "Try 'pelorix --help' for more information.\n");
}

TEST(Answer, AVersionThatCannotBeWrittenFails) {
  // An ostream built on a null stream buffer starts with badbit set, so every write to it fails.
  std::ostream closed(nullptr);  // every write fails, as on a full disk
  std::ostringstream err;
  // answer returns 1 when the version text cannot be written, and reports the failure on the error
  // stream.
  EXPECT_EQ(pelorix::answer(pelorix::parse_command_line({"--version"}), closed, err), 1);
  EXPECT_EQ(err.str(), "pelorix: write error\n");
}

}  // namespace
