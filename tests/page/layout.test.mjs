// How the page sits in the window and how its CSS animations place things over time. The CSS
// animations are frozen at chosen times, so boxes and computed styles do not depend on wall time.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startBrowser, openPage, artifactsDir } from './support/harness.mjs';

let browser;
before(async () => {
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
});

async function withPage(options, body) {
  const session = await openPage(browser, options);
  try {
    await body(session);
  } finally {
    await session.close();
  }
}

const near = (actual, expected, slack, what) =>
  assert.ok(Math.abs(actual - expected) <= slack, `${what}: ${actual}, expected ${expected} ± ${slack}`);

test('the card sits in the middle of the window and the page never scrolls', async (t) => {
  const cases = [
    { name: 'normal window 1280 × 800', width: 1280, height: 800, cardWidth: 420 },
    { name: 'narrow window 400 × 800: 92 % of the width', width: 400, height: 800, cardWidth: 368 },
    { name: 'just under the 457px switch', width: 456, height: 600, cardWidth: 456 * 0.92 },
  ];
  for (const { name, width, height, cardWidth } of cases) {
    await t.test(name, () =>
      withPage({ viewport: { width, height } }, async (session) => {
        await session.playTo(1000, 100);
        const m = await session.page.evaluate(() => {
          const box = (el) => {
            const r = el.getBoundingClientRect();
            return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height };
          };
          const root = document.documentElement;
          return {
            overflow: [root, document.body].map((el) => getComputedStyle(el).overflow),
            client: [root.clientWidth, root.clientHeight],
            inner: [innerWidth, innerHeight],
            card: box(document.querySelector('.card')),
            badge: box(document.querySelector('.badge')),
            chips: [...document.querySelectorAll('.chip')].map(box),
            track: box(document.querySelector('.progress-track')),
          };
        });
        assert.deepEqual(m.overflow, ['hidden', 'hidden']);
        // A scroll bar would take its width from the client area.
        assert.deepEqual(m.client, m.inner);

        near(m.card.width, cardWidth, 0.5, 'card width');
        near(m.card.left, (width - m.card.width) / 2, 0.5, 'card left');
        near(m.card.top, (height - m.card.height) / 2, 0.5, 'card top');

        // The badge straddles the card's top border, centred on it.
        assert.ok(m.badge.top < m.card.top && m.badge.bottom > m.card.top, 'badge across the top edge');
        near((m.badge.left + m.badge.right) / 2, (m.card.left + m.card.right) / 2, 1, 'badge centre');

        // Chips wrap rather than spill out of the card's padding box.
        for (const chip of m.chips) {
          assert.ok(chip.left >= m.card.left + 4 + 48 - 0.5 && chip.right <= m.card.right - 4 - 48 + 0.5, `chip inside the card: ${JSON.stringify(chip)}`);
        }
        near(m.track.width, m.card.width - 2 * (4 + 48), 0.5, 'track width');
      }));
  }
});

test('CSS animations place things where they should be at each time', () =>
  withPage({}, async (session) => {
    // at (ms after load), element, expected opacity, expected transform, fill width as a share of the track
    const cases = [
      { at: 0, selector: '.card', opacity: 0, transform: 'scale(0.85) translateY(30px)' },
      { at: 1000, selector: '.card', opacity: 1, transform: 'none' },
      { at: 100, selector: '.chip:nth-child(3)', opacity: 0, transform: 'scale(0.5) translateY(10px)' },
      { at: 1000, selector: '.chip:nth-child(3)', opacity: 1, transform: 'none' },
      { at: 1000, selector: '.bg-shape-2', opacity: 0.15, transform: 'rotate(-10deg)' }, // before its 1.5 s delay
      { at: 1500 + 4000, selector: '.bg-shape-2', opacity: 0.2, transform: 'translateY(-18px) rotate(-5deg)' },
      { at: 0, selector: '.bg-shape-1', opacity: 0.12, transform: 'rotate(15deg)' },
      { at: 2100, selector: '.achievement', opacity: 0, transform: 'translateX(180px)' },
      { at: 2700, selector: '.achievement', opacity: 1, transform: 'none' },
      { at: 4400, selector: '.achievement', opacity: 1, transform: 'none' },
      { at: 5000, selector: '.achievement', opacity: 0, transform: 'translateX(180px)' },
      { at: 0, selector: '#bar', fill: 0 },
      { at: 560, selector: '#bar', fill: 0.18 },
      { at: 1260, selector: '#bar', fill: 0.42 },
      { at: 2520, selector: '#bar', fill: 0.92 },
      { at: 2800, selector: '#bar', fill: 1 },
      { at: 8000, selector: '#bar', fill: 1 },
    ];
    for (const { at, selector, opacity, transform, fill } of cases) {
      await session.freezeAnimationsAt(at);
      const got = await session.page.evaluate(
        ([sel, expectedTransform]) => {
          const el = document.querySelector(sel);
          const style = getComputedStyle(el);
          const actual = new DOMMatrix(style.transform === 'none' ? '' : style.transform);
          const expected = new DOMMatrix(expectedTransform === 'none' ? '' : expectedTransform ?? '');
          const a = actual.toFloat64Array();
          const e = expected.toFloat64Array();
          return {
            opacity: Number(style.opacity),
            transformGap: Math.max(...a.map((v, i) => Math.abs(v - e[i]))),
            fill: parseFloat(style.width) / el.parentElement.clientWidth,
          };
        },
        [selector, transform],
      );
      const what = `${selector} at ${at} ms`;
      if (opacity !== undefined) near(got.opacity, opacity, 0.001, `${what} opacity`);
      if (transform !== undefined) near(got.transformGap, 0, 0.01, `${what} transform ${transform}`);
      if (fill !== undefined) near(got.fill, fill, 0.002, `${what} fill`);
    }
  }));

test('screenshots at 2.5 s and 3 s show the card, the toast and the full bar', async (t) => {
  const cases = [
    { file: 'loading-1280x800-2500ms.png', width: 1280, height: 800, at: 2500 },
    { file: 'loading-1280x800-3000ms.png', width: 1280, height: 800, at: 3000 },
    { file: 'loading-400x800-3000ms.png', width: 400, height: 800, at: 3000 },
  ];
  const dir = artifactsDir();
  for (const { file, width, height, at } of cases) {
    await t.test(file, () =>
      withPage({ viewport: { width, height } }, async (session) => {
        await session.playTo(at, 50);
        const toast = await session.page.evaluate(() => {
          const el = document.querySelector('.achievement');
          const r = el.getBoundingClientRect();
          return { opacity: Number(getComputedStyle(el).opacity), left: r.left, right: r.right, top: r.top };
        });
        assert.ok(toast.opacity > 0.9, `toast opacity ${toast.opacity}`);
        assert.ok(toast.left >= 0 && toast.right <= width && toast.top >= 0, `toast inside the window: ${JSON.stringify(toast)}`);
        assert.equal(await session.text('#pct'), at >= 2800 ? '100%' : '91%');
        await session.page.screenshot({ path: path.join(dir, file) });
      }));
  }
});
