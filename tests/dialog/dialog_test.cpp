// The port dialog: its controls, and what OK, Abbrechen, Enter, Esc and the close button do.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include "dialog/dialog.h"
#include "dialog/more_sources.h"
#include "display/form1.h"
#include "fake_source.h"
#include "form_probe.h"
#include "network/tcp_source.h"
#include "pty_port.h"

using namespace pelorix;
using namespace pelorix::test;

namespace {

// A window with pseudo-terminals on COM1 and COM2 and its dialog open.
struct Rig {
  // Members are built in the order declared: the folder first, then the two ports linked into it,
  // and only then the window, which reads the folder's mapping and so already finds COM1 and COM2
  // there. They are destroyed in reverse, so the window goes before the ports and the folder it
  // was built from.
  PortsFolder folder;
  PtyPort com1{folder, 1};
  PtyPort com2{folder, 2};
  Form1 form{folder.mapping()};
  // start() comes before the dialog is shown, so the window already has COM1 open; the tests rely
  // on panel 1 reading "COM 1" before any choice is made.
  Rig() {
    form.start();
    form.show_port_dialog();
  }
  // Asked of the window on each call and never cached: closing the dialog destroys it, and the
  // next show_port_dialog() may hand out a different object.
  Dialog* dialog() const { return form.port_dialog(); }
  // Types the entry and clicks OK rather than picking a list item, so that addresses, "COM12" and
  // the empty text all take the same path a user's typing does.
  void choose(const QString& entry) {
    dialog()->Port->setEditText(entry);
    QTest::mouseClick(dialog()->OKButton, Qt::LeftButton);
  }
};

}  // namespace

// Each slot builds its own Rig, so no port, dialog or settings carry over from one test to the
// next.
class DialogTest : public QObject {
  Q_OBJECT

 private slots:
  // Equal minimum and maximum sizes mean the dialog cannot be resized; with Qt::Tool and neither
  // minimize nor maximize hint, only the close button is left on its frame.
  void dialog_has_its_caption_size_and_controls() {
    Rig rig;
    Dialog* d = rig.dialog();
    QCOMPARE(d->windowTitle(), QStringLiteral("Com Port"));
    QCOMPARE(d->size(), QSize(236, 93));
    QCOMPARE(d->minimumSize(), d->maximumSize());
    QVERIFY(d->windowFlags().testFlag(Qt::Tool));
    QVERIFY(!d->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!d->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(d->Port->geometry(), QRect(16, 8, 105, 21));
    QCOMPARE(d->OKButton->geometry(), QRect(144, 8, 81, 25));
    QCOMPARE(d->CancelButton->geometry(), QRect(144, 48, 81, 25));
    QCOMPARE(d->OKButton->text(), QStringLiteral("OK"));
    QCOMPARE(d->CancelButton->text(), QStringLiteral("Abbrechen"));
    QVERIFY(d->Port->isEditable());
    QCOMPARE(d->Port->currentText(), QStringLiteral("COM1"));
    // Eight items, COM1 to COM8, whatever the ports folder holds.
    QCOMPARE(d->Port->count(), 8);
    QCOMPARE(d->Port->itemText(7), QStringLiteral("COM8"));
    QVERIFY(d->Port->toolTip().startsWith(QStringLiteral(
        "Enter the serial port through which you are connecting to the Seatalk bus")));
    // Each address form must appear in the tooltip; QVERIFY2 names the missing form when it does
    // not.
    for (const char* form : {"tcp://HOST:PORT", "udp://:PORT", "udp://GROUP:PORT", "ws://HOST:PORT",
                             "wss://HOST:PORT"}) {
      QVERIFY2(d->Port->toolTip().contains(QLatin1String(form)), form);
    }
    // Centred on the main window.
    QVERIFY((d->frameGeometry().center() - rig.form.frameGeometry().center()).manhattanLength() <=
            2);
  }

  // qWaitForWindowActive comes first because focusWidget() is only meaningful once the dialog is
  // the active window.
  void focus_starts_on_ok_then_abbrechen_then_port() {
    Rig rig;
    QVERIFY(QTest::qWaitForWindowActive(rig.dialog()));
    QCOMPARE(QApplication::focusWidget(), rig.dialog()->OKButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), rig.dialog()->CancelButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // An editable combo box passes focus to its own line edit, so either the combo or a child of
    // it counts as focused.
    QVERIFY(rig.dialog()->Port->isAncestorOf(QApplication::focusWidget()) ||
            QApplication::focusWidget() == rig.dialog()->Port);
  }

  // The port is the entry's last character: "COM12" ends in '2' and opens COM 2, "COM10" gives "0"
  // and a port error, "COM" gives "M", and the empty entry leaves comport empty. "tcp:/host:10112"
  // has one slash, so it is not an address and its final '2' picks COM 2.
  void ok_opens_the_port_named_by_the_last_character_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("comport");
    QTest::newRow("COM2") << "COM2"
                          << "COM 2"
                          << "2";
    QTest::newRow("COM12 opens port 2") << "COM12"
                                        << "COM 2"
                                        << "2";
    QTest::newRow("COM10 is port 0") << "COM10"
                                     << "Port Error"
                                     << "0";
    QTest::newRow("COM5 has no link") << "COM5"
                                      << "Port Error"
                                      << "5";
    QTest::newRow("empty entry") << ""
                                 << "Port Error"
                                 << "";
    QTest::newRow("no digit") << "COM"
                              << "Port Error"
                              << "M";
    QTest::newRow("not quite an address: only its last character") << "tcp:/host:10112"
                                                                   << "COM 2"
                                                                   << "2";
  }
  // is_port_ok must agree with the status panel: true unless it reads "Port Error". The dialog
  // hides in every row, a port error included.
  void ok_opens_the_port_named_by_the_last_character() {
    QFETCH(QString, entry);
    QFETCH(QString, status);
    QFETCH(QString, comport);
    Rig rig;
    rig.choose(entry);
    QCOMPARE(rig.form.comport, comport);
    QCOMPARE(panel_text(rig.form, 1), status);
    QCOMPARE(is_port_ok(rig.form), status != QStringLiteral("Port Error"));
    QVERIFY(!rig.dialog()->isVisible());
  }

  // A mistyped address never opens the port its last character names: it is refused with the
  // reason, the port in use stays, and the dialog stays open with the entry to put right.
  void a_mistyped_address_is_refused_and_the_port_stays_data() {
    // The reason column is only looked for inside the message text, so the message may carry more
    // words around it.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a port beyond 65535") << "tcp://127.0.0.1:109111"
                                         << "the port 109111 is not a number from 1 to 65535";
    QTest::newRow("port 0") << "udp://:0"
                            << "the port 0 is not a number from 1 to 65535";
    QTest::newRow("an unknown scheme") << "http://host:3001"
                                       << "only tcp://, udp://, ws:// and wss://";
    QTest::newRow("udp with a host that is no group")
        << "udp://10.1.2.3:10112"
        << "udp:// takes no host but a multicast group";
    QTest::newRow("no host") << "tcp://:10112"
                             << "tcp:// needs a host";
    QTest::newRow("a host with a space") << "ws://my boat:3000"
                                         << "my boat is not a host name or address";
    QTest::newRow("a path that is no Signal K stream") << "ws://boat:3000/signalk/v2/api"
                                                       << "takes no path but /signalk/v1/stream";
    QTest::newRow("a path after a TCP address") << "tcp://boat:10110/nmea"
                                                << "tcp:// takes no path";
  }
  // Panel 1 is checked before the choice so that its "COM 1" afterwards shows nothing changed. The
  // same Source pointer shows the old source was kept, not closed and opened again.
  void a_mistyped_address_is_refused_and_the_port_stays() {
    QFETCH(QString, entry);
    QFETCH(QString, reason);
    Rig rig;
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("COM 1"));
    Source* before = source_of(rig.form);
    rig.choose(entry);
    auto* message = rig.dialog()->findChild<QMessageBox*>(QStringLiteral("AddressRefused"));
    QVERIFY(message);
    // QTRY_VERIFY waits until the message box is shown rather than expecting it at once.
    QTRY_VERIFY(message->isVisible());
    QVERIFY2(message->text().contains(entry) && message->text().contains(reason),
             qPrintable(message->text()));
    QCOMPARE(rig.form.comport, QStringLiteral("1"));
    QCOMPARE(source_of(rig.form), before);
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("COM 1"));
    QVERIFY(rig.dialog()->isVisible());
    QCOMPARE(rig.dialog()->Port->currentText(), entry);
    // Accepting the message closes it before the Rig is torn down.
    message->accept();
  }

  // Listening on LocalHost without a port lets the system pick a free one, so the test never
  // clashes with a real listener.
  void a_network_address_counts_whole_and_opens_that_source() {
    Rig rig;
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString address = QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort());
    // The blanks around the address are dropped: comport holds the address alone, and as a whole
    // rather than its last character.
    rig.choose(QStringLiteral("  ") + address + QStringLiteral(" "));
    QCOMPARE(rig.form.comport, address);
    // "No data" stands on the panel while connected but silent; it becomes "TCP" only after the
    // first sentence arrives.
    QTRY_COMPARE(panel_text(rig.form, 1), QStringLiteral("No data"));
    QCOMPARE(panel_hint(rig.form, 1).contains(address), true);
    // The serial port chosen before is closed, and its watch ends with it.
    QVERIFY(serial_source(rig.form) == nullptr);
    QVERIFY(serial_port(rig.form) == nullptr);
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket* peer = server.nextPendingConnection();
    // DBT carries the depth in feet (12.1, f) and metres (3.7, M); the read-out shows the metres.
    peer->write("$SDDBT,12.1,f,3.7,M\r\n");
    QTRY_COMPARE(value_text(rig.form, "Text1", 1), QStringLiteral("3.7 Mtr."));
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("TCP"));
    // Back to a serial port: the network source and its retries are gone.
    rig.form.show_port_dialog();
    rig.choose(QStringLiteral("COM2"));
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("COM 2"));
    // The peer socket turning unconnected shows the window closed its side of the link when COM2
    // was chosen.
    QTRY_COMPARE(peer->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(rig.form.findChild<TcpSource*>() == nullptr);
  }

  // Binding a UDP socket to port 0 finds a free port; it is closed again so the window's source
  // can bind that port itself.
  void a_ports_folder_file_makes_its_port_a_network_source() {
    Rig rig;
    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress::AnyIPv4, 0));
    const quint16 port = probe.localPort();
    probe.close();
    // Only the first line of a port file is read as the address; the rest must not spoil it.
    rig.folder.write_port_file(
        3, QStringLiteral("udp://:%1\nanything after the first line\n").arg(port).toUtf8());
    rig.choose(QStringLiteral("COM3"));
    // comport keeps the port number "3", not the address behind it, while the panel and hint show
    // the address.
    QCOMPARE(rig.form.comport, QStringLiteral("3"));
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("UDP"));
    QCOMPARE(panel_hint(rig.form, 1).contains(QStringLiteral("COM3: udp://:%1").arg(port)), true);
    QUdpSocket sender;
    // Two sentences in one datagram; only the MTW water temperature is checked, and the DBT has
    // its feet field empty.
    sender.writeDatagram("$IIMTW,14.5,C\r\n$SDDBT,,f,2.5,M,,F\r\n", QHostAddress::LocalHost, port);
    QTRY_COMPARE(value_text(rig.form, "Text2", 1), QStringLiteral("14.5° C"));
  }

  // A port file whose first line is no address leaves COM4 a serial port, which then fails to
  // open.
  void a_ports_folder_file_without_an_address_stays_a_serial_port() {
    Rig rig;
    rig.folder.write_port_file(4, "not an address\n");
    rig.choose(QStringLiteral("COM4"));
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("Port Error"));
    QVERIFY(serial_source(rig.form) != nullptr);
  }

  // A link in the ports folder always names a device, even when the file it points to holds an
  // address, so COM5 stays serial and fails to open.
  void a_link_to_a_file_holding_an_address_is_not_read_as_one() {
    Rig rig;
    const QString target = rig.folder.config_path() + QStringLiteral("/address.txt");
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("tcp://127.0.0.1:10110\n");
    file.close();
    QVERIFY(QFile::link(target, rig.folder.link_path(5)));
    rig.choose(QStringLiteral("COM5"));
    QVERIFY(serial_source(rig.form) != nullptr);
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("Port Error"));
  }

  // Builds its own window because the port file and the dangling link must exist before Form1
  // reads the mapping.
  void list_items_name_what_each_port_maps_to() {
    PortsFolder folder;
    PtyPort com1{folder, 1};
    folder.write_port_file(2, "ws://boat.local\n");
    folder.link_dangling(3);
    Form1 form{folder.mapping()};
    form.start();
    form.show_port_dialog();
    QComboBox* port = form.port_dialog()->Port;
    // Items count from 0 and ports from 1, hence n - 1.
    const auto hint = [&](int n) { return port->itemData(n - 1, Qt::ToolTipRole).toString(); };
    QCOMPARE(hint(1),
             QStringLiteral("COM1: %1 (linked in the ports folder)").arg(com1.slave_path()));
    QCOMPARE(hint(2), QStringLiteral("COM2: ws://boat.local:3000"));
    // A link that points nowhere reads the same as no link at all.
    QCOMPARE(hint(3), QStringLiteral("COM3: nothing on this machine"));
    QCOMPARE(hint(8), QStringLiteral("COM8: nothing on this machine"));
    // A port file written while the dialog is hidden shows the next time it opens.
    QTest::mouseClick(form.port_dialog()->CancelButton, Qt::LeftButton);
    // Written while the dialog is hidden: the hints must be built again when it is shown, not kept
    // from the first opening.
    folder.write_port_file(8, "tcp://10.0.0.5\n");
    form.show_port_dialog();
    QCOMPARE(hint(8), QStringLiteral("COM8: tcp://10.0.0.5:10110"));
  }

  void a_chosen_port_delivers_its_sentences() {
    Rig rig;
    rig.choose(QStringLiteral("COM2"));
    // Sent on COM2's pseudo-terminal after choosing it: the window must now read that port, not
    // COM1.
    rig.com2.send("$SDDBT,12.1,f,3.7,M\r\n");
    QTRY_COMPARE(value_text(rig.form, "Text1", 1), QStringLiteral("3.7 Mtr."));
  }

  void abbrechen_keeps_the_port_and_the_edited_text() {
    Rig rig;
    // A QPointer turns null if the dialog is deleted, which tells hiding from destroying.
    QPointer<Dialog> first = rig.dialog();
    first->Port->setEditText(QStringLiteral("COM7"));
    QTest::mouseClick(first->CancelButton, Qt::LeftButton);
    // A dialog deleted later (deleteLater, close) would be gone only after the posted events:
    // run them before reopening, so that a destroyed dialog cannot pass for a hidden one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QVERIFY2(!first.isNull(), "Abbrechen destroyed the dialog instead of hiding it");
    QVERIFY(!first->isVisible());
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("COM 1"));
    QVERIFY(is_port_ok(rig.form));
    rig.form.show_port_dialog();
    // The very same dialog object comes back, with the text typed before Abbrechen still in it.
    QCOMPARE(rig.dialog(), first.data());
    QCOMPARE(rig.dialog()->Port->currentText(), QStringLiteral("COM7"));
  }

  // Here close() destroys the dialog, unlike Abbrechen; deletion is deferred, so QTRY_VERIFY waits
  // for the pointer to clear. The new dialog starts from COM1 again, and the port in use stays.
  void close_button_destroys_it_and_the_next_one_starts_from_com1() {
    Rig rig;
    rig.dialog()->Port->setEditText(QStringLiteral("COM7"));
    QPointer<Dialog> first = rig.dialog();
    first->close();
    QTRY_VERIFY(first.isNull());
    rig.form.show_port_dialog();
    QCOMPARE(rig.dialog()->Port->currentText(), QStringLiteral("COM1"));
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("COM 1"));
  }

  void enter_presses_only_the_focused_button_and_esc_nothing() {
    Rig rig;
    QVERIFY(QTest::qWaitForWindowActive(rig.dialog()));
    rig.dialog()->Port->setEditText(QStringLiteral("COM2"));

    // Return in the entry presses no default button, and Esc does not close the dialog; a count
    // still at 8 shows that Return did not add "COM2" to the list either.
    QTest::keyClick(rig.dialog()->Port, Qt::Key_Return);  // in the entry: no button
    QTest::keyClick(rig.dialog(), Qt::Key_Escape);
    QVERIFY(rig.dialog()->isVisible());
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("COM 1"));
    QCOMPARE(rig.dialog()->Port->count(), 8);

    // Return on the focused Abbrechen hides the dialog without applying "COM2".
    rig.dialog()->CancelButton->setFocus();
    QTest::keyClick(rig.dialog()->CancelButton, Qt::Key_Return);
    QVERIFY(!rig.dialog()->isVisible());
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("COM 1"));

    rig.form.show_port_dialog();
    rig.dialog()->OKButton->setFocus();
    // Enter on the focused OK applies "COM2", which is still in the entry from before Abbrechen.
    QTest::keyClick(rig.dialog()->OKButton, Qt::Key_Enter);
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("COM 2"));
    QVERIFY(!rig.dialog()->isVisible());
  }

  // The part for sources beside the port opens from the dialog's context menu; what it lists is
  // read on OK, kept in the settings, and read from at once and at the next start.
  void more_sources_are_added_ordered_removed_and_kept() {
    // The settings file lives in a temporary directory, so the test neither reads nor writes the
    // user's own settings.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pelorix.ini"));
    SettingsStore settings(file);
    StartedOnFake rig(settings);
    rig.form.show_port_dialog();
    Dialog* d = rig.form.port_dialog();
    QCOMPARE(d->size(), QSize(236, 93));
    // The panel does not exist until its action is triggered from the context menu.
    QVERIFY(d->more_sources() == nullptr);
    auto* action = d->findChild<QAction*>(QStringLiteral("MoreSourcesAction"));
    QVERIFY(action);
    QCOMPARE(d->contextMenuPolicy(), Qt::ActionsContextMenu);
    action->trigger();
    MoreSources* more = d->more_sources();
    QVERIFY(more && more->isVisible());
    // Showing the panel grows the dialog downward by height_added; the original controls keep
    // their places.
    QCOMPARE(d->size(), QSize(236, 93 + MoreSources::height_added));
    QCOMPARE(d->OKButton->geometry(), QRect(144, 8, 81, 25));  // the controls stay in place

    const auto add = [&](const char* entry) {
      d->Port->setEditText(QLatin1String(entry));
      QTest::mouseClick(more->AddButton, Qt::LeftButton);
    };
    add("COM2");
    add("udp://:10110");
    add("tcp://192.168.1.10:10110");
    add("COM2");          // listed already
    add("tcp://:10112");  // no host: refused, with the reason
    auto* refused = d->findChild<QMessageBox*>(QStringLiteral("AddressRefused"));
    QVERIFY(refused);
    refused->close();
    // A port is kept as its number, "2", but shown in the list as "COM2".
    QCOMPARE(more->sources(), QStringList({"2", "udp://:10110", "tcp://192.168.1.10:10110"}));
    QCOMPARE(more->SourceList->item(0)->text(), QStringLiteral("COM2"));
    // Adding leaves the last entry chosen, so Up moves the third entry to row 1, and it stays
    // chosen.
    QTest::mouseClick(more->UpButton, Qt::LeftButton);  // the one added last
    QCOMPARE(more->sources(), QStringList({"2", "tcp://192.168.1.10:10110", "udp://:10110"}));
    QCOMPARE(more->SourceList->currentRow(), 1);  // the moved one stays chosen
    more->SourceList->setCurrentRow(0);
    // Up is disabled on row 0; Remove then drops "2".
    QVERIFY(!more->UpButton->isEnabled());
    QTest::mouseClick(more->RemoveButton, Qt::LeftButton);
    const QStringList chosen = {"tcp://192.168.1.10:10110", "udp://:10110"};
    QCOMPARE(more->sources(), chosen);
    // Edits to the list are neither saved nor opened until OK: the session still has the port
    // alone.
    QVERIFY(settings.values().more_sources.isEmpty());  // nothing before OK
    QCOMPARE(rig.form.session().source_count(), std::size_t{1});

    d->Port->setEditText(QStringLiteral("COM1"));
    QTest::mouseClick(d->OKButton, Qt::LeftButton);
    QCOMPARE(settings.values().more_sources, chosen);
    QCOMPARE(load_settings(file).settings.more_sources, chosen);
    // After OK the session holds the chosen port first, then the listed sources in their order.
    QCOMPARE(rig.form.session().source_count(), std::size_t{3});
    QCOMPARE(rig.form.session().entry_at(0), QStringLiteral("1"));
    QCOMPARE(rig.form.session().entry_at(1), chosen[0]);
    QCOMPARE(rig.form.session().entry_at(2), chosen[1]);

    // The next start reads them all, and the part lists them when opened again.
    SettingsStore again_settings(file);
    StartedOnFake again(again_settings);
    QCOMPARE(again.form.session().source_count(), std::size_t{3});
    again.form.show_port_dialog();
    again.form.port_dialog()->show_more_sources();
    QCOMPARE(again.form.port_dialog()->more_sources()->sources(), chosen);
  }

  // Abbrechen applies nothing of the list, and the dialog opened again lists what is kept, not the
  // edits thrown away: none added, removed or moved. OK after that keeps the kept list.
  void abbrechen_puts_the_list_back_to_what_is_kept() {
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("pelorix.ini")));
    StartedOnFake rig(settings);
    rig.form.show_port_dialog();
    Dialog* d = rig.form.port_dialog();
    d->show_more_sources();
    MoreSources* more = d->more_sources();
    const QStringList kept = {"udp://:10110", "2"};
    for (const QString& entry : kept) {
      d->Port->setEditText(entry);
      QTest::mouseClick(more->AddButton, Qt::LeftButton);
    }
    d->Port->setEditText(QStringLiteral("COM1"));
    QTest::mouseClick(d->OKButton, Qt::LeftButton);
    QCOMPARE(settings.values().more_sources, kept);

    rig.form.show_port_dialog();
    QCOMPARE(rig.form.port_dialog(), d);
    d->Port->setEditText(QStringLiteral("tcp://192.168.1.10:10110"));
    QTest::mouseClick(more->AddButton, Qt::LeftButton);
    QTest::mouseClick(more->UpButton, Qt::LeftButton);
    more->SourceList->setCurrentRow(0);
    QTest::mouseClick(more->RemoveButton, Qt::LeftButton);
    QCOMPARE(more->sources(), QStringList({"tcp://192.168.1.10:10110", "2"}));
    // Abbrechen after adding, moving and removing: the settings and the session must keep the
    // three sources from before.
    QTest::mouseClick(d->CancelButton, Qt::LeftButton);
    QVERIFY(!d->isVisible());
    QCOMPARE(settings.values().more_sources, kept);
    QCOMPARE(rig.form.session().source_count(), std::size_t{3});

    rig.form.show_port_dialog();
    QCOMPARE(rig.form.port_dialog(), d);
    QCOMPARE(d->more_sources(), more);
    // Reopening the same dialog and panel shows the kept list, not the edits thrown away.
    QCOMPARE(more->sources(), kept);
    QCOMPARE(more->SourceList->item(1)->text(), QStringLiteral("COM2"));
    // As on opening, the last entry is chosen, so Up is enabled and Down is not.
    QCOMPARE(more->SourceList->currentRow(), 1);  // as on opening: the last one chosen
    QVERIFY(more->UpButton->isEnabled() && !more->DownButton->isEnabled());
    d->Port->setEditText(QStringLiteral("COM1"));
    // OK with the list untouched leaves the settings and the session order as they were.
    QTest::mouseClick(d->OKButton, Qt::LeftButton);
    QCOMPARE(settings.values().more_sources, kept);
    QCOMPARE(rig.form.session().entry_at(1), kept[0]);
    QCOMPARE(rig.form.session().entry_at(2), kept[1]);
  }
};

// QTEST_MAIN creates the application and runs each private slot, feeding each test from its slot
// of the same name ending in _data.
QTEST_MAIN(DialogTest)
#include "dialog_test.moc"
