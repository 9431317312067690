// Start-up: the window comes up on the Position page and reports its port.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "display/form1.h"
#include "form_probe.h"
#include "program_run.h"
#include "pty_port.h"

using namespace pelorix;
using namespace pelorix::test;

namespace {

// Starts the pelorix program with its config folder in `config`; true when it is still running
// a second later (it is then stopped).
bool program_keeps_running(const QString& config, const QStringList& arguments) {
  QProcess pelorix;
  pelorix.setProcessEnvironment(program_environment(config));
  pelorix.start(QStringLiteral(PELORIX_PROGRAM), arguments);
  if (!pelorix.waitForStarted() || pelorix.waitForFinished(1000)) return false;
  pelorix.terminate();
  return pelorix.waitForFinished(5000);
}

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void without_a_device_the_window_opens_with_port_error() {
    PortsFolder folder;
    Form1 form(folder.mapping());
    form.start();
    QCOMPARE(form.windowTitle(), QStringLiteral("Pelorix"));
    QVERIFY(form.isVisible());
    QCOMPARE(page_now(form), 4);
    QCOMPARE(form.comport, QStringLiteral("1"));
    QCOMPARE(panel_text(form, 1), QStringLiteral("Port Error"));
    QCOMPARE(form.findChild<QLabel*>("Title")->text(), QStringLiteral("Position"));
    for (int page = 1; page <= 4; ++page) {
      QCOMPARE(form.findChild<QWidget*>(QStringLiteral("Frame1_%1").arg(page))->isVisible(),
               page == 4);
      QCOMPARE(value_text(form, "Text1", page), placeholder);
      QCOMPARE(value_text(form, "Text2", page), placeholder);
    }
    auto* timer = form.findChild<QTimer*>("Timer1");
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    // The buttons stay usable without a port.
    QTest::mouseClick(form.findChild<QPushButton*>("Command1_1"), Qt::LeftButton);
    QCOMPARE(page_now(form), 1);
  }

  void with_com1_linked_the_port_opens() {
    PortsFolder folder;
    PtyPort pty(folder, 1);
    Form1 form(folder.mapping());
    form.start();
    QCOMPARE(panel_text(form, 1), QStringLiteral("COM 1"));
    QVERIFY(is_port_ok(form));
  }

  void closing_the_window_decodes_no_further_line() {
    PortsFolder folder;
    PtyPort pty(folder, 1);
    Form1 form(folder.mapping());
    form.start();
    form.show_port_dialog();
    QVERIFY(form.port_dialog() != nullptr);
    pty.send("$SDDBT,1.0,f,,,,\r\n");
    QTRY_COMPARE(value_text(form, "Text1", 1), QStringLiteral("1.0 ft."));
    form.close();
    QVERIFY(form.port_dialog() == nullptr);
    QVERIFY(!serial_port(form)->isOpen());
    pty.send("$SDDBT,2.0,f,,,,\r\n");
    QTest::qWait(200);
    QCOMPARE(value_text(form, "Text1", 1), QStringLiteral("1.0 ft."));
  }

  // Whatever the settings file holds, the program starts with defaults where it cannot use it.
  void the_program_starts_whatever_the_settings_file_data() {
    QTest::addColumn<QByteArray>("content");  // empty: no file; "<folder>": a folder in its place
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("a folder in its place") << QByteArray("<folder>");
    QTest::newRow("nonsense") << QByteArray("\x00\x01[[[ night=?? \xff\n", 18);
    QTest::newRow("from a newer version") << QByteArray("version=9\n[display]\nfull_screen=true\n");
    QTest::newRow("out of range") << QByteArray("[display]\nnight=2\n[units]\ndepth=miles\n");
    QTest::newRow("all set") << QByteArray(
        "[display]\nnight=true\nfull_screen=true\n"
        "[units]\ndepth=fathoms\nspeed=m_s\n");
  }
  void the_program_starts_whatever_the_settings_file() {
    QFETCH(QByteArray, content);
    QTemporaryDir config;
    const QString file = config.path() + QStringLiteral("/pelorix/pelorix.ini");
    QVERIFY(QDir().mkpath(config.path() + QStringLiteral("/pelorix")));
    if (content == "<folder>") {
      QVERIFY(QDir().mkpath(file));
    } else if (!content.isEmpty()) {
      QFile out(file);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(content);
    }
    QVERIFY(program_keeps_running(config.path(), {}));
    // Start options are for the run: the file stays as it was, or absent.
    QVERIFY(program_keeps_running(config.path(), {"--night", "--fullscreen"}));
    if (content.isEmpty()) {
      QVERIFY(!QFile::exists(file));
    } else if (content != "<folder>") {
      QFile in(file);
      QVERIFY(in.open(QIODevice::ReadOnly));
      QCOMPARE(in.readAll(), content);
    }
  }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
