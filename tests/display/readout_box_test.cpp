// Read-outs in the face's own font: every text whole, the face's size kept wherever a text fits,
// and no selection by the mouse.
#include <QFontInfo>
#include <QLineEdit>
#include <QTest>

#include "display/form1.h"
#include "display/instrument_face.h"
#include "fake_source.h"
#include "form_probe.h"
#include "readout_probe.h"

using namespace pelorix;
using namespace pelorix::test;

class ReadoutBoxTest : public QObject {
  Q_OBJECT

 private slots:
  // The data function adds the rows that the next slot reads. widest_row_fault gives an empty
  // string when the row passes; any other text becomes the failure message through QVERIFY2.
  void widest_texts_show_whole_data() { add_widest_readout_rows(); }
  void widest_texts_show_whole() {
    // Every test slot builds its own StartedOnFake rig, so a font shrunk by one case cannot carry
    // over into the next.
    StartedOnFake rig;
    const QString fault = widest_row_fault(rig);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
  }

  // The face keeps its look: every text an instrument can send is drawn in the face's own font
  // at its own size.
  void texts_that_fit_keep_the_face_font_data() { add_widest_readout_rows(true); }
  void texts_that_fit_keep_the_face_font() {
    StartedOnFake rig;
    // The row comes from the data function above; a null box fails here before any font is read.
    QLineEdit* shown = show_current_row(rig);
    QVERIFY(shown);
    // QFontInfo names the family that really renders, not the one asked for. The QFont comparison
    // on the next line also checks the size and weight.
    QCOMPARE(QFontInfo(shown->font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(shown->font(), readout_font());
  }

  void a_text_too_wide_shrinks_and_the_next_that_fits_grows_back() {
    StartedOnFake rig;
    // Twenty characters of depth are wider than the box at the face's size, so the box must drop
    // below readout_font()'s pixel size. The failure message prints the size it reached.
    QLineEdit* box =
        show_readout(rig, "$SDDBT,,f,-123456789012.5,M,,F\r\n", "Text1_1", "-123456789012.5 Mtr.");
    QVERIFY(box);
    QVERIFY2(box->font().pixelSize() < readout_font().pixelSize(),
             qPrintable(QString::number(box->font().pixelSize())));
    QCOMPARE(QFontInfo(box->font()).family(), QStringLiteral("Liberation Sans"));
    QVERIFY(box->font().bold());
    // A short reading in the same box must bring back the exact face font, not stay at the smaller
    // size.
    QVERIFY(show_readout(rig, "$SDDBT,,f,12.3,M,,F\r\n", "Text1_1", "12.3 Mtr."));
    QCOMPARE(box->font(), readout_font());
  }

  void the_mouse_selects_nothing_data() {
    QTest::addColumn<QString>("gesture");
    QTest::newRow("drag across") << "drag";
    QTest::newRow("double click") << "double";
    QTest::newRow("triple click") << "triple";
  }
  void the_mouse_selects_nothing() {
    QFETCH(QString, gesture);
    StartedOnFake rig;
    QLineEdit* box = show_readout(rig, "$GPGLL,4807.038,N,01131.000,E\r\n", "Text2_4",
                                  QStringLiteral("011° 31.00' E"));
    QVERIFY(box);
    // The points sit 4 px inside each edge, so the drag spans nearly the whole text. The clicks
    // land in the middle.
    const QPoint left(4, box->height() / 2), middle = box->rect().center();
    const QPoint right(box->width() - 4, box->height() / 2);
    if (gesture == QLatin1String("drag")) {
      QTest::mousePress(box, Qt::LeftButton, {}, left);
      // The move is built by hand so that it carries the left button as held, which a drag
      // selection needs.
      QMouseEvent move(QEvent::MouseMove, right, box->mapToGlobal(right), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(box, &move);
      QTest::mouseRelease(box, Qt::LeftButton, {}, right);
    } else {
      QTest::mouseDClick(box, Qt::LeftButton, {}, middle);
      // One more click right after the double click makes a triple click.
      if (gesture == QLatin1String("triple")) QTest::mouseClick(box, Qt::LeftButton, {}, middle);
    }
    QVERIFY(!box->hasSelectedText());
    QCOMPARE(box->selectedText(), QString());
    // Nothing on the screen is painted in the highlight colour either.
    const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb highlight = box->palette().color(QPalette::Highlight).rgb();
    int highlighted = 0;
    for (int y = 0; y < drawn.height(); ++y) {
      // The comparison gives 0 or 1, so the sum counts the pixels in the highlight colour.
      for (int x = 0; x < drawn.width(); ++x) highlighted += drawn.pixel(x, y) == highlight;
    }
    QCOMPARE(highlighted, 0);
  }
};

// QTEST_MAIN creates the application and runs the slots in the order they are declared, each _data
// function before its test.
QTEST_MAIN(ReadoutBoxTest)
#include "readout_box_test.moc"
