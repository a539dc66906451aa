// The player's save folders in the browser: the progress file and the settings live in
// IndexedDB, mounted where the game looks for them ($HOME/.local/share and $HOME/.config).
// Their contents are read back from IndexedDB before the game starts; the game itself writes
// them back after each save (see web_save_sync).
Module['preRun'] = Module['preRun'] || [];
if (typeof Module['preRun'] === 'function') {
  Module['preRun'] = [Module['preRun']];
}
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
    Module['kerbsideSaveLoadError'] = String(e);
    return;
  }
  addRunDependency('kerbside-saves');
  FS.syncfs(true, function (error) {
    if (error) {
      // The game starts anyway; it tells the player that progress is not kept.
      Module['kerbsideSaveLoadError'] = String(error);
    }
    removeRunDependency('kerbside-saves');
  });
});
