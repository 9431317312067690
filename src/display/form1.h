// Form1: the instrument window. It owns the port, the receive buffer, the pages and their timer.
#pragma once

#include <QPointer>
#include <QSerialPort>
#include <QTimer>
#include <QWidget>
#include <array>
#include <string>

#include "comport_owner.h"
#include "decoder.h"
#include "dialog.h"
#include "line_framer.h"
#include "port_setup.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace pelorix {

class StatusBar;

class Form1 : public QWidget, public ComportOwner {
  Q_OBJECT

 public:
  explicit Form1(PortMapping mapping = PortMapping::from_environment(), QWidget* parent = nullptr);
  ~Form1() override;

  // Caption, show, the Position page, port 1 opened; then Qt's event loop carries the rest.
  void start();

  void setup_comport() override;

  // One tick of Timer1; public so that a test can count lifetimes down without waiting.
  void on_Timer1_timeout();
  void on_Command1_clicked(int page);
  void show_port_dialog();

  // Read-only views of the window's state.
  bool is_port_ok() const { return port_ok; }
  int page_now() const { return current_page; }
  int lifetime(int page) const { return page_ttl[page]; }
  std::string_view pending_input() const { return rx_buffer.contents(); }
  Dialog* port_dialog() const { return dialog_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void build_pages();
  void read_line();
  void decode_sentence();
  void apply(const nmea::Decoded& decoded);
  void set_value_text(QLineEdit* box, const QString& text);
  void on_port_error(QSerialPort::SerialPortError error);
  bool open_port(const PortDevice& device);
  void port_failed();
  void stop_reading();
  void retry_failed_port();

  // Element i of each array belongs to page i (1 Depth, 2 Wind, 3 Course, 4 Position); 0 unused.
  std::array<QWidget*, 5> Frame1{};
  std::array<QLineEdit*, 5> Text1{};
  std::array<QLabel*, 5> Label1{};
  std::array<QLineEdit*, 5> Text2{};
  std::array<QLabel*, 5> Label2{};
  std::array<QPushButton*, 5> Command1{};
  std::array<int, 5> page_ttl{};
  QLabel* Title = nullptr;
  StatusBar* StatusBar1 = nullptr;
  QTimer* Timer1 = nullptr;
  QSerialPort* MSComm1 = nullptr;

  PortMapping mapping_;
  LineFramer rx_buffer;
  bool port_ok = false;
  int current_page = 0;
  // Set when an open port failed by itself (not an open the user asked for): the tick retries.
  bool reopen_failed_port_ = false;
  PortDevice open_device_;  // the device of the last successful open
  bool ended_ = false;
  std::string decimal_point_;
  nmea::Decoded decoded_;
  QPointer<Dialog> dialog_;
};

}  // namespace pelorix
