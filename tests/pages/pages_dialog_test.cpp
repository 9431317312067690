// The pages editor, driven by the keyboard alone as a user without a mouse drives it.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "layout/catalogue.h"
#include "pages/pages_dialog.h"

using namespace pelorix;

namespace {

const char* const depth = "environment.depth.belowTransducer";
const char* const sog = "navigation.speedOverGround";

struct Rig {
  PagesDialog dialog;
  QSignalSpy chosen{&dialog, &PagesDialog::chosen};

  explicit Rig(const LayoutWords& pages) : dialog(pages) {
    dialog.show();
    dialog.activateWindow();
    if (!QTest::qWaitForWindowActive(&dialog)) qFatal("the editor never became active");
  }
  // Alt and a letter, to the control that has the focus, as a user presses them.
  void alt(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier); }
  // Alt and a button's letter: the button animates its press and then clicks.
  void press(const char* button, Qt::Key key) {
    QSignalSpy clicked(dialog.findChild<QPushButton*>(button), &QPushButton::clicked);
    alt(key);
    if (!clicked.wait(2000)) qWarning("%s was not clicked", button);
  }
  void key(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
  void type(const char* text) { QTest::keyClicks(QApplication::focusWidget(), text); }
  LayoutWords result() const {
    return chosen.isEmpty() ? LayoutWords{{"<nothing chosen>", {}}}
                            : chosen.last().at(0).value<LayoutWords>();
  }
  QComboBox* place(int n) { return dialog.findChild<QComboBox*>(QStringLiteral("Place%1").arg(n)); }
};

LayoutWords default_words() {
  return words_of(default_layout());
}

}  // namespace

class PagesDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { qRegisterMetaType<LayoutWords>(); }

  // Add a page after the last, name it, give it four places and a depth in the first; move it up
  // one; remove the first page; OK.
  void a_page_is_added_named_filled_moved_and_another_removed_with_keys() {
    Rig rig({});
    rig.alt(Qt::Key_P);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("PageList"));
    rig.key(Qt::Key_End);
    rig.press("AddPage", Qt::Key_A);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("PageTitle"));
    rig.type("Sails");
    rig.alt(Qt::Key_I);
    rig.key(Qt::Key_Down);  // from 2 places to 4
    QVERIFY(rig.place(4)->isEnabled());
    QVERIFY(!rig.place(5)->isEnabled());
    rig.alt(Qt::Key_1);
    QCOMPARE(QApplication::focusWidget(), rig.place(1));
    rig.key(Qt::Key_Down);  // past the Depth heading, to the depth read-out
    QCOMPARE(rig.place(1)->currentData().toString(), QString::fromLatin1(depth));
    rig.press("MovePageUp", Qt::Key_U);
    rig.alt(Qt::Key_P);
    rig.key(Qt::Key_Home);
    rig.press("RemovePage", Qt::Key_M);
    rig.alt(Qt::Key_P);
    rig.key(Qt::Key_Return);
    QCOMPARE(rig.chosen.size(), 1);
    const LayoutWords want = {
        default_words()[1], default_words()[2], {"Sails", {depth, "", "", ""}}, default_words()[3]};
    QVERIFY(rig.result() == want);
    QVERIFY(rig.dialog.result() == QDialog::Accepted);
  }

  // Restore default, then OK: the default pages, which the settings keep as no pages at all.
  void restore_default_gives_the_default_pages() {
    Rig rig(LayoutWords{{"Mine", {sog}}});
    QCOMPARE(rig.dialog.findChild<QListWidget*>("PageList")->count(), 1);
    rig.press("RestoreDefault", Qt::Key_R);
    QCOMPARE(rig.dialog.findChild<QListWidget*>("PageList")->count(), 4);
    rig.alt(Qt::Key_P);
    rig.key(Qt::Key_Return);
    QCOMPARE(rig.chosen.size(), 1);
    QVERIFY(rig.result().empty());
  }

  // The editor shows a name it does not know and keeps it; Escape keeps nothing at all.
  void an_unknown_name_is_kept_and_escape_changes_nothing() {
    const LayoutWords pages = {{"Odd", {"navigation.warpFactor", sog}}};
    {
      Rig rig(pages);
      QCOMPARE(rig.place(1)->currentText(), QStringLiteral("Unknown: navigation.warpFactor"));
      QCOMPARE(rig.place(2)->currentData().toString(), QString::fromLatin1(sog));
      rig.alt(Qt::Key_T);
      rig.key(Qt::Key_Return);
      QVERIFY(rig.result() == pages);
    }
    Rig rig(pages);
    rig.alt(Qt::Key_M);  // the only page cannot go
    QCOMPARE(rig.dialog.pages().size(), 1u);
    rig.press("AddPage", Qt::Key_A);
    rig.key(Qt::Key_Escape);
    QVERIFY(rig.chosen.isEmpty());
    QVERIFY(rig.dialog.result() == QDialog::Rejected);
  }

  // A page button that cannot be pressed keeps its Alt letter to itself: the letter is not typed
  // into the title that has the focus, and nothing changes.
  void a_disabled_buttons_letter_types_nothing_data() {
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("key");
    QTest::newRow("Add page, at the last page the face holds") << most_pages << 0 << int(Qt::Key_A);
    QTest::newRow("Remove page, with one page left") << 1 << 0 << int(Qt::Key_M);
    QTest::newRow("Move up, on the first page") << 3 << 0 << int(Qt::Key_U);
    QTest::newRow("Move down, on the last page") << 3 << 2 << int(Qt::Key_W);
  }
  void a_disabled_buttons_letter_types_nothing() {
    QFETCH(int, pages);
    QFETCH(int, row);
    QFETCH(int, key);
    LayoutWords words;
    for (int n = 1; n <= pages; ++n) words.push_back({"P" + std::to_string(n), {sog}});
    Rig rig(words);
    rig.dialog.findChild<QListWidget*>("PageList")->setCurrentRow(row);
    rig.alt(Qt::Key_T);
    auto* title = rig.dialog.findChild<QLineEdit*>("PageTitle");
    QCOMPARE(QApplication::focusWidget(), title);
    rig.alt(Qt::Key(key));
    QCOMPARE(title->text(), QStringLiteral("P%1").arg(row + 1));
    QVERIFY(rig.dialog.pages() == words);
    // The letter is the button's again once it can be pressed.
    if (key == Qt::Key_A) {
      rig.press("RemovePage", Qt::Key_M);
      QCOMPARE(rig.dialog.pages().size(), std::size_t(most_pages - 1));
      rig.press("AddPage", Qt::Key_A);
      QCOMPARE(rig.dialog.pages().size(), std::size_t(most_pages));
    }
  }

  // Fewer places keep the first instruments; the buttons say what can be done.
  void fewer_places_keep_the_first_and_buttons_follow_the_page() {
    Rig rig(LayoutWords{{"A", {sog, depth, sog, depth}}, {"B", {depth}}});
    auto* up = rig.dialog.findChild<QPushButton*>("MovePageUp");
    auto* down = rig.dialog.findChild<QPushButton*>("MovePageDown");
    QVERIFY(!up->isEnabled());
    QVERIFY(down->isEnabled());
    rig.alt(Qt::Key_I);
    rig.key(Qt::Key_Up);  // from 4 places to 2
    QVERIFY(rig.dialog.pages()[0] == (PageWords{"A", {sog, depth}}));
    rig.alt(Qt::Key_P);
    rig.key(Qt::Key_Down);
    QVERIFY(up->isEnabled());
    QVERIFY(!down->isEnabled());
    QCOMPARE(rig.dialog.findChild<QLineEdit*>("PageTitle")->text(), QStringLiteral("B"));
  }

  // The catalogue's subjects head the list and cannot be chosen.
  void the_catalogue_is_grouped_by_subject() {
    Rig rig(LayoutWords{{"A", {""}}});
    QComboBox* box = rig.place(1);
    QCOMPARE(box->itemText(0), QStringLiteral("(empty)"));
    QCOMPARE(box->itemText(1), QStringLiteral("Depth"));
    QVERIFY(!box->itemData(1).isValid());
    QCOMPARE(box->itemData(2).toString(), QString::fromLatin1(depth));
    QStringList headings;
    for (int i = 0; i < box->count(); ++i) {
      if (!box->itemData(i).isValid()) headings << box->itemText(i);
    }
    QCOMPARE(headings.first(), QStringLiteral("Depth"));
    QVERIFY(headings.contains("Wind") && headings.contains("Position"));
  }
};

QTEST_MAIN(PagesDialogTest)
#include "pages_dialog_test.moc"
