// The share's clients, each with its own backlog in its socket's write buffer and its own clock
// for how long it has been behind.
#include "share/share_server.h"

#include <sys/socket.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace pelorix::share {

namespace {

// Drops are told at most this often: a client that reads nothing at 115200 baud loses some 20
// lines a second, and the status bar need not hear of each.
constexpr int drops_told_ms = 1000;

QString address_text(const QHostAddress& host, std::uint16_t port) {
  const QString name = host.toString();
  const bool ipv6 = host.protocol() == QAbstractSocket::IPv6Protocol;
  return QStringLiteral("%1:%2").arg(ipv6 ? QStringLiteral("[%1]").arg(name) : name).arg(port);
}

}  // namespace

struct ShareServer::Client {
  QTcpSocket* socket;
  QTimer* behind;  // runs while the client is over its bound; it is closed when it fires
};

ShareServer::ShareServer(ShareLimits limits, QObject* parent)
    : QObject(parent),
      limits_(limits),
      server_(new QTcpServer(this)),
      drops_told_(new QTimer(this)),
      scratch_(static_cast<std::size_t>(limits.input_chunk)) {
  drops_told_->setSingleShot(true);
  drops_told_->setInterval(drops_told_ms);
  connect(drops_told_, &QTimer::timeout, this, &ShareServer::state_changed);
  connect(server_, &QTcpServer::newConnection, this, &ShareServer::take_connections);
}

ShareServer::~ShareServer() {
  shut();
}

bool ShareServer::listen(const QHostAddress& host, std::uint16_t port) {
  close();
  state_ = ShareState{};
  const bool listening = server_->listen(host, port);
  if (listening) own_port_.emplace(server_->serverPort());
  state_.listening = listening;
  state_.address = address_text(host, listening ? server_->serverPort() : port);
  if (!listening) state_.error = server_->errorString();
  emit state_changed();
  return listening;
}

void ShareServer::close() {
  if (shut()) emit state_changed();
}

bool ShareServer::shut() {
  const bool was_listening = server_->isListening() || !clients_.empty();
  server_->close();
  own_port_.reset();
  for (Client* client : clients_) {
    client->socket->disconnect(this);
    client->socket->abort();
    client->socket->deleteLater();
    delete client;
  }
  clients_.clear();
  drops_told_->stop();
  state_.listening = false;
  state_.clients = 0;
  return was_listening;
}

bool ShareServer::is_listening() const {
  return server_->isListening();
}

std::uint16_t ShareServer::port() const {
  return server_->serverPort();
}

void ShareServer::take_connections() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    if (static_cast<int>(clients_.size()) >= limits_.max_clients) {
      // Closed at once: a client served late would only fall behind with the others.
      ++state_.clients_refused;
      socket->abort();
      socket->deleteLater();
      continue;
    }
    auto* client = new Client{socket, new QTimer(socket)};
    client->behind->setSingleShot(true);
    client->behind->setInterval(limits_.behind_limit);
    // What a client sends never piles up: Qt holds at most one chunk of it, and each is thrown
    // away as it comes.
    socket->setReadBufferSize(limits_.input_chunk);
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, limits_.send_buffer_bytes);
    connect(client->behind, &QTimer::timeout, this, [this, socket] { drop_client(socket); });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { discard_input(socket); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
      if (Client* found = find(socket)) on_written(*found);
    });
    // Queued, so that a client never leaves the list while a line is being passed along it.
    connect(
        socket, &QTcpSocket::disconnected, this, [this, socket] { drop_client(socket); },
        Qt::QueuedConnection);
    clients_.push_back(client);
    state_.clients = static_cast<int>(clients_.size());
    emit state_changed();
  }
}

ShareServer::Client* ShareServer::find(QTcpSocket* socket) {
  const auto it = std::find_if(clients_.begin(), clients_.end(),
                               [socket](const Client* client) { return client->socket == socket; });
  return it == clients_.end() ? nullptr : *it;
}

void ShareServer::drop_client(QTcpSocket* socket) {
  Client* client = find(socket);
  if (client == nullptr) return;
  clients_.erase(std::find(clients_.begin(), clients_.end(), client));
  socket->disconnect(this);
  // abort(), not close(): close() would wait to write the backlog of a client that reads nothing.
  socket->abort();
  socket->deleteLater();
  delete client;
  state_.clients = static_cast<int>(clients_.size());
  emit state_changed();
}

void ShareServer::discard_input(QTcpSocket* socket) {
  while (socket->read(scratch_.data(), static_cast<qint64>(scratch_.size())) > 0) {
  }
}

void ShareServer::on_written(Client& client) {
  // Back under half its bound, the client has caught up; the hysteresis keeps one that hovers at
  // the bound counted as behind.
  if (client.socket->bytesToWrite() <= limits_.backlog_bytes / 2) client.behind->stop();
}

void ShareServer::pass_line(std::string_view line) {
  if (clients_.empty()) return;
  out_.assign(line);
  out_ += "\r\n";
  for (Client* client : clients_) write_to(*client);
}

void ShareServer::write_to(Client& client) {
  const auto size = static_cast<qint64>(out_.size());
  const qint64 waiting = client.socket->bytesToWrite();
  if (waiting == 0) {
    // Straight into the system's buffer while nothing waits in Qt's: one system call a line and
    // client, where Qt's buffered write takes three and a wake-up of the event loop (32 clients
    // at 115200 baud cost 9 % of a core that way). What the system does not take goes into Qt's
    // buffer behind it, and from then on everything does until it has drained, so the order
    // holds.
    const ssize_t sent = ::send(static_cast<int>(client.socket->socketDescriptor()), out_.data(),
                                out_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent == size) return;
    const qint64 taken = sent > 0 ? sent : 0;
    client.socket->write(out_.data() + taken, size - taken);
    return;
  }
  if (waiting + size <= limits_.backlog_bytes) {
    client.socket->write(out_.data(), size);
    return;
  }
  // A whole line or nothing: a client that falls behind misses sentences, never reads half a one.
  ++state_.lines_dropped;
  if (!client.behind->isActive()) client.behind->start();
  tell_drops();
}

void ShareServer::tell_drops() {
  if (drops_told_->isActive()) return;
  emit state_changed();
  drops_told_->start();
}

}  // namespace pelorix::share
