// Read-outs on a system without the face's font: fontconfig puts DejaVu Sans, which is wider, in
// place of Liberation Sans, and every read-out must still show its whole text.
#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "display/form1.h"
#include "display/instrument_face.h"
#include "fake_source.h"
#include "form_probe.h"
#include "readout_probe.h"

using namespace pelorix;
using namespace pelorix::test;

namespace {

// The system's own font configuration with Liberation Sans taken away, as on a machine where
// fonts-liberation2 is not installed, and DejaVu Sans named as its stand-in: what fontconfig
// picks otherwise depends on the fonts a machine has (Nimbus Sans, metric-compatible, where
// ghostscript's fonts are installed), and DejaVu Sans is the wide one this test is about.
constexpr const char* without_the_face_font = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <alias binding="strong">
    <family>Liberation Sans</family>
    <prefer><family>DejaVu Sans</family></prefer>
  </alias>
  <selectfont>
    <rejectfont>
      <pattern><patelt name="family"><string>Liberation Sans</string></patelt></pattern>
    </rejectfont>
  </selectfont>
</fontconfig>
)";

}  // namespace

class ReadoutFallbackFontTest : public QObject {
  Q_OBJECT

 private slots:
  void the_face_font_is_replaced_by_a_wider_one() {
    PortsFolder folder;
    Form1 form(folder.mapping());
    auto* box = form.findChild<QLineEdit*>("Text1_4");
    QVERIFY(box);
    QCOMPARE(QFontInfo(readout_font()).family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(QFontInfo(box->font()).family(), QStringLiteral("DejaVu Sans"));
    // The placeholder fits at the face's size even in the wider font.
    QCOMPARE(box->text(), placeholder);
    QCOMPARE(box->font(), readout_font());
  }

  void widest_texts_show_whole_data() { add_widest_readout_rows(); }
  void widest_texts_show_whole() {
    StartedOnFake rig;
    const QString fault = widest_row_fault(rig, QStringLiteral("DejaVu Sans"));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
  }

  void a_position_shrinks_only_while_it_is_too_wide() {
    StartedOnFake rig;
    QLineEdit* box = show_readout(rig, "$GPGLL,8959.99,S,17959.99,W\r\n", "Text2_4",
                                  QStringLiteral("179° 59.99' W"));
    QVERIFY(box);
    const int face_size = readout_font().pixelSize();
    QVERIFY2(box->font().pixelSize() < face_size, qPrintable(QString::number(face_size)));
    // No smaller than it must be: the text still spans most of the box.
    const int room = box->contentsRect().width() - 4;
    const int width = QFontMetrics(box->font()).horizontalAdvance(box->text());
    QVERIFY2(width > room * 9 / 10, qPrintable(QStringLiteral("%1 of %2 px").arg(width).arg(room)));
    for (int tick = 0; tick <= 10; ++tick) rig.form.on_Timer1_timeout();
    QCOMPARE(box->text(), placeholder);
    QCOMPARE(box->font(), readout_font());
  }
};

int main(int argc, char* argv[]) {
  // Fontconfig reads its configuration once, when the application first needs a font.
  QTemporaryDir dir;
  QFile config(dir.filePath(QStringLiteral("fonts.conf")));
  if (!dir.isValid() || !config.open(QIODevice::WriteOnly) ||
      config.write(without_the_face_font) < 0) {
    std::fprintf(stderr, "cannot write a font configuration\n");
    return 1;
  }
  config.close();
  qputenv("FONTCONFIG_FILE", QFile::encodeName(config.fileName()));
  QApplication app(argc, argv);
  ReadoutFallbackFontTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "readout_fallback_font_test.moc"
