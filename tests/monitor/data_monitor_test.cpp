// The data monitor and recording on a running window: what the monitor shows of a small capture,
// pause and filter, and recordings that run, fail on a full disk, and replay to the same read-outs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include "display/cockpit_menu.h"
#include "display/form1.h"
#include "display/night_mode.h"
#include "fake_source.h"
#include "form_probe.h"
#include "monitor/data_monitor.h"
#include "monitor/monitoring.h"
#include "network/signalk_source.h"
#include "pty_port.h"
#include "session/session.h"
#include "settings/settings.h"
#include "signalk_test_server.h"
#include "source/source.h"
#include "sources/address.h"
#include "sources/source_kinds.h"
#include "test_files.h"

namespace pelorix::test {
namespace {

// One line of each kind; the depth read-out must end at 6.8 from the good sentence.
const QByteArray fixture =
    "$SDDBT,22.3,f,6.8,M,3.7,F*3F\r\n"
    "$IIMWV,045.0,R,10.2,N,A*0F\r\n"
    "$SDDBT,22.3,f,1.8,M,3.7,F*3F\r\n"  // damaged: 6.8 became 1.8, the checksum is 6.8's
    "\xF8\x80x\x1E\r\n"
    "$SDMTW,18.5,C\r\n";

QString pelorix_readout(const QString& path) {
  QProcess readout;
  readout.start(QStringLiteral(PELORIX_READOUT), {path});
  if (!readout.waitForFinished(30000)) return QStringLiteral("<pelorix-readout did not finish>");
  return QString::fromUtf8(readout.readAllStandardOutput());
}

// A source that measures quantities itself, as a Signal K server does.
class ReadingsSource : public Source {
 public:
  explicit ReadingsSource(QObject* parent = nullptr) : Source(serial_port_kind(), parent) {}
  bool is_open() const override { return true; }
  QString status_text() const override { return QStringLiteral("Signal K"); }
  QString address() const override { return QStringLiteral("ws://boat.local:3000"); }
  void close() override {}
};

// Counts how often the table measures a cell.
class MeasuringDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  mutable int measured = 0;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    ++measured;
    return QStyledItemDelegate::sizeHint(option, index);
  }
};

class DataMonitorTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<SettingsStore> settings;  // a test's own, outliving its rig
  std::unique_ptr<StartedOnCom1> rig;
  QTemporaryDir dir;

  Form1& form() { return rig->form; }
  Monitoring& monitoring() { return *form().monitoring(); }
  void send(const QByteArray& bytes) {
    feed_in_chunks(rig->pty, bytes, 7);
    QTRY_VERIFY(pending_input(form()).empty());
  }
  DataMonitor* open_monitor() {
    QTest::keyClick(&form(), Qt::Key_M);
    auto* monitor = form().findChild<DataMonitor*>(QStringLiteral("DataMonitor"));
    if (monitor) monitor->refresh();
    return monitor;
  }
  template <typename T>
  T* in_monitor(const char* name) {
    return form().findChild<T*>(QString::fromLatin1(name));
  }
  QString monitor_lines() { return in_monitor<QPlainTextEdit>("MonitorLines")->toPlainText(); }
  QString cell(int row, int column) {
    const QTableWidgetItem* item = in_monitor<QTableWidget>("MonitorTable")->item(row, column);
    return item ? item->text() : QStringLiteral("<empty>");
  }

 private slots:
  void init() {
    rig = std::make_unique<StartedOnCom1>();
    QTRY_VERIFY(is_port_ok(form()));
  }
  void cleanup() {
    rig.reset();
    settings.reset();
  }

  void the_key_m_shows_each_line_with_what_became_of_it() {
    send(fixture);
    DataMonitor* monitor = open_monitor();
    QVERIFY(monitor);
    QVERIFY(monitor->isVisible());
    const QStringList expected = {
        "shown           $SDDBT,22.3,f,6.8,M,3.7,F*3F",
        "not shown       $IIMWV,045.0,R,10.2,N,A*0F",
        "wrong checksum  $SDDBT,22.3,f,1.8,M,3.7,F*3F",
        "not a sentence  <F8><80>x<1E>",
        "shown           $SDMTW,18.5,C",
    };
    QCOMPARE(monitor_lines().split(QLatin1Char('\n')), expected);
    QVERIFY2(
        in_monitor<QLabel>("MonitorSource")->text().startsWith(QStringLiteral("Source: COM 1")),
        qPrintable(in_monitor<QLabel>("MonitorSource")->text()));
    QVERIFY(in_monitor<QLabel>("MonitorSource")->text().endsWith(QStringLiteral("receiving")));
    QVERIFY(!in_monitor<QLabel>("MonitorSettings")->isVisible());  // the settings are kept
    // The table: type, count, per second, last seen, wrong checksums.
    QCOMPARE(in_monitor<QTableWidget>("MonitorTable")->rowCount(), 3);
    QCOMPARE(cell(0, 0), QStringLiteral("SDDBT"));
    QCOMPARE(cell(0, 1), QStringLiteral("2"));
    QCOMPARE(cell(0, 4), QStringLiteral("1"));
    QCOMPARE(cell(1, 0), QStringLiteral("IIMWV"));
    QCOMPARE(cell(2, 0), QStringLiteral("SDMTW"));
    QVERIFY2(cell(2, 3).endsWith(QStringLiteral(" s ago")), qPrintable(cell(2, 3)));
    // The damaged depth changed nothing on display.
    QCOMPARE(value_text(form(), "Text1", 1), QStringLiteral("6.8 Mtr."));
  }

  // A line read in part says how many of its values the decoder refused: an XDR's stray fields
  // (the measurements around them are read), a variation or a heading out of range.
  void a_line_says_how_many_of_its_values_were_refused() {
    send(
        "$IIXDR,C,C,10.7,C,AIRTEMP,A,0.5,D,HEEL,A,-1.-3,D,TRIM,P,1.026,B,BARO,A,A,-4.-3,D,"
        "RUDDER*18\r\n"
        "$HCHDG,90.0,,,200.0,E*12\r\n"
        "$IIHDT,400.0,T*26\r\n"
        "$SDDBT,22.3,f,6.8,M,3.7,F*3F\r\n");
    QVERIFY(open_monitor());
    const QStringList expected = {
        "shown           $IIXDR,C,C,10.7,C,AIRTEMP,A,0.5,D,HEEL,A,-1.-3,D,TRIM,P,1.026,B,BARO,A,A,"
        "-4.-3,D,RUDDER*18 (3 values refused)",
        "shown           $HCHDG,90.0,,,200.0,E*12 (1 value refused)",
        "not shown       $IIHDT,400.0,T*26 (1 value refused)",
        "shown           $SDDBT,22.3,f,6.8,M,3.7,F*3F",
    };
    QCOMPARE(monitor_lines().split(QLatin1Char('\n')), expected);
  }

  // A value Pelorix worked out is named as derived, with its path, beside the sent ones; the
  // window's settings reach the session's derivation.
  // What the monitor says of the source while it is connected: never "not open", and how many
  // bytes arrived since the last line end, with the way out where it is known.
  void the_source_line_counts_what_arrives_without_a_line_end_data() {
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<bool>("serial_lf");  // the setting
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("panel");  // panel 1, as the line starts
    QTest::addColumn<QString>("state");  // the line's end, after the address
    QTest::addColumn<bool>("shown");     // the water temperature read-out
    const QByteArray lf_lines = QByteArray("$IIMTW,14.5,C*13\n").repeated(12);  // 204 bytes
    const QByteArray cr_lines = QByteArray("$IIMTW,14.5,C*13\r").repeated(12);
    const QString unended = QStringLiteral("receiving \u2013 204 bytes with no line end");
    QTest::newRow("TCP, connected, nothing sent") << true << false << QByteArray() << "No data"
                                                  << "connected, nothing read yet" << false;
    QTest::newRow("TCP, lines ending in LF") << true << false << lf_lines << "TCP"
                                             << "receiving" << true;
    QTest::newRow("TCP, lines ending in CR")
        << true << false << cr_lines << "No data"
        << "connected, nothing read yet \u2013 204 bytes with no line end" << false;
    QTest::newRow("serial port, lines ending in LF")
        << false << false << lf_lines << "COM 1"
        << unended +
               ": its lines end in LF alone; see \u201CSerial port: lines may end in LF "
               "alone\u201D in the menu (right click)"
        << false;
    QTest::newRow("serial port, lines ending in LF, taken as line ends")
        << false << true << lf_lines << "COM 1"
        << "receiving" << true;
    QTest::newRow("serial port, lines ending in CR")
        << false << false << cr_lines << "COM 1" << unended << false;
    QTest::newRow("serial port, half a line to come")
        << false << false << QByteArray("$IIMTW,14.5,C*13\r\n$IIMTW,14.") << "COM 1"
        << "receiving" << true;
  }
  void the_source_line_counts_what_arrives_without_a_line_end() {
    QFETCH(bool, tcp);
    QFETCH(bool, serial_lf);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, panel);
    QFETCH(QString, state);
    QFETCH(bool, shown);
    form().settings().set(SettingKey::serial_lf_line_ends, serial_lf);
    QTcpServer server;
    if (tcp) {
      QVERIFY(server.listen(QHostAddress::LocalHost));
      form().comport = QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort());
      form().setup_comport();
      QVERIFY(server.waitForNewConnection(5000));
      QTcpSocket* peer = server.nextPendingConnection();
      peer->write(bytes);
      peer->flush();
    } else {
      rig->pty.send(bytes.toStdString());
    }
    monitoring().show_monitor();
    DataMonitor* monitor = monitoring().data_monitor();
    QVERIFY(monitor);
    const auto source_line = [&] {
      monitor->refresh();
      return in_monitor<QLabel>("MonitorSource")->text();
    };
    if (shown) QTRY_COMPARE(value_text(form(), "Text2", 1), QStringLiteral("14.5\u00B0 C"));
    const QString state_end = QStringLiteral(") \u2013 ") + state;
    QTRY_VERIFY2(source_line().endsWith(state_end), qPrintable(source_line()));
    QVERIFY2(source_line().startsWith(QStringLiteral("Source: %1 (").arg(panel)),
             qPrintable(source_line()));
    if (!shown) QCOMPARE(value_text(form(), "Text2", 1), QStringLiteral("- - - - -"));
  }

  // Escape closes the monitor wherever its focus stands, as it closes a dialog; it opens again.
  void escape_closes_the_monitor_data() {
    QTest::addColumn<QString>("focus");
    for (const char* name : {"MonitorFilter", "MonitorLines", "MonitorTable", "MonitorPause"}) {
      QTest::newRow(name) << QString::fromLatin1(name);
    }
  }
  void escape_closes_the_monitor() {
    QFETCH(QString, focus);
    monitoring().show_monitor();
    DataMonitor* monitor = monitoring().data_monitor();
    QVERIFY(monitor);
    QVERIFY(QTest::qWaitForWindowActive(monitor));
    auto* control = monitor->findChild<QWidget*>(focus);
    control->setFocus();
    QTest::keyClicks(monitor->findChild<QLineEdit*>("MonitorFilter"), "MTW");
    QTest::keyClick(control, Qt::Key_Escape);
    QVERIFY(!monitor->isVisible());
    monitoring().show_monitor();
    QCOMPARE(monitoring().data_monitor(), monitor);
    QVERIFY(monitor->isVisible());
  }

  void values_worked_out_by_pelorix_are_named_as_derived() {
    form().settings().set(SettingKey::keel_below_transducer, 1.5);
    monitoring().show_monitor();
    DataMonitor* monitor = monitoring().data_monitor();
    QVERIFY(monitor);
    monitor->refresh();
    auto* derived = in_monitor<QLabel>("MonitorDerived");
    QVERIFY(!derived->isVisible());
    send("$SDDBT,32.8,f,10.0,M,5.5,F\r\n");
    monitor->refresh();
    QVERIFY(derived->isVisible());
    QCOMPARE(derived->text(), QStringLiteral("Derived by Pelorix, not sent: Depth below Keel "
                                             "(environment.depth.belowKeel)"));
    QCOMPARE(value_text(form(), "Text1", 1), QStringLiteral("10.0 Mtr."));  // as sent
  }

  // A compass's HDG and a log's VHW both send the headings: the monitor says which is shown.
  void a_quantity_sent_by_two_sentences_is_named_with_the_one_shown() {
    monitoring().show_monitor();
    DataMonitor* monitor = monitoring().data_monitor();
    QVERIFY(monitor);
    auto* senders = in_monitor<QLabel>("MonitorSenders");
    send("$HCHDG,170.0,,,12.5,E\r\n$VWVHW,182.6,T,170.1,M,5.2,N,,K\r\n");
    monitor->refresh();
    QVERIFY(senders->isVisible());
    QCOMPARE(senders->text(), QStringLiteral("Sent more than once, shown from one: Magnetic "
                                             "Heading from HCHDG, not VWVHW; True Heading from "
                                             "HCHDG, not VWVHW"));
    QCOMPARE(monitor_lines(), QStringLiteral("shown           $HCHDG,170.0,,,12.5,E\n"
                                             "shown           $VWVHW,182.6,T,170.1,M,5.2,N,,K"));
  }

  // The settings file's place taken by a FIFO: saving would replace it with a regular file. The
  // store says once on standard error that nothing will be kept, the monitor shows it, and a
  // change (key N) writes nothing and says nothing more.
  void settings_that_will_not_be_kept_are_said_once_and_shown_in_the_monitor() {
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("pelorix.ini"));
    QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
    const QString why = file + QStringLiteral(" is a FIFO, not a regular file");
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("pelorix: settings will not be kept: ") + why));
    settings = std::make_unique<SettingsStore>(file);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("settings will not be kept")));
    rig = std::make_unique<StartedOnCom1>(*settings);
    QTRY_VERIFY(is_port_ok(form()));
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    QTest::keyClick(form().windowHandle(), Qt::Key_N);
    QVERIFY(form().settings().values().night);
    set_night_mode(false);
    struct stat st {};
    QVERIFY(::lstat(QFile::encodeName(file).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    QVERIFY(open_monitor());
    auto* note = in_monitor<QLabel>("MonitorSettings");
    QVERIFY(note && note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("Settings will not be kept: ") + why);
  }

  void pause_holds_the_lines_and_the_filter_picks_a_type() {
    send(fixture);
    open_monitor();
    in_monitor<QPushButton>("MonitorPause")->setChecked(true);
    send("$SDMTW,19.0,C\r\n");
    form().findChild<DataMonitor*>()->refresh();
    QVERIFY(!monitor_lines().contains(QStringLiteral("19.0")));
    QCOMPARE(cell(2, 1), QStringLiteral("2"));  // counting goes on while paused
    in_monitor<QPushButton>("MonitorPause")->setChecked(false);
    QVERIFY(monitor_lines().endsWith(QStringLiteral("$SDMTW,19.0,C")));

    const struct {
      const char* filter;
      int lines;
    } filters[] = {{"DBT", 2}, {"sddbt", 2}, {"MWV", 1}, {"II", 1}, {"RMC", 0}, {"", 6}};
    for (const auto& f : filters) {
      in_monitor<QLineEdit>("MonitorFilter")->setText(QString::fromLatin1(f.filter));
      const QString text = monitor_lines();
      QCOMPARE(text.isEmpty() ? 0 : text.count(QLatin1Char('\n')) + 1, f.lines);
    }
  }

  // Four times a second nearly every cell of the table changes. A column sized to its contents
  // measured every row again for each changed cell: a repaint cost the square of the rows, and
  // the CPU climbed as a noisy line's rows filled up.
  void a_refresh_measures_each_cell_at_most_once_however_many_rows() {
    QByteArray types;
    for (int i = 0; i < 60; ++i) types += "$GP" + QByteArray::number(100 + i) + ",1\r\n";
    send(types);
    DataMonitor* monitor = open_monitor();
    auto* table = in_monitor<QTableWidget>("MonitorTable");
    QCOMPARE(table->rowCount(), 60);
    auto* delegate = new MeasuringDelegate(table);
    table->setItemDelegate(delegate);
    for (int round = 0; round < 3; ++round) {
      monitor->refresh();
      QCoreApplication::processEvents();
      QTest::qSleep(150);  // no event loop: every row's "Last seen" is due to change
      const QString last_seen = cell(0, 3);
      delegate->measured = 0;
      monitor->refresh();
      QVERIFY(cell(0, 3) != last_seen);
      QVERIFY2(delegate->measured <= table->rowCount() * DataMonitor::column_count,
               qPrintable(QStringLiteral("%1 measurements").arg(delegate->measured)));
    }
  }

  void a_recording_holds_the_bytes_and_shows_on_the_bar() {
    const QString path = dir.filePath(QStringLiteral("passage.nmea"));
    const QString hint_before = panel_hint(form(), 2);
    QCOMPARE(panel_text(form(), 2), QString());
    monitoring().ask_file_name = [&] { return path; };
    auto* record = form().findChild<QAction*>(QStringLiteral("RecordAction"));
    QVERIFY(record);
    record->trigger();
    QCOMPARE(record->text(), QStringLiteral("Stop recording"));
    send(fixture);
    monitoring().flush_recording();
    QCOMPARE(file_bytes(path), fixture);
    QCOMPARE(panel_text(form(), 2), QStringLiteral("\u25CF %1 B").arg(fixture.size()));
    QVERIFY(panel_hint(form(), 2).contains(path));
    open_monitor();
    QVERIFY(in_monitor<QLabel>("MonitorRecording")->text().contains(path));

    record->trigger();  // stops it: the bar as it was before
    QCOMPARE(panel_text(form(), 2), QString());
    QCOMPARE(panel_hint(form(), 2), hint_before);
    QCOMPARE(record->text(), QStringLiteral("Record\u2026"));
    send("$SDMTW,19.0,C\r\n");
    QCOMPARE(file_bytes(path), fixture);
  }

  void a_full_disk_stops_the_recording_and_the_display_goes_on() {
    monitoring().start_recording(QStringLiteral("/dev/full"));
    send(fixture);
    monitoring().flush_recording();
    QVERIFY(!monitoring().recording());
    QCOMPARE(panel_text(form(), 2), QStringLiteral("REC failed"));
    QVERIFY2(panel_hint(form(), 2).contains(QStringLiteral(
                 "Recording stopped: cannot write /dev/full: No space left on device")),
             qPrintable(panel_hint(form(), 2)));
    open_monitor();
    QVERIFY(
        in_monitor<QLabel>("MonitorRecording")->text().contains(QStringLiteral("No space left")));
    send("$SDDBT,22.3,f,6.8,M,3.7,F*3F\r\n$SDMTW,19.0,C\r\n");
    QCOMPARE(value_text(form(), "Text2", 1), QStringLiteral("19.0\u00B0 C"));
  }

  // Nobody calls the flush here: the window's own timer puts each round of bytes on the disk
  // within about a second, the second round as the first.
  void the_timer_puts_each_second_of_a_recording_on_the_disk() {
    const QString path = dir.filePath(QStringLiteral("timed.nmea"));
    monitoring().start_recording(path);
    const QByteArray first = "$SDDBT,22.3,f,6.8,M,3.7,F*3F\r\n";
    const QByteArray second = "$SDMTW,18.5,C\r\n";
    send(first);
    QTRY_COMPARE_WITH_TIMEOUT(file_bytes(path), first, 5000);
    send(second);
    QTRY_COMPARE_WITH_TIMEOUT(file_bytes(path), first + second, 5000);
  }

  // A pipe is written without waiting: one whose reader does not keep up fails the recording
  // instead of freezing the window.
  void a_pipe_not_read_fails_the_recording_and_the_display_goes_on() {
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    struct Reader {
      int fd;
      ~Reader() { ::close(fd); }
    } reader{::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    QVERIFY(reader.fd >= 0);
    monitoring().start_recording(QFile::decodeName(fifo));
    QVERIFY(monitoring().recording());
    // More than the pipe and the recorder's memory hold together.
    feed_in_chunks(rig->pty, QByteArray("$SDMTW,18.5,C\r\n").repeated(20000), 4096);
    QTRY_COMPARE(panel_text(form(), 2), QStringLiteral("REC failed"));
    QVERIFY2(panel_hint(form(), 2).contains(QStringLiteral("Resource temporarily unavailable")),
             qPrintable(panel_hint(form(), 2)));
    send("$SDMTW,19.0,C\r\n");
    QCOMPARE(value_text(form(), "Text2", 1), QStringLiteral("19.0\u00B0 C"));
  }

  void a_file_that_cannot_be_opened_says_so() {
    const QString path = dir.filePath(QStringLiteral("no/such/folder.nmea"));
    monitoring().start_recording(path);
    QCOMPARE(panel_text(form(), 2), QStringLiteral("REC failed"));
    QVERIFY2(
        panel_hint(form(), 2).contains(QStringLiteral("cannot open %1: No such file").arg(path)),
        qPrintable(panel_hint(form(), 2)));
    send(fixture);
    QCOMPARE(value_text(form(), "Text1", 1), QStringLiteral("6.8 Mtr."));
  }

  void values_of_a_source_without_sentences_are_listed_by_path() {
    QWidget window;
    Session session{PortMapping{}};
    session.set_source_factory([](const QString&, SerialSource::Watch, QObject* parent) {
      return new ReadingsSource(parent);
    });
    Monitoring watching(window, session);
    session.open(QStringLiteral("ws://boat.local:3000"), SerialSource::Watch::links);
    Source& source = *session.source();
    nmea::Readings readings;
    readings.add(nmea::Quantity::depth, nmea::Unit::metres, nmea::Decimal(12.4));
    emit source.readings_received(readings);
    readings.clear();
    readings.add(nmea::Quantity::latitude, nmea::Unit::none, nmea::Decimal(4.866), "N", "54");
    readings.add(nmea::Quantity::longitude, nmea::Unit::none, std::nullopt, "E", "");
    emit source.readings_received(readings);
    const monitor::Traffic& traffic = watching.traffic();
    QCOMPARE(traffic.line_count(), std::size_t{3});
    QCOMPARE(QString::fromStdString(traffic.line(0).text),
             QStringLiteral("environment.depth.belowTransducer 12.4 m"));
    QCOMPARE(QString::fromStdString(traffic.line(1).text),
             QStringLiteral("navigation.position.latitude 54\u00B0 4.866' N"));
    QCOMPARE(QString::fromStdString(traffic.line(2).text),
             QStringLiteral("navigation.position.longitude null"));
    QCOMPARE(traffic.rows().size(), std::size_t{3});
  }

  // SI values as a server sends them: converting them leaves float noise (6.379 m/s is
  // 12.39999... kn), and the degree sign is UTF-8 like the rest of the server's text, as is a
  // waypoint's name.
  void signal_k_values_show_in_utf8_at_the_precision_of_their_unit() {
    SignalKTestServer server;
    QVERIFY(server.listen());
    PortsFolder folder;
    Form1 window(folder.mapping());
    window.start(server.address());
    // The source counts as open only once values flow: wait for the connection itself.
    QTRY_VERIFY(!server.clients.isEmpty());
    const struct {
      const char* path;
      const char* value;
      const char* shown;
    } values[] = {
        {"environment.depth.belowTransducer", "12.4", "12.4 m"},
        {"environment.water.temperature", "291.65", "18.5 C"},
        {"environment.wind.angleApparent", "-0.7853", "45.0\u00B0 L"},
        {"environment.wind.speedApparent", "6.379", "12.4 kn"},
        {"navigation.courseOverGroundTrue", "4.0463", "231.8\u00B0"},
        {"navigation.speedOverGround", "3.29", "6.4 kn"},
        // A name in quotes, as the server sent it; a yes or no as 1 or 0.
        {"navigation.courseRhumbline.nextPoint.ID", "\"S\\u00fcd \\\"7\\\"\"",
         "\"S\u00FCd \\\"7\\\"\""},
        {"notifications.arrivalCircleEntered", R"({"state":"alarm","message":"arrived"})", "1"},
        {"notifications.arrivalCircleEntered", "null", "0"},
        {"navigation.position", R"({"latitude":54.0800583,"longitude":-11.12})",
         "54\u00B0 4.803' N"},
    };
    QStringList expected;
    for (const auto& v : values) {
      server.send(signalk_delta(QLatin1String(v.path), QLatin1String(v.value)));
      expected << QStringLiteral("%1 %2").arg(QLatin1String(v.path), QString::fromUtf8(v.shown));
    }
    expected.last().replace(QStringLiteral("navigation.position"),
                            QStringLiteral("navigation.position.latitude"));
    expected << QStringLiteral("navigation.position.longitude 011\u00B0 7.200' W");
    QTRY_COMPARE(window.monitoring()->traffic().line_count(), std::size_t{11});
    QTest::keyClick(&window, Qt::Key_M);
    auto* monitor = window.findChild<DataMonitor*>(QStringLiteral("DataMonitor"));
    QVERIFY(monitor);
    monitor->refresh();
    const QString lines =
        window.findChild<QPlainTextEdit*>(QStringLiteral("MonitorLines"))->toPlainText();
    QCOMPARE(lines.split(QLatin1Char('\n')), expected);
  }

  // A Signal K server sends no NMEA 0183: there is nothing to record, and the user is told so.
  void a_recording_stops_with_a_reason_while_the_source_is_signalk() {
    QWidget window;
    Session session{PortMapping{}};
    Monitoring watching(window, session);
    ReadingsSource serial_like;
    SignalKSource signalk(*parse_source_address(QStringLiteral("ws://127.0.0.1:1")), QString());
    const QString path = dir.filePath(QStringLiteral("signalk.nmea"));

    watching.watch(&signalk);
    watching.start_recording(path);
    QVERIFY(!watching.recording());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(watching.recording_panel_text(), QStringLiteral("REC failed"));
    QVERIFY2(watching.recording_detail().contains(QStringLiteral("Signal K")),
             qPrintable(watching.recording_detail()));

    watching.watch(&serial_like);  // a recording running when the user picks a Signal K server
    watching.start_recording(path);
    QVERIFY(watching.recording());
    watching.watch(&signalk);
    QVERIFY(!watching.recording());
    QVERIFY(watching.recording_detail().contains(QStringLiteral("Signal K")));
    watching.stop_recording();  // the user's stop clears the bar
    QCOMPARE(watching.recording_panel_text(), QString());
    QCOMPARE(watching.recording_detail(), QString());
  }

  // With several sources each line, value and row says which source it came from, by the number
  // the source lines at the top give it; the same sentence type from two sources is two rows.
  void with_several_sources_each_line_says_its_source() {
    StartedOnFake two;
    FakeSource* first = two.fake;
    two.form.session().add_source(QStringLiteral("udp://:10110"));
    FakeSource* second = two.fake;
    first->send("$SDDBT,22.3,f,6.8,M,3.7,F*3F\r\n$SDDBT,22.3,f,1.8,M,3.7,F*3F\r\n");
    second->send("$GPGLL,4807.038,N,01131.000,E\r\n\xF8\x80\r\n");
    second->send("$SDDBT,22.3,f,6.8,M,3.7,F*3F\r\n");
    first->send("$SDMTW,18.5,C\r\n");
    two.form.monitoring()->show_monitor();
    auto* monitor = two.form.monitoring()->data_monitor();
    QVERIFY(monitor);
    monitor->refresh();
    const auto child = [&two](const char* name) {
      return two.form.findChild<QWidget*>(QLatin1String(name));
    };
    const QStringList expected = {
        "shown           [1] $SDDBT,22.3,f,6.8,M,3.7,F*3F",
        "wrong checksum  [1] $SDDBT,22.3,f,1.8,M,3.7,F*3F",
        "shown           [2] $GPGLL,4807.038,N,01131.000,E",
        "not a sentence  [2] <F8><80>",
        "shown           [2] $SDDBT,22.3,f,6.8,M,3.7,F*3F",
        "shown           [1] $SDMTW,18.5,C",
    };
    QCOMPARE(qobject_cast<QPlainTextEdit*>(child("MonitorLines"))->toPlainText().split('\n'),
             expected);
    QCOMPARE(qobject_cast<QLabel*>(child("MonitorSource"))->text(),
             QStringLiteral("[1] COM1: COM 1 (fake:1) \u2013 receiving\n"
                            "[2] udp://:10110: COM udp://:10110 (fake:udp://:10110) \u2013 "
                            "receiving"));
    auto* table = qobject_cast<QTableWidget*>(child("MonitorTable"));
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r) {
      rows << table->item(r, 0)->text() + QLatin1Char(' ') + table->item(r, 1)->text() +
                  QLatin1Char(' ') + table->item(r, 4)->text();
    }
    QCOMPARE(rows,
             QStringList({"[1] SDDBT 2 1", "[2] GPGLL 1 0", "[2] SDDBT 1 0", "[1] SDMTW 1 0"}));
    // The filter still picks a type by its name, whichever source sent it.
    qobject_cast<QLineEdit*>(child("MonitorFilter"))->setText(QStringLiteral("GLL"));
    QCOMPARE(qobject_cast<QPlainTextEdit*>(child("MonitorLines"))->toPlainText(),
             QStringLiteral("shown           [2] $GPGLL,4807.038,N,01131.000,E"));
  }

  // Two sources whose bytes arrive interleaved in the middle of lines: the recording holds each
  // line whole under a comment naming its source, and pelorix-readout gives of it the writes of
  // the lines as they were sent.
  void a_recording_of_two_sources_replays_to_the_same_read_outs() {
    const QString simulated = dir.filePath(QStringLiteral("simulated.nmea"));
    QProcess sim;
    sim.setStandardOutputFile(simulated);
    sim.start(QStringLiteral(PELORIX_SIM), {QStringLiteral("--stdout"), QStringLiteral("--fast"),
                                            QStringLiteral("--count"), QStringLiteral("400")});
    QVERIFY(sim.waitForFinished(30000));
    const QByteArray bytes = file_bytes(simulated);
    QList<QByteArray> lines = bytes.split('\n');
    QVERIFY(lines.takeLast().isEmpty());
    QVERIFY(lines.size() >= 400);

    StartedOnFake two;
    FakeSource* sources[2] = {two.fake, nullptr};
    two.form.session().add_source(QStringLiteral("2"));
    sources[1] = two.fake;
    const QString recorded = dir.filePath(QStringLiteral("two.nmea"));
    two.form.monitoring()->start_recording(recorded);
    QVERIFY(two.form.monitoring()->recording());
    // Lines go to the sources in runs of one or two; each line's first half goes out before the
    // line before it has ended, so that the other source's bytes stand in the middle of it.
    const auto source_of = [](qsizetype i) { return (i / 3 + i % 2) % 2; };
    const auto head = [&lines](qsizetype i) { return lines[i].left(lines[i].size() / 2); };
    const auto tail = [&lines](qsizetype i) {
      return lines[i].mid(lines[i].size() / 2) + QByteArray("\n");
    };
    sources[source_of(0)]->send(head(0));
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const bool next = i + 1 < lines.size();
      if (next && source_of(i + 1) != source_of(i)) sources[source_of(i + 1)]->send(head(i + 1));
      sources[source_of(i)]->send(tail(i));
      if (next && source_of(i + 1) == source_of(i)) sources[source_of(i + 1)]->send(head(i + 1));
    }
    two.form.monitoring()->stop_recording();

    const QByteArray recording = file_bytes(recorded);
    QByteArray without_comments;
    for (const QByteArray& line : recording.split('\n')) {
      if (!line.startsWith("# source ") && !line.isEmpty()) without_comments += line + '\n';
    }
    QCOMPARE(without_comments, bytes);
    QVERIFY(recording.startsWith("# source 1: COM1\r\n") ||
            recording.startsWith("# source 2: COM2\r\n"));
    QVERIFY(recording.count("# source 1: COM1\r\n") > 10);
    QVERIFY(recording.count("# source 2: COM2\r\n") > 10);
    const QString writes = pelorix_readout(simulated);
    QVERIFY(writes.count(QLatin1Char('\n')) > 100);
    QCOMPARE(pelorix_readout(recorded), writes);
  }

  // The simulator's bytes, recorded by the window, give pelorix-readout the same writes.
  void a_recording_replays_to_the_same_read_outs() {
    const QString simulated = dir.filePath(QStringLiteral("simulated.nmea"));
    QProcess sim;
    sim.setStandardOutputFile(simulated);
    sim.start(QStringLiteral(PELORIX_SIM),
              {QStringLiteral("--stdout"), QStringLiteral("--fast"), QStringLiteral("--count"),
               QStringLiteral("400"), QStringLiteral("--noise"), QStringLiteral("0.001")});
    QVERIFY(sim.waitForFinished(30000));
    const QByteArray bytes = file_bytes(simulated);
    QVERIFY(bytes.size() > 10000);

    const QString recorded = dir.filePath(QStringLiteral("recorded.nmea"));
    monitoring().start_recording(recorded);
    feed_in_chunks(rig->pty, bytes, 997);
    QTRY_VERIFY(
        monitoring().recording_detail().endsWith(QStringLiteral(": %1 bytes").arg(bytes.size())));
    monitoring().stop_recording();
    QCOMPARE(file_bytes(recorded), bytes);
    const QString writes = pelorix_readout(simulated);
    QVERIFY(writes.count(QLatin1Char('\n')) > 100);
    QCOMPARE(pelorix_readout(recorded), writes);
  }
};

}  // namespace
}  // namespace pelorix::test

QTEST_MAIN(pelorix::test::DataMonitorTest)
#include "data_monitor_test.moc"
