// Civil dates and days since 1970-01-01 (the proleptic Gregorian calendar, Howard Hinnant's
// algorithms): a sentence's date and time as seconds since 1970, and back for the read-out.
#pragma once

namespace pelorix::nmea {

struct CivilDate {
  long long year;
  int month;  // 1 to 12
  int day;    // 1 to 31
};

constexpr long long days_from_civil(long long year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long year_of_era = year - era * 400;
  const long long day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const long long day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

constexpr CivilDate civil_from_days(long long days) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long day_of_era = days - era * 146097;
  const long long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long long day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long long mp = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Whether year, month and day name a day of the calendar: no 31 February (which would count on
// into March), a 29 February only in a leap year.
constexpr bool is_civil_date(long long year, long long month, long long day) {
  if (month < 1 || month > 12 || day < 1) return false;
  constexpr int days_in[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return day <= days_in[month - 1] + (month == 2 && leap ? 1 : 0);
}

static_assert(days_from_civil(1970, 1, 1) == 0);
static_assert(days_from_civil(2000, 3, 1) == 11017);
static_assert(civil_from_days(11017).year == 2000 && civil_from_days(11017).month == 3);
static_assert(is_civil_date(2000, 2, 29) && !is_civil_date(1900, 2, 29) &&
              !is_civil_date(2026, 4, 31));

}  // namespace pelorix::nmea
