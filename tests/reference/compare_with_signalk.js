#!/usr/bin/env node
// Compares what Pelorix reads from an NMEA 0183 log (`pelorix-readout --values LOG`) with what
// the Signal K project's own parser (npm @signalk/nmea0183-signalk) reads from it, value by value.
//   node compare_with_signalk.js [--every-rule] LOG VALUES QUANTITY_H
// LOG is the log, VALUES the output of `pelorix-readout --values LOG`, QUANTITY_H the quantity
// table (src/quantity/quantity.h), whose Signal K paths are the ones Pelorix reads. Angles are
// compared modulo a turn, every value to a relative 1e-6 (the parser's knot and degree factors are
// rounded). Where Pelorix differs on purpose, a named rule below says why; every difference no
// rule explains is printed and the exit status is 1. Each rule's count is printed; with
// --every-rule a rule that explained nothing fails too, so that a made-up log pins each one.
'use strict'
const fs = require('fs')
const Parser = require('@signalk/nmea0183-signalk')

const args = process.argv.slice(2)
const everyRule = args[0] === '--every-rule'
const [logFile, valuesFile, quantityHeader] = everyRule ? args.slice(1) : args
if (!quantityHeader) {
  console.error('usage: compare_with_signalk.js LOG VALUES QUANTITY_H')
  process.exit(2)
}

// The lines as Pelorix counts them: each ends in CR LF; what follows the last CR LF is no line.
const lines = fs.readFileSync(logFile, 'latin1').split('\r\n').slice(0, -1)
const knownPaths = new Set(
  [...fs.readFileSync(quantityHeader, 'utf8').matchAll(/"((?:environment|navigation|steering|notifications)\.[A-Za-z.]+)"/g)].map((m) => m[1]))

// The parser names some of Pelorix's paths otherwise. APB's bearing from the boat to the
// destination is the bearing to the next waypoint that RMB sends (the parser's later versions
// give it at nextPoint.bearingTrue or Magnetic too).
const aliases = {
  'environment.outside.humidity': 'environment.outside.relativeHumidity',
  'navigation.courseRhumbline.bearingToDestinationTrue': 'navigation.courseRhumbline.nextPoint.bearingTrue',
  'navigation.courseRhumbline.bearingToDestinationMagnetic': 'navigation.courseRhumbline.nextPoint.bearingMagnetic',
}

const isAngle = (path) =>
  /angle|direction|heading|courseOverGround|bearing|set(True|Magnetic)|magnetic(Variation|Deviation)|attitude|rudder/i.test(path)

function close(path, a, b) {
  if (typeof a === 'string' || typeof b === 'string') return a === b
  let d = Math.abs(a - b)
  if (isAngle(path)) d = Math.min(d, Math.abs(d - 2 * Math.PI))
  return d <= 1e-6 * Math.max(Math.abs(a), Math.abs(b)) || d <= 1e-12
}

// A notification that stands for a yes or no (the arrival circle entered): raised is 1, null 0.
const flags = new Set(['notifications.arrivalCircleEntered'])

// Each value of a Signal K delta by path; objects (a position, the current) by member. A name
// (a waypoint's id) stays a string.
function referenceValues(line) {
  const out = []
  let delta
  try {
    delta = new Parser().parse(line)
  } catch (e) {
    return out  // the parser refuses the line (its checksum, a status it throws on)
  }
  for (const update of (delta && delta.updates) || []) {
    for (const { path, value } of update.values || []) {
      const add = (p, v) => {
        p = aliases[p] || p
        if (path === 'navigation.datetime' && typeof v === 'string') v = Date.parse(v) / 1000
        const usable = (typeof v === 'number' && Number.isFinite(v)) || typeof v === 'string'
        if (usable && knownPaths.has(p)) out.push([p, v])
      }
      if (flags.has(path)) {
        add(path, value === null ? 0 : 1)
      } else if (value !== null && typeof value === 'object') {
        for (const [member, v] of Object.entries(value)) add(`${path}.${member}`, v)
      } else {
        add(path, value)
      }
    }
  }
  return out
}

const fieldsOf = (line) => line.split('*')[0].split(',')
const formatter = (line) => line.slice(3, 6)

// Where Pelorix differs on purpose. `extra`: Pelorix has a value the parser has not; `missing`:
// the parser has one Pelorix has not; `differs`: both have one, and they differ.
const rules = [
  {
    name: 'a status or mode that says "not valid" gives no value (RMB, APB, XTE, VTG)',
    missing: (line) => {
      const f = fieldsOf(line)
      switch (formatter(line)) {
        case 'RMB': return f[1] !== 'A' || f[14] === 'N'
        case 'APB': return f[1] !== 'A' || f[2] !== 'A' || f[15] === 'N'
        case 'XTE': return f[1] !== 'A' || f[2] !== 'A' || f[6] === 'N'
        case 'VTG': return f[9] === 'N'
        default: return false
      }
    },
  },
  {
    name: 'an empty field is no value (the parser reads some as 0, an id as "")',
    missing: (line, path, theirs) => theirs === 0 || theirs === '',
  },
  {
    name: 'RMB\'s destination id and arrival (the parser reads neither from RMB, only from APB)',
    extra: (line, path) =>
      formatter(line) === 'RMB' && ['navigation.courseRhumbline.nextPoint.ID', 'notifications.arrivalCircleEntered'].includes(path),
  },
  {
    name: 'an MWV speed with an unknown unit letter is no speed (the parser takes it as m/s)',
    missing: (line, path) =>
      formatter(line) === 'MWV' && !['K', 'M', 'N'].includes(fieldsOf(line)[4]) && /speed/.test(path),
  },
  {
    name: 'a field that is not wholly a number is no value ("-1.-3"; the parser reads "-1")',
    missing: (line) => fieldsOf(line).some((f) => /^[-+]?[0-9][0-9.+-]*$/.test(f) && !/^[-+]?(\d+\.?\d*|\.\d+)$/.test(f)),
  },
  {
    name: 'MWD\'s and VWT\'s directions and angle come without a speed too (the parser drops the line)',
    extra: (line, path) => ['MWD', 'VWT'].includes(formatter(line)) && !/speed/.test(path),
  },
  {
    name: 'XDR\'s air temperature, pressure, humidity, heel, pitch and rudder (the parser reads no XDR)',
    extra: (line) => formatter(line) === 'XDR',
  },
  {
    name: 'HDG\'s sensor heading is the compass heading even with no deviation sent',
    extra: (line, path) => formatter(line) === 'HDG' && path === 'navigation.headingCompass',
  },
  {
    name: 'a field outside what its quantity can be is no value, and nothing is worked out from it (HDG, DPT; the parser checks no range)',
    missing: (line) => {
      const f = fieldsOf(line).map(Number)
      switch (formatter(line)) {
        case 'HDG': return !(f[1] >= 0 && f[1] <= 360) || Math.abs(f[2]) > 180 || Math.abs(f[4]) > 180
        case 'DPT': return Math.abs(f[2]) > 100
        default: return false
      }
    },
  },
  {
    name: 'VLW\'s unit letter counts: K is kilometres, another letter no distance (the parser reads nautical miles whatever the letter)',
    differs: (line) => formatter(line) === 'VLW',
    missing: (line, path) => formatter(line) === 'VLW' && /log/.test(path),
  },
  {
    name: 'the letters T and M say which bearing is true and which magnetic wherever they stand (the parser goes by their places: VTG, VHW and VDR read a swapped pair the wrong way round, MWD drops it)',
    differs: (line) => {
      const f = fieldsOf(line)
      return ['VTG', 'VHW', 'VDR'].includes(formatter(line)) && f[2] === 'M' && f[4] === 'T'
    },
    extra: (line) => {
      const f = fieldsOf(line)
      return formatter(line) === 'MWD' && f[2] === 'M' && f[4] === 'T'
    },
  },
  {
    name: 'a date the calendar has not (31 February) is no date (the parser counts on into March)',
    missing: (line, path) => formatter(line) === 'ZDA' && path === 'navigation.datetime',
  },
  {
    name: 'BWC\'s waypoint, bearing and distance, along the great circle, are the next waypoint\'s, as RMB\'s (the parser keeps them under courseGreatCircle, which Pelorix does not read)',
    extra: (line) => formatter(line) === 'BWC',
  },
  {
    name: 'BWR\'s bearings are from the boat to the waypoint, nextPoint\'s as RMB\'s (the parser files them as the leg\'s track, bearingTrack), and its id is read',
    extra: (line, path) => formatter(line) === 'BWR' && /nextPoint\.(bearing|ID)/.test(path),
    missing: (line, path) => formatter(line) === 'BWR' && /bearingTrack/.test(path),
  },
  {
    name: 'a distance in kilometres is a thousand metres a kilometre (XTE, APB, BWR with K; the parser\'s kilometres to metres leaves the number as it is)',
    differs: (line, path, ours, theirs) => {
      const unit = { XTE: 5, APB: 5, BWR: 11 }[formatter(line)]
      return unit !== undefined && fieldsOf(line)[unit] === 'K' && close(path, ours, theirs * 1000)
    },
  },
  {
    name: 'knots are read before m/s or km/h where a sentence sends both; they agree to both fields\' rounding',
    // Half a tenth of a knot plus half a tenth of a metre a second.
    differs: (line, path, ours, theirs) =>
      ['MWD', 'VWT', 'VTG'].includes(formatter(line)) && /speed/i.test(path) && Math.abs(ours - theirs) <= 0.076,
  },
]
const counts = new Map(rules.map((r) => [r.name, 0]))

function explained(kind, ...args) {
  const rule = rules.find((r) => r[kind] && r[kind](...args))
  if (rule) counts.set(rule.name, counts.get(rule.name) + 1)
  return rule !== undefined
}

// Pelorix's values by line: LINE<TAB>PATH<TAB>VALUE, a name's VALUE a JSON string.
const ours = new Map()
for (const row of fs.readFileSync(valuesFile, 'utf8').split('\n')) {
  if (!row) continue
  const [n, path, value] = row.split('\t')
  const number = Number(n)
  if (!ours.has(number)) ours.set(number, [])
  ours.get(number).push([path, value.startsWith('"') ? JSON.parse(value) : Number(value)])
}

const problems = []
let compared = 0
lines.forEach((line, i) => {
  const n = i + 1
  const mine = ours.get(n) || []
  const theirs = referenceValues(line)
  for (const [path, value] of mine) {
    const same = theirs.filter(([p]) => p === path)
    if (same.length === 0) {
      if (!explained('extra', line, path, value)) problems.push(`${n}: ${path}=${value} only in Pelorix: ${line}`)
    } else if (same.some(([, v]) => close(path, value, v))) {
      ++compared
    } else if (!explained('differs', line, path, value, same[0][1])) {
      problems.push(`${n}: ${path}=${value}, the parser ${same.map(([, v]) => v).join(' ')}: ${line}`)
    }
  }
  for (const [path, value] of theirs) {
    if (mine.some(([p]) => p === path)) continue
    if (!explained('missing', line, path, value)) problems.push(`${n}: ${path}=${value} only in the parser: ${line}`)
  }
})

console.log(`${compared} values the same in ${lines.length} lines`)
for (const [name, count] of counts) console.log(`${String(count).padStart(6)}  ${name}`)
for (const p of problems) console.log(`DIFFERS ${p}`)
const idle = everyRule ? [...counts].filter(([, count]) => count === 0) : []
for (const [name] of idle) console.log(`UNUSED rule: ${name}`)
process.exit(problems.length === 0 && idle.length === 0 && compared > 0 ? 0 : 1)
