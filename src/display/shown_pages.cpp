/*
 * Keeps the face showing the right pages and turns between them. The pages come from a given
 * layout or from the settings' pages. On a rebuild, the face, the window, the full-screen scaling,
 * the feed, the watch and the Tab order through the buttons are all brought up to date. Editing
 * and adding boat pages only write the pages setting.
 */
#include "display/shown_pages.h"

#include <QPushButton>
#include <QWidget>
#include <algorithm>

#include "display/face.h"
#include "display/face_feed.h"
#include "display/full_screen.h"
#include "display/watchkeeper.h"
#include "layout/boat_pages.h"
#include "layout/catalogue.h"
#include "monitor/monitoring.h"
#include "pages/pages_dialog.h"
#include "session/session.h"
#include "settings/settings.h"

namespace pelorix {

// An empty given layout falls back to the settings' pages; any problems found while resolving them
// are dropped here.
Layout ShownPages::first_layout(const Layout& given, const SettingsStore& settings) {
  return given.empty() ? resolve_layout(settings.values().pages).layout : given;
}

ShownPages::ShownPages(Parts parts, Layout given, Layout shown, SettingsStore& settings,
                       const Session& session, QObject* parent)
    : QObject(parent),
      parts_(parts),
      given_(std::move(given)),
      shown_(std::move(shown)),
      settings_(settings),
      session_(session) {
  order_tabs();
}

// Chains the page buttons for Tab in row order, then leads from the last button to the widget
// after them. It reads row.back(), so the row must hold at least one button.
void ShownPages::order_tabs() {
  const std::vector<QPushButton*>& row = parts_.face.buttons();
  for (std::size_t i = 1; i < row.size(); ++i) QWidget::setTabOrder(row[i - 1], row[i]);
  QWidget::setTabOrder(row.back(), &parts_.after_buttons);
}

void ShownPages::follow_settings() {
  // A given layout pins the pages, so no settings change rebuilds them.
  if (!given_.empty()) return;
  const ResolvedLayout resolved = resolve_layout(settings_.values().pages);
  QStringList problems;
  if (!settings_.broken_pages().isEmpty()) problems << settings_.broken_pages();
  for (const std::string& problem : resolved.problems) problems << QString::fromStdString(problem);
  // The problems, one per line, are passed on even when the layout itself is unchanged.
  parts_.monitoring.show_layout_problems(problems.join(QLatin1Char('\n')));
  if (resolved.layout == shown_) return;
  shown_ = resolved.layout;
  Face& face = parts_.face;
  // The page is read before the rebuild and capped at the new page count: on page 4 with a new
  // three-page layout, the face turns to page 3.
  const int page = std::min(face.page(), static_cast<int>(shown_.size()));
  face.rebuild(shown_);
  order_tabs();
  face.apply_palette();
  parts_.window.update();
  parts_.full_screen.face_rebuilt();
  parts_.feed.keep_history_for(shown_);
  parts_.feed.show_everything();
  parts_.watch.restyle();
  if (page == 0) {  // not started: start() turns to the last page
    face.name_last_page();
    return;
  }
  face.turn_to(page);
  parts_.watch.show_page(page, QString::fromStdString(face.page_layout(page).title));
}

void ShownPages::edit() {
  auto* editor = new PagesDialog(settings_.values().pages, &parts_.window);
  editor->setAttribute(Qt::WA_DeleteOnClose);
  connect(editor, &PagesDialog::chosen, this,
          [this](const LayoutWords& pages) { settings_.set(SettingKey::pages, pages); });
  // The dialog deletes itself when closed. Choosing only writes the pages setting; nothing is
  // rebuilt here.
  editor->open();
}

void ShownPages::add_boat_pages() {
  constexpr int recent_ticks = 30;
  const model::QuantitySet arrived = session_.state().arrived_within(recent_ticks);
  const LayoutWords& pages = settings_.values().pages;
  const LayoutWords added =
      with_boat_pages(pages.empty() ? words_of(default_layout()) : pages,
                      [&arrived](nmea::Quantity q) { return arrived.contains(q); });
  // A result equal to the default layout is stored as empty words.
  settings_.set(SettingKey::pages, added == words_of(default_layout()) ? LayoutWords{} : added);
}

void ShownPages::turn_to(int page) {
  // Turning to the page already on show does nothing, so the watch is not told again.
  if (page == parts_.face.page()) return;
  parts_.face.turn_to(page);
  parts_.watch.show_page(page, QString::fromStdString(parts_.face.page_layout(page).title));
}

}  // namespace pelorix
