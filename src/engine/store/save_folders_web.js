// The player's save folders in the browser: the progress file and the settings live in
// IndexedDB, mounted where the game looks for them ($HOME/.local/share and $HOME/.config).
// Their contents are read back from IndexedDB before the game starts; the game itself writes
// them back after each save (see web_save_sync).
Module['preRun'] = Module['preRun'] || [];
if (typeof Module['preRun'] === 'function') {
  Module['preRun'] = [Module['preRun']];
}

// Words for why the browser's storage refused: its own message where it gives one. Some of
// the runtime's storage code hands on whatever `this.error` is, which in a page is the page's
// own element of that name, or nothing at all: that is a refusal without a reason of its own.
Module['kerbsideStorageErrorWords'] = function (e) {
  var words = '';
  if (e && typeof e === 'object' && !(typeof Element !== 'undefined' && e instanceof Element)) {
    if (typeof e.message === 'string' && e.message) words = e.message;
    else if (typeof e.name === 'string' && e.name) words = e.name;
    else if (typeof e.errno === 'number') words = 'file system error ' + e.errno;
  } else if (typeof e === 'string' && e) {
    words = e;
  }
  return words || 'the browser refused its storage (IndexedDB), as in a private window, ' +
                  'with site data blocked or on a full disk';
};

// One tab at a time owns the saves: a second tab of the game would otherwise overwrite the
// first one's progress with its own copy. The lock is the browser's own (held while the tab
// lives); a tab that cannot take it says so and never starts the game.
Module['preRun'].push(function () {
  if (typeof navigator === 'undefined' || !navigator.locks || !navigator.locks.request) return;
  addRunDependency('kerbside-one-tab');
  navigator.locks.request('kerbside-saves', { ifAvailable: true }, function (lock) {
    if (!lock) {
      var say = Module['kerbsidePageProblem'];
      var text = 'kerbside is already open in another tab. Play on there, or close it and ' +
                 'reload this page.';
      if (say) say(text); else console.error('kerbside: page error: ' + text);
      return undefined;  // the game never starts in this tab
    }
    console.info('kerbside: this tab owns the saved progress');
    removeRunDependency('kerbside-one-tab');
    return new Promise(function () { /* held until the tab closes */ });
  }).catch(function (e) {
    // No lock to be had at all (a sandboxed frame): the game runs as before.
    console.warn('kerbside: page: the one-tab lock is not available (' +
                 Module['kerbsideStorageErrorWords'](e) + ')');
    removeRunDependency('kerbside-one-tab');
  });
});

Module['preRun'].push(function () {
  // SDL finds no display in a page unless told which video driver to use.
  ENV['SDL_VIDEODRIVER'] = 'emscripten';
  var folders = ['/home/web_user/.local/share', '/home/web_user/.config'];
  Module['kerbsideSaveLoadError'] = '';
  try {
    folders.forEach(function (folder) {
      FS.mkdirTree(folder);
      FS.mount(IDBFS, {}, folder);
    });
  } catch (e) {
    Module['kerbsideSaveLoadError'] = Module['kerbsideStorageErrorWords'](e);
    return;
  }
  addRunDependency('kerbside-saves');
  FS.syncfs(true, function (error) {
    if (error) {
      // The game starts anyway; it tells the player that progress is not kept.
      Module['kerbsideSaveLoadError'] = Module['kerbsideStorageErrorWords'](error);
    }
    removeRunDependency('kerbside-saves');
  });
});
