// The installer page for users who depend on assistive settings, in headless Chromium: what
// axe-core finds on each screen, what the accessibility tree tells a screen reader, how the page
// shows in a Windows contrast theme (forced colours, with a light and a dark palette) and with
// reduced motion, and how a long location shows in its field.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { axeViolations, decodePng, picture, settleScreen } from './harness.mjs';
import { pagesForThisFile } from './pages.mjs';
import { LOCATION, SCREENS, showScreen } from './screens.mjs';

const LONG = String.raw`C:\Users\Árvíztűrő Tükörfúrógép\AppData\Local\Programs\Zordelo`;
const FIRST_TIP = 'Az első pénzből vegyél vascsákányt, utána gyűjts a szénmozdonyra.';
const PALETTES = {
  light: { forcedColors: 'active', colorScheme: 'light' },
  dark: { forcedColors: 'active', colorScheme: 'dark' },
};

const withPage = pagesForThisFile(LOCATION);

// Chromium's own accessibility tree, as a screen reader gets it: the nodes that are not ignored,
// each as { role, name, value, ...properties }.
async function accessibilityTree(page) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  return nodes
    .filter(n => !n.ignored)
    .map(n => ({
      role: n.role?.value,
      name: n.name?.value,
      ...(n.value ? { value: n.value.value } : {}),
      ...Object.fromEntries((n.properties ?? []).map(p => [p.name, p.value.value])),
    }));
}

const rgb = css => css.match(/\d+/g).slice(0, 3).map(Number);
const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
// How many pixels of two pictures of the same size differ plainly to the eye (not by a shade).
async function plainlyDiffering(page, a, b) {
  const [pa, pb] = [await decodePng(page, a), await decodePng(page, b)];
  let n = 0;
  for (let y = 0; y < pa.height; y++) for (let x = 0; x < pa.width; x++) if (distance(pa.at(x, y), pb.at(x, y)) > 64) n++;
  return n;
}

// The page's background colour: in a contrast theme, the system's window colour.
const canvasColour = async page => rgb(await page.evaluate(() => getComputedStyle(document.body).backgroundColor));

describe('axe-core', () => {
  test('finds no violation on any screen', async () => {
    const found = {};
    for (const name of Object.keys(SCREENS)) {
      await withPage({}, async (view, page) => {
        await showScreen(page, name);
        found[name] = await axeViolations(page);
      });
    }
    assert.deepEqual(found, Object.fromEntries(Object.keys(SCREENS).map(name => [name, []])));
  });
});

describe('accessibility tree', () => {
  test('everything stands in the banner or the main landmark', () =>
    withPage({}, async (view, page) => {
      const top = (await page.locator('body').ariaSnapshot()).split('\n').filter(line => line.startsWith('- '));
      assert.deepEqual(top, ['- banner:', '- main:']);
    }));

  test('the location field is named and holds the whole location', () =>
    withPage({ location: LONG }, async (view, page) => {
      await page.click('#tg');
      assert.equal(await page.locator('#dir').ariaSnapshot(), `- textbox "Telepítési mappa": ${LONG}`);
    }));

  test('the progress bar carries its value and the status line is a polite live region', () =>
    withPage({}, async (view, page) => {
      await page.click('#go');
      await page.evaluate('progress(42,"Fájlok másolása…")');
      assert.equal(
        await page.locator('#p-prog').ariaSnapshot(),
        ['- text: 42%', '- progressbar "Telepítés"', '- status: Fájlok másolása…', `- text: ${FIRST_TIP}`].join('\n'));
      const tree = await accessibilityTree(page);
      assert.deepEqual(
        tree.filter(n => n.role === 'progressbar').map(({ role, name, value, valuemin, valuemax }) => ({ role, name, value, valuemin, valuemax })),
        [{ role: 'progressbar', name: 'Telepítés', value: 42, valuemin: 0, valuemax: 100 }]);
      assert.deepEqual(
        tree.filter(n => n.role === 'status').map(({ live, atomic }) => ({ live, atomic })),
        [{ live: 'polite', atomic: true }]);
      assert.equal(await page.getAttribute('.track', 'aria-valuetext'), '42%, Fájlok másolása…');
    }));

  test('a status repeated with the next percentage is not written again, so it is not read out again', () =>
    withPage({}, async (view, page) => {
      await page.click('#go');
      await page.evaluate('progress(42,"Fájlok másolása…")');
      await page.evaluate(() => {
        window.__statChanges = 0;
        new MutationObserver(m => (window.__statChanges += m.length)).observe(document.getElementById('stat'), {
          childList: true,
          characterData: true,
          subtree: true,
        });
      });
      const changes = () => page.evaluate(() => new Promise(r => setTimeout(() => r(window.__statChanges))));
      await page.evaluate('progress(43,"Fájlok másolása…")');
      assert.equal(await changes(), 0);
      assert.deepEqual(
        [await page.getAttribute('.track', 'aria-valuenow'), await page.getAttribute('.track', 'aria-valuetext')],
        ['43', '43%, Fájlok másolása…']);
      await page.evaluate('progress(88,"Parancsikonok létrehozása…")');
      assert.ok((await changes()) > 0);
      assert.equal(await page.locator('#stat').ariaSnapshot(), '- status: Parancsikonok létrehozása…');
      assert.equal(await page.getAttribute('.track', 'aria-valuetext'), '88%, Parancsikonok létrehozása…');
    }));

  test('the error message is an assertive live region', () =>
    withPage({}, async (view, page) => {
      await page.click('#go');
      await page.evaluate('fail("Hozzáférés megtagadva. (os error 5)")');
      assert.equal(
        await page.locator('#p-error').ariaSnapshot(),
        ['- heading "Valami nem sikerült" [level=2]', '- alert: Hozzáférés megtagadva. (os error 5)', '- button "Bezárás"'].join('\n'));
      const alerts = (await accessibilityTree(page)).filter(n => n.role === 'alert');
      assert.deepEqual(alerts.map(({ live, atomic }) => ({ live, atomic })), [{ live: 'assertive', atomic: true }]);
    }));
});

// Brings the page to the done screen, or to the error screen.
const toDone = async page => {
  await page.click('#go');
  await page.evaluate(`done(${JSON.stringify(LOCATION)})`);
  await settleScreen(page);
};
const toError = async page => {
  await page.click('#go');
  await page.evaluate('fail("hiba")');
  await settleScreen(page);
};
const openOptions = async page => {
  await page.click('#tg');
  await settleScreen(page);
};

// Nothing focused, nothing hovered.
async function rest(page) {
  await page.evaluate(() => document.activeElement?.blur());
  await page.mouse.move(1, 300);
}

describe('Windows contrast themes', () => {
  for (const [palette, media] of Object.entries(PALETTES)) {
    test(`${palette}: each tick box shows whether it is ticked`, () =>
      withPage({ media }, async (view, page) => {
        const boxPicture = async id => {
          await rest(page);
          return picture(page, '#' + id, 2);
        };
        const check = async id => {
          assert.equal(await page.isChecked('#' + id), true, id);
          const ticked = await boxPicture(id);
          // Unticked by script: Chromium marks a clicked box with a coloured border for a while,
          // which would tell the two pictures apart by itself.
          await page.evaluate(id => (document.getElementById(id).checked = false), id);
          const unticked = await boxPicture(id);
          const tickShows = await plainlyDiffering(page, ticked, unticked);
          assert.ok(tickShows > 10, `${id}: ${tickShows} pixels tell ticked from unticked`);
          // An unticked box is still seen.
          await page.evaluate(id => (document.getElementById(id).style.visibility = 'hidden'), id);
          const boxShows = await plainlyDiffering(page, unticked, await boxPicture(id));
          assert.ok(boxShows > 10, `${id}: ${boxShows} pixels show the unticked box`);
          await page.evaluate(id => (document.getElementById(id).style.visibility = ''), id);
        };
        await openOptions(page);
        await check('c-desk');
        await check('c-start');
        await toDone(page);
        await check('c-run');
      }));

    test(`${palette}: every button has a visible border and its label, the install button a whole rectangle`, () =>
      withPage({ media }, async (view, page) => {
        const canvas = await canvasColour(page);
        const check = async id => {
          const s = await page.evaluate(id => {
            const c = getComputedStyle(document.getElementById(id));
            return {
              styles: ['Top', 'Right', 'Bottom', 'Left'].map(side => c[`border${side}Style`]),
              widths: ['Top', 'Right', 'Bottom', 'Left'].map(side => parseFloat(c[`border${side}Width`])),
              border: c.borderTopColor,
              color: c.color,
              clip: c.clipPath,
            };
          }, id);
          assert.deepEqual(s.styles, ['solid', 'solid', 'solid', 'solid'], id);
          assert.ok(s.widths.every(w => w >= 1), `${id}: ${s.widths}`);
          assert.equal(s.clip, 'none', id);
          const border = rgb(s.border);
          const label = rgb(s.color);
          assert.ok(distance(border, canvas) > 100, `${id}: border ${border} on ${canvas}`);
          // The label (text or icon) shows inside the border in its own colour.
          await rest(page);
          const p = await decodePng(page, await picture(page, '#' + id));
          let ink = 0;
          for (let y = 3; y < p.height - 3; y++) {
            for (let x = 3; x < p.width - 3; x++) if (distance(p.at(x, y), label) < distance(p.at(x, y), canvas)) ink++;
          }
          assert.ok(ink > 5, `${id}: ${ink} pixels of the label`);
          return { p, border };
        };
        await openOptions(page);
        for (const id of ['min', 'x', 'tg', 'br']) await check(id);
        // The install button's border runs round its whole box, the top right corner included.
        const { p, border } = await check('go');
        const edge = [
          [p.width >> 1, 0],
          [p.width - 2, 1],
          [p.width - 1, p.height >> 1],
          [1, p.height - 2],
        ];
        for (const [x, y] of edge) {
          assert.ok(distance(p.at(x, y), border) < distance(p.at(x, y), canvas), `go at ${x},${y}: ${p.at(x, y)}, border ${border}`);
        }
        await toDone(page);
        await check('fin');
      }));

    test(`${palette}: the progress bar shows its filling`, () =>
      withPage({ media }, async (view, page) => {
        await page.click('#go');
        await page.evaluate('progress(42,"Fájlok másolása…")');
        await settleScreen(page);
        const canvas = await canvasColour(page);
        const p = await decodePng(page, await picture(page, '.track'));
        const y = p.height >> 1;
        const filled = p.at(Math.round(p.width * 0.2), y);
        const empty = p.at(Math.round(p.width * 0.8), y);
        assert.ok(distance(filled, empty) > 100, `filled ${filled}, empty ${empty}`);
        assert.ok(distance(empty, canvas) < 10, `empty ${empty} on ${canvas}`);
      }));

    test(`${palette}: every focus ring shows`, async () => {
      const screens = [
        [openOptions, ['min', 'x', 'go', 'tg', 'br', 'c-desk', 'c-start']],
        [toDone, ['c-run', 'fin']],
        [toError, ['cl']],
      ];
      for (const [prepare, ids] of screens) {
        await withPage({ media }, async (view, page) => {
          await prepare(page);
          await rest(page);
          const plain = {};
          for (const id of ids) plain[id] = await picture(page, '#' + id, 6);
          // A key press makes the focus keyboard focus; focus moved on from there stays so.
          await page.keyboard.press('Tab');
          for (const id of ids) {
            await page.focus('#' + id);
            assert.equal(await page.evaluate(() => document.activeElement.matches(':focus-visible')), true, id);
            const ring = await plainlyDiffering(page, await picture(page, '#' + id, 6), plain[id]);
            assert.ok(ring > 20, `${id}: ${ring} pixels of a focus ring`);
          }
        });
      }
    });
  }
});

describe('reduced motion', () => {
  test('nothing moves: screens, progress, the done mark and tips show at once', async () => {
    // Each change, and how many animations and transitions run right after it, in the same task.
    const STEPS = [
      ['progress screen', "el('go').click()"],
      ['progress', 'progress(42,"Fájlok másolása…")'],
      ['done screen', 'done("C:\\\\x")'],
      ['error screen', 'fail("hiba")'],
    ];
    const runningAfter = (page, code) =>
      page.evaluate(code => {
        (0, eval)(code);
        return document.getAnimations().length;
      }, code);
    for (const reducedMotion of ['no-preference', 'reduce']) {
      await withPage({ media: { reducedMotion } }, async (view, page) => {
        const seen = [];
        for (const [when, code] of STEPS) seen.push([when, await runningAfter(page, code)]);
        if (reducedMotion === 'reduce') {
          assert.deepEqual(seen, STEPS.map(([when]) => [when, 0]));
        } else {
          // With motion, each of these starts something: the check above can see it.
          for (const [when, n] of seen) assert.ok(n > 0, `${when}: ${n}`);
        }
      });
    }
    // What shows right after each change, with no time passing.
    await withPage({ media: { reducedMotion: 'reduce' } }, async (view, page) => {
      assert.equal(await page.evaluate(() => document.getAnimations().length), 0, 'at load');
      await page.click('#go');
      const shown = await page.evaluate(() => ({
        opacity: getComputedStyle(document.getElementById('p-prog')).opacity,
        tip: document.getElementById('tip').textContent,
      }));
      assert.deepEqual(shown, { opacity: '1', tip: FIRST_TIP });
      await page.evaluate('progress(42,"Fájlok másolása…")');
      const bar = await page.evaluate(() => ({
        fill: document.getElementById('fill').getBoundingClientRect().width,
        track: document.querySelector('.track').clientWidth,
      }));
      assert.ok(Math.abs(bar.fill - bar.track * 0.42) < 0.5, `fill ${bar.fill} of ${bar.track}`);
      await page.evaluate('done("C:\\\\x")');
      assert.deepEqual(
        await page.evaluate(() => [...document.querySelectorAll('.ring circle, .ring path')].map(e => getComputedStyle(e).strokeDashoffset)),
        ['0px', '0px']);
    });
  });
});

describe('location field', () => {
  // Which part of the field's text shows: the caret offsets at the left and right edges of its
  // text area, and how many pixels of text the rightmost 60 px of that area hold.
  async function shown(page) {
    await page.mouse.move(1, 300);
    const at = await page.evaluate(() => {
      const f = document.getElementById('dir');
      const r = f.getBoundingClientRect();
      const c = getComputedStyle(f);
      const left = r.left + parseFloat(c.borderLeftWidth) + parseFloat(c.paddingLeft);
      const right = r.right - parseFloat(c.borderRightWidth) - parseFloat(c.paddingRight);
      const offset = x => document.caretPositionFromPoint(x, r.top + r.height / 2).offset;
      return { from: offset(left + 1), to: offset(right - 1), inner: [left - r.left, right - r.left] };
    });
    const p = await decodePng(page, await picture(page, '#dir'));
    let ink = 0;
    for (let y = 0; y < p.height; y++) {
      for (let x = Math.round(at.inner[1]) - 60; x < at.inner[1]; x++) if (Math.max(...p.at(x, y)) > 120) ink++;
    }
    return { from: at.from, to: at.to, ink };
  }
  const field = page =>
    page.evaluate(() => {
      const f = document.getElementById('dir');
      return { value: f.value, title: f.title, ellipsis: getComputedStyle(f.parentNode, '::before').content !== 'none' };
    });

  // The field shows the end of a long location, where its last component is, behind an
  // ellipsis; it holds the whole text for assistive technology and for the pointer's tooltip.
  async function showsEnd(page, location) {
    assert.deepEqual(await field(page), { value: location, title: location, ellipsis: true });
    const s = await shown(page);
    assert.ok(s.from > 0, `${location}: shown from offset ${s.from}, though too long to show whole`);
    assert.ok(s.from <= location.lastIndexOf('\\'), `${location}: shows from ${s.from} only`);
    assert.equal(s.to, location.length, location);
    assert.ok(s.ink > 20, `${location}: ${s.ink} pixels of text at the end`);
  }

  test('a long location shows its last component, after load and after each setDir', () =>
    withPage({ location: LONG }, async (view, page) => {
      await page.click('#tg');
      await showsEnd(page, LONG);
      const picked = String.raw`D:\Játékok és egyéb hosszú nevű mappák\Zordelo`;
      await page.evaluate(`setDir(${JSON.stringify(picked)})`);
      await showsEnd(page, picked);
      // Picked while the panel is closed, seen when it opens.
      await page.click('#tg');
      const later = String.raw`E:\Nagyon hosszú mappanév, amely nem fér ki\Zordelo`;
      await page.evaluate(`setDir(${JSON.stringify(later)})`);
      await page.click('#tg');
      await showsEnd(page, later);
      assert.equal(await page.evaluate(() => dir), later);
    }));

  test('a location that fits shows whole, from its start, without an ellipsis', () =>
    withPage({ location: LONG }, async (view, page) => {
      await page.click('#tg');
      const short = String.raw`D:\Zordelo`;
      await page.evaluate(`setDir(${JSON.stringify(short)})`);
      assert.deepEqual(await field(page), { value: short, title: short, ellipsis: false });
      const s = await shown(page);
      assert.deepEqual([s.from, s.to], [0, short.length]);
    }));
});
