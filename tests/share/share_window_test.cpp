// Sharing as the sailor meets it: the menu entry asks where, the window's data path feeds the
// clients, and the status bar's hint and the data monitor tell the share's state.
#include <QAction>
#include <QLabel>
#include <QTcpSocket>
#include <QTest>
#include <memory>

#include "display/cockpit_menu.h"
#include "fake_source.h"
#include "monitor/data_monitor.h"
#include "monitor/monitoring.h"
#include "network_checks.h"
#include "settings/settings.h"
#include "share/sharing.h"
#include "sources/source_factory.h"
#include "sources/source_kinds.h"

using namespace pelorix;
using namespace pelorix::test;

namespace {

// Reads the tooltip, not the label text, of the status bar panel whose object name ends in the
// given number; the tests compare these hints as whole strings.
QString panel_hint(Form1& form, int panel) {
  return form.findChild<QLabel*>(QStringLiteral("StatusBar1_Panel%1").arg(panel))->toolTip();
}

// Panel 3 is where the share state is appended, on a new line after whatever the panel's own hint
// says.
QString share_hint(Form1& form) {
  return panel_hint(form, 3);
}

// Shows the monitor and refreshes it before looking up the MonitorShare label, so the label's text
// and visibility match the share's current state; a label in a window that was never shown would
// report isVisible() false whatever the share did.
QLabel* monitor_share(Form1& form) {
  form.monitoring()->show_monitor();
  auto* monitor = form.monitoring()->data_monitor();
  monitor->refresh();
  return monitor->findChild<QLabel*>(QStringLiteral("MonitorShare"));
}

}  // namespace

// Each slot builds its own SettingsStore and StartedOnFake rig, so no share, port or menu hook
// carries over from one test to the next.
class ShareWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // With default settings the menu offers to share, the hint has no "Sharing" line, the monitor
  // hides its share line and the Sharing object's server is not listening.
  void without_the_setting_nothing_is_shared() {
    SettingsStore settings;
    StartedOnFake rig(settings);
    QVERIFY(!share_hint(rig.form).contains(QStringLiteral("Sharing")));
    QCOMPARE(rig.form.findChild<QAction*>(QStringLiteral("ShareAction"))->text(),
             QStringLiteral("Share on the network\u2026"));
    QVERIFY(!monitor_share(rig.form)->isVisible());
    QVERIFY(!rig.form.findChild<Sharing*>()->server().is_listening());
  }

  // The menu's ask_share_address hook is replaced by a lambda that records each problem it is
  // shown and hands back the next scripted answer.
  void the_menu_asks_where_and_the_hint_and_monitor_tell_the_state() {
    SettingsStore settings;
    StartedOnFake rig(settings);
    const QString home_hint = share_hint(rig.form);
    const quint16 port = free_tcp_port();
    QStringList problems;
    // The first answer names a host, which is refused; the second, a bare port padded with spaces,
    // is accepted.
    QStringList answers{QStringLiteral("boat.local:10110"), QStringLiteral(" %1 ").arg(port)};
    rig.form.cockpit_menu()->ask_share_address = [&](const QString& problem) {
      problems << problem;
      return answers.takeFirst();
    };
    auto* share = rig.form.findChild<QAction*>(QStringLiteral("ShareAction"));
    share->trigger();
    // Two asks: the first with an empty problem, the second quoting the refused answer.
    QCOMPARE(problems.size(), 2);
    QVERIFY(problems[0].isEmpty());
    QVERIFY(problems[1].contains(QStringLiteral("boat.local:10110")));
    QCOMPARE(settings.values().share, QStringLiteral("127.0.0.1:%1").arg(port));
    QCOMPARE(share->text(), QStringLiteral("Stop sharing"));

    QTcpSocket client;
    QByteArray received;
    connect(&client, &QTcpSocket::readyRead, [&] { received += client.readAll(); });
    client.connectToHost(QHostAddress::LocalHost, port);
    const QString state =
        QStringLiteral("Sharing on 127.0.0.1:%1: 1 client, 0 lines dropped").arg(port);
    // QTRY because the server accepts the client asynchronously; the hint must be the original
    // hint plus exactly one state line.
    QTRY_COMPARE(share_hint(rig.form), home_hint + QLatin1Char('\n') + state);
    QLabel* monitor_line = monitor_share(rig.form);
    QVERIFY(monitor_line->isVisible());
    QCOMPARE(monitor_line->text(), state);
    // A line fed through the fake source must reach the share's client byte for byte.
    rig.fake->send("$SDDBT,12.1,f,3.7,M,2.0,F*32\r\n");
    QTRY_COMPARE(received, QByteArray("$SDDBT,12.1,f,3.7,M,2.0,F*32\r\n"));

    // Triggering the same action again stops the share: the setting is cleared, and text, hint and
    // monitor return to their unshared state, and the client is dropped.
    share->trigger();
    QCOMPARE(settings.values().share, QString());
    QCOMPARE(share->text(), QStringLiteral("Share on the network\u2026"));
    QCOMPARE(share_hint(rig.form), home_hint);
    QVERIFY(!monitor_share(rig.form)->isVisible());
    QTRY_COMPARE(client.state(), QAbstractSocket::UnconnectedState);
  }

  // A source the user points at the share's own port is not read, and the hint and the monitor
  // say why rather than leave "Port Error" unexplained.
  void the_hint_and_monitor_tell_why_the_shares_own_port_is_not_read() {
    SettingsStore settings;
    StartedOnFake rig(settings);
    const quint16 port = free_tcp_port();
    // Setting the share port before the source is set up makes the source below point at the
    // share's own listening port.
    settings.set(SettingKey::share, QString::number(port));
    rig.form.session().set_source_factory(
        [&rig](const QString& comport, SerialSource::Watch watch, QObject* parent) {
          return open_source(comport, rig.folder.mapping(), watch, parent);
        });
    rig.form.comport = QStringLiteral("tcp://localhost:%1").arg(port);
    rig.form.setup_comport();
    const QString why =
        QStringLiteral("tcp://localhost:%1 \u2013 Pelorix's own share: not read").arg(port);
    // The explanation lands in panel 1's hint; the failure message prints the whole hint.
    QTRY_VERIFY2(panel_hint(rig.form, 1).contains(why), qPrintable(panel_hint(rig.form, 1)));
    rig.form.monitoring()->show_monitor();
    rig.form.monitoring()->data_monitor()->refresh();
    const QString monitor_source = rig.form.monitoring()
                                       ->data_monitor()
                                       ->findChild<QLabel*>(QStringLiteral("MonitorSource"))
                                       ->text();
    QVERIFY2(monitor_source.contains(why), qPrintable(monitor_source));
  }

  // The window goes while it shares to a client: nothing it is made of hears of the share's end
  // after it has gone (the status bar went first, and was told).
  void a_window_that_shares_goes_quietly() {
    SettingsStore settings;
    const quint16 port = free_tcp_port();
    // The share is set before the rig exists, so the window starts sharing as it opens.
    settings.set(SettingKey::share, QString::number(port));
    // Held in a unique_ptr so the window can be destroyed in the middle of the test while the
    // client is still connected.
    auto rig = std::make_unique<StartedOnFake>(settings);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    QTRY_VERIFY(share_hint(rig->form).contains(QStringLiteral("1 client")));
    // Destroying the rig closes the client's connection; the test would crash if the share's end
    // reached parts of the window already gone.
    rig.reset();
    QTRY_COMPARE(client.state(), QAbstractSocket::UnconnectedState);
  }

  void an_empty_answer_shares_nothing() {
    SettingsStore settings;
    StartedOnFake rig(settings);
    // An empty answer is taken as the user declining; the share setting stays empty.
    rig.form.cockpit_menu()->ask_share_address = [](const QString&) { return QString(); };
    rig.form.findChild<QAction*>(QStringLiteral("ShareAction"))->trigger();
    QCOMPARE(settings.values().share, QString());
  }
};

// QTEST_MAIN supplies main() for the ShareWindowTest slots; the generated .moc is included at the
// end of the file.
QTEST_MAIN(ShareWindowTest)
#include "share_window_test.moc"
