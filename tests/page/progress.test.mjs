// The script's clockwork: the status line every 700 ms, the percentage counter over 2.8 s and the
// XP pops at its milestones, each driven by the test's clock and frame timestamps.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startBrowser, openPage, statusTexts } from './support/harness.mjs';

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

test('the status line steps through all seven texts every 700 ms and wraps to the first', () =>
  withPage({}, async (session) => {
    const cases = [
      [0, 0],
      [699, 0],
      [700, 1],
      [1400, 2],
      [2100, 3],
      [2800, 4],
      [3500, 5],
      [4200, 6],
      [4900, 0],
      [5600, 1],
    ];
    for (const [at, index] of cases) {
      await session.advanceTo(at);
      assert.equal(await session.text('#status'), statusTexts[index], `at ${at} ms`);
    }
    // Every change starts the fade-and-slide afresh rather than leaving the finished one in place.
    const { statusChanges } = await session.log();
    assert.deepEqual(
      statusChanges.map((c) => [c.at, c.text, c.animationName, c.restarted]),
      cases.slice(2).map(([at, index]) => [at, statusTexts[index], 'fadeSlideUp', true]),
    );
  }));

test('the percentage meets the bar at each stop and rounds halves upward', () =>
  withPage({ frameOffsets: [0, 280, 560, 749.6, 1000, 1260, 1960, 2520, 2537.5, 2782.5, 2800, 3000] }, async (session) => {
    await session.advanceTo(4000);
    const { frames, pendingFrames } = await session.log();
    assert.deepEqual(
      frames.map((f) => [f.elapsed, f.pct]),
      [
        [0, '0%'],
        [280, '9%'],
        [560, '18%'],
        [749.6, '25%'],
        [1000, '33%'],
        [1260, '42%'],
        [1960, '73%'],
        [2520, '92%'],
        [2537.5, '93%'], // 92.5
        [2782.5, '100%'], // 99.5
        [2800, '100%'],
      ],
    );
    // 2.8 s is the last frame: nothing more is asked for.
    assert.equal(pendingFrames, 0);
  }));

test('XP pops at each milestone the rounded percentage lands on', async (t) => {
  const cases = [
    { name: '60 frames a second', frameStep: 1000 / 60, pops: ['+25 XP', '+50 XP', '+75 XP', '+100 XP'] },
    { name: 'frames 50 ms apart lose +75 XP', frameStep: 50, pops: ['+25 XP', '+50 XP', '+100 XP'] },
    { name: 'frames 100 ms apart show only +100 XP', frameStep: 100, pops: ['+100 XP'] },
  ];
  for (const { name, frameStep, pops } of cases) {
    await t.test(name, () =>
      withPage({ frameStep }, async (session) => {
        await session.advanceTo(6000);
        const log = await session.log();
        assert.deepEqual(log.pops.map((p) => p.text), pops);

        const shown = log.frames.map((f) => parseInt(f.pct, 10));
        assert.equal(log.frames[0].pct, '0%');
        assert.ok(shown.every((v, i) => i === 0 || v >= shown[i - 1]), `never decreasing: ${shown}`);
        assert.ok(shown.every((v) => v >= 0 && v <= 100), 'never above 100');
        const last = log.frames.at(-1);
        assert.ok(last.elapsed >= 2800 && last.elapsed < 2800 + frameStep, `last frame at ${last.elapsed} ms`);
        assert.equal(last.pct, '100%');
        assert.equal(log.pendingFrames, 0);

        for (const pop of log.pops) {
          // Each pop appears on the frame that first shows its number.
          const frame = log.frames.find((f) => `+${parseInt(f.pct, 10)} XP` === pop.text);
          assert.ok(frame && Math.abs(pop.addedAt - frame.elapsed) < 1, `${pop.text} at ${pop.addedAt} ms`);
          assert.equal(pop.position, 'fixed');
          assert.ok(pop.lastInBody, `${pop.text} appended at the end of the body`);
          // The page's px values read back with six significant digits, hence the 0.01px slack.
          assert.ok(pop.left > pop.bar.left - 0.01 && pop.left < pop.bar.left + pop.bar.width * 0.8 + 0.01, `${pop.text} over the first 80 % of the fill`);
          assert.ok(Math.abs(pop.top - (pop.bar.top - 10)) < 0.01, `${pop.text} 10px above the fill`);
          assert.equal(pop.removedAt - pop.addedAt, 1300, `${pop.text} removed 1300 ms after it appeared`);
        }
        assert.equal(await session.page.locator('.xp-pop').count(), 0);
      }));
  }
});

test('a pop stands at fill left + fill width × r × 0.8', async (t) => {
  for (const r of [0, 0.5, 0.999999]) {
    await t.test(`r = ${r}`, () =>
      withPage({ random: r }, async (session) => {
        await session.advanceTo(3000);
        const { pops } = await session.log();
        assert.equal(pops.length, 4);
        for (const pop of pops) {
          assert.ok(Math.abs(pop.left - (pop.bar.left + pop.bar.width * r * 0.8)) < 0.01, `${pop.text}: ${pop.left} for ${JSON.stringify(pop.bar)}`);
        }
      }));
  }
});

test('a pop is still there 1299 ms after it appeared and gone at 1300 ms', () =>
  withPage({ frameStep: 50 }, async (session) => {
    // With 50 ms frames the +25 XP pop appears on the frame at 750 ms.
    await session.advanceTo(750);
    const [pop] = (await session.log()).pops;
    assert.equal(pop.text, '+25 XP');
    await session.advanceTo(pop.addedAt + 1299);
    assert.deepEqual(await session.page.locator('.xp-pop').allTextContents(), ['+25 XP', '+50 XP']);
    await session.advanceTo(pop.addedAt + 1300);
    assert.deepEqual(await session.page.locator('.xp-pop').allTextContents(), ['+50 XP']);
  }));
