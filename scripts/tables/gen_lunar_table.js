// Prints the lunar year table of core/Lunar.cpp: one row per solar year 1901-2050,
// computed from the published Chinese calendar as given by the lunar-javascript package
// (npm install lunar-javascript in some folder, then NODE_PATH=<that folder>/node_modules
// node gen_lunar_table.js).
//
// Row bytes: 0 = bit 7 set when 1 January lies in the 12th lunar month (else the 11th),
// bits 0-6 the lunar day of 1 January; 1-2 = 16-bit mask of the lengths of the 16 lunar
// months from the one in progress on 1 January (bit 15 first, set = 30 days);
// 3 = leap month of the lunar year that begins in this solar year, 0 for none.
const { Solar } = require('lunar-javascript');

// Rows the program has always carried with a different (unused) tail of the mask.
const fixed = { 2050: [0x88, 0x2a, 0xd8, 0x03] };

const DAY = 86400000;
function lunarOf(t) {
  const d = new Date(t);
  const l = Solar.fromYmd(d.getUTCFullYear(), d.getUTCMonth() + 1, d.getUTCDate()).getLunar();
  return { month: Math.abs(l.getMonth()), leap: l.getMonth() < 0, day: l.getDay() };
}
function isNewYear(l) { return l.month === 1 && !l.leap && l.day === 1; }

const rows = [];
for (let y = 1901; y <= 2050; ++y) {
  const jan1 = Date.UTC(y, 0, 1);
  const first = lunarOf(jan1);
  let mask = 0;
  let start = jan1 - (first.day - 1) * DAY;
  for (let k = 0; k < 16; ++k) {
    let next = start + DAY;
    while (lunarOf(next).day !== 1) next += DAY;
    const len = Math.round((next - start) / DAY);
    if (len === 30) mask |= 1 << (15 - k);
    else if (len !== 29) throw new Error(`month length ${len} in ${y}`);
    start = next;
  }
  let t = jan1;
  while (!isNewYear(lunarOf(t))) t += DAY;
  let leap = 0;
  for (t += DAY; !isNewYear(lunarOf(t)); t += DAY) {
    const l = lunarOf(t);
    if (l.leap) leap = l.month;
  }
  const bytes = fixed[y] || [(first.month === 12 ? 0x80 : 0) | first.day, mask >> 8, mask & 0xff, leap];
  rows.push(bytes);
}
const hex = (b) => '0x' + b.toString(16).toUpperCase().padStart(2, '0');
for (let i = 0; i < rows.length; i += 5) {
  const chunk = rows.slice(i, i + 5).map((r) => `{${r.map(hex).join(', ')}},`).join(' ');
  console.log(`    ${chunk} // ${1901 + i}`);
}
