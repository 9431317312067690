// One source at a time, its bytes framed and decoded once, whatever shows the readings.
#include "session/session.h"

#include <QElapsedTimer>

#include <array>
#include <memory>

#include "nmea/sentences.h"
#include "source/source.h"
#include "sources/source_factory.h"

namespace pelorix {

namespace {

// A sentence's talker and type ("IIHDG"): what lies between its "$" and its first "," or "*", at
// most 8 characters. A plain loop: it runs for every line.
std::string_view sentence_address(std::string_view line) {
  if (line.empty() || line[0] != '$') return {};
  std::size_t end = 1;
  while (end < line.size() && end <= 8 && line[end] != ',' && line[end] != '*') ++end;
  return line.substr(1, end - 1);
}

// A default page's quantity from the sentences that always gave it (or from a source of values)
// leads its source; every other reading stands among its source's other sentences.
model::SourceChoice::Rank rank_of(const nmea::Reading& reading) {
  const bool leading = nmea::on_default_pages(reading.quantity) && !reading.stand_in;
  return leading ? model::SourceChoice::Rank::leading : model::SourceChoice::Rank::other;
}

}  // namespace

Session::Session(const PortMapping& mapping, QObject* parent)
    : QObject(parent),
      make_source_([mapping](const QString& comport, SerialSource::Watch watch, QObject* owner) {
        return open_source(comport, mapping, watch, owner);
      }),
      clock_([timer = std::make_shared<QElapsedTimer>()] {
        if (!timer->isValid()) timer->start();
        return static_cast<double>(timer->nsecsElapsed()) * 1e-9;
      }) {
  make_choice();
}

Session::~Session() {
  close();
}

void Session::open(const QString& comport, SerialSource::Watch watch) {
  // The previous source goes first, with all its retries: a choice ends the watch on the old
  // one, and a port reopened is free to open again.
  end_source();
  source_ = make_source_(comport, watch, this);
  entry_ = comport;
  frame_lines(sentences_, *source_);
  emit source_opened(source_);
  connect(source_, &Source::bytes_received, this, &Session::on_bytes);
  connect(source_, &Source::datagram_ended, this, &Session::on_datagram_ended);
  connect(source_, &Source::readings_received, this, &Session::on_readings);
  connect(source_, &Source::state_changed, this, &Session::on_state_changed);
  on_state_changed();
}

void Session::end_source() {
  if (source_ == nullptr) return;
  source_->disconnect(this);
  delete source_;
  source_ = nullptr;
}

void Session::close() {
  ended_ = true;
  for (const More& more : more_) {
    more.source->disconnect(this);
    more.source->close();
  }
  if (source_ == nullptr) return;
  source_->disconnect(this);
  source_->close();
}

void Session::add_source(const QString& comport) {
  const std::size_t index = more_.size() + 1;
  Source* source = make_source_(comport, SerialSource::Watch::links, this);
  more_.push_back({source, std::make_unique<nmea::SentenceStream>(), comport});
  make_choice();
  nmea::SentenceStream& sentences = *more_.back().sentences;
  sentences.accept_wrong_checksums(accept_wrong_);
  frame_lines(sentences, *source);
  sentences.set_face_sources(every_sentence_ ? nmea::FaceSources::every_sentence
                                             : nmea::FaceSources::original_sentences);
  emit source_added(source, index);
  connect(source, &Source::bytes_received, this,
          [this, index](QByteArrayView bytes) { on_more_bytes(index, bytes); });
  connect(source, &Source::datagram_ended, this, [this, index] {
    if (!more_[index - 1].sentences->pending().empty()) on_more_bytes(index, "\r\n");
  });
  connect(source, &Source::readings_received, this, [this, index](const nmea::Readings& r) {
    if (ended_) return;
    hand_on(r, index);
    emit values_received(r, index);
  });
  connect(source, &Source::state_changed, this, [this, index] {
    if (!more_[index - 1].source->is_open()) more_[index - 1].sentences->clear();
    emit source_state_changed();
  });
  emit source_state_changed();
}

void Session::set_more_sources(const QStringList& entries) {
  QStringList reading;
  for (const More& more : more_) reading << more.entry;
  if (reading == entries) return;
  for (const More& more : more_) {
    more.source->disconnect(this);
    delete more.source;
  }
  more_.clear();
  make_choice();
  for (const QString& entry : entries) add_source(entry);
  emit source_state_changed();
}

void Session::set_hold_off(std::chrono::milliseconds hold_off) {
  hold_off_ = hold_off;
  choice_->set_hold_off(hold_off);
}

std::vector<Source*> Session::more_sources() const {
  std::vector<Source*> sources;
  for (const More& more : more_) sources.push_back(more.source);
  return sources;
}

// An index beyond the sources is one the user has removed since (the monitor still lists its
// lines): none.
Source* Session::source_at(std::size_t index) const {
  if (index == 0) return source_;
  return index <= more_.size() ? more_[index - 1].source : nullptr;
}

const QString& Session::entry_at(std::size_t index) const {
  static const QString none;
  if (index == 0) return entry_;
  return index <= more_.size() ? more_[index - 1].entry : none;
}

void Session::accept_wrong_checksums(bool accept) {
  accept_wrong_ = accept;
  sentences_.accept_wrong_checksums(accept);
  for (const More& more : more_) more.sentences->accept_wrong_checksums(accept);
}

void Session::accept_lone_lf(bool accept) {
  accept_lone_lf_ = accept;
  if (source_) frame_lines(sentences_, *source_);
  for (const More& more : more_) frame_lines(*more.sentences, *more.source);
}

void Session::frame_lines(nmea::SentenceStream& sentences, const Source& source) const {
  sentences.set_line_ends(accept_lone_lf_ ? nmea::LineFramer::Ends::cr_lf_or_lf
                                          : source.kind().line_ends);
}

Session::Unended Session::unended(std::size_t index) const {
  const nmea::SentenceStream* sentences = index == 0              ? &sentences_
                                          : index <= more_.size() ? more_[index - 1].sentences.get()
                                                                  : nullptr;
  if (sentences == nullptr) return {};
  const bool lf_ends_nothing = sentences->line_ends() == nmea::LineFramer::Ends::cr_lf;
  return {sentences->unterminated(),
          lf_ends_nothing && sentences->pending().find('\n') != std::string_view::npos};
}

void Session::read_every_sentence(bool every) {
  every_sentence_ = every;
  const auto sources =
      every ? nmea::FaceSources::every_sentence : nmea::FaceSources::original_sentences;
  sentences_.set_face_sources(sources);
  for (const More& more : more_) more.sentences->set_face_sources(sources);
  make_choice();
}

// Every source has its place in the choice, the most wanted first; each of its sentences is told
// apart by its address, so that one sentence keeps a quantity that two of them send.
void Session::make_choice() {
  choice_ = std::make_unique<model::SourceChoice>(more_.size() + 1, hold_off_);
}

void Session::on_more_bytes(std::size_t index, QByteArrayView bytes) {
  if (ended_) return;
  more_[index - 1].sentences->feed(
      std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())),
      [this, index](const nmea::Received& received) { return take_line(received, index); });
}

bool Session::take_line(const nmea::Received& received, std::size_t index) {
  const bool echo = pass_line_ && !received.dropped && pass_line_(received.line, index);
  if (count_line_) count_line_(received, index, echo);
  if (!echo) hand_on(received.readings, index, sentence_address(received.line));
  return !ended_;
}

bool Session::is_open() const {
  return source_ != nullptr && source_->is_open();
}

void Session::on_state_changed() {
  // What a failed source left half-received can never become a line.
  if (!source_->is_open()) sentences_.clear();
  emit source_state_changed();
}

void Session::on_bytes(QByteArrayView bytes) {
  if (ended_) return;
  sentences_.feed(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())),
                  [this](const nmea::Received& received) { return take_line(received, 0); });
}

void Session::on_datagram_ended() {
  // A datagram is a whole number of lines, also when the sender left out the last CR LF.
  if (!sentences_.pending().empty()) on_bytes(QByteArrayView("\r\n"));
}

void Session::on_readings(const nmea::Readings& readings) {
  if (ended_) return;
  hand_on(readings);
  emit values_received(readings, 0);
}

model::SourceChoice::Clock::time_point Session::choice_time() const {
  using Clock = model::SourceChoice::Clock;
  return Clock::time_point(
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(clock_())));
}

void Session::hand_on(const nmea::Readings& readings, std::size_t from, std::string_view address) {
  if (readings.empty()) {
    apply(readings);
    return;
  }
  // Only the chosen source's (and sentence's) reading of each quantity goes on; most often that
  // is every reading, which then go on as they are.
  const auto now = choice_time();
  const model::SourceChoice::Feed feed{from, choice_->sentence(from, address)};
  std::array<bool, nmea::Readings::capacity> taken{};
  std::size_t taken_count = 0;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    taken[i] = choice_->take(feed, readings[i].quantity, now, rank_of(readings[i]));
    taken_count += taken[i] ? 1 : 0;
  }
  if (taken_count == readings.size()) {
    apply(readings);
    return;
  }
  if (taken_count == 0) return;
  chosen_.clear();
  for (std::size_t i = 0; i < readings.size(); ++i) {
    if (taken[i])
      chosen_.add(readings[i].quantity, readings[i].unit, readings[i].value) = readings[i];
  }
  apply(chosen_);
}

std::vector<Session::Sender> Session::senders(nmea::Quantity quantity) const {
  std::vector<Sender> senders;
  const model::SourceChoice::Feed shown = choice_->chosen(quantity);
  for (const model::SourceChoice::Feed& feed : choice_->delivering(quantity, choice_time())) {
    const Sender sender{feed.source, choice_->address(feed), feed == shown};
    senders.insert(sender.shown ? senders.begin() : senders.end(), sender);
  }
  return senders;
}

// Into the state, then the values derived from it.
void Session::apply(const nmea::Readings& readings) {
  const model::QuantitySet changed = state_.apply(readings);
  const model::QuantitySet derived = derivation_.update(state_, changed, clock_());
  emit readings_received(readings);
  if (!derived.empty() && !ended_) emit derived_changed(derived);
}

model::QuantitySet Session::tick() {
  const model::QuantitySet expired = state_.tick();
  derivation_.forget(expired);
  return expired;
}

}  // namespace pelorix
