// What the TCP, UDP and Signal K sources share: an address, a watch that tries again with
// back-off and gives up on silence, and where the link stands for panel 1.
#pragma once

#include <utility>

#include "network/connection_watch.h"
#include "source/source.h"
#include "source/source_address.h"

namespace pelorix {

class NetworkSource : public Source {
  Q_OBJECT

 public:
  // Starts the first attempt, and keeps trying after any loss until close().
  void open();
  void close() override;

  // Open once valid data arrived on the connection (for UDP: once the port is bound).
  bool is_open() const override { return link_ == Link::delivering; }
  QString status_text() const override;
  QString address() const override { return address_.text(); }
  Link link() const override { return link_; }

 protected:
  NetworkSource(SourceAddress address, NetworkTiming timing, QObject* parent);

  // Drops whatever was and starts one attempt (connect, bind); the source is running.
  virtual void start_attempt() = 0;
  // Aborts the socket at once.
  virtual void drop() = 0;
  // The watch says to try again; a source that learns at once how an attempt went says so here.
  virtual void on_retry_due() { attempt(); }

  void attempt();
  // The connection is gone, refused or silent: drop it and try again after the back-off step.
  void on_lost();
  // Moves the link forward only (a second hello does not make a delivering link silent again),
  // telling the window; delivering starts the back-off anew.
  void advance_link(Link link);
  // Sets the link without telling: the caller tells once the attempt is settled.
  void set_link_quietly(Link link) { link_ = link; }
  ConnectionWatch& watch() const { return *watch_; }
  const SourceAddress& source_address() const { return address_; }

 private:
  SourceAddress address_;
  ConnectionWatch* watch_;
  Link link_ = Link::down;
  bool running_ = false;
};

// A network source on one socket of type `Socket` (QTcpSocket, QUdpSocket, QWebSocket): the
// socket is its child, aborted at close() and when the source goes.
template <class Socket>
class SocketSource : public NetworkSource {
 public:
  // Makes the socket from `socket_arguments`, then the source as its parent.
  template <class... SocketArguments>
  SocketSource(SourceAddress address, NetworkTiming timing, QObject* parent,
               SocketArguments... socket_arguments)
      : NetworkSource(std::move(address), timing, parent),
        socket_(new Socket(socket_arguments..., this)) {}
  ~SocketSource() override { close(); }

 protected:
  void drop() override { socket_->abort(); }

  Socket* const socket_;
};

}  // namespace pelorix
