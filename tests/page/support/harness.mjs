// Opens dist/index.html in Debian's headless Chromium with the network cut off, the bridge stubbed
// and every clock the page's script can see under the test's control.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const suiteDir = path.resolve(here, '..');
// LUMETRA_PAGE points the suite at another copy of the page, e.g. one taken back out of a build.
export const pagePath = process.env.LUMETRA_PAGE || path.resolve(suiteDir, '../../dist/index.html');

// The page is served on a made-up origin straight from the route handler, so no socket is opened for it.
export const pageUrl = 'http://lumetra.test/index.html';

export const chromiumPath = process.env.LUMETRA_CHROMIUM || '/usr/bin/chromium';

const chromiumArgs = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-default-apps',
  '--disable-extensions',
  // Route interception stops requests, not the preconnect hint's socket: no name resolves at all.
  '--host-resolver-rules=MAP * ~NOTFOUND',
];

async function loadPlaywright() {
  try {
    return await import('playwright-core');
  } catch (error) {
    if (error?.code === 'ERR_MODULE_NOT_FOUND') {
      throw new Error(
        'tests/page: playwright-core is not installed. Run `scripts/bootstrap test` ' +
          '(it runs `npm ci` in tests/page) and try again.',
      );
    }
    throw error;
  }
}

export async function startBrowser() {
  if (!fs.existsSync(chromiumPath)) {
    throw new Error(`tests/page: ${chromiumPath} is missing. Run \`scripts/bootstrap test\` (Debian package chromium).`);
  }
  const { chromium } = await loadPlaywright();
  // launch() gives the browser a fresh temporary profile (--user-data-dir) and removes it on close.
  return chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumArgs });
}

export const statusTexts = [
  'Initializing AI engine...',
  'Loading study tools...',
  'Preparing your flashcards...',
  'Warming up the quiz generator...',
  'Syncing achievements...',
  'Almost ready to level up!',
  "Let's go! 🚀",
];

export function artifactsDir() {
  const dir = process.env.LUMETRA_ARTIFACTS || path.join(suiteDir, 'artifacts');
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

// Runs in the page before its own script. Everything it adds lives under window.__test.
function instrument(options) {
  const log = {
    start: performance.now(),
    frames: [],
    pendingFrames: 0,
    pops: [],
    statusChanges: [],
    calls: [],
    domContentLoadedAt: null,
    bodyChildrenAtLoad: null,
  };
  window.__test = log;

  if (options.random !== null) {
    Math.random = () => options.random;
  }

  // Frames come only when the test's clock reaches them, with exactly the chosen timestamps:
  // frame k of the page is due `offsets[k]` (or k × step) ms after the page first asked for one.
  let origin;
  let requested = 0;
  window.requestAnimationFrame = (callback) => {
    const now = performance.now();
    if (origin === undefined) origin = now;
    const k = requested++;
    const offset = options.frameOffsets ? options.frameOffsets[k] : k * options.frameStep;
    if (offset === undefined) return k + 1;
    const timestamp = origin + offset;
    log.pendingFrames++;
    setTimeout(() => {
      log.pendingFrames--;
      callback(timestamp);
      log.frames.push({ elapsed: offset, pct: document.getElementById('pct').textContent });
    }, Math.max(0, Math.ceil(timestamp - now)));
    return k + 1;
  };

  window.__installBridge = (mode) => {
    window.lumetra = {
      core: {
        invoke(command, args) {
          log.calls.push({ command, args: JSON.parse(JSON.stringify(args)), at: performance.now() - log.start });
          return mode === 'reject'
            ? Promise.reject(new Error('Command set_complete not allowed by ACL'))
            : Promise.resolve(null);
        },
      },
    };
  };
  if (options.bridge === 'resolve' || options.bridge === 'reject') window.__installBridge(options.bridge);

  // When each element's current animation began, in the page's clock, so that screenshots
  // can freeze every animation at the right point of its own run.
  const bornAt = new WeakMap();
  let statusAnimation = null;

  // The fill's rectangle as the page's own script last read it, which is where it places a pop.
  let barRectSeen = null;
  const getBoundingClientRect = Element.prototype.getBoundingClientRect;
  Element.prototype.getBoundingClientRect = function () {
    const rect = getBoundingClientRect.call(this);
    if (this.id === 'bar') barRectSeen = { left: rect.left, top: rect.top, width: rect.width };
    return rect;
  };

  const observer = new MutationObserver((records) => {
    const now = performance.now() - log.start;
    for (const record of records) {
      for (const node of record.addedNodes) {
        if (node.nodeType !== 1 || !node.classList.contains('xp-pop')) continue;
        bornAt.set(node, now);
        log.pops.push({
          text: node.textContent,
          addedAt: now,
          removedAt: null,
          lastInBody: node.parentNode === document.body && document.body.lastElementChild === node,
          position: getComputedStyle(node).position,
          left: parseFloat(node.style.left),
          top: parseFloat(node.style.top),
          bar: barRectSeen,
        });
        node.__popIndex = log.pops.length - 1;
      }
      for (const node of record.removedNodes) {
        if (node.nodeType === 1 && node.__popIndex !== undefined) log.pops[node.__popIndex].removedAt = now;
      }
      const status = document.getElementById('status');
      if (status && record.target === status && record.type === 'childList' && log.domContentLoadedAt !== null) {
        const animation = status.getAnimations()[0] ?? null;
        bornAt.set(status, now);
        log.statusChanges.push({
          text: status.textContent,
          at: now,
          animationName: animation?.animationName ?? null,
          restarted: animation !== null && animation !== statusAnimation,
        });
        statusAnimation = animation;
      }
    }
  });
  observer.observe(document, { childList: true, subtree: true });

  document.addEventListener('DOMContentLoaded', () => {
    log.domContentLoadedAt = performance.now() - log.start;
    log.bodyChildrenAtLoad = [...document.body.children].map((el) => el.tagName.toLowerCase() + (el.className ? '.' + el.className.split(' ').join('.') : ''));
    statusAnimation = document.getElementById('status').getAnimations()[0] ?? null;
  });

  // Pauses every animation at the point it would have reached `at` ms after the page started.
  window.__freezeAnimationsAt = (at) => {
    for (const animation of document.getAnimations()) {
      const born = bornAt.get(animation.effect.target) ?? 0;
      animation.pause();
      animation.currentTime = Math.max(0, at - born);
    }
  };
}

/**
 * Opens the page in a fresh context.
 *   frameStep / frameOffsets: when the page's animation frames fall (ms after its first request)
 *   bridge: 'resolve' | 'reject' | 'none' (the test may install one later with installBridge)
 *   random: a fixed value for Math.random, or null for the real one
 *   answers: { url: { contentType, body } } for outside requests that get an answer (all others fail)
 *   silentHosts: hosts whose requests never get an answer
 */
export async function openPage(browser, {
  viewport = { width: 1280, height: 800 },
  frameStep = 1000 / 60,
  frameOffsets = null,
  bridge = 'resolve',
  random = null,
  answers = {},
  silentHosts = [],
} = {}) {
  const context = await browser.newContext({ viewport });
  const html = fs.readFileSync(pagePath);
  const requests = [];
  await context.route('**/*', (route) => {
    const url = route.request().url();
    requests.push(url);
    if (url === pageUrl) return route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html });
    if (answers[url]) return route.fulfill({ status: 200, ...answers[url] });
    // A host that takes the connection and never answers: the request stays pending until the context closes.
    if (silentHosts.includes(new URL(url).host)) return undefined;
    return route.abort('internetdisconnected');
  });

  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(error.message));
  const dialogs = [];
  page.on('dialog', (dialog) => {
    dialogs.push(dialog.message());
    dialog.dismiss().catch(() => {});
  });

  // Paused from the start: the page's timers, Date, performance.now and (below) its frames move only
  // when the test says so. CSS animations run on their own and are frozen explicitly where it matters.
  await page.clock.install({ time: 0 });
  await page.clock.pauseAt(10_000);
  await page.addInitScript(instrument, { frameStep, frameOffsets, bridge, random });
  // The load event waits for the logo, which a silent host never sends.
  await page.goto(pageUrl, { waitUntil: silentHosts.length ? 'domcontentloaded' : 'load' });

  const session = {
    page,
    context,
    requests,
    pageErrors,
    dialogs,
    log: () => page.evaluate(() => window.__test),
    // Moves the page's clock to `at` ms after its script started, running every timer and frame due.
    async advanceTo(at) {
      const now = await page.evaluate(() => performance.now() - window.__test.start);
      if (at > now) await page.clock.runFor(at - now);
    },
    text: (selector) => page.locator(selector).first().textContent(),
    installBridge: (mode) => page.evaluate((m) => window.__installBridge(m), mode),
    freezeAnimationsAt: (at) => page.evaluate((t) => window.__freezeAnimationsAt(t), at),
    // Like advanceTo, but the CSS animations keep step with the page's clock on the way,
    // so that whatever the script measures (the fill's rectangle for a pop) matches that time.
    async playTo(at, step = 20) {
      let now = await page.evaluate(() => performance.now() - window.__test.start);
      await session.freezeAnimationsAt(now);
      do {
        now = Math.min(now + step, at);
        await session.advanceTo(now);
        await session.freezeAnimationsAt(now);
      } while (now < at);
    },
    close: () => context.close(),
  };
  return session;
}
