// Signal K over a WebSocket: the subscription Pelorix sends, and the messages it reads back as
// readings of the quantities the NMEA decoder measures. Plain C++, so that it is fuzzed alone.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "nmea/readings.h"
#include "quantity/quantity.h"

namespace pelorix::signalk {

namespace json {
struct Value;
}

// The paths of vessels.self that the read-outs show, from the quantities' rows.
inline constexpr auto subscribed_paths = quantity::subscribed_paths();

// The one message Pelorix sends: a subscription to subscribed_paths of vessels.self, each value
// as it arrives. The stream is opened with subscribe=none, so nothing else comes.
std::string subscription_message();

// Reads Signal K messages. One reader per connection: it learns the server's name for this vessel
// from the hello.
class MessageReader {
 public:
  // Larger messages are dropped unread: a delta of the seven paths is well under 4 KiB.
  static constexpr std::size_t max_message = 64 * 1024;
  // Values read from one message at most; further ones are ignored.
  static constexpr std::size_t max_values = 32;

  enum class Kind { ignored, hello, delta };

  MessageReader() = default;
  MessageReader(const MessageReader&) = delete;  // readings point into the reader
  MessageReader& operator=(const MessageReader&) = delete;

  // Reads one message. For each value of a subscribed path of this vessel that has a usable value
  // (not null, of the right type), in the message's order, calls on_readings(readings): one
  // reading, or latitude and longitude for a position. A value outside its quantity's range
  // (nmea/ranges.h), or not finite once converted, is never among them: on_out_of_range(readings)
  // gets it instead, signed, in the read-out's unit, to be counted and not shown. The texts the
  // readings point to live in this reader until the next read().
  template <typename OnReadings, typename OnOutOfRange>
  Kind read(std::string_view message, OnReadings&& on_readings, OnOutOfRange&& on_out_of_range) {
    const Kind kind = parse(message);
    for (std::size_t i = 0; i < value_count_; ++i) {
      const Value& value = values_[i];
      if (!value.readings.empty()) on_readings(value.readings);
      if (!value.out_of_range.empty()) on_out_of_range(value.out_of_range);
    }
    return kind;
  }
  template <typename OnReadings>
  Kind read(std::string_view message, OnReadings&& on_readings) {
    return read(message, on_readings, [](const nmea::Readings&) {});
  }

  // The context of this vessel as the hello named it ("vessels.urn:mrn:..."), if it did.
  const std::string& self() const { return self_; }

 private:
  // One value's readings, with the degree texts of a position and the Latin-1 text of a name
  // that its readings point to.
  struct Value {
    nmea::Readings readings;
    nmea::Readings out_of_range;
    std::array<std::array<char, 4>, 2> degrees{};
    std::array<char, quantity::longest_name> name{};
  };

  Kind parse(std::string_view message);
  bool is_self(const json::Value& delta) const;
  void read_updates(const json::Value& updates);
  void read_value(const json::Value& entry);

  std::array<Value, max_values> values_{};
  std::size_t value_count_ = 0;
  std::string self_;
};

}  // namespace pelorix::signalk
