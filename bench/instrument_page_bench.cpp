// The cost of a page of drawn instruments: two dials and four history graphs on show.
//   instrument-page-bench fed SECONDS      fed 10 sentences a second; CPU share of one core
//   instrument-page-bench idle SECONDS     the same page with no data
//   instrument-page-bench default SECONDS  today's face fed the same, the yardstick
//   instrument-page-bench day SECONDS      six graphs of 24 hours, fed as fast as 4800 baud carries
//   instrument-page-bench day-behind SECONDS  the same with the first page on show, the yardstick
//   instrument-page-bench fill PATH        writes a full 24 h history of every quantity to PATH
//   instrument-page-bench memory           bytes the history holds with every quantity for 24 h
// The history file is $XDG_STATE_HOME/pelorix/history.sqlite: the calling script sets a scratch
// folder. The feed is an in-process source, so the figure is the window's own cost.
#include <sys/resource.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "display/form1.h"
#include "display/history_graph.h"
#include "fake_source.h"
#include "history/history_store.h"

using namespace pelorix;

namespace {

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto s = [](timeval t) { return t.tv_sec + t.tv_usec / 1e6; };
  return s(usage.ru_utime) + s(usage.ru_stime);
}

// Depth, water temperature, the wind and course and speed: the page's dials and graphs all move.
Layout instrument_page() {
  using quantity::Key;
  Layout layout = default_layout();
  layout.push_back({"&Graphs",
                    "Instruments Page",
                    "Instruments",
                    {InstrumentChoice{InstrumentKind::dial, Key::apparent_wind_angle, {}},
                     InstrumentChoice{InstrumentKind::dial, Key::course_over_ground, {}},
                     InstrumentChoice{InstrumentKind::graph, Key::depth, {}},
                     InstrumentChoice{InstrumentKind::graph, Key::apparent_wind_speed, {}},
                     InstrumentChoice{InstrumentKind::graph, Key::speed_over_ground, {}},
                     InstrumentChoice{InstrumentKind::graph, Key::water_temperature, {}}}});
  return layout;
}

// Every quantity the feed moves, each on a graph of a day.
Layout day_page() {
  using quantity::Key;
  Layout layout = default_layout();
  PageLayout page{"&Graphs", "Graphs Page", "Graphs", {}};
  for (Key key : {Key::depth, Key::apparent_wind_speed, Key::speed_over_ground,
                  Key::water_temperature, Key::apparent_wind_angle, Key::course_over_ground})
    page.instruments.push_back(InstrumentChoice{InstrumentKind::graph, key, {}});
  layout.push_back(page);
  return layout;
}

// Six slots in two columns on the page's frame, as a page of six is laid out.
void lay_out_six(Form1& form, int page) {
  QWidget* frame = form.findChild<QWidget*>(QStringLiteral("Frame1_%1").arg(page));
  int slot = 0;
  for (QWidget* child : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    child->setGeometry(2 + (slot % 2) * 111, 2 + (slot / 2) * 59, 110, 58);
    ++slot;
  }
}

QByteArray sentence(int n) {
  // A value that changes with every sentence, as a sea does.
  const double depth = 12 + 3 * std::sin(n / 20.0);
  const double angle = 40 + 10 * std::sin(n / 7.0);
  const char* forms[] = {"$SDDBT,%.1f,f,%.1f,M,%.1f,F", "$IIVWR,%.1f,R,%.1f,N,7.3,M,26.3,K",
                         "$GPRMC,101500,A,5404.870,N,01107.391,E,%.1f,%.1f,131226,2.1,E",
                         "$IIMTW,%.1f,C"};
  char text[120];
  switch (n % 4) {
    case 0:
      std::snprintf(text, sizeof text, forms[0], depth * 3.28, depth, depth / 1.83);
      break;
    case 1:
      std::snprintf(text, sizeof text, forms[1], angle, 14 + angle / 10);
      break;
    case 2:
      std::snprintf(text, sizeof text, forms[2], 6 + angle / 40, 230 + angle / 4);
      break;
    default:
      std::snprintf(text, sizeof text, forms[3], 14 + depth / 100);
      break;
  }
  return QByteArray(text) + "\r\n";
}

bool is_day(std::string_view mode) {
  return mode.starts_with("day");
}

Layout layout_of(std::string_view mode) {
  if (mode == "default") return default_layout();
  if (is_day(mode)) return day_page();
  return instrument_page();
}

int run_page(std::string_view mode, int seconds) {
  test::PortsFolder folder;
  SettingsStore settings;
  Form1 form(settings, layout_of(mode), folder.mapping());
  test::FakeSource* fake = nullptr;
  test::use_fake_sources(form, fake);
  form.start();
  if (mode != "default") {
    lay_out_six(form, 5);
    form.on_Command1_clicked(mode == "day-behind" ? 1 : 5);
  }
  if (is_day(mode)) {
    for (HistoryGraph* graph : form.findChildren<HistoryGraph*>()) graph->set_window(24 * 3600);
  }
  int n = 0;
  QTimer feed;
  // 4800 baud carries 480 characters a second: each sentence goes once the line has had the time
  // to carry the ones before it.
  QElapsedTimer line;
  std::int64_t carried = 0;
  if (is_day(mode)) {
    line.start();
    feed.setSingleShot(true);
    QObject::connect(&feed, &QTimer::timeout, [&] {
      const QByteArray next = sentence(n++);
      fake->send(next);
      carried += next.size();
      feed.start(
          static_cast<int>(std::max<std::int64_t>(0, carried * 1000 / 480 - line.elapsed())));
    });
    feed.start(0);
  } else if (mode != "idle") {
    QObject::connect(&feed, &QTimer::timeout, [&] { fake->send(sentence(n++)); });
    feed.start(100);  // 10 sentences a second
  }
  double start_cpu = 0;
  QElapsedTimer wall;
  QTimer::singleShot(2000, [&] {  // after start-up has settled
    start_cpu = cpu_seconds();
    wall.start();
  });
  QTimer::singleShot(2000 + seconds * 1000, [&] {
    const double share = 100 * (cpu_seconds() - start_cpu) / (wall.elapsed() / 1000.0);
    std::printf("%.3f %% of one core over %d s (%d sentences)\n", share, seconds, n);
    form.close();
  });
  return QApplication::exec();
}

std::vector<history::Block> full_day(history::Seconds now) {
  history::History history;
  for (history::Seconds s = now - history::kept_seconds + 1; s <= now; ++s) {
    for (const quantity::Row& row : quantity::rows) {
      history.add(row.key, std::sin(s / 600.0) + 2, s);
    }
  }
  return history.take_unsaved();
}

}  // namespace

int main(int argc, char* argv[]) {
  const history::Seconds now = QDateTime::currentSecsSinceEpoch();
  if (argc == 3 && std::strcmp(argv[1], "fill") == 0) {
    history::HistoryStore store(argv[2]);
    const bool ok = store.save(full_day(now), now);
    std::printf("%s\n", ok ? "filled" : store.fault().c_str());
    return ok ? 0 : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "memory") == 0) {
    history::History history;
    for (history::Seconds s = now - history::kept_seconds + 1; s <= now; ++s) {
      for (const quantity::Row& row : quantity::rows) history.add(row.key, 1.5, s);
    }
    std::size_t kept = 0;
    for (const quantity::Row& row : quantity::rows) kept += history::has_history(row.key);
    std::printf("%zu quantities with a history, %zu bytes held (%zu a quantity)\n", kept,
                history.bytes_held(), history::History::bytes_per_quantity);
    return 0;
  }
  if (argc != 3) return 2;
  QApplication app(argc, argv);
  return run_page(argv[1], std::atoi(argv[2]));
}
