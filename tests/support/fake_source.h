// An in-process source that a test drives: bytes, datagram ends, readings and its state, each
// delivered at once as a call. Beside the pseudo-terminal (pty_port.h), which stays for the tests
// about ports; window tests about what the face shows take this one and wait for nothing.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <string_view>

#include "display/form1.h"
#include "pty_port.h"
#include "session/session.h"
#include "source/source.h"
#include "sources/source_kinds.h"

namespace pelorix::test {

class FakeSource : public Source {
  Q_OBJECT

 public:
  FakeSource(const QString& comport, QObject* parent)
      : Source(serial_port_kind(), parent), comport_(comport) {}

  bool is_open() const override { return open_; }
  // As a serial source names a numbered port.
  QString status_text() const override {
    return open_ ? QStringLiteral("COM %1").arg(comport_) : QStringLiteral("Port Error");
  }
  QString address() const override { return QStringLiteral("fake:%1").arg(comport_); }
  void close() override {
    open_ = false;
    closed = true;
  }

  // Delivers bytes as a port or socket would hand them over.
  void send(std::string_view bytes) {
    emit bytes_received(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  }
  void send(const QByteArray& bytes) { emit bytes_received(QByteArrayView(bytes)); }
  void send(const char* bytes) { send(std::string_view(bytes)); }
  void end_datagram() { emit datagram_ended(); }
  void send_readings(const nmea::Readings& readings) { emit readings_received(readings); }
  // The device is gone, or back.
  void set_open(bool open) {
    open_ = open;
    emit state_changed();
  }
  void hang_up() { set_open(false); }

  bool closed = false;  // the window ended it

 private:
  QString comport_;
  bool open_ = true;
};

// From now on the window reads every port entry from a fake source; `last` is the newest.
inline void use_fake_sources(Form1& form, FakeSource*& last) {
  form.session().set_source_factory(
      [&last](const QString& comport, SerialSource::Watch, QObject* parent) {
        last = new FakeSource(comport, parent);
        return last;
      });
}

// Sends bytes in chunks, as a port hands them over; `after_each` runs once each is read.
inline void feed_in_chunks(FakeSource& source, const QByteArray& bytes, qsizetype chunk,
                           const std::function<void()>& after_each = {}) {
  for (qsizetype at = 0; at < bytes.size(); at += chunk) {
    source.send(bytes.mid(at, chunk));
    if (after_each) after_each();
  }
}

// A started window whose source is a fake source.
// With the default settings kept nowhere, or with `settings` of the test's own (which must outlive
// the rig).
struct StartedOnFake {
  PortsFolder folder;  // so that the port dialog's list shows no port of this machine
  Form1 form;
  FakeSource* fake = nullptr;

  StartedOnFake() : form(folder.mapping()) { start(); }
  explicit StartedOnFake(SettingsStore& settings) : form(settings, folder.mapping()) { start(); }

 private:
  void start() {
    use_fake_sources(form, fake);
    form.start();
  }
};

}  // namespace pelorix::test
