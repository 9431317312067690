// Programs of this build, started by tests.
#include "program_run.h"

#include <csignal>

namespace pelorix::test {

QProcessEnvironment program_environment(const QString& config) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return environment;
}

ProgramRun::~ProgramRun() {
  // A run never started or already ended is left as it is; otherwise the child is killed and then
  // waited for, so it has been reaped before the QProcess goes away.
  if (process.state() == QProcess::NotRunning) return;
  process.kill();
  process.waitForFinished();
}

void ProgramRun::start(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment) {
  // The environment only applies to a start that comes after it is set, so it is set first.
  process.setProcessEnvironment(environment);
  // The modifier runs in the child between fork and exec, where an ignored SIGINT or SIGHUP
  // inherited from the test's launcher would otherwise survive exec.
  process.setChildProcessModifier([] {
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
  });
  process.start(program, arguments);
}

}  // namespace pelorix::test
