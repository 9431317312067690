// The face as the user arranges it: pages from the settings, their buttons and keys, a layout
// changed while the window runs, names that cannot be shown, and the pages for what this boat
// sends.
#include <QAction>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "display/cockpit_menu.h"
#include "display/form1.h"
#include "display/page_button.h"
#include "fake_source.h"
#include "form_probe.h"
#include "layout/catalogue.h"
#include "monitor/data_monitor.h"
#include "monitor/monitoring.h"
#include "readout_probe.h"

using namespace pelorix;
using namespace pelorix::test;

namespace {

PageWords page(const char* title, std::vector<std::string> names) {
  return {title, std::move(names)};
}

const char* const depth = "environment.depth.belowTransducer";
const char* const sog = "navigation.speedOverGround";
const char* const cog = "navigation.courseOverGroundTrue";

// `count` pages of one depth read-out each, titled P1, P2, ...
LayoutWords numbered_pages(int count) {
  LayoutWords pages;
  for (int n = 1; n <= count; ++n) {
    pages.push_back({"P" + std::to_string(n), {depth}});
  }
  return pages;
}

struct Rig {
  SettingsStore settings;
  std::unique_ptr<StartedOnFake> window;

  explicit Rig(LayoutWords pages) {
    settings.set_for_run(SettingKey::pages, std::move(pages));
    window = std::make_unique<StartedOnFake>(settings);
  }
  Form1& form() { return window->form; }
  QPushButton* button(const QString& name) { return form().findChild<QPushButton*>(name); }
  QLineEdit* box(const QString& name) { return form().findChild<QLineEdit*>(name); }
  QString title() { return form().findChild<QLabel*>("Title")->text(); }
  void activate() {
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
  }
};

QRect frame_rect() {
  return QRect(0, 0, 225, 179);
}

}  // namespace

class ArrangedPagesTest : public QObject {
  Q_OBJECT

 private slots:
  // Each page size fills the field: every read-out inside the frame, none over another, each in
  // its own place; two places are today's two read-outs exactly.
  void pages_of_one_two_four_and_six_fill_the_field_data() {
    QTest::addColumn<int>("places");
    for (int places : slot_counts) QTest::newRow(qPrintable(QString::number(places))) << places;
  }
  void pages_of_one_two_four_and_six_fill_the_field() {
    QFETCH(int, places);
    Rig rig({page("Full", std::vector<std::string>(static_cast<std::size_t>(places), sog))});
    QList<QRect> taken;
    for (int slot = 1; slot <= places; ++slot) {
      QLineEdit* value = rig.box(QStringLiteral("Text%1_1").arg(slot));
      auto* caption = rig.form().findChild<QLabel*>(QStringLiteral("Label%1_1").arg(slot));
      QVERIFY(value && caption);
      QVERIFY2(frame_rect().contains(value->geometry()), qPrintable(QString::number(slot)));
      QVERIFY(frame_rect().contains(caption->geometry()));
      QVERIFY(!value->geometry().intersects(caption->geometry()));
      for (const QRect& other : taken) {
        QVERIFY(!other.intersects(value->geometry()));
        QVERIFY(!other.intersects(caption->geometry()));
      }
      taken << value->geometry() << caption->geometry();
      QCOMPARE(caption->text(), QStringLiteral("SOG"));
    }
    QVERIFY(!rig.box(QStringLiteral("Text%1_1").arg(places + 1)));
    if (places == 2) {
      QCOMPARE(rig.box("Text1_1")->geometry(), QRect(8, 16, 209, 45));
      QCOMPARE(rig.box("Text2_1")->geometry(), QRect(8, 107, 209, 45));
    }
    // One instrument alone has the largest value.
    if (places == 1) QVERIFY(rig.box("Text1_1")->font().pixelSize() > 32);
  }

  // Data reach every instrument that declared the quantity, on every page.
  void readings_reach_each_instrument_of_their_quantity() {
    Rig rig({page("A", {sog, depth}), page("B", {depth, "", cog, sog})});
    rig.window->fake->send(
        "$SDDBT,12.1,f,3.7,M,2.0,F\r\n$GPRMC,,A,4807.038,N,01131.000,E,022.4,084.4\r\n");
    QCOMPARE(value_text(rig.form(), "Text2", 1), QStringLiteral("3.7 Mtr."));
    QCOMPARE(value_text(rig.form(), "Text1", 2), QStringLiteral("3.7 Mtr."));
    QCOMPARE(value_text(rig.form(), "Text1", 1), value_text(rig.form(), "Text4", 2));
    QVERIFY(value_text(rig.form(), "Text1", 1) != placeholder);
    QVERIFY2(!rig.box("Text2_2"), "an empty place holds nothing");
  }

  // A sailor's Waypoint and Arrived read-outs: the id as sent, whole even at its longest in the
  // smallest place, and the arrival in words.
  void the_waypoint_and_the_arrival_read_as_sent() {
    const std::string id = "navigation.courseRhumbline.nextPoint.ID";
    const std::string arrived = "notifications.arrivalCircleEntered";
    Rig rig({page("Passage", {id, arrived, sog, depth, cog, id})});
    rig.activate();
    QCOMPARE(rig.form().findChild<QLabel*>("Label1_1")->text(), QStringLiteral("Waypoint"));
    QCOMPARE(rig.form().findChild<QLabel*>("Label2_1")->text(), QStringLiteral("Arrived"));
    rig.window->fake->send("$GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V\r\n");
    QCOMPARE(value_text(rig.form(), "Text1", 1), QStringLiteral("004"));
    QCOMPARE(value_text(rig.form(), "Text2", 1), QStringLiteral("\u2014"));
    rig.window->fake->send("$GPRMB,A,,,,WWWWWWWWWWWWWWWWWWWW,,,,,,,,A\r\n");
    QCOMPARE(value_text(rig.form(), "Text2", 1), QStringLiteral("ARRIVED"));
    QLineEdit* widest = rig.box("Text6_1");
    QVERIFY(widest);
    QCOMPARE(widest->text(), QString(20, QLatin1Char('W')));
    const QString fault = clipping_of(*widest);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
  }

  // Every read-out of the catalogue, six to a page, the smallest place: each caption shows whole
  // in its place, in a smaller size where it must ("Range to Waypoint" is wider than a sixth of the
  // face in the caption's own size), and a caption too long for even that ends in "…" and is whole
  // in its hover hint and in the value's accessible name.
  void every_caption_fits_its_place_on_a_page_of_six() {
    LayoutWords pages;
    for (const CatalogueEntry& entry : catalogue()) {
      if (entry.choice.kind != InstrumentKind::readout) continue;
      if (pages.empty() || pages.back().instruments.size() == 6) {
        pages.push_back({"P" + std::to_string(pages.size() + 1), {}});
      }
      pages.back().instruments.push_back(entry.name);
    }
    QVERIFY(pages.size() > 1 && pages.size() <= most_pages);
    Rig rig(pages);
    for (std::size_t p = 1; p <= pages.size(); ++p) {
      for (std::size_t slot = 1; slot <= pages[p - 1].instruments.size(); ++slot) {
        auto* caption =
            rig.form().findChild<QLabel*>(QStringLiteral("Label%1_%2").arg(slot).arg(p));
        QVERIFY(caption);
        const int wide = QFontMetrics(caption->font()).horizontalAdvance(caption->text());
        QVERIFY2(wide <= caption->width(), qPrintable(QStringLiteral("%1: %2 px in %3")
                                                          .arg(caption->text())
                                                          .arg(wide)
                                                          .arg(caption->width())));
      }
    }
  }

  void alt_and_a_number_turn_to_that_page_also_full_screen_data() {
    QTest::addColumn<bool>("full_screen");
    QTest::newRow("window") << false;
    QTest::newRow("full screen") << true;
  }
  void alt_and_a_number_turn_to_that_page_also_full_screen() {
    QFETCH(bool, full_screen);
    Rig rig(numbered_pages(12));
    if (full_screen) rig.settings.set_for_run(SettingKey::full_screen, true);
    rig.activate();
    for (int n : {3, 1, 9, 5}) {
      QTest::keyClick(&rig.form(), static_cast<Qt::Key>(Qt::Key_0 + n), Qt::AltModifier);
      QTRY_COMPARE(page_now(rig.form()), n);
      QCOMPARE(rig.title(), QStringLiteral("P%1").arg(n));
    }
  }

  // The default pages answer to their numbers as well as to their letters.
  void the_default_pages_answer_to_alt_and_their_number() {
    StartedOnFake rig;
    rig.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.form));
    for (int n : {2, 4, 1, 3}) {
      QTest::keyClick(&rig.form, static_cast<Qt::Key>(Qt::Key_0 + n), Qt::AltModifier);
      QTRY_COMPARE(page_now(rig.form), n);
    }
    QVERIFY(!rig.form.findChild<QPushButton*>("MorePages"));
  }

  // Seven buttons fit the column; with more pages the seventh is More, whose menu lists them all.
  void more_pages_than_the_column_holds_are_reached_through_more() {
    Rig rig(numbered_pages(12));
    std::vector<QRect> column;
    for (int n = 1; n <= 6; ++n) {
      QPushButton* button = rig.button(QStringLiteral("Command1_%1").arg(n));
      QVERIFY(button);
      QCOMPARE(button->text(), QStringLiteral("P%1").arg(n));
      column.push_back(button->geometry());
    }
    QVERIFY(!rig.button("Command1_7"));
    QPushButton* more = rig.button("MorePages");
    QVERIFY(more);
    column.push_back(more->geometry());
    for (std::size_t i = 1; i < column.size(); ++i) {
      QVERIFY(column[i].top() > column[i - 1].bottom());
    }
    QVERIFY2(column.back().bottom() < 234, "above the data light");
    QMenu* menu = more->menu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 12);
    menu->actions().at(11)->trigger();
    QCOMPARE(page_now(rig.form()), 12);
    QCOMPARE(rig.title(), QStringLiteral("P12"));
    rig.button("Command1_2")->click();
    QCOMPARE(page_now(rig.form()), 2);
  }

  // A change of the pages takes effect at once: the page on show stays, and the new instruments
  // show what the boat state holds without waiting for the next sentence.
  void new_pages_show_at_once_with_the_values_held() {
    Rig rig({page("A", {sog}), page("B", {cog})});
    rig.button("Command1_1")->click();
    rig.window->fake->send("$SDDBT,12.1,f,3.7,M,2.0,F\r\n");
    rig.settings.set(SettingKey::pages,
                     LayoutWords{page("Sea", {sog, depth, "", ""}), page("B", {cog})});
    QCOMPARE(page_now(rig.form()), 1);
    QCOMPARE(rig.title(), QStringLiteral("Sea"));
    QCOMPARE(value_text(rig.form(), "Text2", 1), QStringLiteral("3.7 Mtr."));
    QVERIFY(rig.form().findChild<QWidget*>("Frame1_1")->isVisible());
    QVERIFY(!rig.form().findChild<QWidget*>("Frame1_2")->isVisible());
    QCOMPARE(rig.button("Command1_1")->text(), QStringLiteral("Sea"));
    // Back to the default pages: today's face, on the last page that is still there.
    rig.settings.set(SettingKey::pages, LayoutWords{});
    QCOMPARE(rig.button("Command1_1")->text(), QStringLiteral("&Depth"));
    QCOMPARE(value_text(rig.form(), "Text1", 1), QStringLiteral("3.7 Mtr."));
    QCOMPARE(rig.form().findChildren<QPushButton*>(QRegularExpression("^Command1_")).size(), 4);
  }

  // A name this Pelorix does not know leaves its place empty, and the data monitor says why.
  void an_unknown_name_leaves_its_place_empty_and_the_monitor_says_why() {
    Rig rig({page("Odd", {sog, "navigation.warpFactor"})});
    QVERIFY(!rig.box("Text2_1"));
    const QString problems = rig.form().monitoring()->layout_problems();
    QVERIFY2(problems.contains("\"navigation.warpFactor\""), qPrintable(problems));
    rig.form().monitoring()->show_monitor();
    auto* note = rig.form().monitoring()->data_monitor()->findChild<QLabel*>("MonitorSettings");
    QVERIFY(note);
    QVERIFY(note->text().contains("navigation.warpFactor"));
    QVERIFY(note->isVisibleTo(rig.form().monitoring()->data_monitor()));
    rig.settings.set(SettingKey::pages, LayoutWords{page("Fine", {sog})});
    QVERIFY(rig.form().monitoring()->layout_problems().isEmpty());
  }

  // A list of pages in the file that cannot be read gives today's four pages, and the data
  // monitor says why, where it says what an unknown name does; pages chosen then end it.
  void a_broken_list_of_pages_gives_the_default_and_the_monitor_says_why_data() {
    QTest::addColumn<QByteArray>("pages");
    QTest::addColumn<QString>("because");
    QTest::newRow("no size") << QByteArray("1\\title=A\n1\\instruments=" + QByteArray(sog))
                             << "size line is missing";
    QTest::newRow("more pages than a face holds") << QByteArray("size=21\n") << "size is 21";
    QTest::newRow("a page missing")
        << QByteArray("size=2\n1\\title=A\n1\\instruments=" + QByteArray(sog))
        << "page 2 of 2 has no instruments line";
    QTest::newRow("seven places") << QByteArray("size=1\n1\\title=A\n1\\instruments=a,b,c,d,e,f,g")
                                  << "page 1 (A) names 7 instruments";
  }
  void a_broken_list_of_pages_gives_the_default_and_the_monitor_says_why() {
    QFETCH(QByteArray, pages);
    QFETCH(QString, because);
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/pelorix.ini");
    QFile ini(file);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[pages]\n" + pages + "\n");
    ini.close();
    SettingsStore settings(file);
    StartedOnFake window(settings);
    QCOMPARE(window.form.findChildren<QPushButton*>(QRegularExpression("^Command1_")).size(), 4);
    QCOMPARE(window.form.findChild<QPushButton*>("Command1_1")->text(), QStringLiteral("&Depth"));
    const QString problems = window.form.monitoring()->layout_problems();
    QVERIFY2(problems.contains(because), qPrintable(problems));
    QVERIFY2(problems.contains(file), qPrintable(problems));
    window.form.monitoring()->show_monitor();
    auto* note = window.form.monitoring()->data_monitor()->findChild<QLabel*>("MonitorSettings");
    QVERIFY(note);
    QVERIFY2(note->text().contains(because), qPrintable(note->text()));
    QVERIFY(note->isVisibleTo(window.form.monitoring()->data_monitor()));
    // The default pages chosen in the editor end the broken list, and with it the note.
    settings.set(SettingKey::pages, LayoutWords{});
    QVERIFY(window.form.monitoring()->layout_problems().isEmpty());
  }

  // A title longer than its button is cut short with an ellipsis inside the button, and read
  // whole in its tooltip and accessible description; one that fits, today's four among them, is
  // drawn whole with neither changed.
  void a_long_title_is_cut_inside_its_button_and_read_whole_elsewhere() {
    const std::string long_title = "Harbour approach & anchorage";
    Rig rig({page("Sea", {sog}), page(long_title.c_str(), {depth})});
    auto* fits = qobject_cast<PageButton*>(rig.button("Command1_1"));
    auto* cut = qobject_cast<PageButton*>(rig.button("Command1_2"));
    QVERIFY(fits && cut);
    QCOMPARE(fits->shown_caption(), QStringLiteral("Sea"));
    QCOMPARE(fits->accessibleDescription(), QString());
    QCOMPARE(fits->toolTip(), QStringLiteral("Sea"));
    const QString whole = QString::fromStdString(long_title);
    const QString shown = cut->shown_caption();
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    QVERIFY2(shown.size() > 3, qPrintable(shown));
    QCOMPARE(cut->toolTip(), whole);
    QCOMPARE(cut->accessibleDescription(), whole);
    QCOMPARE(cut->text(), QStringLiteral("Harbour approach && anchorage"));
    // The ink stays clear of the frame on both sides: nothing is cut off at the edges.
    rig.button("Command1_1")->setFocus();
    const QImage inside = cut->grab().toImage().copy(cut->rect().adjusted(1, 1, -2, -2));
    const Ink ink = ink_of(inside);
    QVERIFY(!ink.empty());
    QVERIFY2(ink.left > 1 && ink.right < inside.width() - 2,
             qPrintable(
                 QStringLiteral("%1..%2 of %3").arg(ink.left).arg(ink.right).arg(inside.width())));
  }

  // Today's four buttons: the caption whole, no description, the hint as ever.
  void todays_buttons_show_their_captions_whole() {
    Rig rig({});
    for (int page = 1; page <= 4; ++page) {
      auto* button = qobject_cast<PageButton*>(rig.button(QStringLiteral("Command1_%1").arg(page)));
      QVERIFY(button);
      QCOMPARE(button->shown_caption(), button->text());
      QCOMPARE(button->accessibleDescription(), QString());
    }
    QCOMPARE(rig.button("Command1_1")->toolTip(), QStringLiteral("Depth Page"));
  }

  // What arrived in the last half minute gets its pages, after the user's own; what arrived
  // longer ago does not.
  void pages_for_what_this_boat_sends_follow_the_last_half_minute() {
    Rig rig({page("Mine", {depth})});
    QAction* boat_pages = rig.form().findChild<QAction*>("BoatPagesAction");
    QVERIFY(boat_pages);
    rig.window->fake->send("$IIVWR,45.0,R,12.3,N\r\n");
    for (int i = 0; i < 30; ++i) rig.form().on_Timer1_timeout();
    rig.window->fake->send("$GPRMC,,A,4807.038,N,01131.000,E,022.4,084.4\r\n");
    boat_pages->trigger();
    const LayoutWords& pages = rig.settings.values().pages;
    QStringList titles;
    for (const PageWords& made : pages) titles << QString::fromStdString(made.title);
    QCOMPARE(titles, (QStringList{"Mine", "Course", "Position"}));
    QVERIFY(pages[0] == page("Mine", {depth}));
    // Pages whose words are a default page's are that page itself, Alt letter and all.
    QCOMPARE(rig.form().findChild<QPushButton*>("Command1_2")->text(), QStringLiteral("&Course"));
    QCOMPARE(rig.form().findChild<QPushButton*>("Command1_3")->text(), QStringLiteral("&Pos"));
  }
};

QTEST_MAIN(ArrangedPagesTest)
#include "arranged_pages_test.moc"
