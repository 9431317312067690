// Bad input through the whole path, port to read-out: nothing crashes, memory stays bounded, and
// no read-out shows a value its line does not hold.
#include <QTest>
#include <random>

#include "display/form1.h"
#include "fake_source.h"
#include "form_probe.h"
#include "nmea/line_framer.h"

using namespace pelorix;
using namespace pelorix::test;

namespace {

// The eight read-outs, page 1 to 4, Text1 before Text2; "-" is the placeholder.
using Readouts = QStringList;
// Index i is page i/2 + 1, Text1 when i is even and Text2 when odd; for example, index 6 is Text1
// of page 4 and index 3 is Text2 of page 2.
const Readouts nothing = {"-", "-", "-", "-", "-", "-", "-", "-"};

// Starts from all placeholders and overwrites only the listed indices, so a row names just the
// read-outs its input should set; each index must lie in 0..7.
Readouts with(std::initializer_list<std::pair<int, const char*>> shown) {
  Readouts r = nothing;
  for (auto [index, text] : shown) r[index] = QString::fromUtf8(text);
  return r;
}

// A fixed seed gives the same bytes on every run, so a failing row fails again the same way. Each
// draw keeps its low eight bits, and draws equal to '$' are skipped until the array reaches size.
// With no '$' nothing can start a sentence, so all eight read-outs stay placeholders.
QByteArray garbage(std::size_t size) {
  std::mt19937 random(42);
  QByteArray bytes;
  while (static_cast<std::size_t>(bytes.size()) < size) {
    const char c = static_cast<char>(random() & 0xFF);
    if (c != '$') bytes += c;  // garbage may hold CR LF, but never a sentence
  }
  return bytes;
}

// For example, repeat("\r\n", 20000) gives 40,000 bytes of empty lines.
QByteArray repeat(const char* piece, int times) {
  return QByteArray(piece).repeated(times);
}

}  // namespace

class BadInputTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row pairs raw bytes fed to the fake source with the eight read-outs expected afterwards,
  // in the order that nothing uses.
  void bad_input_shows_nothing_the_line_does_not_hold_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<Readouts>("expected");
    const QByteArray dbt = "$SDDBT,1.5,f\r\n";
    QTest::newRow("binary garbage") << garbage(65536) << nothing;
    // The explicit length keeps every byte after an embedded NUL, where the char* constructor
    // would stop at the first one.
    QTest::newRow("NUL before the dollar")
        << QByteArray("\0$GPGLL,4807.038,N,01131.000,E\r\n", 33) << nothing;
    // Sixteen bytes: nine in the first literal, including its NUL, and seven in the second.
    QTest::newRow("NUL ends a number") << QByteArray(
                                              "$SDDBT,1\0"
                                              "2.5,f\r\n",
                                              16)
                                       << with({{0, "1.0 ft."}});
    QTest::newRow("bytes 0x80 to 0xFF as letters")
        << QByteArray("$GPGLL,4807.038,\xC4,01131.000,\xFF\r\n")
        << with({{6, "48° 07.04' Ä"}, {7, "011° 31.00' ÿ"}});
    QTest::newRow("a megabyte without CR LF, then a sentence")
        << QByteArray(1 << 20, 'x') + "\r\n" + dbt << with({{0, "1.5 ft."}});
    QTest::newRow("CR LF every byte") << repeat("\r\n", 20000) << nothing;
    QTest::newRow("CR and LF alone never end a line")
        << QByteArray("$SDDBT,1.5,f\n$SDDBT,2.5,f\r$SDDBT,3.5,f\n\r") << nothing;
    QTest::newRow("a 10,000-character sentence loses its start")
        << QByteArray("$GPGLL,4807.038,N,01131.000,E,") + QByteArray(10000, 'A') + "\r\n"
        << nothing;
    QTest::newRow("400 digits are beyond a double")
        << QByteArray("$SDDBT,") + QByteArray(400, '1') + ",f\r\n"
        << with({{0, "- - - - -"}});
    QTest::newRow("400 leading zeros")
        << QByteArray("$SDDBT,") + QByteArray(400, '0') + "12.5,f\r\n"
        << with({{0, "12.5 ft."}});
    QTest::newRow("1E999 overflows") << QByteArray("$IIVWR,1E999,R,1E999,N\r\n") << nothing;
    QTest::newRow("1E-999 is zero")
        << QByteArray("$IIVWR,1E-999,R,1E-999,N\r\n") << with({{2, ">> 000°"}, {3, "0.0 Kn"}});
    QTest::newRow("only a dollar") << QByteArray("$\r\n$$\r\n$G\r\n") << nothing;
    QTest::newRow("unknown talker is not examined")
        << QByteArray("$XYGLL,4807.038,N,01131.000,E\r\n")
        << with({{6, "48° 07.04' N"}, {7, "011° 31.00' E"}});
    QTest::newRow("proprietary sentences are not standard ones")
        << QByteArray(
               "$PGRMC,,A,4807.038,N,01131.000,E,022.4,084.4\r\n$PXDBT,12.1,f,3.7,M\r\n"
               "$PSMTW,18.5,C\r\n$PAVWR,45.0,R,12.3,N\r\n")
        << nothing;
    QTest::newRow("unknown formatters")
        << QByteArray("$GPXYZ,1,2\r\n$PGRME,15.0,M\r\n$P\r\n") << nothing;
    QTest::newRow("a wrong checksum changes nothing, a missing one is no fault")
        << QByteArray("$SDDBT,1.5,f*00\r\n$IIMTW,9.5,C\r\n") << with({{1, "9.5° C"}});
    QTest::newRow("a short sentence takes nothing from the next line")
        << QByteArray("$IIVWR,45.0,R\r\n$SDDBT,12.1,f,3.7,M,2.0,F\r\n")
        << with({{0, "3.7 Mtr."}, {2, ">> 045°"}});
    QTest::newRow("sign and exponent garbage")
        << QByteArray("$SDDBT,--1,f\r\n$IIMTW,+-.E5,C\r\n") << nothing;
  }
  // Input goes in 4096 bytes at a time, and the callback records the largest unterminated input it
  // sees, which must stay within the framer's limit even for the megabyte without CR LF.
  void bad_input_shows_nothing_the_line_does_not_hold() {
    QFETCH(QByteArray, input);
    QFETCH(Readouts, expected);
    StartedOnFake rig;
    std::size_t largest_pending = 0;
    feed_in_chunks(*rig.fake, input, 4096, [&] {
      largest_pending = std::max(largest_pending, pending_input(rig.form).size());
    });
    QVERIFY(largest_pending <= nmea::LineFramer::max_unterminated);
    // Placeholders become "-" here and in the expected list below, so a row may write either form
    // and the two compare equal.
    const auto shown = [&rig] {
      Readouts texts = readouts(rig.form);
      for (QString& text : texts) {
        if (text == placeholder) text = QStringLiteral("-");
      }
      return texts;
    };
    Readouts want = expected;
    for (QString& text : want) {
      if (text == placeholder) text = QStringLiteral("-");
    }
    QCOMPARE(shown(), want);
    // After any row, the port must still report itself as working.
    QVERIFY(is_port_ok(rig.form));
  }
};

QTEST_MAIN(BadInputTest)
#include "bad_input_test.moc"
