// The WebSocket side of Signal K: connect with the token, subscribe, hand each message to the
// message reader, and reconnect after a loss or a silence.
#include "network/signalk_source.h"

#include <QNetworkRequest>
#include <QSslError>
#include <QUrl>
#include <QWebSocket>
#include <utility>

#include "network/token.h"
#include "signalk/messages.h"

namespace pelorix {

namespace {

QUrl stream_url(const SourceAddress& address) {
  QUrl url;
  url.setScheme(kind_text(address.kind->scheme));
  url.setHost(address.host);
  url.setPort(address.port);
  url.setPath(kind_text(address.kind->stream_path));
  // Nothing until the subscription: without it a server streams every path of every vessel.
  url.setQuery(QStringLiteral("subscribe=none"));
  return url;
}

}  // namespace

SignalKSource::SignalKSource(SourceAddress address, QString token_file, NetworkTiming timing,
                             QObject* parent)
    : SocketSource(std::move(address), timing, parent, QString(),
                   QWebSocketProtocol::VersionLatest),
      token_file_(std::move(token_file)) {
  setObjectName(QStringLiteral("SignalKSource"));
  socket_->setMaxAllowedIncomingMessageSize(signalk::MessageReader::max_message);
  socket_->setMaxAllowedIncomingFrameSize(signalk::MessageReader::max_message);
  connect(socket_, &QWebSocket::connected, this, &SignalKSource::on_connected);
  connect(socket_, &QWebSocket::textMessageReceived, this, &SignalKSource::on_message);
  connect(socket_, &QWebSocket::binaryMessageReceived, &watch(), &ConnectionWatch::heard);
  connect(socket_, &QWebSocket::disconnected, this, &SignalKSource::on_lost);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  connect(socket_, &QWebSocket::errorOccurred, this, &SignalKSource::on_lost);
#else
  connect(socket_, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
          &SignalKSource::on_lost);
#endif
  connect(socket_, &QWebSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
    // Not ignored: the handshake fails after this, and the hint and the monitor say why.
    set_certificate_problem(QStringLiteral("certificate not trusted: ") +
                            (errors.isEmpty() ? QString() : errors.first().errorString()));
  });
}

SignalKSource::~SignalKSource() = default;

QString SignalKSource::address() const {
  QString text = NetworkSource::address();
  if (!certificate_problem_.isEmpty()) text += QStringLiteral(" (") + certificate_problem_ + ')';
  if (!token_problem_.isEmpty()) text += QStringLiteral(" (no token sent: ") + token_problem_ + ')';
  return text;
}

void SignalKSource::start_attempt() {
  drop();
  reader_ = std::make_unique<signalk::MessageReader>();
  QNetworkRequest request(stream_url(source_address()));
  const Token token = read_token(token_file_);
  if (token_problem_ != token.problem) {
    token_problem_ = token.problem;
    emit state_changed();
  }
  if (!token.value.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.value);
  watch().attempting();
  subscribed_ = false;
  socket_->open(request);
}

void SignalKSource::on_connected() {
  watch().connected();
  set_certificate_problem(QString());
}

void SignalKSource::set_certificate_problem(const QString& problem) {
  if (certificate_problem_ == problem) return;
  certificate_problem_ = problem;
  emit state_changed();
}

void SignalKSource::on_message(const QString& message) {
  watch().heard();
  const QByteArray text = message.toUtf8();
  const auto kind = reader_->read(
      std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
      [this](const nmea::Readings& readings) {
        advance_link(Link::delivering);  // open before the window places what made it so
        emit readings_received(readings);
      },
      [this](const nmea::Readings& readings) { emit readings_out_of_range(readings); });
  using Kind = signalk::MessageReader::Kind;
  if (kind == Kind::delta) advance_link(Link::delivering);
  if (kind == Kind::hello) advance_link(Link::silent);
  // Subscribed once the server has shown itself a Signal K server (its hello comes first): a
  // WebSocket server that is something else is sent nothing at all.
  if (link() != Link::down && !subscribed_) {
    subscribed_ = true;
    socket_->sendTextMessage(QString::fromLatin1(signalk::subscription_message()));
  }
}

}  // namespace pelorix
