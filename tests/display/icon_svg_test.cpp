// The scalable icon in data/ shows the same picture as the icon drawn in code.
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

#include "display/instrument_face.h"

class IconSvgTest : public QObject {
  Q_OBJECT

 private slots:
  void the_svg_matches_the_drawn_icon_data() {
    QTest::addColumn<int>("size");
    for (int size : {16, 32, 48, 256}) QTest::newRow(qPrintable(QString::number(size))) << size;
  }
  void the_svg_matches_the_drawn_icon() {
    QFETCH(int, size);
    QSvgRenderer svg(QStringLiteral(PELORIX_ICON_SVG));
    QVERIFY(svg.isValid());
    QImage rendered(size, size, QImage::Format_ARGB32);
    rendered.fill(Qt::transparent);
    {
      QPainter painter(&rendered);
      svg.render(&painter);
    }
    const QImage drawn = pelorix::icon_image(size).convertToFormat(QImage::Format_ARGB32);
    // Every edge lies on a pixel at these sizes, so the two agree to the pixel.
    int different = 0;
    QPoint first;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        if (rendered.pixel(x, y) == drawn.pixel(x, y)) continue;
        if (different++ == 0) first = QPoint(x, y);
      }
    }
    QVERIFY2(different == 0, qPrintable(QStringLiteral("%1 pixels differ, the first at %2,%3")
                                            .arg(different)
                                            .arg(first.x())
                                            .arg(first.y())));
  }
};

QTEST_MAIN(IconSvgTest)
#include "icon_svg_test.moc"
