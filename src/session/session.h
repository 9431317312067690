// The instrument's data path without a widget: the source, the sentence stream and the checksum
// policy, ending in readings kept in the boat state. The window shows what it emits; a test hands
// it a fake source.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "model/boat_state.h"
#include "model/derivation.h"
#include "model/source_choice.h"
#include "nmea/readings.h"
#include "nmea/sentence_stream.h"
#include "serial/port_mapping.h"
#include "serial/serial_source.h"

namespace pelorix {

class Source;

class Session : public QObject {
  Q_OBJECT

 public:
  // Makes the source that `comport` names, a child of `parent`, already opening.
  using SourceFactory =
      std::function<Source*(const QString& comport, SerialSource::Watch watch, QObject* parent)>;
  // Every line a stream read, with what became of it, and the index of the source it came from
  // (0 the first, as source_at() counts; the data monitor counts them). `echo`: the line passer
  // knew it for an echo, and nothing was read from it.
  using LineCounter =
      std::function<void(const nmea::Received& received, std::size_t source, bool echo)>;
  // Every line the checksum rule let through, as it arrived and without its CR LF, with its
  // source's index (the share passes these on); valid only during the call. True for a line the
  // share passed on a moment ago coming back in (share/echo_guard.h): the session then reads
  // nothing from it, so that no value lives on by its own echo.
  using LinePasser = std::function<bool(std::string_view line, std::size_t source)>;
  // Seconds on a steady clock, for the damping; a test hands in its own.
  using Clock = std::function<double()>;

  // Sources as the port entries on this machine name them (sources/source_factory.h).
  explicit Session(const PortMapping& mapping, QObject* parent = nullptr);
  ~Session() override;

  void set_source_factory(SourceFactory make) { make_source_ = std::move(make); }
  void set_line_counter(LineCounter count) { count_line_ = std::move(count); }
  void set_line_passer(LinePasser pass) { pass_line_ = std::move(pass); }
  void set_clock(Clock clock) { clock_ = std::move(clock); }
  // What the user chose about derived values and damping; from the next sentence on.
  void choose_derived(const model::DerivationChoice& choice) { derivation_.choose(choice); }

  // Ends the source before and reads from the one `comport` names.
  void open(const QString& comport, SerialSource::Watch watch);
  // Stops reading for good: no reading leaves the session afterwards.
  void close();
  // Reads from one more source beside the first, less wanted than those before it: each quantity
  // is then taken from the first source that delivers it (model/source_choice.h). Each source
  // has a sentence stream of its own, so that bytes of two sources never meet in one line. With
  // the first source alone, nothing is chosen and the session reads as it always has.
  void add_source(const QString& comport);
  // The sources beside the first become those `entries` name, in their order: the ones read
  // before end, with their lines not yet whole. Nothing changes when they are the same.
  void set_more_sources(const QStringList& entries);
  // How long a quantity's source may be silent before the next takes over, and how long a more
  // wanted one must deliver again to take back over; at once, also for the sources already read.
  void set_hold_off(std::chrono::milliseconds hold_off);
  std::chrono::milliseconds hold_off() const { return hold_off_; }
  // Whether the newer sentences give the default pages' quantities too (nmea/decoder.h). A
  // quantity is then taken from them only while the sentences that always gave it are silent for
  // the hold-off: a boat that sends VWR and MWV shows VWR's wind, as it always has.
  void read_every_sentence(bool every);
  // A sentence (or a source of values) that sends a quantity now: its source, as source_at()
  // counts, its address ("IIHDG"; empty for a source without sentences) and whether its value is
  // the one shown. Valid until the next reading.
  struct Sender {
    std::size_t source;
    std::string_view sentence;
    bool shown;
  };
  // Who sends `quantity` now, the one shown first: each quantity is shown from one sentence of
  // one source while it delivers (model/source_choice.h), whatever else sends it.
  std::vector<Sender> senders(nmea::Quantity quantity) const;
  // The sources added beside the first, in their order.
  std::vector<Source*> more_sources() const;
  // Every source in the user's order, the first at 0; null at 0 before open() and beyond the
  // count (a source removed since).
  std::size_t source_count() const { return 1 + more_.size(); }
  Source* source_at(std::size_t index) const;
  // The port entry a source was opened from ("1", "udp://:10110"), as the user gave it.
  const QString& entry_at(std::size_t index) const;

  Source* source() const { return source_; }
  bool is_open() const;
  // Whether a sentence whose checksum is wrong gives readings (from its next line on).
  void accept_wrong_checksums(bool accept);
  // Whether a lone LF ends a line also from a source whose kind ends its lines in CR LF (the
  // serial port); the network sources take it always (source/source_kind.h).
  void accept_lone_lf(bool accept);
  // The characters received and not yet a line.
  std::string_view pending() const { return sentences_.pending(); }
  // What source `index` (as source_at()) sent since its last line end; nothing for none.
  struct Unended {
    unsigned long long bytes = 0;
    bool lone_lf = false;  // among the newest of them an LF, which is no line end there
  };
  Unended unended(std::size_t index) const;
  // The latest reading of each quantity and its freshness; every reading the session hands on is
  // in it first.
  const model::BoatState& state() const { return state_; }
  // The one-second tick of the freshness: the quantities whose readings expired now.
  model::QuantitySet tick();

 signals:
  // A new source, before the session reads a byte of it: whoever records its bytes connects now.
  void source_opened(pelorix::Source* source);
  // A source beside the first (add_source), at `index` of source_at(), before the session reads
  // a byte of it.
  void source_added(pelorix::Source* source, std::size_t index);
  // The source's is_open(), status_text() or address() changed.
  void source_state_changed();
  // What one sentence (or one Signal K message) measured; valid only during the call.
  void readings_received(const pelorix::nmea::Readings& readings);
  // What a source of readings (a Signal K server) sent, after readings_received: the data monitor
  // lists these values as it lists the lines of a source of sentences. `source` as source_at().
  void values_received(const pelorix::nmea::Readings& readings, std::size_t source);
  // Right after readings_received: the quantities whose value the state now gives other than as
  // a sentence sent it, worked out by Pelorix (derived) or damped. Their values are in state().
  void derived_changed(pelorix::model::QuantitySet quantities);

 private:
  void end_source();
  void on_bytes(QByteArrayView bytes);
  void on_datagram_ended();
  void on_readings(const nmea::Readings& readings);
  void on_state_changed();
  void hand_on(const nmea::Readings& readings, std::size_t from = 0, std::string_view address = {});
  model::SourceChoice::Clock::time_point choice_time() const;
  void apply(const nmea::Readings& readings);
  void on_more_bytes(std::size_t index, QByteArrayView bytes);
  // One line a stream of source `index` read: passed on, counted, and read unless it is an echo.
  bool take_line(const nmea::Received& received, std::size_t index);
  void make_choice();
  void frame_lines(nmea::SentenceStream& sentences, const Source& source) const;

  // A source beside the first, with its own stream.
  struct More {
    Source* source;
    std::unique_ptr<nmea::SentenceStream> sentences;
    QString entry;
  };

  SourceFactory make_source_;
  LineCounter count_line_;
  LinePasser pass_line_;
  Source* source_ = nullptr;
  QString entry_;                   // what source_ was opened from
  nmea::SentenceStream sentences_;  // holds the receive buffer
  model::BoatState state_;
  model::Derivation derivation_;
  Clock clock_;
  bool ended_ = false;
  bool accept_wrong_ = false;
  bool accept_lone_lf_ = false;
  bool every_sentence_ = false;
  std::vector<More> more_;
  std::chrono::milliseconds hold_off_ = std::chrono::seconds(5);
  std::unique_ptr<model::SourceChoice> choice_;
  nmea::Readings chosen_;  // the readings of a sentence that are shown
};

}  // namespace pelorix
