// Runs the generated page scripts against a stand-in bridge and checks what they add.
//   node page_scripts_test.js <page_api.js> <plugin_api.js>
"use strict";
const assert = require("node:assert/strict");
const fs = require("node:fs");

const [pageApiPath, pluginApiPath] = process.argv.slice(2);
const pageApi = fs.readFileSync(pageApiPath, "utf8");
const pluginApi = fs.readFileSync(pluginApiPath, "utf8");

function standInBridge() {
  const calls = [];
  return { calls, core: { invoke: (command, args) => { calls.push([command, args]); return Promise.resolve(null); } } };
}

// Script 1 is a function body over `lumetra`.
{
  const lumetra = standInBridge();
  new Function("lumetra", pageApi)(lumetra);
  assert.deepEqual(Object.keys(lumetra).sort(),
    ["app", "calls", "core", "event", "image", "menu", "path", "tray", "webview", "window"]);
  const args = { value: { width: 640, height: 480 } };
  assert.ok(lumetra.window.set_size(args) instanceof Promise);
  lumetra.app.shell_version();
  lumetra.image.new({ rgba: [], width: 0, height: 0 });
  assert.deepEqual(lumetra.calls, [
    ["plugin:window|set_size", args],
    ["plugin:app|shell_version", undefined],
    ["plugin:image|new", { rgba: [], width: 0, height: 0 }],
  ]);
  assert.equal(Object.keys(lumetra.window).length, 76);
  assert.equal(lumetra.opener, undefined);
}

// Script 2 adds the opener functions only where the bridge global exists.
{
  globalThis.window = {};
  new Function(pluginApi)();
  assert.deepEqual(Object.keys(globalThis.window), []);

  const lumetra = standInBridge();
  globalThis.window = { lumetra };
  new Function(pluginApi)();
  assert.deepEqual(Object.keys(lumetra.opener), ["open_url", "reveal_item_in_dir", "open_path"]);
  lumetra.opener.open_url({ url: "https://lumetra.app" });
  lumetra.opener.open_path({ path: "/tmp" });
  lumetra.opener.reveal_item_in_dir({ path: "/tmp/a" });
  assert.deepEqual(lumetra.calls.map(([command]) => command),
    ["plugin:opener|open_url", "plugin:opener|open_path", "plugin:opener|reveal_item_in_dir"]);
}
console.log("page scripts: ok");
