// Reading pelorix-sim's --trace: "TIME name=value ... $SENTENCE" a line.
#include "sim_trace.h"

#include <QFile>
#include <QRegularExpression>

namespace pelorix::test {

std::vector<SimTraceLine> read_sim_trace(const QString& path) {
  QFile file(path);
  std::vector<SimTraceLine> lines;
  if (!file.open(QIODevice::ReadOnly)) return lines;
  // Static, so it is compiled once; a value is an optional minus followed by digits and dots.
  static const QRegularExpression pair(QStringLiteral("(\\w+)=(-?[0-9.]+)"));
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const qsizetype dollar = raw.indexOf('$');
    // Lines without '$', such as the empty piece after the final newline, are skipped.
    if (dollar < 0) continue;
    // "time" is the text before the first space; for "12.5 lat=54.08 $GPRMC,…" it is 12.5, lat is
    // 54.08, and the sentence runs from '$'.
    SimTraceLine line{{{QStringLiteral("time"), raw.left(raw.indexOf(' ')).toDouble()}},
                      raw.mid(dollar)};
    // Only the part before '$' is scanned, so no digits inside the sentence become pairs.
    for (auto it = pair.globalMatch(QString::fromLatin1(raw.left(dollar))); it.hasNext();) {
      const auto m = it.next();
      line.state[m.captured(1)] = m.captured(2).toDouble();
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace pelorix::test
