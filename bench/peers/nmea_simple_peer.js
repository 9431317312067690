// Peer: nmea-simple (npm), the fastest of the parsers tried here, turns each line into a packet;
// its unsafe parser gives a sentence it has no codec for as an unknown packet instead of throwing,
// so every line is parsed. Prints the packets made and the sum of their members.
const fs = require('fs');
const { parseUnsafeNmeaSentence } = require('nmea-simple');

const text = fs.readFileSync(process.argv[2], 'latin1');
let packets = 0;
let members = 0;
for (const line of text.split('\r\n')) {
  if (line.length === 0) continue;
  let packet = null;
  try {
    packet = parseUnsafeNmeaSentence(line);
  } catch (e) {
    continue;
  }
  packets += 1;
  members += Object.keys(packet).length;
}
console.log(packets, members);
