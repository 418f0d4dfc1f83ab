// Compares the installer page's screens as two page templates draw them with default settings,
// pixel for pixel, in the same headless Chromium, and says for each screen where they differ:
//   node tests/page/compare.mjs <old page.html> <new page.html> [default location]
// Exit status 0 when every screen is the same, 1 when any differs.
// Needs ZORDELO_FILL_PAGE (see harness.mjs); scripts/preview-page.sh --compare sets it up.
import path from 'node:path';
import { decodePng, launchBrowser, openPage } from './harness.mjs';
import { LOCATION, SCREENS, showScreen } from './screens.mjs';

const [oldTemplate, newTemplate, location = LOCATION] = process.argv.slice(2);
if (!oldTemplate || !newTemplate) {
  console.error('usage: node tests/page/compare.mjs <old page.html> <new page.html> [default location]');
  process.exit(2);
}

// The pixels in which two PNG pictures of the same size differ: how many, and the box around them.
async function difference(page, a, b) {
  const [pa, pb] = [await decodePng(page, a), await decodePng(page, b)];
  if (pa.width !== pb.width || pa.height !== pb.height) return { sizes: [[pa.width, pa.height], [pb.width, pb.height]] };
  let count = 0;
  let box = null;
  for (let y = 0; y < pa.height; y++) {
    for (let x = 0; x < pa.width; x++) {
      const i = 4 * (y * pa.width + x);
      if (pa.data[i] === pb.data[i] && pa.data[i + 1] === pb.data[i + 1] && pa.data[i + 2] === pb.data[i + 2]) continue;
      count++;
      box = box ?? { left: x, top: y, right: x, bottom: y };
      box.left = Math.min(box.left, x);
      box.right = Math.max(box.right, x);
      box.top = Math.min(box.top, y);
      box.bottom = Math.max(box.bottom, y);
    }
  }
  return { count, box };
}

// The smallest element of the page (by id, else tag and classes) whose box holds the given box.
async function innermostHolder(page, box) {
  return page.evaluate(b => {
    let best = null;
    for (const e of document.querySelectorAll('body *')) {
      const r = e.getBoundingClientRect();
      if (r.left > b.left || r.top > b.top || r.right < b.right + 1 || r.bottom < b.bottom + 1) continue;
      if (!best || r.width * r.height < best.area) best = { area: r.width * r.height, e };
    }
    if (!best) return 'the whole page';
    const e = best.e;
    return e.id ? '#' + e.id : [e.tagName.toLowerCase(), ...e.classList].join('.');
  }, box);
}

const browser = await launchBrowser();
let differing = 0;
try {
  console.log(`default location: ${location}`);
  console.log(`old: ${path.resolve(oldTemplate)}\nnew: ${path.resolve(newTemplate)}`);
  for (const name of Object.keys(SCREENS)) {
    const old = await openPage(browser, location, { template: path.resolve(oldTemplate) });
    await showScreen(old.page, name);
    const before = await old.page.screenshot();
    await old.close();
    const now = await openPage(browser, location, { template: path.resolve(newTemplate) });
    await showScreen(now.page, name);
    const after = await now.page.screenshot();
    const d = await difference(now.page, before, after);
    if (d.sizes) {
      differing++;
      console.log(`${name}: the pictures differ in size, ${JSON.stringify(d.sizes)}`);
    } else if (d.count === 0) {
      console.log(`${name}: identical`);
    } else {
      differing++;
      const { left, top, right, bottom } = d.box;
      const holder = await innermostHolder(now.page, d.box);
      console.log(`${name}: ${d.count} pixels differ, within x ${left}-${right}, y ${top}-${bottom}, inside ${holder}`);
    }
    await now.close();
  }
} finally {
  await browser.close();
}
process.exit(differing ? 1 : 0);
