// The window's view of the wire: it counts every line into the data monitor's model, records the
// source's bytes on request, and opens the data monitor. One object, so that the window needs
// only a few calls.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "model/boat_state.h"
#include "monitor/traffic.h"
#include "recording/interleaver.h"
#include "recording/recorder.h"
#include "source/source.h"

class QTimer;
class QWidget;

namespace pelorix {

class DataMonitor;
class Session;

class Monitoring : public QObject {
  Q_OBJECT

 public:
  // Counts the lines `session` reads and lists the values its sources send, as the boat state
  // holds them; watches each source it opens. `session` must outlive the monitoring.
  Monitoring(QWidget& window, Session& session);
  ~Monitoring() override;

  // The window's new source: its bytes are recorded, a Signal K source's values counted. The
  // model starts afresh, as the old source's lines say nothing of the new one.
  void watch(Source* source);
  Source* source() const { return source_; }
  // A source of readings (a Signal K server), as its kind's row says: nothing to record.
  bool source_is_signalk() const;
  // The session's sources: with more than one, the monitor says which each line came from.
  const Session& session() const { return session_; }
  bool several_sources() const;
  // Source `index` of the session as the hint and the monitor name it: "COM2", or its address.
  QString source_name(std::size_t index) const;
  bool source_is_signalk(std::size_t index) const;

  // Every line a sentence stream read, with what became of it and its source's index; an echo
  // of the share was not read at all.
  void count_line(const nmea::Received& received, std::size_t source = 0, bool echo = false) {
    traffic_.add_line(received.line,
                      echo ? monitor::Mark::already_shared : monitor::mark_of(received),
                      monitor::Clock::now(), static_cast<monitor::SourceIndex>(source),
                      echo ? 0 : received.readings.refused());
  }
  const monitor::Traffic& traffic() const { return traffic_; }

  // The boat state whose derived values the monitor names; none until the window gives it.
  void watch_state(const model::BoatState& state) { state_ = &state; }
  const model::BoatState* state() const { return state_; }

  // Shows the data monitor, made the first time.
  void show_monitor();
  DataMonitor* data_monitor() const;

  // "Record…": stops a running recording, or asks for a file and records into it.
  void choose_recording();
  void start_recording(const QString& path,
                       recording::Existing existing = recording::Existing::replace);
  void stop_recording();
  bool recording() const { return recorder_ && recorder_->running(); }
  // Whether the last start left a file that holds bytes as it was (Existing::keep).
  bool recording_kept_existing() const { return recorder_ && recorder_->kept_existing(); }
  // Writes out what is held; the flush timer calls it once a second while recording.
  void flush_recording();
  // Status bar panel 2 while recording ("\u25CF 1.2 MB") or after a failure ("REC failed");
  // empty otherwise.
  QString recording_panel_text() const;
  // A sentence on the recording: its file and size, or why it stopped; empty if none ran.
  QString recording_detail() const;

  // Why the user's choices will not be kept for the next start, for the monitor; empty while they
  // are (as on every machine whose settings file is an ordinary file).
  void show_settings_unkept(const QString& reason) { settings_unkept_ = reason; }
  const QString& settings_unkept() const { return settings_unkept_; }
  // What became of the history of the graphs, a line each (its file cannot keep it, its saving
  // stopped or resumed, rows dated ahead were left out, the clock went back), for the monitor;
  // empty while there is nothing to tell.
  void show_history_notes(const QString& notes) { history_notes_ = notes; }
  const QString& history_notes() const { return history_notes_; }
  // The share's state for the monitor (address, clients, lines dropped); empty while not sharing.
  void show_share(const QString& state) { share_state_ = state; }
  const QString& share_state() const { return share_state_; }
  // What in the settings' pages could not be shown, one line each; empty when all could.
  void show_layout_problems(const QString& problems) { layout_problems_ = problems; }
  const QString& layout_problems() const { return layout_problems_; }

  // Where a new recording goes; by default a file dialog. Tests answer in its place.
  std::function<QString()> ask_file_name;

 signals:
  // A recording started, grew, stopped or failed.
  void recording_changed();
  // A recording could not start or stopped on its own, with recording_detail(); once each.
  void recording_failed(const QString& detail);

 private:
  void watch_more(Source* source, std::size_t index);
  void on_bytes(std::size_t index, QByteArrayView bytes);
  void on_values(const nmea::Readings& readings, std::size_t source);
  void on_readings_out_of_range(const nmea::Readings& readings, std::size_t source);
  bool nothing_to_record() const;
  void refuse_signalk();
  QString file_from_dialog();
  void changed();

  QWidget& window_;
  const Session& session_;
  QPointer<Source> source_;  // the window owns and replaces it
  monitor::Traffic traffic_;
  std::unique_ptr<recording::Recorder> recorder_;
  std::unique_ptr<recording::Interleaver> interleaver_;  // the sources' lines into recorder_
  QString refusal_;  // why no recording runs although one was asked for
  bool failure_told_ = false;
  QString settings_unkept_;
  QString history_notes_;
  QString share_state_;
  const model::BoatState* state_ = nullptr;
  QString layout_problems_;
  QTimer* flush_timer_;
  QPointer<DataMonitor> monitor_;
};

// Sizes as the status bar shows them: "512 B", "12 kB", "1.2 MB".
QString short_size(std::uint64_t bytes);

}  // namespace pelorix
