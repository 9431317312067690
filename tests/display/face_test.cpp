// A face built from a layout other than the default: pages and instruments where the layout puts
// them, readings routed to every instrument of their quantity, and the watch judged per quantity.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "display/data_light.h"
#include "display/face.h"
#include "display/instrument_face.h"
#include "display/night_mode.h"
#include "display/watchkeeper.h"

using namespace pelorix;
using nmea::Quantity;

namespace {

// Builds a read-out for one quantity; with no caption given, the tests expect the label to show
// the quantity's name, as Label1_2 reads "Latitude".
InstrumentChoice readout(Quantity quantity, std::string caption = {}) {
  return {InstrumentKind::readout, quantity, {std::move(caption)}};
}

// Two pages that share the latitude; the first holds three read-outs.
Layout two_pages() {
  // Each page's first two strings surface as its button's text and tooltip, as the "&Fix" and "Fix
  // Page" checks show.
  return {
      {"&Nav",
       "Navigation Page",
       "Navigation",
       {readout(Quantity::latitude), readout(Quantity::speed_over_ground, "Speed"),
        readout(Quantity::depth)}},
      {"&Fix", "Fix Page", "Fix", {readout(Quantity::latitude)}},
  };
}

// Members are built in declaration order, so the window exists before the face and light go into
// it, and both exist before the watch refers to them; the window, as parent, owns the light.
struct Rig {
  QWidget window;
  Face face{window, two_pages()};
  DataLight* light = new DataLight(&window);
  Watchkeeper watch{face, *light, nullptr};
  watch::Clock::time_point now{};

  Rig() {
    // The watch reads time only through `now`, so tests decide what time it is by setting that
    // field.
    watch.set_clock([this] { return now; });
    face.title().setText(QStringLiteral("Navigation"));
    // The title is set before the page is shown, so the no-fix test can expect the plain
    // "Navigation" back once the fix returns.
    watch.show_page(1, QStringLiteral("Navigation"));
  }
  // Yields null for a name that does not exist, which lets a test check that an instrument is
  // absent.
  QLineEdit* box(const char* name) { return window.findChild<QLineEdit*>(name); }
  bool dimmed(const char* name) {
    return box(name)->palette().color(QPalette::Text) == face_palette().dimmed_text;
  }
};

// A single latitude reading whose no-fix flag is the only thing that varies between calls.
nmea::Readings position(bool no_fix) {
  nmea::Readings readings;
  readings.add(Quantity::latitude, nmea::Unit::none, 4.87, "N", "54").no_fix = no_fix;
  return readings;
}

}  // namespace

class FaceTest : public QObject {
  Q_OBJECT

 private slots:
  // Names read as kind, place and page: "Text3_1" is the third read-out of page 1, "Command1_2"
  // the button of page 2; the rows stand 89 px apart, from 16 to 105.
  void pages_and_instruments_stand_where_the_layout_puts_them() {
    Rig rig;
    QCOMPARE(rig.face.page_count(), 2);
    auto* button = rig.window.findChild<QPushButton*>("Command1_2");
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("&Fix"));
    QCOMPARE(button->toolTip(), QStringLiteral("Fix Page"));
    QCOMPARE(button->geometry(), QRect(288, 88, 65, 25));
    // Three read-outs take two columns: the third stands below the first, named for its place.
    QCOMPARE(rig.box("Text1_1")->geometry(), QRect(8, 16, 96, 44));
    QCOMPARE(rig.box("Text3_1")->geometry(), QRect(8, 105, 96, 44));
    QCOMPARE(rig.box("Text3_1")->accessibleName(), QStringLiteral("Depth"));
    QCOMPARE(rig.window.findChild<QLabel*>("Label2_1")->text(), QStringLiteral("Speed"));
    QCOMPARE(rig.window.findChild<QLabel*>("Label1_2")->text(), QStringLiteral("Latitude"));
    QVERIFY(!rig.box("Text2_2"));
    QCOMPARE(rig.face.quantities_on(1),
             (std::vector{Quantity::latitude, Quantity::speed_over_ground, Quantity::depth}));
  }

  void a_quantity_shows_on_every_instrument_that_declared_it() {
    Rig rig;
    rig.face.show(Quantity::latitude, QStringLiteral("54° 04.87' N"));
    QCOMPARE(rig.box("Text1_1")->text(), QStringLiteral("54° 04.87' N"));
    QCOMPARE(rig.box("Text1_2")->text(), QStringLiteral("54° 04.87' N"));
    QCOMPARE(rig.box("Text2_1")->text(), placeholder_text());
    rig.face.blank(Quantity::latitude);
    QCOMPARE(rig.box("Text1_2")->text(), placeholder_text());
  }

  void turning_to_a_page_shows_it_alone() {
    Rig rig;
    rig.window.show();
    // Turning 2, 1, 2 checks each direction and a return to a page already shown.
    for (int page : {2, 1, 2}) {
      rig.face.turn_to(page);
      QCOMPARE(rig.face.page(), page);
      QCOMPARE(rig.face.frame(1).isVisible(), page == 1);
      QCOMPARE(rig.face.frame(2).isVisible(), page == 2);
    }
  }

  // The watch judges the latitude once and shows the verdict wherever it stands.
  void no_fix_dims_a_quantity_on_every_page_and_titles_each() {
    Rig rig;
    rig.watch.set_aids(true);
    rig.watch.readings_shown(position(true), {});
    QVERIFY(rig.dimmed("Text1_1"));
    QVERIFY(rig.dimmed("Text1_2"));
    QVERIFY(!rig.dimmed("Text3_1"));
    QCOMPARE(rig.face.title().text(), QStringLiteral("Navigation \u2013 no fix"));
    QVERIFY(rig.watch.no_fix_on(2));
    rig.watch.readings_shown(position(false), {});
    QVERIFY(!rig.dimmed("Text1_2"));
    QCOMPARE(rig.face.title().text(), QStringLiteral("Navigation"));
  }

  void an_expired_quantity_has_nothing_left_to_dim() {
    Rig rig;
    rig.watch.set_aids(true);
    rig.watch.readings_shown(position(true), {});
    // The tick lists expired quantities; dimming follows the latitude's own state, so only its
    // expiry clears it.
    rig.watch.tick({Quantity::depth});
    QVERIFY(rig.dimmed("Text1_2"));  // the depth expired, not the latitude
    rig.watch.tick({Quantity::depth, Quantity::latitude});
    QVERIFY(!rig.dimmed("Text1_1"));
    QVERIFY(!rig.dimmed("Text1_2"));
    QVERIFY(!rig.watch.no_fix_on(1));
  }
};

QTEST_MAIN(FaceTest)
#include "face_test.moc"
