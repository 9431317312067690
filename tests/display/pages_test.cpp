// Pages and the freshness timer of a running window, driven like a user and a clock would.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "display/form1.h"
#include "fake_source.h"
#include "form_probe.h"

using namespace pelorix;
using namespace pelorix::test;

namespace {

// Sets an environment variable for a scope and puts back what was there.
class ScopedVariable {
 public:
  // Reads whether the variable is set and its old value before overwriting it, so the destructor
  // can tell a variable that was unset from one that was set to an empty value.
  ScopedVariable(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), before_(qgetenv(name)) {
    qputenv(name, value);
  }
  // Puts back the old value, or removes the variable if it was not set before the scope.
  ~ScopedVariable() {
    if (had_) {
      qputenv(name_, before_);
    } else {
      qunsetenv(name_);
    }
  }
  // A copy would restore the variable a second time when it is destroyed, so copying and assigning
  // are deleted.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Holds the caller's pointer rather than a copy, so the name must outlive this object; the tests
  // pass string literals.
  const char* name_;
  bool had_;
  QByteArray before_;
};

}  // namespace

// Each slot builds its own window, so no page, value or timer state carries over from one test to
// the next.
class PagesTest : public QObject {
  Q_OBJECT

  // A started window fed by a fake source: each line is read as it is sent.
  struct Rig : StartedOnFake {
    void feed(const char* lines) { fake->send(lines); }
    // Calls the timer slot directly, n times, so a test counts freshness ticks exactly without
    // waiting for real time.
    void tick(int n) {
      for (int i = 0; i < n; ++i) form.on_Timer1_timeout();
    }
    QString title() const { return form.findChild<QLabel*>("Title")->text(); }
    // Frame1_N holds page N; the button test expects only the current page's frame to be visible.
    bool page_visible(int page) const {
      return form.findChild<QWidget*>(QStringLiteral("Frame1_%1").arg(page))->isVisible();
    }
    // Sends a real mouse click to button Command1_N, so the press goes through the button's own
    // signal rather than a direct slot call.
    void click(int page) {
      QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Command1_%1").arg(page)),
                        Qt::LeftButton);
    }
  };

 private slots:
  // One row per page: its number, the button caption with its Alt mnemonic after the ampersand,
  // the tooltip, and the captions above the upper and lower read-outs.
  void pages_have_their_captions_hints_and_names_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::newRow("depth") << 1 << "&Depth"
                           << "Depth Page"
                           << "Depth"
                           << "Water Temp.";
    QTest::newRow("wind") << 2 << "&Wind"
                          << "Wind Page"
                          << "Apparent Wind Angle"
                          << "Apparent Wind Speed";
    QTest::newRow("course") << 3 << "&Course"
                            << "Heading Page"
                            << "COG"
                            << "SOG";
    QTest::newRow("position") << 4 << "&Pos"
                              << "GPS Position Page"
                              << "Latitude"
                              << "Longitude";
  }
  // Checks a window that is only constructed, never fed, so every read-out still shows the
  // placeholder.
  void pages_have_their_captions_hints_and_names() {
    QFETCH(int, page);
    QFETCH(QString, button);
    QFETCH(QString, hint);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    PortsFolder folder;
    Form1 form(folder.mapping());
    auto* command = form.findChild<QPushButton*>(QStringLiteral("Command1_%1").arg(page));
    QCOMPARE(command->text(), button);
    QCOMPARE(command->toolTip(), hint);
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label1_%1").arg(page))->text(), upper);
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label2_%1").arg(page))->text(), lower);
    // Text1 sits under the upper caption and Text2 under the lower one; each box's accessible name
    // must match its caption.
    for (auto [box, caption] : {std::pair{"Text1", upper}, std::pair{"Text2", lower}}) {
      auto* edit = form.findChild<QLineEdit*>(QStringLiteral("%1_%2").arg(box).arg(page));
      QVERIFY(edit->isReadOnly());
      QCOMPARE(edit->alignment(), Qt::AlignCenter);
      QCOMPARE(edit->text(), placeholder);
      QCOMPARE(edit->accessibleName(), caption);
    }
  }

  // The order 3, 1, 2, 4, 2 reaches every page and returns to one already seen; titles are indexed
  // by page number, so index 0 is unused.
  void buttons_switch_the_page_and_its_title() {
    Rig rig;
    const char* titles[] = {"", "Depth", "Wind", "Course", "Position"};
    for (int page : {3, 1, 2, 4, 2}) {
      rig.click(page);
      QCOMPARE(page_now(rig.form), page);
      QCOMPARE(rig.title(), QString::fromLatin1(titles[page]));
      for (int other = 1; other <= 4; ++other) QCOMPARE(rig.page_visible(other), other == page);
    }
  }

  // The sentinel shows whether the title was rewritten; the started window is expected to be on
  // page 4 already, so this click must leave both the title and the frame as they are.
  void clicking_the_current_page_changes_nothing() {
    Rig rig;
    rig.form.findChild<QLabel*>("Title")->setText("sentinel");
    rig.click(4);
    QCOMPARE(rig.title(), QStringLiteral("sentinel"));
    QVERIFY(rig.page_visible(4));
  }

  void alt_letters_press_the_buttons() {
    Rig rig;
    // Alt shortcuts only reach an active window, so the test waits for activation before pressing
    // keys.
    rig.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.form));
    const std::pair<Qt::Key, int> keys[] = {
        {Qt::Key_D, 1}, {Qt::Key_W, 2}, {Qt::Key_C, 3}, {Qt::Key_P, 4}};
    for (auto [key, page] : keys) {
      QTest::keyClick(&rig.form, key, Qt::AltModifier);
      // A mnemonic animates the press before it clicks.
      QTRY_COMPARE(page_now(rig.form), page);
    }
  }

  // Values fed while another page is showing must already be in place when their page is opened.
  void hidden_pages_keep_updating() {
    Rig rig;
    rig.feed("$SDDBT,12.1,f,3.7,M,2.0,F\r\n$IIVWR,45.0,R,12.3,N\r\n");
    QVERIFY(!rig.page_visible(1));
    rig.click(1);
    QCOMPARE(value_text(rig.form, "Text1", 1), QStringLiteral("3.7 Mtr."));
    rig.click(3);
    rig.feed("$GPGLL,4807.038,N,01131.000,E\r\n");
    rig.click(4);
    QCOMPARE(value_text(rig.form, "Text1", 4), QStringLiteral("48° 07.04' N"));
    QCOMPARE(value_text(rig.form, "Text2", 2), QStringLiteral("12.3 Kn"));
  }

  // The VWR gives a lifetime of 10: after ten ticks the angle (45.0 to the right, shown as >>
  // 045°) and the speed still show, and the eleventh tick blanks both.
  void values_live_ten_ticks_and_the_eleventh_blanks_them() {
    Rig rig;
    rig.feed("$IIVWR,45.0,R,12.3,N\r\n");
    QCOMPARE(lifetime(rig.form, nmea::Quantity::apparent_wind_speed), 10);
    rig.tick(10);
    QCOMPARE(value_text(rig.form, "Text1", 2), QStringLiteral(">> 045°"));
    QCOMPARE(value_text(rig.form, "Text2", 2), QStringLiteral("12.3 Kn"));
    rig.tick(1);
    QCOMPARE(value_text(rig.form, "Text1", 2), placeholder);
    QCOMPARE(value_text(rig.form, "Text2", 2), placeholder);
  }

  // MTW alone leaves a lifetime of 0, so a single tick blanks the temperature; once a DBT has set
  // the page's lifetime, the temperature still shows after 5 ticks.
  void water_temperature_lives_only_while_depth_keeps_the_page_alive() {
    Rig rig;
    rig.feed("$IIMTW,18.5,C\r\n");
    QCOMPARE(value_text(rig.form, "Text2", 1), QStringLiteral("18.5° C"));
    QCOMPARE(lifetime(rig.form, nmea::Quantity::water_temperature), 0);
    rig.tick(1);
    QCOMPARE(value_text(rig.form, "Text2", 1), placeholder);

    rig.feed("$SDDBT,12.1,f,3.7,M\r\n$IIMTW,18.5,C\r\n");
    rig.tick(5);
    QCOMPARE(value_text(rig.form, "Text2", 1), QStringLiteral("18.5° C"));
    QCOMPARE(value_text(rig.form, "Text1", 1), QStringLiteral("3.7 Mtr."));
  }

  // The course page lives only on the RMC, so it is blank 11 ticks after it; the GLL renews the
  // position at 10, and 5 ticks later 5 remain.
  void rmc_keeps_course_and_position_alive_gll_only_position() {
    Rig rig;
    rig.feed("$GPRMC,,A,4807.038,N,01131.000,E,022.4,084.4\r\n");
    rig.tick(6);
    rig.feed("$GPGLL,4807.038,N,01131.000,E\r\n");
    rig.tick(5);  // 11 ticks after the RMC, 5 after the GLL
    QCOMPARE(value_text(rig.form, "Text1", 3), placeholder);
    QCOMPARE(value_text(rig.form, "Text2", 3), placeholder);
    QCOMPARE(value_text(rig.form, "Text1", 4), QStringLiteral("48° 07.04' N"));
    QCOMPARE(lifetime(rig.form, nmea::Quantity::longitude), 5);
  }

  // The separator comes from the machine's installed locales, as for pelorix-readout: a German
  // locale compiled for the tests gives a comma; the same name where no such locale is installed
  // gives the point, whatever Qt's own locale data say (ctest starts this test with that LANG).
  void readouts_use_the_users_decimal_separator_data() {
    QTest::addColumn<QByteArray>("locales");
    QTest::addColumn<QString>("depth");
    QTest::addColumn<QString>("latitude");
    QTest::newRow("installed German locale") << QByteArray(PELORIX_TEST_LOCALES) << "3,7 Mtr."
                                             << "48° 07,04' N";
    QTest::newRow("German locale not installed")
        << QByteArray(PELORIX_TEST_NO_LOCALES) << "3.7 Mtr."
        << "48° 07.04' N";
  }
  // The variables are set before the rig is built, so the window starts under that locale; the rig
  // is declared last, so it is destroyed before the variables are restored.
  void readouts_use_the_users_decimal_separator() {
    QFETCH(QByteArray, locales);
    QFETCH(QString, depth);
    QFETCH(QString, latitude);
    ScopedVariable lc_all("LC_ALL", "de_DE.UTF-8");
    ScopedVariable locpath("LOCPATH", locales);
    Rig rig;
    rig.feed("$SDDBT,12.1,f,3.7,M\r\n$GPGLL,4807.038,N,01131.000,E\r\n");
    QCOMPARE(value_text(rig.form, "Text1", 1), depth);
    QCOMPARE(value_text(rig.form, "Text1", 4), latitude);
  }

  // Eleven ticks blank the depth even though its page was never shown.
  void hidden_page_expires_like_a_visible_one() {
    Rig rig;
    rig.feed("$SDDBT,12.1,f,3.7,M\r\n");
    QVERIFY(!rig.page_visible(1));
    rig.tick(11);
    QCOMPARE(value_text(rig.form, "Text1", 1), placeholder);
  }
};

QTEST_MAIN(PagesTest)
#include "pages_test.moc"
