// "Pages for what this boat sends": pages made for the quantities that arrived, added after the
// user's own. Plain C++.
#pragma once

#include <functional>

#include "layout/layout.h"

namespace pelorix {

// `pages` with a page added for each subject of which something arrived (`arrived` says which
// quantities did): a Wind page with the dial, a Boat page with heading and speed through water, and
// so on, each with the instruments of what arrived. A page whose every instrument stands on one of
// `pages` already is not added; nor is any beyond most_pages.
LayoutWords with_boat_pages(LayoutWords pages,
                            const std::function<bool(nmea::Quantity quantity)>& arrived);

}  // namespace pelorix
