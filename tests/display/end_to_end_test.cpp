// A captured instrument log through a pseudo-terminal into a running window.
#include <QFile>
#include <QTest>

#include "display/form1.h"
#include "form_probe.h"
#include "pty_port.h"

using namespace pelorix;
using namespace pelorix::test;

class EndToEndTest : public QObject {
  Q_OBJECT

  static QByteArray read(const QString& name) {
    QFile file(QStringLiteral(PELORIX_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(name));
    return file.readAll();
  }

 private slots:
  void captured_log_ends_on_the_readouts_checked_by_hand_data() {
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("chunk");
    QTest::newRow("B&G Zeus, port-sized reads") << "bundg_zeus_9" << 64;
    QTest::newRow("B&G Zeus, large reads") << "bundg_zeus_9" << 4096;
    QTest::newRow("Seatalk bus") << "plaka.head2000" << 300;
  }
  void captured_log_ends_on_the_readouts_checked_by_hand() {
    QFETCH(QString, log);
    QFETCH(int, chunk);
    StartedOnCom1 rig;
    feed_in_chunks(rig.pty, read(log + QStringLiteral(".log")), chunk);
    // The .final files list the read-outs as "Text1(1)=6.1 Mtr.", page 1 to 4.
    const auto shown = [&rig] {
      QString out;
      const QStringList texts = readouts(rig.form);
      for (int i = 0; i < texts.size(); ++i) {
        out += QStringLiteral("Text%1(%2)=%3\n").arg(i % 2 + 1).arg(i / 2 + 1).arg(texts[i]);
      }
      return out;
    };
    const QString expected = QString::fromUtf8(read(log + QStringLiteral(".final")));
    QTRY_COMPARE_WITH_TIMEOUT(shown(), expected, 10000);
    // The read-outs may reach their final values before the pseudo-terminal has handed over the
    // last bytes (the log's tail changes no read-out): wait for those, do not sample once.
    QTRY_VERIFY(pending_input(rig.form).empty());
  }
};

QTEST_MAIN(EndToEndTest)
#include "end_to_end_test.moc"
