// What a read-out really draws: the widest texts the decoder makes, and checks on their pixels.
#pragma once

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QString>
#include <QTest>
#include <cstdlib>

#include "fake_source.h"
#include "form_probe.h"

namespace pelorix::test {

// A sentence, the box it writes and the text that box then shows.
struct WideReadout {
  const char* legend;
  const char* sentence;
  const char* box;
  const char* text;
  bool from_an_instrument = true;  // false: only a corrupted field gives such a text
};

inline constexpr WideReadout widest_readouts[] = {
    {"latitude, two-digit degrees", "$GPGLL,8959.99,S,17959.99,W\r\n", "Text1_4", "89° 59.99' S"},
    {"longitude, three-digit degrees", "$GPGLL,8959.99,S,17959.99,W\r\n", "Text2_4",
     "179° 59.99' W"},
    {"latitude with N", "$GPRMC,101500,A,5404.870,N,01107.391,E,6.4,231.8,131226,,\r\n", "Text1_4",
     "54° 04.87' N"},
    {"longitude with E", "$GPRMC,101500,A,5404.870,N,01107.391,E,6.4,231.8,131226,,\r\n", "Text2_4",
     "011° 07.39' E"},
    {"wind from port", "$IIVWR,180.0,L,99.9,N,51.4,M,185.0,K\r\n", "Text1_2", "180° <<"},
    {"wind from starboard", "$IIVWR,180.0,R,99.9,N,51.4,M,185.0,K\r\n", "Text1_2", ">> 180°"},
    {"wind speed", "$IIVWR,180.0,R,99.9,N,51.4,M,185.0,K\r\n", "Text2_2", "99.9 Kn"},
    {"course", "$GPRMC,101500,A,5404.870,N,01107.391,E,1234.5,359.9,131226,,\r\n", "Text1_3",
     "359.9°"},
    {"long speed", "$GPRMC,101500,A,5404.870,N,01107.391,E,1234.5,359.9,131226,,\r\n", "Text2_3",
     "1234.5 Kn"},
    {"long depth in metres", "$SDDBT,,f,-1234.5,M,,F\r\n", "Text1_1", "-1234.5 Mtr."},
    {"long depth in feet", "$SDDBT,-1234.5,f,,,,F\r\n", "Text1_1", "-1234.5 ft."},
    {"water temperature", "$IIMTW,-12.5,C\r\n", "Text2_1", "-12.5° C"},
    {"absurd depth", "$SDDBT,,f,-123456789012.5,M,,F\r\n", "Text1_1", "-123456789012.5 Mtr.",
     false},
};

inline void add_widest_readout_rows(bool only_from_instruments = false) {
  QTest::addColumn<QByteArray>("sentence");
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("text");
  for (const WideReadout& row : widest_readouts) {
    if (only_from_instruments && !row.from_an_instrument) continue;
    QTest::newRow(row.legend) << QByteArray(row.sentence) << QString::fromLatin1(row.box)
                              << QString::fromUtf8(row.text);
  }
}

// Sends a sentence to a started window and brings the page of `box_name` to the front. Returns
// the box once it shows `text`, or nullptr.
inline QLineEdit* show_readout(StartedOnFake& rig, const QByteArray& sentence,
                               const QString& box_name, const QString& text) {
  auto* box = rig.form.findChild<QLineEdit*>(box_name);
  if (!box) return nullptr;
  rig.fake->send(std::string_view(sentence.constData(), static_cast<std::size_t>(sentence.size())));
  rig.form.on_Command1_clicked(box_name.right(1).toInt());
  return QTest::qWaitFor([&] { return box->text() == text; }, 5000) ? box : nullptr;
}

// Shows the current row of add_widest_readout_rows: its box once it shows the row's text, or
// nullptr.
inline QLineEdit* show_current_row(StartedOnFake& rig) {
  QFETCH(QByteArray, sentence);
  QFETCH(QString, box);
  QFETCH(QString, text);
  return show_readout(rig, sentence, box, text);
}

// The columns that hold ink (pixels darker than mid grey) in a picture of dark text on white.
struct Ink {
  int left = -1;
  int right = -1;
  bool empty() const { return left < 0; }
  int width() const { return empty() ? 0 : right - left + 1; }
};

inline Ink ink_of(const QImage& picture) {
  Ink ink;
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (qGray(image.pixel(x, y)) >= 128) continue;
      if (ink.empty()) ink.left = x;
      ink.right = x;
      break;
    }
  }
  return ink;
}

// The ink of `text` drawn in `font` with room to spare on every side: nothing cut.
inline Ink unclipped_ink(const QFont& font, const QString& text) {
  const QFontMetrics metrics(font);
  QImage image(metrics.horizontalAdvance(text) + 4 * metrics.height(), 3 * metrics.height(),
               QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(2 * metrics.height(), metrics.height() + metrics.ascent(), text);
  painter.end();
  return ink_of(image);
}

// Empty when the box shows its whole text inside its own area; otherwise what is wrong. The
// text's advance in the font that renders must fit the room a line edit gives its text (its
// contents less 2 pixels each side, less a pixel for the cursor it reserves), and the drawn ink
// must be as wide as the same text drawn with nothing cut, and stay off the box's edges.
inline QString clipping_of(QLineEdit& box) {
  const QString text = box.text();
  const int advance = QFontMetrics(box.font()).horizontalAdvance(text);
  const int room = box.contentsRect().width() - 4 - 1;
  if (advance > room) {
    return QStringLiteral("'%1' is %2 px wide in %3 %4 px, the box has room for %5 px")
        .arg(text)
        .arg(advance)
        .arg(QFontInfo(box.font()).family())
        .arg(box.font().pixelSize())
        .arg(room);
  }
  const Ink drawn = ink_of(box.grab().toImage());
  const Ink whole = unclipped_ink(box.font(), text);
  if (drawn.empty() || drawn.left < 1 || drawn.right > box.width() - 2 ||
      std::abs(drawn.width() - whole.width()) > 1) {
    return QStringLiteral(
               "'%1' drawn in columns %2..%3 of a %4 px box, %5 px of ink where the "
               "whole text has %6 px")
        .arg(text)
        .arg(drawn.left)
        .arg(drawn.right)
        .arg(box.width())
        .arg(drawn.width())
        .arg(whole.width());
  }
  return {};
}

// Shows the current row of add_widest_readout_rows and says what is wrong with its box: empty when
// the whole text shows (clipping_of), drawn in `family` where one is named.
inline QString widest_row_fault(StartedOnFake& rig, const QString& family = {}) {
  QLineEdit* shown = show_current_row(rig);
  if (!shown) return QStringLiteral("the row's text never showed");
  const QString drawn_in = QFontInfo(shown->font()).family();
  if (!family.isEmpty() && drawn_in != family) {
    return QStringLiteral("'%1' is drawn in %2, not in %3").arg(shown->text(), drawn_in, family);
  }
  return clipping_of(*shown);
}

}  // namespace pelorix::test
