// A TCP server that passes every line it is given to every connected client, as NMEA 0183 over
// TCP does, so that a chart plotter or gpsd on this machine (or, by choice, on the boat's network)
// reads what Pelorix reads. Nobody ever waits for a client: a client that falls behind loses whole
// lines, and one that stays behind is closed.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "network/own_port.h"

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace pelorix::share {

// The bounds that keep a share's cost fixed whatever its clients do.
struct ShareLimits {
  // A chart plotter, gpsd, a logger and a few more: 32 is plenty on a boat, and the 33rd is
  // closed at once rather than served late.
  int max_clients = 32;
  // What may wait for one client: about 30 s of a 115200 baud stream, so a client that pauses
  // for a moment misses nothing. Beyond it whole lines are dropped for that client.
  std::int64_t backlog_bytes = 256 * 1024;
  // How long a client may stay over the bound before it is closed: it reads nothing, or reads
  // slower than the instruments send.
  std::chrono::milliseconds behind_limit{30'000};
  // The system's own buffer for a client, which would otherwise grow to megabytes for one that
  // reads nothing, hiding it from the bound above.
  int send_buffer_bytes = 64 * 1024;
  // What a client sends is read this much at a time and thrown away.
  std::int64_t input_chunk = 4096;
};

// What the status bar's hint and the data monitor tell.
struct ShareState {
  bool listening = false;
  QString address;  // "127.0.0.1:10110"
  int clients = 0;
  std::uint64_t lines_dropped = 0;  // over all clients, since listening began
  std::uint64_t clients_refused = 0;
  QString error;  // why listening failed; empty otherwise
};

class ShareServer : public QObject {
  Q_OBJECT

 public:
  explicit ShareServer(ShareLimits limits = {}, QObject* parent = nullptr);
  // Ends listening and every client without a word: whoever shows the state may be gone already.
  ~ShareServer() override;

  // Listens anew (the clients of before are closed); false with state().error when it cannot.
  // Port 0 takes a free port, which state().address and port() then tell.
  bool listen(const QHostAddress& host, std::uint16_t port);
  // Closes the listening socket and every client, and tells.
  void close();
  bool is_listening() const;
  std::uint16_t port() const;

  // One received line, without its CR LF: written to every client as one write, CR LF appended.
  void pass_line(std::string_view line);

  const ShareState& state() const { return state_; }

 signals:
  // Listening began or ended, a client came or went, or lines were dropped (at most once a
  // second for drops, however many).
  void state_changed();

 private:
  struct Client;

  // Closes as close() does, without telling; true when it was listening or had clients.
  bool shut();
  void take_connections();
  void drop_client(QTcpSocket* socket);
  void on_written(Client& client);
  void discard_input(QTcpSocket* socket);
  void write_to(Client& client);
  void tell_drops();
  Client* find(QTcpSocket* socket);

  ShareLimits limits_;
  QTcpServer* server_;
  // While listening: no source of this program reads the port (network/own_port.h).
  std::optional<OwnPort> own_port_;
  std::vector<Client*> clients_;
  std::string out_;  // the line with its CR LF, its capacity kept
  ShareState state_;
  QTimer* drops_told_;  // holds state_changed back while lines are being dropped
  std::vector<char> scratch_;
};

}  // namespace pelorix::share
