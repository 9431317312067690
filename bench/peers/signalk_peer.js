// Peer: Signal K's NMEA 0183 parser turns each line into a Signal K delta; prints the deltas made
// and the values they carry.
const fs = require('fs');
const Parser = require('@signalk/nmea0183-signalk');

const parser = new Parser();
const text = fs.readFileSync(process.argv[2], 'latin1');
let deltas = 0;
let values = 0;
for (const line of text.split('\r\n')) {
  if (line.length === 0) continue;
  let delta = null;
  try {
    delta = parser.parse(line);
  } catch (e) {
    continue;
  }
  if (delta && delta.updates) {
    deltas += 1;
    for (const update of delta.updates) values += update.values.length;
  }
}
console.log(deltas, values);
