// The alarm heard: the window plays its tone through a real sound server (PulseAudio with a null
// sink, started for this test alone by with_null_sink.sh), the test records what reaches the
// sink and sox measures it. A tone while the alarm sounds, silence before it and after Silence;
// and a server that goes away while the tone sounds.
#include <signal.h>

#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "display/watchkeeper.h"
#include "form_probe.h"

using namespace pelorix;
using namespace pelorix::test;

namespace {

const QString sink_monitor = QStringLiteral("pelorix_test.monitor");
const QStringList raw_format = {"-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "1"};

// What sox's `stat` says of a recording.
struct Heard {
  double seconds = 0;
  double rms = -1;  // of full scale
  int frequency = 0;
};

// Records the null sink's monitor from construction to stop(). The monitor of a null sink that
// nobody has played to yet delivers nothing at all; once a stream played, it delivers silence too.
class Recording {
 public:
  explicit Recording(const QString& file) : file_(file) {
    parec_.setStandardOutputFile(file);
    parec_.start(QStringLiteral("parec"), {"-d", sink_monitor, "--rate=44100", "--channels=1",
                                           "--format=s16le", "--raw", "--latency-msec=50"});
  }
  bool started() { return parec_.waitForStarted(5000); }
  void stop() {
    parec_.terminate();
    parec_.waitForFinished(5000);
  }
  double seconds() const { return QFileInfo(file_).size() / (44100.0 * 2); }
  // What was heard from `from` seconds on, for `length` seconds.
  Heard heard(double from, double length) const {
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              raw_format + QStringList{file_, "-n", "trim", QString::number(from),
                                       QString::number(length), "stat"});
    sox.waitForFinished(10000);
    const QString report = QString::fromLocal8Bit(sox.readAllStandardError());
    const auto number = [&report](const char* label) {
      const QRegularExpression line(QStringLiteral("%1:\\s*(\\S+)").arg(QLatin1String(label)));
      return line.match(report).captured(1).toDouble();
    };
    Heard heard;
    heard.seconds = number("Length \\(seconds\\)");
    heard.rms = number("RMS\\s+amplitude");
    heard.frequency = static_cast<int>(number("Rough\\s+frequency"));
    return heard;
  }

 private:
  QString file_;
  QProcess parec_;
};

QLabel& title_of(const Form1& form) {
  return *form.findChild<QLabel*>(QStringLiteral("Title"));
}

QByteArray describe(const Heard& h) {
  return QStringLiteral("%1 s, RMS %2, about %3 Hz")
      .arg(h.seconds)
      .arg(h.rms)
      .arg(h.frequency)
      .toUtf8();
}

}  // namespace

class AlarmToneTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
      QFAIL("run through with_null_sink.sh: the test needs its own sound server");
    }
  }

  void a_tone_while_the_alarm_sounds_and_silence_after_silence() {
    QTemporaryDir dir;
    StartedOnCom1 rig;
    // Disarmed, a shoal plays nothing. Nothing at all reaches the sink, or at most the tenth of a
    // second of zeros that the server's monitor now and then hands a new recorder on a busy
    // machine.
    Recording before(dir.filePath(QStringLiteral("before.raw")));
    QVERIFY(before.started());
    rig.pty.send("$SDDBT,,f,1.0,M,,F*07\r\n");
    QTest::qWait(1000);
    before.stop();
    if (before.seconds() > 0) {
      const Heard nothing = before.heard(0, before.seconds());
      QVERIFY2(nothing.rms == 0, describe(nothing));
    }

    Recording recording(dir.filePath(QStringLiteral("alarm.raw")));
    QVERIFY(recording.started());
    arm_alarm(rig.form, 2.0);
    rig.pty.send("$SDDBT,,f,1.0,M,,F*07\r\n");
    QTRY_VERIFY(watchkeeper_of(rig.form).alarm().sounding());
    // With sound, the band reads as it always has and nothing warns.
    QCOMPARE(title_of(rig.form).text(), QStringLiteral("SHALLOW 1.0 Mtr."));
    QVERIFY(title_of(rig.form).toolTip().isEmpty());
    QVERIFY(!rig.form.findChild<QMessageBox*>(QStringLiteral("NoSoundWarning")));
    // Waits go by what the recorder holds, not by the clock: on a busy machine, or under an
    // emulator, it starts late and falls behind.
    QTRY_VERIFY_WITH_TIMEOUT(recording.seconds() > 1.5, 15000);
    const double silenced_at = recording.seconds();
    rig.form.findChild<QAction*>("SilenceAction")->trigger();
    QVERIFY(!watchkeeper_of(rig.form).alarm().sounding());
    QTRY_VERIFY_WITH_TIMEOUT(recording.seconds() > silenced_at + 1.5, 15000);
    recording.stop();
    const double length = recording.seconds();
    QVERIFY2(length > 2, QByteArray::number(length));

    const Heard tone = recording.heard(0, silenced_at);
    qInfo("while sounding: %s; after Silence: %s", describe(tone).constData(),
          describe(recording.heard(silenced_at + 0.4, length - silenced_at - 0.4)).constData());
    QVERIFY2(tone.rms > 0.1, describe(tone));
    QVERIFY2(tone.frequency > 1800 && tone.frequency < 2200, describe(tone));
    // After the silence, once what the server had buffered has drained: nothing but zeros.
    const Heard silence = recording.heard(silenced_at + 0.4, length - silenced_at - 0.4);
    QVERIFY2(silence.seconds > 0.8 && silence.rms < 0.001, describe(silence));
    // The alarm itself is still up: only the tone stopped.
    QCOMPARE(watchkeeper_of(rig.form).alarm().alarm(), watch::Alarm::shallow);
  }

  // Last: it ends the test's sound server.
  void a_server_that_goes_away_while_the_tone_sounds_is_told_on_the_band() {
    const qint64 server = qEnvironmentVariableIntValue("PELORIX_SOUND_SERVER_PID");
    QVERIFY(server > 0);
    StartedOnCom1 rig;
    arm_alarm(rig.form, 2.0);
    rig.pty.send("$SDDBT,,f,1.0,M,,F*07\r\n");
    QTRY_VERIFY(watchkeeper_of(rig.form).alarm().sounding());
    QCOMPARE(title_of(rig.form).text(), QStringLiteral("SHALLOW 1.0 Mtr."));
    QCOMPARE(::kill(static_cast<pid_t>(server), SIGTERM), 0);
    QTRY_COMPARE_WITH_TIMEOUT(title_of(rig.form).text(),
                              QStringLiteral("SHALLOW 1.0 Mtr. \u00B7 NO SOUND"), 10000);
    QVERIFY2(title_of(rig.form).toolTip().contains(QStringLiteral("sound server")),
             qPrintable(title_of(rig.form).toolTip()));
    auto* warning = rig.form.findChild<QMessageBox*>(QStringLiteral("NoSoundWarning"));
    QVERIFY(warning && warning->isVisible());
  }
};

QTEST_MAIN(AlarmToneTest)
#include "alarm_tone_test.moc"
