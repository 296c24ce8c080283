// The page side of the browser build: the data folder in IndexedDB, the console for scripts and
// tests (window.Oikist), sound started on the first touch, the screen kept awake while playing.
var Oikist = (typeof window !== 'undefined') ? (window.Oikist = window.Oikist || {}) : {};
Oikist.log = [];           // every JSON line the console printed, start-up included
Oikist.scriptOutput = null; // the lines of ?script= once it has run
Oikist.ready = false;
Oikist.storage = { syncs: 0, failures: 0, lastError: null, busy: false, again: false };

Module.oikistParams = (function () {
  var p = {};
  try { new URLSearchParams(window.location.search).forEach(function (v, k) { p[k] = v; }); } catch (e) {}
  return p;
})();

Module.oikistEmit = function (line) {
  Oikist.log.push(line);
  if (Oikist.capture) Oikist.capture.push(line);
};

Oikist.console = function (text) {
  if (!Oikist.ready) throw new Error('the game has not started yet');
  var out = Module.ccall('oikist_console', 'string', ['string'], [String(text)]);
  return out.split('\n').filter(function (l) { return l.length > 0; });
};

// Where a world point (tiles) is on the page, in CSS pixels: [x, y], or null behind the camera.
Oikist.worldToScreen = function (x, y, z) {
  var r = Module.ccall('oikist_world_to_screen', 'string', ['number', 'number', 'number'], [x, y, z]);
  return r ? r.split(' ').map(Number) : null;
};

// One copy of the data folder to IndexedDB at a time; changes meanwhile queue one more.
Module.oikistSync = function () {
  var s = Oikist.storage;
  if (s.busy) { s.again = true; return; }
  s.busy = true;
  FS.syncfs(false, function (err) {
    s.busy = false;
    s.syncs++;
    if (!err && Oikist.failStorage) err = new Error(String(Oikist.failStorage));
    if (err) {
      s.failures++;
      s.lastError = String(err && err.message || err);
      Module.ccall('oikist_storage_result', null, ['number', 'string'], [0, s.lastError]);
    } else {
      Module.ccall('oikist_storage_result', null, ['number', 'string'], [1, '']);
    }
    if (s.again) { s.again = false; Module.oikistSync(); }
  });
};

// After the GL context came back: the store gets what the game wrote, then the page reloads.
Module.oikistRestart = function () {
  var s = Oikist.storage;
  function reload() { window.location.reload(); }
  if (s.busy) { setTimeout(Module.oikistRestart, 50); return; }
  FS.syncfs(false, function () { reload(); });
};

Module.oikistFirstFrame = function () {
  Oikist.firstFrameMs = performance.now();
  Oikist.times.firstFrame = Oikist.firstFrameMs;
  Oikist.ready = true;
  if (Module.oikistOnReady) Module.oikistOnReady();
};

// Browsers start sound and the wake lock only from the player's own touch or key.
Module.oikistAudio = { ctx: null, next: 0 };
Module.oikistGesture = function () {
  var a = Module.oikistAudio;
  try {
    if (!a.ctx) {
      var C = window.AudioContext || window.webkitAudioContext;
      if (C) a.ctx = new C();
    }
    if (a.ctx && a.ctx.state === 'suspended') a.ctx.resume();
  } catch (e) { console.warn('oikist: no sound (' + e + ')'); }
  Module.oikistWakeLock();
};

Module.oikistWakeLock = function () {
  if (!('wakeLock' in navigator) || Oikist.wakeLock || document.visibilityState !== 'visible') return;
  navigator.wakeLock.request('screen').then(function (l) {
    Oikist.wakeLock = l;
    l.addEventListener('release', function () { Oikist.wakeLock = null; });
  }).catch(function (e) { console.warn('oikist: the screen may sleep (' + e + ')'); });
};

document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'visible') {
    if (Module.oikistAudio.ctx) Module.oikistWakeLock();
  } else if (Oikist.ready) {
    // The tab may be closed next: whatever the game wrote goes to the store now.
    Module.oikistSync();
  }
});

Oikist.times = {};  // start-up milestones, ms from navigation start
Module.oikistMain = function () {
  Oikist.times.main = performance.now();
  var params = Module.oikistParams;
  // Ask the browser not to evict the saved cities when space runs short (it may say no).
  try {
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
  } catch (e) {}
  var seed = params.seed !== undefined && /^[0-9]+$/.test(params.seed) ? Number(params.seed) : -1;
  function boot(ok, why, script) {
    Oikist.times.boot = performance.now();
    Module.ccall('oikist_boot', null, ['number', 'string', 'string', 'number'], [ok ? 1 : 0, why, script, seed]);
  }
  function withScript(ok, why) {
    if (!params.script) { boot(ok, why, ''); return; }
    fetch(params.script, { cache: 'no-store' }).then(function (r) {
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      return r.text();
    }).then(function (text) {
      Oikist.capture = [];
      var before = Oikist.log.length;
      boot(ok, why, text);
      Oikist.scriptOutput = Oikist.log.slice(before);
      Oikist.capture = null;
    }).catch(function (e) {
      console.error('oikist: cannot read the script ' + params.script + ': ' + e);
      Oikist.scriptError = String(e);
      boot(ok, why, '');
    });
  }
  try {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
  } catch (e) {
    withScript(false, String(e));
    return;
  }
  FS.syncfs(true, function (err) {
    Oikist.times.storeRead = performance.now();
    if (err) console.error('oikist: cannot read the saved games: ' + err);
    withScript(!err, err ? String(err && err.message || err) : '');
  });
};
