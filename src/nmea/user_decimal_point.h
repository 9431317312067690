// The user's decimal separator: one answer for the window and pelorix-readout.
#pragma once

#include <string>

namespace pelorix::nmea {

// The decimal separator of the user's number settings (LC_ALL, LC_NUMERIC or LANG), as the C
// library finds it among the machine's installed locales; "." when the named locale is not
// installed. UTF-8 in a UTF-8 locale.
//
// Leaves the C library's LC_NUMERIC at "C", so that its number reading and writing use "." as
// the sentences do, whatever the user's settings (Qt sets the user's locale at start-up). It
// changes the process's locale for a moment: call it from the main thread, at start-up.
//
// Why the C library and not Qt's QLocale: Qt carries its own locale data, so with LANG naming a
// German locale that the machine does not have, the window wrote "12,3" while pelorix-readout (and
// every other program on the machine) wrote "12.3". Both now ask here, and the machine's installed
// locales give one answer.
std::string user_decimal_point();

}  // namespace pelorix::nmea
