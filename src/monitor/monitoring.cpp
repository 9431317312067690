// Counting, recording and the data monitor, hung off the window's source.
#include "monitor/monitoring.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QWidget>
#include <cmath>

#include "monitor/data_monitor.h"
#include "nmea/format.h"
#include "nmea/quoted.h"
#include "quantity/quantity.h"
#include "serial/port_mapping.h"
#include "session/session.h"
#include "source/source.h"

namespace pelorix {

namespace {

// The Signal K path of a reading's quantity, for the monitor's lines and table.
std::string_view path_of(const nmea::Reading& reading) {
  return quantity::row(reading.quantity).signalk_path;
}

// A Signal K value comes as a double in SI units, and converting it leaves float noise in its last
// digits (12.40000314 kn): the monitor shows the precision of the read-outs' units instead, a
// tenth of a metre, knot or degree, behind the unit's short form in the unit table.
constexpr std::string_view value_pattern = "0.0";
// The minutes of a position to a thousandth, under two metres.
constexpr std::string_view minutes_pattern = "0.000";

// A yes or no as 1 or 0, as `pelorix-readout --values` writes it.
constexpr std::string_view flag_pattern = "0";

std::string value_text(const nmea::Reading& reading) {
  std::string text;
  if (!reading.text.empty()) {
    nmea::append_quoted(text, reading.text);  // a name, as a Signal K server sends it
    return text;
  }
  if (!reading.value) return "null";
  const bool position = !reading.degrees.empty();
  const bool flag = quantity::row(reading.quantity).dimension == quantity::Dimension::flag;
  text = reading.degrees;
  if (position) text += "\u00B0 ";
  nmea::append_number(text, *reading.value,
                      position ? minutes_pattern
                      : flag   ? flag_pattern
                               : value_pattern,
                      ".");
  text += position ? std::string_view("'") : quantity::unit_row(reading.unit).monitor_suffix;
  if (!reading.letter.empty()) text += " " + std::string(reading.letter);
  return text;
}

}  // namespace

QString short_size(std::uint64_t bytes) {
  if (bytes < 1000) return QStringLiteral("%1 B").arg(bytes);
  if (bytes < 1000 * 1000) return QStringLiteral("%1 kB").arg(std::llround(bytes / 1e3));
  return QStringLiteral("%1 MB").arg(bytes / 1e6, 0, 'f', 1);
}

Monitoring::Monitoring(QWidget& window, Session& session)
    : QObject(&window), window_(window), session_(session), flush_timer_(new QTimer(this)) {
  flush_timer_->setInterval(1000);
  connect(flush_timer_, &QTimer::timeout, this, &Monitoring::flush_recording);
  session.set_line_counter([this](const nmea::Received& line, std::size_t source, bool echo) {
    count_line(line, source, echo);
  });
  // Connected before the session reads a byte of the source, so that a recording has the bytes the
  // window reads.
  connect(&session, &Session::source_opened, this, &Monitoring::watch);
  connect(&session, &Session::source_added, this, &Monitoring::watch_more);
  connect(&session, &Session::values_received, this, &Monitoring::on_values);
}

Monitoring::~Monitoring() = default;

void Monitoring::watch(Source* source) {
  source_ = source;
  traffic_.clear();
  connect(source, &Source::bytes_received, this,
          [this](QByteArrayView bytes) { on_bytes(0, bytes); });
  connect(source, &Source::readings_out_of_range, this,
          [this](const nmea::Readings& readings) { on_readings_out_of_range(readings, 0); });
  if (interleaver_) interleaver_->add_source(0, source_name(0).toStdString());
  if (recording() && nothing_to_record()) refuse_signalk();
}

void Monitoring::watch_more(Source* source, std::size_t index) {
  connect(source, &Source::bytes_received, this,
          [this, index](QByteArrayView bytes) { on_bytes(index, bytes); });
  connect(
      source, &Source::readings_out_of_range, this,
      [this, index](const nmea::Readings& readings) { on_readings_out_of_range(readings, index); });
  if (interleaver_) interleaver_->add_source(index, source_name(index).toStdString());
}

bool Monitoring::source_is_signalk() const {
  return source_ && source_->kind().delivers == Delivery::readings;
}

bool Monitoring::several_sources() const {
  return session_.source_count() > 1;
}

QString Monitoring::source_name(std::size_t index) const {
  const QString& entry = session_.entry_at(index);
  return port_number(entry) ? QStringLiteral("COM%1").arg(entry) : entry;
}

bool Monitoring::source_is_signalk(std::size_t index) const {
  const Source* source = session_.source_at(index);
  return source && source->kind().delivers == Delivery::readings;
}

// A recording holds NMEA 0183 lines: with every source a Signal K server there are none.
bool Monitoring::nothing_to_record() const {
  if (!source_is_signalk()) return false;
  for (std::size_t i = 1; i < session_.source_count(); ++i) {
    if (!source_is_signalk(i)) return false;
  }
  return true;
}

void Monitoring::on_bytes(std::size_t index, QByteArrayView bytes) {
  if (interleaver_) {
    interleaver_->write(index,
                        std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())));
  }
}

// Each value as the boat state keeps it, in the order the source sent them.
void Monitoring::on_values(const nmea::Readings& readings, std::size_t source) {
  const auto now = monitor::Clock::now();
  const model::BoatState& state = session_.state();
  for (const nmea::Reading& sent : readings) {
    traffic_.add_value(path_of(sent), value_text(state.reading(sent.quantity)), now,
                       monitor::Mark::shown, static_cast<monitor::SourceIndex>(source));
  }
}

void Monitoring::on_readings_out_of_range(const nmea::Readings& readings, std::size_t source) {
  const auto now = monitor::Clock::now();
  for (const nmea::Reading& reading : readings) {
    traffic_.add_value(path_of(reading), value_text(reading), now, monitor::Mark::out_of_range,
                       static_cast<monitor::SourceIndex>(source));
  }
}

void Monitoring::show_monitor() {
  if (!monitor_) monitor_ = new DataMonitor(*this, &window_);
  monitor_->show();
  monitor_->raise();
  monitor_->activateWindow();
}

DataMonitor* Monitoring::data_monitor() const {
  return monitor_;
}

void Monitoring::choose_recording() {
  if (recording()) return stop_recording();
  const QString path = ask_file_name ? ask_file_name() : file_from_dialog();
  if (!path.isEmpty()) start_recording(path);
}

QString Monitoring::file_from_dialog() {
  const QString name =
      QStringLiteral("pelorix-%1.nmea")
          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
  return QFileDialog::getSaveFileName(
      &window_, QStringLiteral("Record to"), QDir::home().filePath(name),
      QStringLiteral("NMEA 0183 (*.nmea *.log *.txt);;All files (*)"));
}

void Monitoring::start_recording(const QString& path, recording::Existing existing) {
  stop_recording();
  refusal_.clear();
  interleaver_.reset();
  recorder_.reset();
  failure_told_ = false;
  if (nothing_to_record()) return refuse_signalk();
  recorder_ =
      std::make_unique<recording::Recorder>(QFile::encodeName(path).toStdString(), existing);
  interleaver_ = std::make_unique<recording::Interleaver>(
      [recorder = recorder_.get()](std::string_view bytes) { recorder->write(bytes); });
  for (std::size_t i = 0; i < session_.source_count(); ++i) {
    if (session_.source_at(i)) interleaver_->add_source(i, source_name(i).toStdString());
  }
  if (recorder_->running()) flush_timer_->start();
  changed();
}

void Monitoring::refuse_signalk() {
  interleaver_.reset();
  recorder_.reset();
  refusal_ = QStringLiteral("Recording stopped: a Signal K server sends no NMEA 0183 to record");
  flush_timer_->stop();
  changed();
}

void Monitoring::stop_recording() {
  if (!recorder_) {
    if (!refusal_.isEmpty()) emit recording_changed();
    refusal_.clear();
    return;
  }
  refusal_.clear();
  recorder_->stop();
  flush_timer_->stop();
  // A recording the user stopped leaves nothing on the bar; one that failed keeps its reason.
  interleaver_.reset();
  if (recorder_->error().empty()) recorder_.reset();
  changed();
}

void Monitoring::flush_recording() {
  if (!recorder_) return;
  recorder_->flush();
  if (!recorder_->running()) flush_timer_->stop();
  changed();
}

void Monitoring::changed() {
  emit recording_changed();
  const bool failed = !recording() && (recorder_ || !refusal_.isEmpty());
  if (failed && !failure_told_) {
    failure_told_ = true;
    emit recording_failed(recording_detail());
  }
}

QString Monitoring::recording_panel_text() const {
  // The recording dot, as on any recorder: "REC" and a size in megabytes would not fit the panel.
  if (recording()) return QStringLiteral("\u25CF %1").arg(short_size(recorder_->size()));
  return recorder_ || !refusal_.isEmpty() ? QStringLiteral("REC failed") : QString();
}

QString Monitoring::recording_detail() const {
  if (!refusal_.isEmpty()) return refusal_;
  if (!recorder_) return {};
  const QString path = QFile::decodeName(recorder_->path().c_str());
  if (recording()) {
    return QStringLiteral("Recording to %1: %2 bytes").arg(path).arg(recorder_->size());
  }
  return QStringLiteral("Recording stopped: %1")
      .arg(QString::fromLocal8Bit(recorder_->error().c_str()));
}

}  // namespace pelorix
