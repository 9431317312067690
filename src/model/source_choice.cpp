// The choice is made reading by reading: nothing runs while no reading comes, and a silent source
// is found silent when another one delivers.
//
// Silent and steady are judged by each sentence's own pace, so that a source that sends less
// often than the hold-off (a sounder every 8 s, or 1 Hz sentences with a hold-off of half a
// second) is neither dropped between two of its readings nor kept out for good once it is back:
// - its pace is the gap before its latest reading, unless that gap was longer than the
//   quantity's lifetime (then the value had expired: an outage, and the pace is unknown);
// - it is silent once quiet for longer than the hold-off and, with a known pace, for longer than
//   two of its gaps (one reading missed), but never longer than the quantity's lifetime, after
//   which its value is gone anyway;
// - a gap in which it was silent ends its run of readings: a more wanted source takes back over
//   once its run has lasted the hold-off. So a steady source comes back after the hold-off, a
//   slow one at its third reading (the second tells its pace, the third keeps to it), and one
//   that flickers never does.
#include "model/source_choice.h"

#include <algorithm>

#include "quantity/quantity.h"

namespace pelorix::model {

namespace {

std::size_t index(nmea::Quantity quantity) {
  return static_cast<std::size_t>(quantity);
}

SourceChoice::Clock::duration lifetime(nmea::Quantity quantity) {
  return std::chrono::seconds(quantity::row(quantity).lifetime);
}

}  // namespace

SourceChoice::SourceChoice(std::size_t source_count, std::chrono::milliseconds hold_off)
    : source_count_(source_count), hold_off_(hold_off), sources_(source_count) {}

// Runs for every line: an address is one number to compare.
std::size_t SourceChoice::sentence(std::size_t source, std::string_view address) {
  if (source >= source_count_) return 0;
  address = address.substr(0, longest_address);
  std::uint64_t key = 0;
  for (const char c : address) key = key << 8 | static_cast<unsigned char>(c);
  std::vector<Sentence>& sentences = sources_[source];
  for (std::size_t i = 0; i < sentences.size(); ++i) {
    if (sentences[i].key == key && sentences[i].length == address.size()) return i;
  }
  if (sentences.size() == sentences_per_source) return sentences_per_source - 1;
  Sentence& added = sentences.emplace_back();
  added.key = key;
  added.length = address.copy(added.address.data(), longest_address);
  return sentences.size() - 1;
}

std::string_view SourceChoice::address(const Feed& feed) const {
  if (feed.source >= source_count_ || feed.sentence >= sources_[feed.source].size()) return {};
  const Sentence& sentence = sources_[feed.source][feed.sentence];
  return {sentence.address.data(), sentence.length};
}

SourceChoice::Delivery& SourceChoice::delivery(const Feed& feed, nmea::Quantity quantity) {
  std::vector<Sentence>& sentences = sources_[feed.source];
  if (feed.sentence >= sentences.size()) sentences.resize(feed.sentence + 1);
  return sentences[feed.sentence].deliveries[index(quantity)];
}

const SourceChoice::Delivery& SourceChoice::delivery(const Feed& feed,
                                                     nmea::Quantity quantity) const {
  static const Delivery never{};
  const std::vector<Sentence>& sentences = sources_[feed.source];
  if (feed.sentence >= sentences.size()) return never;
  return sentences[feed.sentence].deliveries[index(quantity)];
}

SourceChoice::Clock::duration SourceChoice::quiet_limit(const Delivery& d,
                                                        nmea::Quantity quantity) const {
  const Clock::duration own = std::min<Clock::duration>(2 * d.interval, lifetime(quantity));
  return std::max<Clock::duration>(hold_off_, own);
}

bool SourceChoice::silent(const Delivery& d, nmea::Quantity quantity, Clock::time_point now) const {
  return !d.ever || now - d.last > quiet_limit(d, quantity);
}

void SourceChoice::note(Delivery& d, nmea::Quantity quantity, Clock::time_point now,
                        Rank rank) const {
  const Clock::duration gap = now - d.last;
  if (silent(d, quantity, now)) d.since = now;  // a run of readings starts anew after a silence
  d.interval = d.ever && gap <= lifetime(quantity) ? gap : Clock::duration{};
  d.ever = true;
  d.last = now;
  d.rank = rank;
}

SourceChoice::Feed SourceChoice::chosen(nmea::Quantity quantity) const {
  return chosen_[index(quantity)];
}

// A more wanted source goes first; within a source, its leading sentences.
bool SourceChoice::outranks(const Feed& a, const Feed& b, nmea::Quantity quantity) const {
  if (a.source != b.source) return a.source < b.source;
  return delivery(a, quantity).rank == Rank::leading && delivery(b, quantity).rank == Rank::other;
}

bool SourceChoice::outranked_by_one_delivering(const Feed& feed, nmea::Quantity quantity,
                                               Clock::time_point now) const {
  const std::vector<Feed> others = delivering(quantity, now);
  return std::any_of(others.begin(), others.end(),
                     [&](const Feed& other) { return outranks(other, feed, quantity); });
}

bool SourceChoice::takes_over(const Feed& feed, const Feed& current, nmea::Quantity quantity,
                              Clock::time_point now) const {
  const Delivery& d = delivery(feed, quantity);
  // One device cannot flicker against itself: its leading sentences take over at once.
  if (feed.source == current.source && d.rank == Rank::leading) return true;
  // The shown feed went silent: the quantity passes on at once, to the most wanted of those
  // still delivering.
  if (silent(delivery(current, quantity), quantity, now)) {
    return !outranked_by_one_delivering(feed, quantity, now);
  }
  // A more wanted source takes back over once it has delivered for the hold-off without a
  // silence. Another sentence of the same source never does: the one shown keeps it.
  return feed.source < current.source && now - d.since >= hold_off_;
}

bool SourceChoice::take(const Feed& feed, nmea::Quantity quantity, Clock::time_point now,
                        Rank rank) {
  if (feed.source >= source_count_ || feed.sentence >= sentences_per_source) return false;
  note(delivery(feed, quantity), quantity, now, rank);
  Feed& current = chosen_[index(quantity)];
  if (current.source == none || current == feed) {
    current = feed;
    return true;
  }
  if (!takes_over(feed, current, quantity, now)) return false;
  current = feed;
  return true;
}

std::vector<SourceChoice::Feed> SourceChoice::delivering(nmea::Quantity quantity,
                                                         Clock::time_point now) const {
  std::vector<Feed> feeds;
  for (std::size_t source = 0; source < source_count_; ++source) {
    for (std::size_t sentence = 0; sentence < sources_[source].size(); ++sentence) {
      const Feed feed{source, sentence};
      if (!silent(delivery(feed, quantity), quantity, now)) feeds.push_back(feed);
    }
  }
  return feeds;
}

}  // namespace pelorix::model
