// A TCP client that reconnects by itself and gives up on a connection that has gone quiet.
#include "network/tcp_source.h"

#include <QTcpSocket>
#include <utility>

#include "network/own_port.h"
#include "nmea/checksum.h"

namespace pelorix {

TcpSource::TcpSource(SourceAddress address, NetworkTiming timing, QObject* parent)
    : SocketSource(std::move(address), timing, parent) {
  setObjectName(QStringLiteral("TcpSource"));
  // A sentence ends where the session's stream ends it, or the link would never count as open.
  lines_.set_ends(kind().line_ends);
  connect(socket_, &QTcpSocket::connected, this, &TcpSource::on_connected);
  connect(socket_, &QTcpSocket::readyRead, this, &TcpSource::read_available);
  connect(socket_, &QTcpSocket::disconnected, this, &TcpSource::on_lost);
  connect(socket_, &QTcpSocket::errorOccurred, this, &TcpSource::on_lost);
}

void TcpSource::start_attempt() {
  drop();
  watch().attempting();
  lines_.clear();
  // A literal address or "localhost" is judged before connecting, so that the share never sees
  // the attempt; a name once connected, by the address it led to.
  const QString& host = source_address().host;
  const bool localhost = host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0;
  if (refuse_own_share(localhost ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(host))) {
    return;
  }
  socket_->connectToHost(host, source_address().port, QIODevice::ReadOnly);
}

QString TcpSource::address() const {
  const QString text = NetworkSource::address();
  return own_share_ ? text + QStringLiteral(
                                 " \u2013 Pelorix's own share: not read, as it would "
                                 "read back every line it passes on")
                    : text;
}

bool TcpSource::refuse_own_share(const QHostAddress& host) {
  const quint16 port = source_address().port;
  if (host.isNull()) {
    // A name is judged once connected; meanwhile the last verdict stands while the port is still
    // this program's.
    show_own_share(own_share_ && is_own_port(QHostAddress(QHostAddress::LocalHost), port));
    return false;
  }
  const bool own = is_own_port(host, port);
  show_own_share(own);
  if (own) on_lost();
  return own;
}

void TcpSource::show_own_share(bool own) {
  if (own == own_share_) return;
  own_share_ = own;
  emit state_changed();
}

void TcpSource::on_connected() {
  if (refuse_own_share(socket_->peerAddress())) return;
  watch().connected();
  advance_link(Link::silent);
}

void TcpSource::read_available() {
  watch().heard();
  // Small reads keep memory flat whatever arrives.
  char chunk[4096];
  while (link() != Link::down) {
    const qint64 n = socket_->read(chunk, sizeof chunk);
    if (n <= 0) break;
    // Open before the window reads the bytes that made it so.
    if (link() == Link::silent &&
        completes_a_sentence(std::string_view(chunk, static_cast<std::size_t>(n)))) {
      lines_.clear();
      advance_link(Link::delivering);
    }
    emit bytes_received(QByteArrayView(chunk, n));
  }
}

bool TcpSource::completes_a_sentence(std::string_view bytes) {
  lines_.append(bytes);
  for (; lines_.has_line(); lines_.consume_line()) {
    const std::string_view line = lines_.first_line();
    const bool sentence = line.starts_with('$') || line.starts_with('!');
    if (sentence && nmea::check_checksum(line) != nmea::Checksum::wrong) return true;
  }
  return false;
}

}  // namespace pelorix
