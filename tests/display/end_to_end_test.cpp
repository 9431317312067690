// A captured instrument log through a pseudo-terminal into a running window.
#include <QFile>
#include <QTest>

#include "form1.h"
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
    Form1& form = rig.form;
    PtyPort& pty = rig.pty;

    const QByteArray bytes = read(log + QStringLiteral(".log"));
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
      const QByteArray part = bytes.mid(at, chunk);
      pty.send(std::string_view(part.constData(), static_cast<std::size_t>(part.size())));
      QCoreApplication::processEvents();
    }
    const QString expected = QString::fromUtf8(read(log + QStringLiteral(".final")));
    const auto readouts = [&form] {
      QString out;
      for (int page = 1; page <= 4; ++page) {
        out += QStringLiteral("Text1(%1)=%2\n").arg(page).arg(value_text(form, "Text1", page));
        out += QStringLiteral("Text2(%1)=%2\n").arg(page).arg(value_text(form, "Text2", page));
      }
      return out;
    };
    QTRY_COMPARE_WITH_TIMEOUT(readouts(), expected, 10000);
    QVERIFY(form.pending_input().empty());
  }
};

QTEST_MAIN(EndToEndTest)
#include "end_to_end_test.moc"
