// A program of this build (pelorix, pelorix-sim) started by a test, with a config folder of its
// own.
#pragma once

#include <QProcess>
#include <QTemporaryDir>

namespace pelorix::test {

// The environment of a program a test starts: this one's, with XDG_CONFIG_HOME at `config` (so
// that nothing reaches the user's own settings and ports) and Qt on the offscreen platform.
QProcessEnvironment program_environment(const QString& config);

// The program in a temporary config folder, SIGINT and SIGHUP as from a terminal whatever the test
// was started with; killed and waited for at the end, whatever happened.
class ProgramRun {
 public:
  ProgramRun() = default;
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  void start(const QString& program, const QStringList& arguments) {
    start(program, arguments, program_environment(config_path()));
  }
  void start(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment);
  QString config_path() const { return config_.path(); }

  QProcess process;

 private:
  QTemporaryDir config_;
};

}  // namespace pelorix::test
