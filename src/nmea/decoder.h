// The sentence decoder: one NMEA 0183 line in, readings of what it measured out.
#pragma once

#include <cstdint>
#include <string_view>

#include "nmea/line_scan.h"
#include "nmea/readings.h"

namespace pelorix::nmea {

// Which sentences give the eight quantities of the default pages (depth, water temperature,
// apparent wind, course and speed over ground, position). By default the seven that always gave
// them (GLL, GGA, DBT, RMA, RMC, MTW, VWR), so that a log shows on those pages exactly as it always
// has; on request also the newer sentences that carry them (DPT's depth, MWV's apparent wind,
// VTG's course and speed, MDA's water temperature). Every other quantity comes from every sentence
// that carries it.
enum class FaceSources : std::uint8_t { original_sentences, every_sentence };

// Decodes one line (without its CR LF) into `out`, which it clears first. Lines that do not start
// with "$", proprietary sentences ("$P...") and formatters outside the sentence table
// (nmea/sentences.h) yield nothing. The readings' views point into `line`.
void decode_sentence(std::string_view line, Readings& out,
                     FaceSources face_sources = FaceSources::original_sentences);
// The same from the line's scan (nmea/line_scan.h), which the stream made for the checksum.
void decode_sentence(std::string_view line, const LineScan& scan, Readings& out,
                     FaceSources face_sources = FaceSources::original_sentences);

}  // namespace pelorix::nmea
