// The data monitor window: a few labels, the newest lines as text and a table, all rebuilt from
// the model on a timer that runs only while the window is shown.
#include "monitor/data_monitor.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "monitor/monitoring.h"
#include "session/session.h"
#include "source/source.h"

namespace pelorix {

namespace {

using monitor::Clock;

struct Column {
  const char* nmea;
  const char* signalk;
};

constexpr Column columns[] = {
    {"Sentence", "Path"},
    {"Count", "Count"},
    {"Per second", "Per second"},
    {"Last seen", "Last seen"},
    {"Wrong checksum", "Out of range"},
};
constexpr int column_count = DataMonitor::column_count;
static_assert(std::size(columns) == column_count);

QString from_view(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString seconds_ago(Clock::time_point then, Clock::time_point now) {
  const double seconds = std::chrono::duration<double>(now - then).count();
  return QStringLiteral("%1 s ago").arg(seconds, 0, 'f', 1);
}

// The filter matches a sentence type with or without its talker ("RMC", "GPRMC") and the start
// of a Signal K path; case does not matter.
bool passes(std::string_view name, const QString& filter, bool signalk) {
  if (filter.isEmpty()) return true;
  const QString text = from_view(name);
  return signalk ? text.startsWith(filter, Qt::CaseInsensitive)
                 : text.endsWith(filter, Qt::CaseInsensitive) ||
                       text.startsWith(filter, Qt::CaseInsensitive);
}

// With several sources, what a line or row carries before its text: its source's number, as the
// source lines at the top and panel 1's hint count them.
QString source_tag(monitor::SourceIndex source) {
  return QStringLiteral("[%1] ").arg(source + 1);
}

// Where a source stands in the monitor's words: a connection that has not delivered yet is no
// closed port.
QString link_words(Link link) {
  switch (link) {
    case Link::delivering:
      return QStringLiteral("receiving");
    case Link::silent:
      return QStringLiteral("connected, nothing read yet");
    default:
      return QStringLiteral("not open");
  }
}

// NMEA 0183 sentences are at most 82 characters with their line end: more bytes than that since
// the last line end are no sentence on its way.
constexpr unsigned long long longest_sentence = 82;

// Bytes that arrive without a line end, which show nothing anywhere: how many, and why where it
// is known.
QString unended_words(const Session::Unended& unended) {
  if (unended.bytes <= longest_sentence) return {};
  QString words = QStringLiteral(" \u2013 %1 bytes with no line end").arg(unended.bytes);
  if (unended.lone_lf) {
    words += QStringLiteral(
        ": its lines end in LF alone; see \u201CSerial port: lines may end in LF alone\u201D in "
        "the menu (right click)");
  }
  return words;
}

QString source_line(const Source& source, const Session::Unended& unended, const QString& prefix) {
  const QString address = source.address();
  return QStringLiteral("%1%2%3 \u2013 %4%5")
      .arg(prefix, source.status_text(),
           address.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(address),
           link_words(source.link()), unended_words(unended));
}

// Damaged lines and noise stand out by the font alone, not by a colour: night mode must stay red
// on black, and a dimmed colour there is too dark to read.
class MarkHighlighter : public QSyntaxHighlighter {
 public:
  explicit MarkHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

 protected:
  void highlightBlock(const QString& text) override {
    QTextCharFormat format;
    if (starts_with(text, monitor::Mark::wrong_checksum)) {
      format.setFontWeight(QFont::Bold);
    } else if (starts_with(text, monitor::Mark::not_a_sentence)) {
      format.setFontItalic(true);
    } else {
      return;
    }
    setFormat(0, static_cast<int>(text.size()), format);
  }

 private:
  static bool starts_with(const QString& text, monitor::Mark mark) {
    return text.startsWith(from_view(monitor::mark_text(mark)));
  }
};

void set_cell(QTableWidget& table, int row, int column, const QString& text) {
  QTableWidgetItem* item = table.item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled);
    if (column > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table.setItem(row, column, item);
  }
  if (item->text() != text) item->setText(text);
}

// The values on show that no instrument sent: Pelorix worked them out from others.
QString derived_text(const model::BoatState* state) {
  if (!state) return {};
  QStringList names;
  for (const quantity::Row& row : quantity::rows) {
    if (state->present(row.key) && state->origin(row.key) == model::Origin::derived) {
      names << QStringLiteral("%1 (%2)").arg(from_view(row.caption), from_view(row.signalk_path));
    }
  }
  if (names.isEmpty()) return {};
  return QStringLiteral("Derived by Pelorix, not sent: %1").arg(names.join(QStringLiteral(", ")));
}

// Quantities that more than one sentence sends now, and the one each is shown from: a boat whose
// compass sends HDG and whose log sends VHW shows one true heading, not each in turn.
QString senders_text(const Monitoring& monitoring) {
  const bool several = monitoring.several_sources();
  const auto name = [several](const Session::Sender& sender) {
    const QString tag =
        several ? source_tag(static_cast<monitor::SourceIndex>(sender.source)) : QString();
    return (tag + from_view(sender.sentence)).trimmed();
  };
  QStringList quantities;
  for (const quantity::Row& row : quantity::rows) {
    const std::vector<Session::Sender> senders = monitoring.session().senders(row.key);
    if (senders.size() < 2 || !senders.front().shown) continue;
    QStringList others;
    for (std::size_t i = 1; i < senders.size(); ++i) others << name(senders[i]);
    quantities << QStringLiteral("%1 from %2, not %3")
                      .arg(from_view(row.caption), name(senders.front()),
                           others.join(QStringLiteral(" or ")));
  }
  if (quantities.isEmpty()) return {};
  return QStringLiteral("Sent more than once, shown from one: %1")
      .arg(quantities.join(QStringLiteral("; ")));
}

}  // namespace

DataMonitor::DataMonitor(const Monitoring& monitoring, QWidget* parent)
    : QWidget(parent, Qt::Window),
      monitoring_(monitoring),
      source_(new QLabel(this)),
      recording_(new QLabel(this)),
      settings_(new QLabel(this)),
      history_(new QLabel(this)),
      share_(new QLabel(this)),
      derived_(new QLabel(this)),
      senders_(new QLabel(this)),
      lines_(new QPlainTextEdit(this)),
      pause_(new QPushButton(QStringLiteral("&Pause"), this)),
      filter_(new QLineEdit(this)),
      table_(new QTableWidget(0, column_count, this)),
      timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("DataMonitor"));
  setWindowTitle(QStringLiteral("Data monitor \u2013 Pelorix"));
  source_->setObjectName(QStringLiteral("MonitorSource"));
  recording_->setObjectName(QStringLiteral("MonitorRecording"));
  recording_->setWordWrap(true);
  settings_->setObjectName(QStringLiteral("MonitorSettings"));
  settings_->setWordWrap(true);
  settings_->hide();
  history_->setObjectName(QStringLiteral("MonitorHistory"));
  history_->setWordWrap(true);
  history_->hide();
  share_->setObjectName(QStringLiteral("MonitorShare"));
  share_->hide();
  derived_->setObjectName(QStringLiteral("MonitorDerived"));
  derived_->setWordWrap(true);
  derived_->hide();
  senders_->setObjectName(QStringLiteral("MonitorSenders"));
  senders_->setWordWrap(true);
  senders_->hide();
  lines_->setObjectName(QStringLiteral("MonitorLines"));
  lines_->setReadOnly(true);
  lines_->setLineWrapMode(QPlainTextEdit::NoWrap);
  lines_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  lines_->setMaximumBlockCount(static_cast<int>(monitor::Traffic::line_capacity));
  new MarkHighlighter(lines_->document());
  pause_->setObjectName(QStringLiteral("MonitorPause"));
  pause_->setCheckable(true);
  pause_->setToolTip(QStringLiteral("Holds the lines still; counting goes on"));
  filter_->setObjectName(QStringLiteral("MonitorFilter"));
  filter_->setPlaceholderText(QStringLiteral("Sentence type, such as RMC"));
  filter_->setClearButtonEnabled(true);
  table_->setObjectName(QStringLiteral("MonitorTable"));
  table_->verticalHeader()->hide();
  // Sized by fit_columns, not ResizeToContents: a column sized to its contents measures every
  // row again for each cell that changes, and four times a second nearly every cell changes, so
  // the cost grew with the square of the rows (15 % of a core with 43 rows).
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->setSelectionMode(QAbstractItemView::NoSelection);

  auto* controls = new QHBoxLayout;
  controls->addWidget(pause_);
  controls->addWidget(new QLabel(QStringLiteral("Filter:"), this));
  controls->addWidget(filter_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(source_);
  layout->addWidget(recording_);
  layout->addWidget(settings_);
  layout->addWidget(history_);
  layout->addWidget(share_);
  layout->addWidget(derived_);
  layout->addWidget(senders_);
  layout->addLayout(controls);
  layout->addWidget(lines_, 3);
  layout->addWidget(table_, 2);
  resize(640, 520);

  timer_->setInterval(refresh_ms);
  connect(timer_, &QTimer::timeout, this, &DataMonitor::refresh);
  connect(pause_, &QPushButton::toggled, this, &DataMonitor::refresh);
  connect(filter_, &QLineEdit::textChanged, this, &DataMonitor::refresh);
}

void DataMonitor::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh();
  timer_->start();
}

void DataMonitor::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  timer_->stop();
}

// Escape closes it, as it closes a dialog: none of its controls takes the key for itself.
void DataMonitor::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void DataMonitor::refresh() {
  refresh_status();
  refresh_lines();
  refresh_table();
}

QString DataMonitor::sources_text() const {
  const Source* source = monitoring_.source();
  if (!source) return QStringLiteral("Source: none");
  const Session& session = monitoring_.session();
  if (!monitoring_.several_sources()) {
    return source_line(*source, session.unended(0), QStringLiteral("Source: "));
  }
  QStringList lines;
  for (std::size_t i = 0; i < session.source_count(); ++i) {
    if (const Source* each = session.source_at(i)) {
      lines << source_line(*each, session.unended(i),
                           QStringLiteral("[%1] %2: ").arg(i + 1).arg(monitoring_.source_name(i)));
    }
  }
  return lines.join(QLatin1Char('\n'));
}

void DataMonitor::refresh_status() {
  const QString text = sources_text();
  if (source_->text() != text) source_->setText(text);
  const QString detail = monitoring_.recording_detail();
  const QString recording = detail.isEmpty() ? QStringLiteral("Not recording") : detail;
  if (recording_->text() != recording) recording_->setText(recording);
  const QString& unkept = monitoring_.settings_unkept();
  QStringList notes;
  if (!unkept.isEmpty()) notes << QStringLiteral("Settings will not be kept: %1").arg(unkept);
  if (!monitoring_.layout_problems().isEmpty()) notes << monitoring_.layout_problems();
  const QString settings = notes.join(QLatin1Char('\n'));
  if (settings_->text() != settings) settings_->setText(settings);
  settings_->setVisible(!settings.isEmpty());
  const QString& history = monitoring_.history_notes();
  if (history_->text() != history) history_->setText(history);
  history_->setVisible(!history.isEmpty());
  const QString& share = monitoring_.share_state();
  if (share_->text() != share) share_->setText(share);
  share_->setVisible(!share.isEmpty());
  const QString derived = derived_text(monitoring_.state());
  if (derived_->text() != derived) derived_->setText(derived);
  derived_->setVisible(!derived.isEmpty());
  const QString senders = senders_text(monitoring_);
  if (senders_->text() != senders) senders_->setText(senders);
  senders_->setVisible(!senders.isEmpty());
}

void DataMonitor::refresh_lines() {
  const monitor::Traffic& traffic = monitoring_.traffic();
  const QString filter = filter_->text().trimmed();
  if (pause_->isChecked() || (traffic.added() == shown_added_ && filter == shown_filter_)) return;
  shown_added_ = traffic.added();
  shown_filter_ = filter;
  const bool several = monitoring_.several_sources();
  const bool first_signalk = monitoring_.source_is_signalk();
  QString text;
  for (std::size_t i = 0; i < traffic.line_count(); ++i) {
    const monitor::SeenLine& line = traffic.line(i);
    const bool signalk = several ? monitoring_.source_is_signalk(line.source) : first_signalk;
    if (!passes(line.name(), filter, signalk)) continue;
    if (signalk) {
      if (several) text += source_tag(line.source);
      text += QString::fromStdString(monitor::visible_utf8(line.text));
    } else {
      text += from_view(monitor::mark_text(line.mark));
      text += QLatin1String("  ");
      if (several) text += source_tag(line.source);
      text += QString::fromStdString(monitor::visible(line.text));
    }
    text += QLatin1Char('\n');
  }
  text.chop(1);
  lines_->setPlainText(text);
  lines_->verticalScrollBar()->setValue(lines_->verticalScrollBar()->maximum());
}

void DataMonitor::refresh_table() {
  const bool signalk = monitoring_.source_is_signalk();
  QStringList headers;
  for (const Column& column : columns) {
    headers << QString::fromUtf8(signalk ? column.signalk : column.nmea);
  }
  for (int c = 0; c < column_count; ++c) {
    const QTableWidgetItem* header = table_->horizontalHeaderItem(c);
    if (!header || header->text() != headers[c]) {
      table_->setHorizontalHeaderLabels(headers);
      fitted_ = false;
      break;
    }
  }
  const auto& rows = monitoring_.traffic().rows();
  if (static_cast<int>(rows.size()) < table_->rowCount()) widest_ = {};  // a new source
  table_->setRowCount(static_cast<int>(rows.size()));
  const auto now = Clock::now();
  const bool several = monitoring_.several_sources();
  std::array<bool, column_count> grown{};
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const monitor::SentenceCount& row = rows[static_cast<std::size_t>(r)];
    const QString texts[column_count] = {
        (several ? source_tag(row.source) : QString()) + QString::fromStdString(row.name),
        QString::number(row.count),
        QString::number(row.rate(now), 'f', 1),
        seconds_ago(row.last_seen, now),
        QString::number(signalk ? row.out_of_range : row.wrong_checksums),
    };
    for (int c = 0; c < column_count; ++c) {
      set_cell(*table_, r, c, texts[c]);
      const auto column = static_cast<std::size_t>(c);
      grown[column] = grown[column] || texts[c].size() > widest_[column];
      widest_[column] = std::max(widest_[column], texts[c].size());
    }
  }
  fit_columns(grown);
}

void DataMonitor::fit_columns(const std::array<bool, column_count>& grown) {
  // The name column takes what is left; the others fit their widest text, measured again only
  // when a text in them has grown longer (digits are all of one width).
  for (int c = 1; c < column_count; ++c) {
    if (grown[static_cast<std::size_t>(c)] || !fitted_) table_->resizeColumnToContents(c);
  }
  fitted_ = true;
}

}  // namespace pelorix
