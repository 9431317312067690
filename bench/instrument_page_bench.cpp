// The cost of a page of drawn instruments: two dials and four history graphs on show.
//   instrument-page-bench fed SECONDS      fed 10 sentences a second; CPU share of one core
//   instrument-page-bench idle SECONDS     the same page with no data
//   instrument-page-bench default SECONDS  today's face fed the same, the yardstick
//   instrument-page-bench fill PATH        writes a full 24 h history of every quantity to PATH
//   instrument-page-bench memory           bytes the history holds with every quantity for 24 h
// The history file is $XDG_STATE_HOME/pelorix/history.sqlite: the calling script sets a scratch
// folder. The feed is an in-process source, so the figure is the window's own cost.
#include <sys/resource.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstring>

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

int run_page(const char* mode, int seconds) {
  test::PortsFolder folder;
  SettingsStore settings;
  const bool default_face = std::strcmp(mode, "default") == 0;
  Form1 form(settings, default_face ? default_layout() : instrument_page(), folder.mapping());
  test::FakeSource* fake = nullptr;
  test::use_fake_sources(form, fake);
  form.start();
  if (!default_face) {
    lay_out_six(form, 5);
    form.on_Command1_clicked(5);
  }
  int n = 0;
  QTimer feed;
  if (std::strcmp(mode, "idle") != 0) {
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
