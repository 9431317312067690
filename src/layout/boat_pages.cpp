// The suggested pages are a table of names: a name this Pelorix does not know yet (a quantity
// nothing decodes, a kind the display does not draw) is passed over, so the table can name what
// a sailor would want before every instrument exists.
#include "layout/boat_pages.h"

#include <algorithm>
#include <string_view>

#include "layout/catalogue.h"

namespace pelorix {

namespace {

struct SuggestedPage {
  std::string_view title;
  std::array<std::string_view, most_slots> instruments;  // empty names end the list
};

constexpr SuggestedPage suggested_pages[] = {
    {"Wind",
     {"environment.wind.angleApparent:dial", "environment.wind.angleApparent",
      "environment.wind.speedApparent", "environment.wind.angleTrueWater",
      "environment.wind.speedTrue", "environment.wind.speedApparent:graph"}},
    {"Boat",
     {"navigation.headingMagnetic:dial", "navigation.headingTrue:dial",
      "navigation.headingMagnetic", "navigation.headingTrue", "navigation.speedThroughWater"}},
    {"Depth",
     {"environment.depth.belowTransducer", "environment.depth.belowTransducer:graph",
      "environment.depth.belowKeel", "environment.depth.belowSurface",
      "environment.water.temperature"}},
    {"Course", {"navigation.courseOverGroundTrue", "navigation.speedOverGround"}},
    {"Waypoint",
     {"navigation.courseRhumbline.nextPoint.ID", "notifications.arrivalCircleEntered",
      "navigation.courseRhumbline.nextPoint.distance",
      "navigation.courseRhumbline.nextPoint.bearingTrue",
      "navigation.courseRhumbline.crossTrackError",
      "navigation.courseRhumbline.nextPoint.velocityMadeGood"}},
    {"Position",
     {"navigation.position.latitude", "navigation.position.longitude", "navigation.log",
      "navigation.trip.log"}},
    {"Weather",
     {"environment.outside.pressure", "environment.outside.pressure:graph",
      "environment.outside.temperature", "environment.outside.relativeHumidity"}},
};

PageWords page_for(const SuggestedPage& suggested,
                   const std::function<bool(nmea::Quantity)>& arrived) {
  PageWords page{std::string(suggested.title), {}};
  for (std::string_view name : suggested.instruments) {
    if (name.empty()) break;
    const std::optional<InstrumentChoice> instrument = instrument_named(name);
    if (instrument && arrived(instrument->quantity)) page.instruments.emplace_back(name);
  }
  page.instruments.resize(static_cast<std::size_t>(
      page.instruments.empty() ? 0 : slots_for(static_cast<int>(page.instruments.size()))));
  return page;
}

// Whether every instrument of `page` stands on one of `pages` already.
bool shown_already(const PageWords& page, const LayoutWords& pages) {
  return std::all_of(
      page.instruments.begin(), page.instruments.end(), [&](const std::string& name) {
        return name.empty() || std::any_of(pages.begin(), pages.end(), [&](const PageWords& shown) {
                 return std::find(shown.instruments.begin(), shown.instruments.end(), name) !=
                        shown.instruments.end();
               });
      });
}

}  // namespace

LayoutWords with_boat_pages(LayoutWords pages,
                            const std::function<bool(nmea::Quantity quantity)>& arrived) {
  for (const SuggestedPage& suggested : suggested_pages) {
    if (pages.size() >= std::size_t{most_pages}) break;
    PageWords page = page_for(suggested, arrived);
    if (page.instruments.empty() || shown_already(page, pages)) continue;
    pages.push_back(std::move(page));
  }
  return pages;
}

}  // namespace pelorix
