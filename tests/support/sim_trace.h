// pelorix-sim's --trace, read back: the boat's exact state when each sentence left.
#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

namespace pelorix::test {

struct SimTraceLine {
  std::map<QString, double> state;  // "time" and every "name=value" before the sentence
  QByteArray sentence;              // from its "$"
  // The sentence type: "RMC", "DBT", ...
  QString type() const { return QString::fromLatin1(sentence.mid(3, 3)); }
};

// Every traced sentence of the file at `path`, in order; none when it cannot be read.
std::vector<SimTraceLine> read_sim_trace(const QString& path);

}  // namespace pelorix::test
