// A TCP client that reconnects by itself and gives up on a connection that has gone quiet.
#include "network/tcp_source.h"

#include <QTcpSocket>
#include <utility>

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
  socket_->connectToHost(source_address().host, source_address().port, QIODevice::ReadOnly);
}

void TcpSource::on_connected() {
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
